// Physical drive data: what the walk hands on for every disk it finds.
#include "sas_internal.h"

// Disks are not read yet: the walk passes over them, and a drive recorded
// at an empty place is still marked missing there.
LONG ProcessDiskDriveInfo(PSAS_LL_PHYDRV pPhyDrv, PSAS_LL_HBA pHba, PCSMI_SAS_PHY_ENTITY pPhy, PPOSITION pPosition,
                          PBUS_INQUIRY_DATA pInquiryData, BOOL BehindExpander)
{
    (void)pPhyDrv;
    (void)pHba;
    (void)pPhy;
    (void)pPosition;
    (void)pInquiryData;
    (void)BehindExpander;
    return 0;
}
