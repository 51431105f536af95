/*
 * Supplies the five texts that describe the whole platform as a product, read from a private copy
 * of the computer-system data taken at construction.
 */
#include "NRX_AggregateProduct.h"

#include "NRXNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_AggregateProduct";

}  // namespace

NRX_AggregateProduct::NRX_AggregateProduct(Logger &logger, std::string const &nameSpace,
                                           ComputerSystemMRADataObject const &serverData)
    : BaseServerProduct(logger, nameSpace, className), _serverData(serverData)
{
}

BaseServerProduct::Texts NRX_AggregateProduct::texts() const
{
    using D = ComputerSystemMRADataObject;
    // Texts is filled by position, so the order must stay manufacturer, product name, SKU number,
    // serial number, hardware version.
    return Texts{present(_serverData, &D::getManufacturer),
                 present(_serverData, &D::getSystemProductName),
                 present(_serverData, &D::getSystemSKUNumber),
                 present(_serverData, &D::getSystemSerialNumber),
                 present(_serverData, &D::getSystemHWVersion)};
}

}  // namespace NRX
