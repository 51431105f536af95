/* Compiles the CMPI declarations as C, so their layout checks run in C as
 * well as in C++, and a C provider or server could use them. */
#include "cmpi_abi.h"

int kesta_cmpi_abi_c_check(void) { return (int)sizeof(CMPIData); }
