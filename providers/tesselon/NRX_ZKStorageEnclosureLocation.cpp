/*
 * Publishes the place of one drive enclosure as a CIM location object. getInstance starts from the
 * path that getPath builds, looks up the last-seen enclosure, and turns its paths into two things:
 * a readable text shared by three properties, and a tag saying whether the enclosure is internal
 * or external.
 */
#include "NRX_ZKStorageEnclosureLocation.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageEnclosureLocation";

}  // namespace

NRX_ZKStorageEnclosureLocation::NRX_ZKStorageEnclosureLocation(Logger &logger,
                                                               std::string const &nameSpace,
                                                               int controllerIndex,
                                                               TesselonEnclosure *enclosure,
                                                               TesselonController *controller)
    : ZKEnclosureObject(logger, nameSpace, className, controllerIndex, *enclosure, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKStorageEnclosureLocation::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("Name", className);
    // The Name key is the same for each location, so this box index is what tells one enclosure's
    // location from another's.
    path.addKey("PhysicalPosition", indexBox());
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKStorageEnclosureLocation::getInstance()
{
    CmpiCpp::CmpiInstance instance = keyedInstance(getPath());
    std::optional<TesselonEnclosure> const found = lastSeenEnclosure(
        "getInstance, findEnclosureInVector could not find drive based on serial #");
    TesselonEnclosure const &enclosure = *found;
    std::string const where = pathsToUserStr(enclosure.getPaths(), -1);
    instance.addProperty("Caption", where);
    instance.addProperty("Description", where);
    instance.addProperty("ElementName", where);
    // The placement code indexes this table directly, so the order of the texts must follow the
    // codes and the code must stay within 0 to 2. A placement of 1 picks "Internal".
    static char const *const tags[] = {"Unknown", "Internal", "External"};
    unsigned short const placement = enclosurePlacement(pathsToPortStr(enclosure.getPaths()));
    instance.addProperty("ElementLocationTag", std::string(tags[placement]));
    instance.addProperty("ElementLocationTagDesc", static_cast<unsigned short>(19));
    return instance;
}

}  // namespace NRX
