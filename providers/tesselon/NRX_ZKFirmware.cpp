/*
 * Publishes the firmware of one array controller as a CIM software identity. getInstance() takes
 * its key from getPath() and its details from one lastData() result. The titles and the health
 * values are constants, whereas manufacturer, version and model appear only when their getters
 * return 0, with the model also having to be non-empty.
 */
#include "NRX_ZKFirmware.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKFirmware";
std::string const firmwareText = "Array Controller Firmware";

}  // namespace

NRX_ZKFirmware::NRX_ZKFirmware(Logger &logger, std::string const &nameSpace, int controllerIndex,
                               TesselonController *controller)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKFirmware::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    // The index is the only part that varies: controller 0 gives "QVQ:NRX_ZKFirmware-0".
    path.addKey("InstanceID", "QVQ:" + className + "-" + std::to_string(_controllerIndex));
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKFirmware::getInstance()
{
    CmpiCpp::CmpiObjectPath const path = getPath();
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(managedObjectBroker(), path);
    TesselonControllerData const data = lastData();
    // The key is read back from the path instead of being composed again, so the property and the
    // object path cannot differ.
    instance.addProperty("InstanceID", path.getKey("InstanceID").str());
    instance.addProperty("Caption", firmwareText);
    instance.addProperty("Name", firmwareText);
    instance.addProperty("Description", firmwareText);
    instance.addProperty("IsEntity", true);
    std::string manufacturer;
    // These getters return a status and write the text through their argument; 0 means that the
    // text may be used.
    if (data.getManufacturer(manufacturer) == 0)
        instance.addProperty("Manufacturer", manufacturer);
    instance.addProperty("Classifications", uint16Array({10}));  // Firmware
    instance.addProperty("ClassificationDescriptions", stringArray({firmwareText}));
    // Neither the status nor the health state below is derived from controller data, so they do
    // not change when the controller has a problem.
    addOneStatus(instance, 2, "Array Firmware Status: OK");
    instance.addProperty("HealthState", static_cast<unsigned short>(5));  // OK

    std::string version;
    if (data.getFWVersion(version) == 0) {
        instance.addProperty("VersionString", version);
        // The numeric version properties are derived from the same string as VersionString, which
        // keeps the two forms in step.
        addVersionNumbers(instance, version);
    }

    // The data library always answers; an empty model is no model.
    std::string model;
    if (data.getModel(model) == 0 && !model.empty()) {
        instance.addProperty("ElementName", model);
        instance.addProperty("TargetTypes", stringArray({model}));
        instance.addProperty("IdentityInfoType",
                             stringArray({"CIM:SoftwareFamily", "QVQ:SoftwareCategory"}));
        // The values match IdentityInfoType by position, the prefixed model being the software
        // family and the fixed text the category, so neither array can be reordered alone.
        instance.addProperty("IdentityInfoValue", stringArray({"QVQ:" + model, "Storage Controller"}));
    }
    return instance;
}

}  // namespace NRX
