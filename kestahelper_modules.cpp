// Weak stand-ins for module entries that have not landed yet. A module's
// own (strong) definition wins at link time; delete its line here when it
// lands.
#include "kestahelper_modules.h"

#define KESTA_PENDING __attribute__((weak))

KESTA_PENDING void init_vqxFibreArray() {}

KESTA_PENDING void vqxFca_deinit() {}

KESTA_PENDING void check_FcaHostCntlr_status() {}
