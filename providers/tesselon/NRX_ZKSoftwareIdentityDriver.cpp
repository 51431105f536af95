/*
 * Presents a controller's host driver as a CIM software identity. The constructor reads four texts
 * from the controller data once, and getInstance builds its properties from those stored copies,
 * so a later driver change shows up only in a newly made object. getPath is the one source of the
 * key: getInstance takes both the instance's path and its InstanceID property from it. The status
 * values are fixed, with no driver state consulted for them.
 */
#include "NRX_ZKSoftwareIdentityDriver.h"

#include "NRXUtil.h"

namespace NRX {

namespace {

std::string const className = "NRX_ZKSoftwareIdentityDriver";
std::string const installedText = "ZK Software is installed properly";

// The numbered part of a driver version: from its first digit up to its
// first "-" ("abc 6.0.0.124-x" gives "6.0.0.124").
std::string numberedVersion(std::string const &version)
{
    std::string::size_type const first = version.find_first_of("0123456789");
    // A version without a digit gives an empty text, which getInstance passes through
    // validateVersion before it tries any parsing.
    if (first == std::string::npos)
        return std::string();
    // The front is cut off first because a hyphen may stand ahead of the digits: "drv-7.2-1"
    // becomes "7.2-1" and then "7.2". With no hyphen left, find returns npos and substr keeps the
    // whole text.
    std::string numbered = version.substr(first);
    return numbered.substr(0, numbered.find('-'));
}

}  // namespace

// The index comes in by reference but is copied into an int member, so later changes to the
// caller's variable do not alter the key.
NRX_ZKSoftwareIdentityDriver::NRX_ZKSoftwareIdentityDriver(Logger &logger,
                                                           std::string const &nameSpace,
                                                           int &controllerIndex,
                                                           TesselonControllerData &data)
    : ManagedInstanceObject(logger, nameSpace, className), _controllerIndex(controllerIndex)
{
    // A getter that fails leaves its text empty.
    data.getDriverName(_driverName);
    data.getDriverVersion(_driverVersion);
    data.getManufacturer(_manufacturer);
    data.getModel(_model);
}

CmpiCpp::CmpiObjectPath NRX_ZKSoftwareIdentityDriver::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    // Controller index 2 gives "QVQ:NRX_ZKSoftwareIdentityDriver:2", so keys are distinct as long
    // as the indexes are.
    path.addKey("InstanceID", "QVQ:" + className + ":" + std::to_string(_controllerIndex));
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKSoftwareIdentityDriver::getInstance()
{
    CmpiCpp::CmpiObjectPath const path = getPath();
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(managedObjectBroker(), path);
    std::string const caption = "Tesselon Controller Driver " + _manufacturer + _model;
    instance.addProperty("Caption", caption);
    instance.addProperty("ElementName", caption);
    // The maker of the driver, not of the controller.
    instance.addProperty("Manufacturer", "Corvane Mirelle Enterprise Company");
    instance.addProperty("Status", "OK");
    instance.addProperty("Description", installedText);
    instance.addProperty("HealthState", static_cast<unsigned short>(5));  // OK
    instance.addProperty("OperationalStatus", uint16Array({2}));          // OK
    instance.addProperty("StatusDescriptions", stringArray({installedText}));
    instance.addProperty("ClassificationDescriptions", stringArray({caption}));
    instance.addProperty("Classifications", uint16Array({2}));  // Driver
    instance.addProperty("Name", _driverName);
    // VersionString carries the full text, while the numeric properties need a part that passed
    // validation. Each one is added only if its own parse succeeds, so some may be absent while
    // others are present.
    if (!_driverVersion.empty()) {
        instance.addProperty("VersionString", _driverVersion);
        std::string const numbered = numberedVersion(_driverVersion);
        if (NRXUtil::validateVersion(numbered)) {
            unsigned short number = 0;
            if (NRXUtil::stringVersionToMajor(numbered, number))
                instance.addProperty("MajorVersion", number);
            if (NRXUtil::stringVersionToMinor(numbered, number))
                instance.addProperty("MinorVersion", number);
            if (NRXUtil::stringVersionToRevision(numbered, number))
                instance.addProperty("RevisionNumber", number);
        }
    }
    instance.addProperty("InstanceID", path.getKey("InstanceID").str());
    instance.addProperty("IdentityInfoType",
                         stringArray({"CIM:SoftwareFamily", "QVQ:SoftwareCategory"}));
    // Entries pair by position with IdentityInfoType: the fixed text belongs to
    // "CIM:SoftwareFamily", maker and model to "QVQ:SoftwareCategory". Both arrays must keep the
    // same order and length.
    instance.addProperty("IdentityInfoValue",
                         stringArray({"QVQ:Tesselon Controller Driver.", _manufacturer + _model}));
    return instance;
}

}  // namespace NRX
