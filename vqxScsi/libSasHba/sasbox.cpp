// Enclosures: what the walk hands on for every enclosure device it finds.
#include "sas_internal.h"

// Enclosures are not read yet: no box record is kept.
LONG ProcessBox(PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, PPOSITION pPosition)
{
    (void)pHba;
    (void)pPhy;
    (void)pPosition;
    return 0;
}
