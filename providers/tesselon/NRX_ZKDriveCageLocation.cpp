/*
 * Publishes the position of one enclosure as a CIM instance. getPath() builds the key, and
 * getInstance() starts from that same path, then adds fixed captions, a duplex tag and the port
 * names. The duplex location comes from the enclosure that lastSeenEnclosure() finds, while the
 * ports come from the paths stored in the object.
 */
#include "NRX_ZKDriveCageLocation.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKDriveCageLocation";

}  // namespace

// The enclosure pointer is dereferenced here, so it must not be null; the controller is passed on
// as a pointer.
NRX_ZKDriveCageLocation::NRX_ZKDriveCageLocation(Logger &logger, std::string const &nameSpace,
                                                 int controllerIndex, TesselonEnclosure *enclosure,
                                                 TesselonController *controller)
    : ZKEnclosureObject(logger, nameSpace, className, controllerIndex, *enclosure, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKDriveCageLocation::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    // Name is the same for every object of this class, so only PhysicalPosition tells two
    // locations apart.
    path.addKey("Name", className);
    path.addKey("PhysicalPosition", indexBox());
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKDriveCageLocation::getInstance()
{
    CmpiCpp::CmpiInstance instance = keyedInstance(getPath());
    std::optional<TesselonEnclosure> const found = lastSeenEnclosure(
        "getInstance, findEnclosureInVector could not find drive based on serial #");
    TesselonEnclosure const &enclosure = *found;
    std::string const caption = "Drive Cage";
    instance.addProperty("Caption", caption);
    instance.addProperty("Description", caption);
    instance.addProperty("ElementName", caption);
    // No tag for a duplex location the data library does not name.
    static char const *const tags[] = {"Non Duplex", "Duplex Top", "Duplex Bottom"};
    CageDuplexLocationTypeEnum const duplex = enclosure.getDuplexLocation();
    // The enumerator indexes tags directly, so the table must keep the order of the enum from
    // DUPLEX_NONE to DUPLEX_BOTTOM. The range test has to come before the lookup to keep the index
    // inside the three entries.
    if (duplex >= DUPLEX_NONE && duplex <= DUPLEX_BOTTOM)
        instance.addProperty("ElementLocationTag", std::string(tags[duplex]));
    instance.addProperty("ElementLocationTagDesc", static_cast<unsigned short>(22));
    // The ports the box had when this object was made, each a port name (13).
    std::vector<std::string> ports;
    for (TesselonPhysicalPath const &path : _lastPhysicalPaths)
        ports.push_back(path.getPort());
    instance.addProperty("LocationInformation", stringArrayOf(ports));
    // This array runs parallel to LocationInformation and must have the same length: two ports
    // give {13, 13}, and no ports give two empty arrays.
    instance.addProperty("LocationInfoDesc",
                         uint16ArrayOf(std::vector<std::uint16_t>(ports.size(), 13)));
    return instance;
}

}  // namespace NRX
