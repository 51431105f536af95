/*
 * Publishes a controller's location record as text and as a CIM instance. getPath() reads the
 * record and makes the keys from it; getInstance() calls getPath() first, reads the record again
 * and derives the captions, the tag and two parallel lists from it. An unknown location is not an
 * error here, but lists of unequal length are.
 */
#include "NRX_ZKArrayControllerLocation.h"

#include "NRXPhysloc.h"
#include "TesselonHelpers.h"
#include "TesselonNames.h"

#include <vector>

namespace NRX {

namespace {

std::string const className = "NRX_ZKArrayControllerLocation";

// The record's text form, as the location service writes it.
std::string locationText(physloc_t const &location)
{
    // Starts as an empty string, so the result is empty if the conversion writes nothing. The size
    // passed along limits the text to this buffer.
    char text[24] = "";
    BMC_physloc_to_str(location, text, sizeof text);
    return text;
}

}  // namespace

NRX_ZKArrayControllerLocation::NRX_ZKArrayControllerLocation(Logger &logger,
                                                             std::string const &nameSpace,
                                                             int controllerIndex,
                                                             TesselonController *controller)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKArrayControllerLocation::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    TesselonControllerData const data = lastData();
    // The starting value stands for no location. If the getter fails, that is only logged and the
    // path is still built from this variable, so the object keeps both its keys.
    physloc_t location = BMC_physloc_NULL;
    if (data.getPhysloc(location) != 0)
        _logger.info("MRA function call 'getPhysloc' returned as unknown location");
    path.addKey("Name", makeLocationName(data, _controllerIndex));
    path.addKey("PhysicalPosition", locationText(location));
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKArrayControllerLocation::getInstance()
{
    CmpiCpp::CmpiObjectPath const path = getPath();
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(managedObjectBroker(), path);
    TesselonControllerData const data = lastData();
    physloc_t location = BMC_physloc_NULL;
    // The result isn't tested because getPath() has just made the same call and logged any
    // failure.
    data.getPhysloc(location);
    // Static, so the strings are built once, on the first call, and shared by all controllers.
    static LocationPrefixes const prefixes = {"Tesselon in Slot Unknown", "Tesselon in ",
                                              "Tesselon External ", "Tesselon "};
    std::string const caption = makeLocationCaption(data, prefixes);
    std::string const text = locationText(location);
    // Read back from the path instead of being worked out again, so that property and key can't
    // differ.
    instance.addProperty("Name", path.getKey("Name").str());
    instance.addProperty("PhysicalPosition", text);
    instance.addProperty("Caption", caption);
    instance.addProperty("Description", caption);
    instance.addProperty("ElementName", caption);
    instance.addProperty("ElementLocationTag", NRXPhysloc::physlocToHWLocation(location));
    instance.addProperty("ElementLocationTagDesc", static_cast<unsigned short>(23));

    std::vector<std::string> texts;
    std::vector<std::uint16_t> codes;
    // Takes the text form, not the record. Each entry in texts belongs to the code at the same
    // index, so with unequal lengths the pairs would be unreliable and the whole instance is given
    // up.
    if (NRXPhysloc::createLocationInfoVectors(text, texts, codes) != 0) {
        _logger.error("lengths do not match for indexed arrays LocationInfo and LocationInfoDesc.");
        throw CmpiCpp::CmpiStatus(
            100, "lengths do not match for index arrays LocationInfo and LocationInfoDesc.");
    }
    instance.addProperty("LocationInformation", stringArrayOf(texts));
    instance.addProperty("LocationInfoDesc", uint16ArrayOf(codes));
    return instance;
}

}  // namespace NRX
