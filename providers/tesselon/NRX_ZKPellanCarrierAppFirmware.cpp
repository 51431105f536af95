/*
 * Publishes the application firmware of one disk's carrier. getPath() keys it by the disk's serial
 * number, and getInstance() gives that path, a title and a revision getter to
 * carrierFirmwareInstance().
 */
#include "NRX_ZKPellanCarrierAppFirmware.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKPellanCarrierAppFirmware";

}  // namespace

NRX_ZKPellanCarrierAppFirmware::NRX_ZKPellanCarrierAppFirmware(Logger &logger,
                                                               std::string const &nameSpace,
                                                               int controllerIndex,
                                                               TesselonPhysicalDisk *disk,
                                                               TesselonController *controller)
    : ZKDiskObject(logger, nameSpace, className, controllerIndex, *disk, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKPellanCarrierAppFirmware::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    // The id uses the serial number with its whitespace squeezed, and holds neither controller
    // index nor bay.
    path.addKey("InstanceID", "QVQ:" + className + "-" + squeezeWhitespace(_serialNumber));
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKPellanCarrierAppFirmware::getInstance()
{
    // The getter is passed as a member pointer, so the shared helper can read this image's
    // revision without knowing which image it is building.
    return carrierFirmwareInstance(getPath(), "Pellan Carrier Application Firmware",
                                   &TesselonPhysicalDisk::getCadrelAppFWRev);
}

}  // namespace NRX
