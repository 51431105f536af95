/*
 * Reports the processor of a drive enclosure together with the health of the enclosure around it.
 * getInstance begins with the path from getPath, fetches the last-seen enclosure, and maps its
 * overall status onto CIM codes. Fan, power supply and temperature sensor states go out beside the
 * overall one in a single array, so a reader depends on their order.
 */
#include "NRX_ZKStorageEnclosureProcessor.h"

#include "TesselonHelpers.h"
#include "TesselonNames.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKStorageEnclosureProcessor";

}  // namespace

NRX_ZKStorageEnclosureProcessor::NRX_ZKStorageEnclosureProcessor(Logger &logger,
                                                                 std::string const &nameSpace,
                                                                 int controllerIndex,
                                                                 TesselonEnclosure *enclosure,
                                                                 TesselonController *controller)
    : ZKEnclosureObject(logger, nameSpace, className, controllerIndex, *enclosure, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKStorageEnclosureProcessor::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("CreationClassName", className);
    path.addKey("Name", indexBox());
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKStorageEnclosureProcessor::getInstance()
{
    CmpiCpp::CmpiInstance instance = keyedInstance(getPath());
    std::optional<TesselonEnclosure> const found =
        lastSeenEnclosure("getInstance, findEnclosureInVector could not find enclosure");
    TesselonEnclosure const &enclosure = *found;
    // Narrows the status values to the 16-bit type used in the array; a value outside 0 to 65535
    // would wrap.
    auto u16 = [](long long value) { return static_cast<unsigned short>(value); };
    instance.addProperty("NameFormat", std::string("Other"));
    instance.addProperty("ElementName", pathsToUserStr(enclosure.getPaths(), -1));
    instance.addProperty("IdentifyingDescriptions", stringArray({"Other Vendor Specific Name"}));
    // This one entry answers the one in IdentifyingDescriptions. If the port text is "1I" and the
    // box number 2, it reads "1I:2".
    instance.addProperty("OtherIdentifyingInfo",
                         stringArray({pathsToPortStr(enclosure.getPaths()) + ":" +
                                      std::to_string(enclosure.getBoxNumber())}));
    // OK, Degraded and Error are passed on with health 5, 10 and 20; any
    // other status is unknown (0, 0).
    unsigned short overall = 0;
    // Health has its own scale: a degraded enclosure gives operational status 3 but health 10, so
    // each case must set both.
    unsigned short health = 0;
    switch (enclosure.getOverallStatus()) {
    case ENCLOSURE_STATUS_OK:
        overall = 2;
        health = 5;
        break;
    case ENCLOSURE_STATUS_DEGRADED:
        overall = 3;
        health = 10;
        break;
    case ENCLOSURE_STATUS_ERROR:
        overall = 6;
        health = 20;
        break;
    // Both variables keep their starting 0, so a status value added later reports as unknown until
    // it gets a case of its own.
    default:
        break;
    }
    instance.addProperty("HealthState", health);
    // The overall status comes first. The three after it are passed on as plain numbers without
    // the mapping above, so renumbering those enumerations would change what clients see.
    instance.addProperty("OperationalStatus",
                         uint16Array({overall, u16(enclosure.getFanStatus()),
                                      u16(enclosure.getPowerSupplyStatus()),
                                      u16(enclosure.getTempSensorStatus())}));
    addEnabledStates(instance);
    instance.addProperty("Dedicated", uint16Array({2}));  // Other
    // Supplies the actual kind for the "Other" in Dedicated at the same position, so the two
    // arrays need equal lengths.
    instance.addProperty("OtherDedicatedDescriptions", stringArray({"SDE"}));
    return instance;
}

}  // namespace NRX
