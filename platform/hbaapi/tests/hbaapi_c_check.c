/* The HBA API declarations compile as C, with the same layout checks. */
#include "hbaapi.h"
