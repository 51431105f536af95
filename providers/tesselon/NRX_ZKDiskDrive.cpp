#include "NRX_ZKDiskDrive.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKDiskDrive";

}  // namespace

NRX_ZKDiskDrive::NRX_ZKDiskDrive(Logger &logger, std::string const &nameSpace, int controllerIndex,
                                 TesselonPhysicalDisk *disk, TesselonController *controller)
    : ZKDiskObject(logger, nameSpace, className, controllerIndex, *disk, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKDiskDrive::getPath()
{
    return getDiskDrivePath(lastData(), _controllerIndex, _serialNumber, _model,
                            _enclosureBoxNumber, _bay);
}

unsigned int NRX_ZKDiskDrive::Identify(CmpiCpp::CmpiName const &methodName,
                                       CmpiCpp::CmpiArgs const &in)
{
    return identify(_logger, methodName, in, [this](unsigned int tenths) {
        std::vector<TesselonPhysicalDisk> const disks = _controller->getLastAllPhysicalDisks();
        int const at = findPhysicalDiskInVector(_serialNumber, _enclosureBoxNumber, _bay, disks);
        if (at < 0) {
            // Answered as a failed call (17), after this line.
            std::string const text = "Identify: the disk is no longer on its controller";
            _logger.error("%s", text.c_str());
            throw CmpiCpp::CmpiStatus(100, text);
        }
        return _controller->identifyPhysicalDisks({disks[static_cast<size_t>(at)]}, tenths);
    });
}

}  // namespace NRX
