#include "NRX_ZKStorageRedundancySet.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageRedundancySet";

}  // namespace

NRX_ZKStorageRedundancySet::NRX_ZKStorageRedundancySet(Logger &logger, std::string const &nameSpace,
                                                       int controllerIndex,
                                                       TesselonLogicalDisk *disk,
                                                       TesselonController *controller)
    : ZKLogicalObject(logger, nameSpace, className, controllerIndex, *disk, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKStorageRedundancySet::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("InstanceID", className + "-" + _serialNumber);
    return path;
}

void NRX_ZKStorageRedundancySet::manageDynamic(bool, CmpiCpp::CmpiContext)
{
    std::vector<TesselonLogicalDisk> disks;
    _controller->getLastLogicalDisks(disks);
    int status = 4;
    for (TesselonLogicalDisk const &disk : disks)
        if (disk.getSerialNumber() == _serialNumber && disk.getAtLeastOneSpareAvailable())
            status = 2;
    if (status != _redundancyStatus)
        _logger.info("Redundancy State change, Old: %d New: %d", _redundancyStatus, status);
    _redundancyStatus = status;
}

}  // namespace NRX
