/*
 * Describes the provider set as one CIM software-identity instance. getInstance starts from
 * getPath, and both take the ID from instanceID(), so the key and the InstanceID property cannot
 * differ. Apart from the version, which comes from BaseServerProvidersVersion, and the target
 * operating system, which comes from the copied computer-system data, the properties are
 * constants; the status values therefore report nothing measured.
 */
#include "NRX_NRXSoftwareIdentity.h"

#include "BaseServerNames.h"
#include "NRXNames.h"
#include "NRXUtil.h"
#include "NRX_OperatingSystem.h"

namespace NRX {

namespace {

std::string const className = "NRX_NRXSoftwareIdentity";

std::string const description =
    "WBEM Providers is based on a set of industry standard technologies for accessing "
    "management information in an enterprise environment.  Provides an operating system "
    "interface through which instrumented components provide information and "
    "notifications.  \n\n"
    "The WBEM Providers extend CIM to make Maravel and Bastion specific management data and "
    "events available to system administrators, enabling administrative tasks to be "
    "automated.";

// Gives "QVQ:NRX_NRXSoftwareIdentity-1". The suffix is fixed, so two objects of this class in one
// namespace would have the same key.
std::string instanceID() { return "QVQ:" + className + "-1"; }

}  // namespace

NRX_NRXSoftwareIdentity::NRX_NRXSoftwareIdentity(Logger &logger, std::string const &nameSpace,
                                                 ComputerSystemMRADataObject const &data)
    : BaseServerInstance(logger, nameSpace, className), _data(data)
{
}

CmpiCpp::CmpiObjectPath NRX_NRXSoftwareIdentity::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("InstanceID", instanceID());
    return path;
}

CmpiCpp::CmpiInstance NRX_NRXSoftwareIdentity::getInstance()
{
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(baseServerBroker(), getPath());
    std::string const &version = BaseServerProvidersVersion;

    instance.addProperty("InstanceID", instanceID());
    instance.addProperty("Name", "nrx");
    instance.addProperty("ElementName", "nrx");
    instance.addProperty("Caption", "WBEM Providers");
    instance.addProperty("Description", description);
    instance.addProperty("VersionString", version);
    // VersionString is set whatever the text looks like, but the numeric parts need a valid
    // version, and each part is added only if its own conversion succeeds.
    if (NRXUtil::validateVersion(version)) {
        unsigned short part = 0;
        if (NRXUtil::stringVersionToMajor(version, part))
            instance.addProperty("MajorVersion", part);
        if (NRXUtil::stringVersionToMinor(version, part))
            instance.addProperty("MinorVersion", part);
        if (NRXUtil::stringVersionToRevision(version, part))
            instance.addProperty("RevisionNumber", part);
    }
    instance.addProperty("IsEntity", true);
    instance.addProperty("Manufacturer", "Corvane Mirelle Enterprise Company");
    instance.addProperty("Classifications", uint16Array({5}));  // Instrumentation
    instance.addProperty("Status", "OK");
    instance.addProperty("HealthState", static_cast<unsigned short>(5));
    instance.addProperty("OperationalStatus", uint16Array({2}));
    instance.addProperty("StatusDescriptions", stringArray({"NRX is installed properly"}));
    // Shares the mapping behind NRX_OperatingSystem's OSType, so both instances agree for the same
    // data; an unknown kind still gives one element, 0.
    instance.addProperty("TargetOSTypes", uint16Array({NRX_OperatingSystem::cimOSType(_data)}));
    // IdentityInfoValue and IdentityInfoType are matched by position: "QVQ:nrx" is the
    // CIM:SoftwareFamily, "System Management" the QVQ:SoftwareCategory. Change them together.
    instance.addProperty("IdentityInfoValue", stringArray({"QVQ:nrx", "System Management"}));
    instance.addProperty("IdentityInfoType",
                         stringArray({"CIM:SoftwareFamily", "QVQ:SoftwareCategory"}));
    return instance;
}

}  // namespace NRX
