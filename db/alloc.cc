// alloc
#include "db/alloc.h"
