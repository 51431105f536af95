/*
 * Describes a physical chassis in one of two ways, chosen by the multi-partition flag in the
 * computer-system data. getPath() and getInstance() both test that flag, so the key and the
 * properties come from the same source. An ordinary server has the fixed tag "1"; a blade takes
 * its tag from its OEM information through bayTag(). Both records are copies made at construction
 * and are not refreshed here.
 */
#include "NRX_ComputerSystemChassis.h"

#include "NRXNames.h"

#include <cstdio>

namespace NRX {

namespace {

std::string const className = "NRX_ComputerSystemChassis";

// SMBIOS chassis types.
int const bladeChassis = 28;
int const rackMountChassis = 23;

}  // namespace

NRX_ComputerSystemChassis::NRX_ComputerSystemChassis(
    Logger &logger, std::string const &nameSpace, ComputerSystemChassisMRADataObject const &blade,
    ComputerSystemMRADataObject const &data)
    : BaseServerInstance(logger, nameSpace, className), _data(data), _blade(blade)
{
}

bool NRX_ComputerSystemChassis::multiPartition() const
{
    // Starts false, so the chassis is described as an ordinary server's if the getter leaves the
    // flag alone.
    bool multi = false;
    _data.get_isStormkite(multi);
    return multi;
}

bool NRX_ComputerSystemChassis::bayTag(std::string &tag, unsigned int &oem) const
{
    if (_blade.getChassisOEMInformation(oem) != 0)
        return false;
    // The bay is the top byte of the OEM word, at most 255, so three digits and the terminator fit
    // exactly. For example 0x05000000 gives "5". A wider mask would need a larger buffer.
    char text[4];
    std::snprintf(text, sizeof text, "%d", static_cast<int>((oem >> 24) & 0xFF));
    tag = text;
    return true;
}

CmpiCpp::CmpiObjectPath NRX_ComputerSystemChassis::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("CreationClassName", className);
    if (!multiPartition()) {
        path.addKey("Tag", "1");
        return path;
    }
    // A blade without OEM information gets a path without a Tag key, and addBladeProperties()
    // leaves out its Tag property too.
    std::string tag;
    unsigned int oem = 0;
    if (bayTag(tag, oem))
        path.addKey("Tag", tag);
    return path;
}

CmpiCpp::CmpiInstance NRX_ComputerSystemChassis::getInstance()
{
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(baseServerBroker(), getPath());
    // The blade record is used only on this branch; on an ordinary server it is unfilled.
    if (multiPartition())
        addBladeProperties(instance);
    else
        addSystemProperties(instance);
    return instance;
}

void NRX_ComputerSystemChassis::addBladeProperties(CmpiCpp::CmpiInstance &instance)
{
    std::string text;
    // Falls back to the class name, so ElementName and Description have a value even without a
    // product name. Name has no such fallback, which is why the getter is asked again below.
    std::string const elementName =
        _blade.getChassisProductName(text) == 0 ? text : className;
    instance.addProperty("ElementName", elementName);
    if (_blade.getChassisProductName(text) == 0)
        instance.addProperty("Name", text);
    instance.addProperty("Description", elementName);
    if (_blade.getManufacturer(text) == 0)
        instance.addProperty("Manufacturer", text);
    // Receives the whole OEM word, while the text receives only the bay number taken from it.
    unsigned int oem = 0;
    if (bayTag(text, oem)) {
        _logger.info("BladeBay=%08x", oem);
        _logger.info("OEMInformation=%s", text.c_str());
        instance.addProperty("Tag", text);
    }
    if (_blade.getChassisSerialNumber(text) == 0)
        instance.addProperty("SerialNumber", text);
    if (_blade.getChassisSKUNumber(text) == 0)
        instance.addProperty("ProductID", text);
    if (_blade.getChassisVersion(text) == 0)
        instance.addProperty("Model", text);
    // The chassis type is passed on as the record gives it, without the PackageType mapping used
    // for an ordinary server.
    int type = 0;
    if (_blade.getChassisType(type) == 0)
        instance.addProperty("ChassisPackageType", static_cast<unsigned short>(type));
}

void NRX_ComputerSystemChassis::addSystemProperties(CmpiCpp::CmpiInstance &instance)
{
    std::string text;
    std::string product;
    // Read once into its own string, because the other text is overwritten by the reads below
    // while the product is still needed for Model.
    bool const haveProduct = _data.getSystemProductName(product) == 0;

    instance.addProperty("Caption", "Physical Package for this system");
    instance.addProperty("Description", "Physical Package for this system");
    instance.addProperty("ElementName", haveProduct ? product : className);
    if (haveProduct)
        instance.addProperty("Name", product);
    instance.addProperty("OperationalStatus", uint16Array({2}));
    instance.addProperty("StatusDescriptions", stringArray({"System is Functional"}));
    instance.addProperty("Status", "OK");
    instance.addProperty("HealthState", static_cast<unsigned short>(5));
    // Must match the Tag key that getPath() sets for an ordinary server.
    instance.addProperty("Tag", "1");
    if (_data.getSystemAssetTag(text) == 0)
        instance.addProperty("UserTracking", text);
    instance.addProperty("CreationClassName", className);
    if (_data.getManufacturer(text) == 0)
        instance.addProperty("Manufacturer", text);
    if (haveProduct)
        instance.addProperty("Model", product);
    if (_data.getSystemProductID(text) == 0)
        instance.addProperty("ProductID", text);
    if (_data.getSystemSerialNumber(text) == 0)
        instance.addProperty("SerialNumber", text);
    // Virtual serial number and UUID are optional: an empty text is treated like a failed read,
    // and a present one is sent as an array of one.
    if (_data.getSystemVirtualSerialNumber(text) == 0 && !text.empty())
        instance.addProperty("VirtualSerialNumber", stringArray({text}));
    if (_data.getSystemVirtualUUID(text) == 0 && !text.empty())
        instance.addProperty("VirtualUUID", stringArray({text}));
    TPMStatusEnum tpm{};
    if (_data.getTPMStatus(tpm) == 0)
        instance.addProperty("TPMModule", static_cast<unsigned short>(tpm));
    if (_data.getSystemHWVersion(text) == 0)
        instance.addProperty("Version", text);
    instance.addProperty("PoweredOn", true);
    instance.addProperty("RemovalConditions", static_cast<unsigned short>(2));
    int type = 0;
    // The int overload of getChassisType() gives the number that the package and rack decisions
    // below rest on.
    bool const haveType = _data.getChassisType(type) == 0;
    if (haveType)
        instance.addProperty("ChassisPackageType", static_cast<unsigned short>(type));
    // The string overload of the same getter; it can fail on its own, so number and description
    // are added independently.
    if (_data.getChassisType(text) == 0)
        instance.addProperty("ChassisTypeDescription", text);
    // Blade 16 or Chassis/Frame 3; rack mountable 1 (yes) or 2 (no).
    bool const blade = haveType && type == bladeChassis;
    // Type 23 gives PackageType 3 and RackMountable 1, and type 28 gives 16 and 2. An unreadable
    // type gives 3 and 2, because haveType is tested first.
    bool const rack = haveType && type == rackMountChassis;
    instance.addProperty("PackageType", static_cast<unsigned short>(blade ? 16 : 3));
    instance.addProperty("RackMountable", static_cast<unsigned short>(rack ? 1 : 2));
}

}  // namespace NRX
