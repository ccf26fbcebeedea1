// records
#include "db/records.h"
