#include "NRX_OperatingSystem.h"

#include "NRXNames.h"
#include "NRXUtil.h"

namespace NRX {

namespace {

std::string const className = "NRX_OperatingSystem";

// The CIM OSType of the data library's operating-system kind.
unsigned short cimOSType(ComputerSystemMRADataObject const &data)
{
    operatingSystemEnum kind = OS_UNKNOWN;
    if (data.getOSType(kind) != 0)
        return 0;
    switch (kind) {
    case OS_VMWARE_ESXI: return 39;  // VM
    case OS_VMWARE_ESX: return 36;   // LINUX
    default: return 0;
    }
}

CmpiCpp::CmpiArray oneOf(CmpiCpp::CmpiData const &value, CMPIType type)
{
    CmpiCpp::CmpiArray array = CmpiCpp::makeCmpiArray(baseServerBroker(), 1, type);
    array.setElementAt(0, value);
    return array;
}

}  // namespace

NRX_OperatingSystem::NRX_OperatingSystem(Logger &logger, std::string const &nameSpace,
                                         ComputerSystemMRADataObject const &data)
    : BaseServerInstance(logger, nameSpace, className), _data(data)
{
}

CmpiCpp::CmpiObjectPath NRX_OperatingSystem::getPath()
{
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
                         oneOf(CmpiCpp::CmpiData(static_cast<unsigned short>(2)), CMPI_uint16));
    instance.addProperty("StatusDescriptions",
                         oneOf(CmpiCpp::CmpiData("Operating System is operating properly"),
                               CMPI_string));
    if (_data.getHostOSDescription(text) == 0)
        instance.addProperty("Description", text);
    if (_data.getHostOSVersion(text) == 0)
        instance.addProperty("Version", text);
    if (_data.getHostOSCaption(text) == 0)
        instance.addProperty("Caption", text);
    long booted = 0;
    if (_data.getLastBootUpTime(booted) == 0) {
        auto seconds = static_cast<unsigned long long>(booted);
        instance.addProperty("LastBootUpTime", CmpiCpp::makeCmpiDateTime(broker, seconds));
    }
    if (_data.getOtherTypeDescription(text) == 0)
        instance.addProperty("OtherTypeDescription", text);
    instance.addProperty("LocalDateTime", CmpiCpp::makeCurrentDateTime(broker));
    return instance;
}

}  // namespace NRX
