#include "NRX_ZKTSASPort.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKTSASPort";

}  // namespace

NRX_ZKTSASPort::NRX_ZKTSASPort(Logger &logger, std::string const &nameSpace, int controllerIndex,
                               TesselonPhysicalDisk *disk, TesselonPhysicalPath *path,
                               int pathIndex, TesselonController *controller)
    : ZKDiskObject(logger, nameSpace, className, controllerIndex, *disk, controller),
      _port(path->getPort()), _pathIndex(pathIndex)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKTSASPort::getPath()
{
    return systemDevicePath(className, "DeviceID",
                            identity(_port + ":" + boxBay()) + ":" + std::to_string(_pathIndex));
}

}  // namespace NRX
