/*
 * Presents the host's operating system as a CIM instance from a copy of the computer-system data.
 * getInstance starts from the path with its four keys, then adds a property for each getter that
 * returns 0, which means success; a failed getter leaves its property out. cimOSType is static so
 * that NRX_NRXSoftwareIdentity can use the mapping without an instance.
 */
#include "NRX_OperatingSystem.h"

#include "NRXNames.h"
#include "NRXUtil.h"

namespace NRX {

namespace {

std::string const className = "NRX_OperatingSystem";

}  // namespace

unsigned short NRX_OperatingSystem::cimOSType(ComputerSystemMRADataObject const &data)
{
    operatingSystemEnum kind = OS_UNKNOWN;
    // A failed read and a kind not listed below both end as 0, so callers cannot tell them apart.
    if (data.getOSType(kind) != 0)
        return 0;
    switch (kind) {
    case OS_VMWARE_ESXI: return 39;  // VM
    case OS_VMWARE_ESX: return 36;   // LINUX
    default: return 0;
    }
}

NRX_OperatingSystem::NRX_OperatingSystem(Logger &logger, std::string const &nameSpace,
                                         ComputerSystemMRADataObject const &data)
    : BaseServerInstance(logger, nameSpace, className), _data(data)
{
}

CmpiCpp::CmpiObjectPath NRX_OperatingSystem::getPath()
{
    // The key needs a value even if the name cannot be read, hence the default; the getter's
    // result is not checked here.
    std::string name = "undefined";
    _data.getHostOSName(name);
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("CreationClassName", className);
    path.addKey("CSCreationClassName", ComputerSystemClassName);
    path.addKey("CSName", NRXUtil::getHostName());
    path.addKey("Name", name);
    return path;
}

CmpiCpp::CmpiInstance NRX_OperatingSystem::getInstance()
{
    CmpiCpp::CmpiBroker broker = baseServerBroker();
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(broker, getPath());
    std::string text;

    instance.addProperty("CSName", NRXUtil::getHostName());
    instance.addProperty("CreationClassName", className);
    // No placeholder here: after a failed read neither property is added, though the path still
    // has its Name key.
    if (_data.getHostOSName(text) == 0) {
        instance.addProperty("Name", text);
        instance.addProperty("ElementName", text);
    }
    instance.addProperty("CSCreationClassName", ComputerSystemClassName);
    instance.addProperty("OSType", cimOSType(_data));
    instance.addProperty("EnabledState", static_cast<unsigned short>(2));
    instance.addProperty("RequestedState", static_cast<unsigned short>(0));
    instance.addProperty("Status", "OK");
    instance.addProperty("HealthState", static_cast<unsigned short>(5));
    instance.addProperty("PrimaryStatus", static_cast<unsigned short>(1));
    instance.addProperty("OperationalStatus",
                         uint16Array({2}));
    instance.addProperty("StatusDescriptions",
                         stringArray({"Operating System is operating properly"}));
    // text is reused by the getters below, so each result must be checked before the text is
    // stored, or an old value could land under another property.
    if (_data.getHostOSDescription(text) == 0)
        instance.addProperty("Description", text);
    if (_data.getHostOSVersion(text) == 0)
        instance.addProperty("Version", text);
    if (_data.getHostOSCaption(text) == 0)
        instance.addProperty("Caption", text);
    long booted = 0;
    // The check keeps a failed read from being reported as the initial 0.
    if (_data.getLastBootUpTime(booted) == 0)
        addSecondsDateTime(instance, _logger, "LastBootUpTime", booted);
    if (_data.getOtherTypeDescription(text) == 0)
        instance.addProperty("OtherTypeDescription", text);
    instance.addProperty("LocalDateTime", CmpiCpp::makeCurrentDateTime(broker));
    return instance;
}

}  // namespace NRX
