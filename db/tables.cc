// tables
#include "db/tables.h"
