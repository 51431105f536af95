/*
 * Publishes the bootloader firmware of one disk's carrier, using the same helper as the
 * application image but with its own title and revision getter.
 */
#include "NRX_ZKPellanCarrierBootldrFirmware.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKPellanCarrierBootldrFirmware";

}  // namespace

NRX_ZKPellanCarrierBootldrFirmware::NRX_ZKPellanCarrierBootldrFirmware(
    Logger &logger, std::string const &nameSpace, int controllerIndex, TesselonPhysicalDisk *disk,
    TesselonController *controller)
    : ZKDiskObject(logger, nameSpace, className, controllerIndex, *disk, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKPellanCarrierBootldrFirmware::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    // The class name is what separates this id from that of the application firmware, since both
    // end in the same squeezed serial number.
    path.addKey("InstanceID", "QVQ:" + className + "-" + squeezeWhitespace(_serialNumber));
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKPellanCarrierBootldrFirmware::getInstance()
{
    return carrierFirmwareInstance(getPath(), "Pellan Carrier Bootloader Firmware",
                                   &TesselonPhysicalDisk::getCadrelBootLoaderFWRev);
}

}  // namespace NRX
