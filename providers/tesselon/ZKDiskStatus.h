// How a physical disk's status reads on its CIM objects: the HealthState,
// OperationalStatus and StatusDescriptions that the storage extent and the
// disk drive publish. The two tables share most rows; the drive alone knows
// SSD wear-out (only for a disk with the wear gauge) and a carrier that
// failed authentication (only on a controller that authenticates carriers),
// and it sends every other status above "rebuilding" to "unknown".
#pragma once

#include "CmpiCpp.h"
#include "TesselonPhysicalDisk.h"

#include <string>
#include <vector>

namespace NRX {

struct DiskStatusRow {
    unsigned short healthState;
    std::vector<unsigned short> operationalStatus;  // one or two entries
    std::vector<std::string> descriptions;          // as many as the statuses
};

DiskStatusRow extentStatusRow(TesselonPhysicalDiskStatusEnum status);
DiskStatusRow driveStatusRow(TesselonPhysicalDiskStatusEnum status, bool hasWearGauge,
                             bool controllerAuthenticatesCarriers);

// HealthState, OperationalStatus and StatusDescriptions, in this order.
void addDiskStatus(CmpiCpp::CmpiInstance &instance, DiskStatusRow const &row);

}  // namespace NRX
