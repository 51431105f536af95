/*
 * Publishes one drive enclosure as a physical package. The key is made from the class name and the
 * box index, while the descriptive properties come from a lookup of the last-seen enclosure each
 * time getInstance runs. Part number and version are fixed at "N/A".
 */
#include "NRX_ZKStorageEnclosure.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageEnclosure";

}  // namespace

NRX_ZKStorageEnclosure::NRX_ZKStorageEnclosure(Logger &logger, std::string const &nameSpace,
                                               int controllerIndex, TesselonEnclosure *enclosure,
                                               TesselonController *controller)
    : ZKEnclosureObject(logger, nameSpace, className, controllerIndex, *enclosure, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKStorageEnclosure::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("CreationClassName", className);
    path.addKey("Tag", indexBox());
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKStorageEnclosure::getInstance()
{
    CmpiCpp::CmpiInstance instance = keyedInstance(getPath());
    std::optional<TesselonEnclosure> const found =
        lastSeenEnclosure("getInstance, findEnclosureInVector could not find enclosure");
    TesselonEnclosure const &enclosure = *found;
    // Blank texts go out as "N/A", so a client does not meet an empty property; a text with
    // content passes unchanged.
    auto orNA = [](std::string const &text) { return text.empty() ? std::string("N/A") : text; };
    // An enclosure as a whole has no bay, so -1 goes where the disk extent passes its bay number.
    // The result is used for both ElementName and Name.
    std::string const where = pathsToUserStr(enclosure.getPaths(), -1);
    instance.addProperty("SerialNumber", orNA(enclosure.getSerialNumber()));
    instance.addProperty("ElementName", where);
    instance.addProperty("Name", where);
    instance.addProperty("Manufacturer", orNA(enclosure.getManufacturer()));
    instance.addProperty("Model", orNA(enclosure.getModel()));
    instance.addProperty("PartNumber", std::string("N/A"));
    instance.addProperty("Version", std::string("N/A"));
    instance.addProperty("Description", std::string("Tesselon Enclosure Physical Package"));
    instance.addProperty("RemovalConditions", static_cast<unsigned short>(2));  // Not Applicable
    instance.addProperty("Location", enclosurePlacement(where));
    return instance;
}

}  // namespace NRX
