/*
 * Publishes the drive-side SAS endpoint of one disk path, with the key text built as in
 * NRX_ZKTSASPort but held under "Name" instead of "DeviceID". The constructor takes port, index
 * and status from the path, and getInstance turns them into properties without going back to it.
 */
#include "NRX_ZKTSASSCSIProtocolEndpoint.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKTSASSCSIProtocolEndpoint";

}  // namespace

// disk and path are dereferenced in the initializer list, so neither may be null.
NRX_ZKTSASSCSIProtocolEndpoint::NRX_ZKTSASSCSIProtocolEndpoint(
    Logger &logger, std::string const &nameSpace, int controllerIndex, TesselonPhysicalDisk *disk,
    TesselonPhysicalPath *path, int pathIndex, TesselonController *controller)
    : ZKDiskObject(logger, nameSpace, className, controllerIndex, *disk, controller),
      _port(path->getPort()), _pathIndex(pathIndex),
      _pathStatus(static_cast<int>(path->getStatus()))
{
}

CmpiCpp::CmpiObjectPath NRX_ZKTSASSCSIProtocolEndpoint::getPath()
{
    return systemDevicePath(className, "Name",
                            identity(_port + ":" + boxBay()) + ":" + std::to_string(_pathIndex));
}

CmpiCpp::CmpiInstance NRX_ZKTSASSCSIProtocolEndpoint::getInstance()
{
    CmpiCpp::CmpiInstance instance = keyedInstance(getPath());
    addEndpointProperties(instance, "Protocol Endpoint for " + std::to_string(_pathIndex),
                          3);  // target
    // The path status as the data library gave it when this endpoint was made.
    instance.addProperty("Path", static_cast<unsigned short>(_pathStatus));
    return instance;
}

}  // namespace NRX
