/*
 * Describes one firmware image as a CIM instance from a copy of its record. The index given at
 * construction is the only thing that tells the keys of two images apart, so it must be unique
 * among them. getInstance starts from getPath, adds fixed status values, and then adds what the
 * record's getters deliver; a getter that does not return 0 leaves its properties out, except for
 * the boot indicator, which has a fallback.
 */
#include "NRX_SystemFirmware.h"

#include "NRXNames.h"
#include "NRXUtil.h"

namespace NRX {

namespace {

std::string const className = "NRX_SystemFirmware";

// Boot indicators of the data library.
int const legacyBios = 1;
int const uefi = 2;

// Classifications and their descriptions by the boot indicator; an
// unknown indicator leaves the one element of both unset.
void addClassification(CmpiCpp::CmpiInstance &instance, SFWMRADataObject const &record)
{
    int boot = legacyBios;
    // A failed read counts as legacy BIOS; the value is set again in case the getter changed it.
    // Only a successful read of another number reaches the last branch.
    if (record.getSFWBootIndicator(boot) != 0)
        boot = legacyBios;
    if (boot == legacyBios) {
        instance.addProperty("Classifications", uint16Array({11}));  // BIOS/FCode
        instance.addProperty("ClassificationDescriptions", stringArray({"System Firmware"}));
    } else if (boot == uefi) {
        instance.addProperty("Classifications", uint16Array({10}));  // Firmware
        instance.addProperty("ClassificationDescriptions",
                             stringArray({"Unified Extensible Firmware Interface(UEFI)"}));
    } else {
        CmpiCpp::CmpiBroker broker = baseServerBroker();
        // Both arrays are created with one element that is never filled, so the properties exist
        // and keep matching lengths without claiming a classification.
        instance.addProperty("Classifications", CmpiCpp::makeCmpiArray(broker, 1, CMPI_uint16));
        instance.addProperty("ClassificationDescriptions",
                             CmpiCpp::makeCmpiArray(broker, 1, CMPI_string));
    }
}

}  // namespace

// index comes by reference but is copied into _index, so the caller may go on counting with the
// same variable.
NRX_SystemFirmware::NRX_SystemFirmware(Logger const &logger, std::string const &nameSpace,
                                       SFWMRADataObject const &record, int const &index)
    : BaseServerInstance(logger, nameSpace, className), _record(record), _index(index)
{
}

std::string NRX_SystemFirmware::instanceID() const
{
    // Index 2 gives "QVQ:NRX_SystemFirmware:2".
    return "QVQ:" + className + ":" + std::to_string(_index);
}

CmpiCpp::CmpiObjectPath NRX_SystemFirmware::getPath()
{
    _logger.info("getPath()");
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("InstanceID", instanceID());
    return path;
}

CmpiCpp::CmpiInstance NRX_SystemFirmware::getInstance()
{
    // getPath logs too, so one call here writes "getInstance()" and then "getPath()".
    _logger.info("getInstance()");
    CmpiCpp::CmpiBroker broker = baseServerBroker();
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(broker, getPath());
    std::string text;

    instance.addProperty("InstanceID", instanceID());
    instance.addProperty("HealthState", static_cast<unsigned short>(5));
    instance.addProperty("Manufacturer", "QVE");
    instance.addProperty("IsEntity", true);
    addClassification(instance, _record);
    instance.addProperty("OperationalStatus", uint16Array({2}));
    instance.addProperty("StatusDescriptions", stringArray({"System Firmware Status: OK"}));
    if (_record.getSFWCaption(text) == 0)
        instance.addProperty("Caption", text);
    // The one element name fills three properties, which are present or absent together.
    if (_record.getSFWElementName(text) == 0) {
        instance.addProperty("Name", text);
        instance.addProperty("ElementName", text);
        instance.addProperty("Description", text);
    }
    if (_record.getSFWVersion(text) == 0) {
        instance.addProperty("VersionString", text);
        // The parts come from the separate major/minor text.
        std::string majmin;
        // Reached only when the full version was read. A missing or invalid majmin leaves
        // VersionString alone without numeric parts, and no revision is set in either case.
        if (_record.getSFWMajminVersion(majmin) == 0 && NRXUtil::validateVersion(majmin)) {
            unsigned short part = 0;
            if (NRXUtil::stringVersionToMajor(majmin, part))
                instance.addProperty("MajorVersion", part);
            if (NRXUtil::stringVersionToMinor(majmin, part))
                instance.addProperty("MinorVersion", part);
        }
    }
    if (_record.getSFWIdentityInfo(text) == 0) {
        instance.addProperty("IdentityInfoValue", stringArray({text}));
        instance.addProperty("IdentityInfoType", stringArray({"CIM:SoftwareFamily"}));
    }
    long released = 0;
    // Without this check a failed read would be reported as a release date made from 0.
    if (_record.getSFWReleaseDate(released) == 0)
        addSecondsDateTime(instance, _logger, "ReleaseDate", released);
    return instance;
}

}  // namespace NRX
