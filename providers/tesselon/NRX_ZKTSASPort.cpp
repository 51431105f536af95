/*
 * Publishes the drive-side SAS port of one disk path as a CIM instance. The constructor copies the
 * port text out of the path and keeps the path's index, and both then go into the DeviceID key, so
 * later calls need no path object. getInstance starts from getPath and adds fixed status values
 * and a name made from the index.
 */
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
    // The index stays outside identity() and closes the key, so paths with the same port and
    // boxBay() text still differ: indexes 0 and 1 end in ":0" and ":1".
    return systemDevicePath(className, "DeviceID",
                            identity(_port + ":" + boxBay()) + ":" + std::to_string(_pathIndex));
}

CmpiCpp::CmpiInstance NRX_ZKTSASPort::getInstance()
{
    CmpiCpp::CmpiInstance instance = keyedInstance(getPath());
    instance.addProperty("PortType", static_cast<unsigned short>(94));  // SAS
    std::string const name = "Port " + std::to_string(_pathIndex);
    instance.addProperty("ElementName", name);
    instance.addProperty("Caption", name);
    // The path's own state is the endpoint's; the port is always OK.
    instance.addProperty("HealthState", static_cast<unsigned short>(5));
    addOneStatus(instance, 2, "Target port is operating properly");
    addEnabledStates(instance);
    instance.addProperty("UsageRestriction", static_cast<unsigned short>(4));  // either side
    return instance;
}

}  // namespace NRX
