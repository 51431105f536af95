/*
 * Describes where a controller sits, as a CIM location keyed by name and position. getPath picks
 * the position from the PCI slot or, failing that, the controller index; getInstance reads both
 * keys back from that path and adds captions and decoded location details.
 */
#include "NRX_ZKArraySystemLocation.h"

#include "NRXPhysloc.h"
#include "TesselonHelpers.h"
#include "TesselonNames.h"

#include <cstring>
#include <vector>

namespace NRX {

namespace {

std::string const className = "NRX_ZKArraySystemLocation";

// The low four bits of byte 0 hold the location type, so the mask drops the high bits: 0x15 gives
// 5 and matches, 0x52 gives 2 and does not.
bool isPCISlot(physloc_t const &location) { return (location.bytes[0] & 0x0F) == 5; }

}  // namespace

NRX_ZKArraySystemLocation::NRX_ZKArraySystemLocation(Logger &logger, std::string const &nameSpace,
                                                     int controllerIndex,
                                                     TesselonController *controller)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKArraySystemLocation::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    TesselonControllerData const data = lastData();
    physloc_t location {};
    // The controller index is the fallback when the location cannot be read or is not a PCI slot.
    std::string position = std::to_string(_controllerIndex);
    // Byte 2 is the slot number, printed in decimal: a value of 4 gives "4".
    if (data.getPhysloc(location) == 0 && isPCISlot(location))
        position = std::to_string(location.bytes[2]);
    path.addKey("Name", makeLocationName(data, _controllerIndex));
    path.addKey("PhysicalPosition", position);
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKArraySystemLocation::getInstance()
{
    TesselonControllerData const data = lastData();
    // Preset to the null location because the result of the read below is not checked; isNull then
    // tests against the same value.
    physloc_t location = BMC_physloc_NULL;
    data.getPhysloc(location);
    CmpiCpp::CmpiObjectPath const path = getPath();
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(managedObjectBroker(), path);
    std::string const caption = makeControllerLocationCaption(data);
    bool const isNull = std::memcmp(location.bytes, BMC_physloc_NULL.bytes, sizeof location) == 0;
    // Taken from the path, so the properties cannot differ from the keys.
    instance.addProperty("Name", path.getKey("Name").str());
    instance.addProperty("PhysicalPosition", path.getKey("PhysicalPosition").str());
    instance.addProperty("Caption", caption);
    instance.addProperty("Description", caption);
    instance.addProperty("ElementName", caption);
    instance.addProperty("ElementLocationTag", NRXPhysloc::physlocToHWLocation(location));
    instance.addProperty("ElementLocationTagDesc", static_cast<unsigned short>(isNull ? 3 : 23));

    std::vector<std::string> texts;
    std::vector<std::uint16_t> codes;
    // The two lists are parallel, text by code, so a mismatch aborts the instance with an
    // exception instead of publishing misaligned arrays.
    if (NRXPhysloc::createLocationInfoVectors(location, texts, codes, false) != 0) {
        _logger.error("lengths do not match for indexed arrays locationInfo and LocationInfoDesc.");
        throw CmpiCpp::CmpiStatus(
            100, "lengths do not match for indexed arrays LocationInfo and LocationInfoDesc.");
    }
    CmpiCpp::CmpiArray codeArray = uint16ArrayOf(codes);
    CmpiCpp::CmpiArray textArray = stringArrayOf(texts);
    // The first element names the slot: a code of 3, and "0" for a
    // controller outside a PCI slot.
    if (!texts.empty()) {
        // Each array is touched only if its list has an element 0 to replace.
        if (!codes.empty())
            codeArray.setElementAt(0, static_cast<unsigned short>(3));
        if (!isPCISlot(location))
            textArray.setElementAt(0, std::string("0"));
    }
    instance.addProperty("LocationInfoDesc", codeArray);
    instance.addProperty("LocationInformation", textArray);
    return instance;
}

}  // namespace NRX
