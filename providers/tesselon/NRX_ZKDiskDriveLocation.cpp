/*
 * Describes the position of a physical disk, with a caption that names the controller model and
 * the disk's place. getPath forms the keys from the fields kept for the disk, and getInstance
 * looks the disk up again for its current paths and bay.
 */
#include "NRX_ZKDiskDriveLocation.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKDiskDriveLocation";

}  // namespace

NRX_ZKDiskDriveLocation::NRX_ZKDiskDriveLocation(Logger &logger, std::string const &nameSpace,
                                                 int controllerIndex, TesselonPhysicalDisk *disk,
                                                 TesselonController *controller)
    : ZKDiskObject(logger, nameSpace, className, controllerIndex, *disk, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKDiskDriveLocation::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    // The class name is the same for all these objects, so PhysicalPosition alone tells them
    // apart: the serial number when it passes the check, otherwise controller index, box and bay.
    path.addKey("Name", className);
    path.addKey("PhysicalPosition",
                isDriveSerialNumber(_serialNumber) ? squeezeWhitespace(_serialNumber)
                                                   : indexBoxBay());
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKDiskDriveLocation::getInstance()
{
    CmpiCpp::CmpiInstance instance = keyedInstance(getPath());
    std::optional<TesselonPhysicalDisk> const found = lastSeenDisk(
        "getInstance, findPhysicalDiskInVector could not find drive based on serial # or location");
    TesselonPhysicalDisk const &disk = *found;
    // The model is returned as a string of its own, so it stays valid after the callback's
    // reference to the controller data has ended.
    std::string const model = _controller->readLastZKData([](TesselonControllerData const &data) {
        std::string model;
        // Drops whatever a failed read may have left; the caption then starts with " Physical
        // Drive - " and no model.
        if (data.getModel(model) != 0)
            model.clear();
        return model;
    });
    std::string const caption =
        model + " Physical Drive - " + pathsToUserStr(disk.getPaths(), disk.getBay());
    instance.addProperty("Caption", caption);
    instance.addProperty("Description", caption);
    instance.addProperty("ElementName", caption);
    // The tag is the bay number as decimal text, so bay 4 gives "4".
    instance.addProperty("ElementLocationTag", std::to_string(disk.getBay()));
    instance.addProperty("ElementLocationTagDesc", static_cast<unsigned short>(20));
    return instance;
}

}  // namespace NRX
