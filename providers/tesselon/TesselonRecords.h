// The records the per-controller builders exchange with the instance
// factory and the worker: what is known of a drive cage, of a data or spare
// disk and of a pool, with the CIM object made for it. The objects are the
// collection's (or, before they are added, the caller's new-objects list's).
#pragma once

#include "TesselonPhysicalPath.h"

#include <string>
#include <vector>

namespace NRX {

class CmpiManagedInstance;
class NRX_ZKDriveCage;
class NRX_ZKStorageExtent;
class NRX_ZKStoragePool;

struct DriveCageRecord {
    std::string serialNumber;
    int enclosureBoxNumber = 0;
    std::vector<TesselonPhysicalPath> physicalPaths;
    NRX_ZKDriveCage *cage = nullptr;
};

struct DiskRecord {
    std::string serialNumber;
    std::vector<TesselonPhysicalPath> physicalPaths;  // the disk's last-seen paths
    int enclosureBoxNumber = 0;
    int bay = 0;
    int diskId = -1;  // set only by the worker's reconciliation of logical disks
    NRX_ZKStorageExtent *extent = nullptr;
};

struct PoolRecord {
    std::string arrayID;
    NRX_ZKStoragePool *pool = nullptr;
};

// Objects made by a builder, in creation order, not yet in the collection:
// whoever holds the list deletes what it does not add.
using NewObjects = std::vector<CmpiManagedInstance *>;

}  // namespace NRX
