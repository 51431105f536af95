#include "NRX_ZKStorageVolume.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageVolume";

}  // namespace

NRX_ZKStorageVolume::NRX_ZKStorageVolume(Logger &logger, std::string const &nameSpace,
                                         int controllerIndex, TesselonLogicalDisk *disk,
                                         TesselonController *controller)
    : ZKLogicalObject(logger, nameSpace, className, controllerIndex, *disk, controller),
      _acceleratorStatus(disk->getAcceleratorStatus())
{
}

CmpiCpp::CmpiObjectPath NRX_ZKStorageVolume::getPath()
{
    TesselonLogicalDisk disk;
    disk.setSerialNumber(_serialNumber);
    return getStorageVolumePath(lastData(), _controllerIndex, disk);
}

unsigned int NRX_ZKStorageVolume::Identify(CmpiCpp::CmpiName const &methodName,
                                           CmpiCpp::CmpiArgs const &in)
{
    return identify(_logger, methodName, in, [this](unsigned int tenths) {
        std::vector<TesselonLogicalDisk> disks;
        _controller->getLastLogicalDisks(disks);
        for (TesselonLogicalDisk const &disk : disks)
            if (disk.getSerialNumber() == _serialNumber)
                return _controller->identifyPhysicalDisks(disk.getLastAllPhysicalDisks(), tenths);
        return -1;  // the logical disk is gone
    });
}

}  // namespace NRX
