/*
 * Publishes the firmware of one enclosure as a CIM software identity. getPath() forms the
 * InstanceID, and getInstance() builds on that path, then fills in fixed titles and whatever the
 * enclosure found by lastSeenEnclosure() reports. Manufacturer, version and model are each
 * optional: an empty string leaves out the properties that depend on it.
 */
#include "NRX_ZKEnclosureFirmware.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKEnclosureFirmware";

}  // namespace

// The enclosure must not be null, because it is dereferenced to initialise the base.
NRX_ZKEnclosureFirmware::NRX_ZKEnclosureFirmware(Logger &logger, std::string const &nameSpace,
                                                 int controllerIndex, TesselonEnclosure *enclosure,
                                                 TesselonController *controller)
    : ZKEnclosureObject(logger, nameSpace, className, controllerIndex, *enclosure, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKEnclosureFirmware::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    // The class name inside the InstanceID keeps it distinct from the ids of other classes that
    // use the same box position.
    path.addKey("InstanceID", "QVQ:" + className + "-" + indexBox());
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKEnclosureFirmware::getInstance()
{
    CmpiCpp::CmpiInstance instance = keyedInstance(getPath());
    std::optional<TesselonEnclosure> const found =
        lastSeenEnclosure("getInstance, findEnclosureInVector could not find enclosure");
    TesselonEnclosure const &enclosure = *found;
    std::string const title = "Storage Enclosure Processor Firmware";
    instance.addProperty("Caption", title);
    instance.addProperty("Name", title);
    instance.addProperty("Description", title);
    std::string const manufacturer = enclosure.getManufacturer();
    if (!manufacturer.empty())
        instance.addProperty("Manufacturer", manufacturer);
    instance.addProperty("Classifications", uint16Array({10}));  // Firmware
    instance.addProperty("ClassificationDescriptions", stringArray({title}));
    std::string const version = enclosure.getFWVersion();
    // The text and the numbers derived from it are published together or not at all, so
    // addVersionNumbers() is not given an empty string here.
    if (!version.empty()) {
        instance.addProperty("VersionString", version);
        addVersionNumbers(instance, version);
    }
    instance.addProperty("IsEntity", true);
    std::string const model = enclosure.getModel();
    // All the model-based properties share this test, since without it an empty model would
    // publish a bare "QVQ:" as an identity value.
    if (!model.empty()) {
        instance.addProperty("ElementName", model);
        instance.addProperty("TargetTypes", stringArray({model}));
        instance.addProperty("IdentityInfoType",
                             stringArray({"CIM:SoftwareFamily", "QVQ:SoftwareCategory"}));
        // Entries pair by position with IdentityInfoType: for a model "M1", "QVQ:M1" goes with
        // "CIM:SoftwareFamily" and "Storage Device" with "QVQ:SoftwareCategory". Change both
        // arrays together.
        instance.addProperty("IdentityInfoValue", stringArray({"QVQ:" + model, "Storage Device"}));
    }
    return instance;
}

}  // namespace NRX
