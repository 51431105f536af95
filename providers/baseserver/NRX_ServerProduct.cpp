/*
 * Supplies BaseServerProduct with the texts that describe one blade, taken from a copy of its
 * chassis record.
 */
#include "NRX_ServerProduct.h"

#include "NRXNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ServerProduct";

}  // namespace

NRX_ServerProduct::NRX_ServerProduct(Logger &logger, std::string const &nameSpace,
                                     ComputerSystemMRADataObject const &serverData,
                                     ComputerSystemChassisMRADataObject const &bladeRecord)
    : BaseServerProduct(logger, nameSpace, className),
      _serverData(serverData),
      _bladeRecord(bladeRecord)
{
}

BaseServerProduct::Texts NRX_ServerProduct::texts() const
{
    // The blade's chassis version is both its product name and its version.
    using B = ComputerSystemChassisMRADataObject;
    // The values go by position: manufacturer, name, SKU number, serial number, version. They are
    // all texts of one kind, so a changed order would compile and put them under the wrong fields.
    return Texts{present(_bladeRecord, &B::getManufacturer),
                 present(_bladeRecord, &B::getChassisVersion),
                 present(_bladeRecord, &B::getChassisSKUNumber),
                 present(_bladeRecord, &B::getChassisSerialNumber),
                 present(_bladeRecord, &B::getChassisVersion)};
}

}  // namespace NRX
