/*
 * Describes a drive enclosure as a physical cage. Its tag is built from the controller index and
 * box, and getInstance looks the enclosure up again to read its serial number, maker, model, ports
 * and bay count. Missing texts are handled in two ways: the serial number gets a placeholder,
 * while maker and model are left out.
 */
#include "NRX_ZKDriveCage.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKDriveCage";

}  // namespace

// The enclosure pointer is dereferenced for the base, so it must point to a real enclosure.
NRX_ZKDriveCage::NRX_ZKDriveCage(Logger &logger, std::string const &nameSpace, int controllerIndex,
                                 TesselonEnclosure *enclosure, TesselonController *controller)
    : ZKEnclosureObject(logger, nameSpace, className, controllerIndex, *enclosure, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKDriveCage::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("CreationClassName", className);
    // The serial number is not used in the tag, so a cage without one still gets a key.
    path.addKey("Tag", className + "-" + indexBox());
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKDriveCage::getInstance()
{
    CmpiCpp::CmpiInstance instance = keyedInstance(getPath());
    std::optional<TesselonEnclosure> const found =
        lastSeenEnclosure("getInstance, findEnclosureInVector could not find enclosure");
    TesselonEnclosure const &enclosure = *found;
    std::string serial = enclosure.getSerialNumber();
    // The placeholder also becomes the Name below, so several cages without a serial number share
    // the name "N/A" and must be told apart by their tag.
    if (serial.empty())
        serial = "N/A";
    instance.addProperty("SerialNumber", serial);
    instance.addProperty("Name", serial);
    instance.addProperty("ElementName", "Port: " + pathsToPortStr(enclosure.getPaths()));
    std::string const manufacturer = enclosure.getManufacturer();
    // An empty manufacturer, like an empty model below, leaves its property out.
    if (!manufacturer.empty())
        instance.addProperty("Manufacturer", manufacturer);
    std::string const model = enclosure.getModel();
    if (!model.empty())
        instance.addProperty("Model", model);
    instance.addProperty("PartNumber", std::string("N/A"));
    instance.addProperty("Version", std::string("N/A"));
    instance.addProperty("Description", std::string("Tesselon Drive Cage"));
    instance.addProperty("RemovalConditions", static_cast<unsigned short>(2));  // Not Applicable
    instance.addProperty("BackplaneSpeed",
                         static_cast<unsigned short>(enclosure.getBackplaneSpeed()));
    instance.addProperty("DriveBays", static_cast<unsigned int>(enclosure.getDriveBays()));
    instance.addProperty("DuplexLocation",
                         static_cast<unsigned short>(enclosure.getDuplexLocation()));
    return instance;
}

}  // namespace NRX
