// Logical drives and SCSI generic device names: the end of the walk.
#include "sas_internal.h"

// RAID sets are not read yet: no logical drive is kept, and the pass goes
// on as after a readable configuration with no sets.
LONG SasUpdateLogicalDrives(PSAS_LL_HBA pHba, BOOL *pbRaidRead)
{
    (void)pHba;
    *pbRaidRead = 1;
    return 0;
}

// No SCSI generic device is matched yet.
void SasGetLogicalDriveMapping(PSAS_LL_HBA pHba)
{
    (void)pHba;
}
