/*
 * Publishes the controller as a product. getPath() reads model and firmware version into the keys,
 * and getInstance() copies the keys into properties and adds the caption shared with the physical
 * package.
 */
#include "NRX_ZKProduct.h"

#include "NRX_ZKPhysicalPackage.h"
#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKProduct";

}  // namespace

NRX_ZKProduct::NRX_ZKProduct(Logger &logger, std::string const &nameSpace, int controllerIndex,
                             TesselonController *controller)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKProduct::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    TesselonControllerData const data = lastData();
    std::string model;
    // A key needs a value, so a failed read falls back to "UNKNOWN" here and for the version
    // below.
    if (data.getModel(model) != 0)
        model = "UNKNOWN";
    std::string version;
    if (data.getFWVersion(version) != 0)
        version = "UNKNOWN";
    path.addKey("IdentifyingNumber", className + "-" + std::to_string(_controllerIndex));
    path.addKey("Name", model);
    path.addKey("Vendor", "QVE");
    // The firmware version is part of the key, so the product's path changes when the reported
    // version does.
    path.addKey("Version", version);
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKProduct::getInstance()
{
    CmpiCpp::CmpiObjectPath const path = getPath();
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(managedObjectBroker(), path);
    instance.addProperty("ElementName", makePackageCaption(lastData()));
    // Taken from the path built above, not read again, so the properties match the keys.
    for (char const *key : {"IdentifyingNumber", "Name", "Vendor", "Version"})
        instance.addProperty(key, path.getKey(key).str());
    return instance;
}

}  // namespace NRX
