// Alert indications: identity, severity and time (CIMIndication), the CIM
// alert properties (CIMAlertIndication) and the maker's alert with its
// hardware, system, enclosure and network data (QVAlertIndication).
// An indication lives for one provider call; the provider delivers the
// instance it asks for.
#pragma once

#include "CmpiCpp.h"
#include "Logger.h"

#include <string>
#include <vector>

namespace NRX {

// Base of the alerts. It keeps its own copies of the names and the logger, so the caller's need
// not outlive it. Objects are held through pointers to derived classes, hence the virtual
// destructor.
class CIMIndication {
public:
    CIMIndication(Logger &logger, std::string const &className, std::string const &nameSpace,
                  int perceivedSeverity);
    virtual ~CIMIndication();

    int getId() const { return id; }
    virtual CmpiCpp::CmpiObjectPath getPath();
    // Adds the properties of one level only; an override does not call its base. getInstance is
    // what puts the levels together.
    virtual void addProperties(CmpiCpp::CmpiInstance &instance);
    virtual CmpiCpp::CmpiInstance getInstance() = 0;

protected:
    std::string className;
    std::string nameSpace;
    int perceivedSeverity;
    // Taken from an atomic counter in the constructor, so indications made by several threads at
    // once get different numbers.
    int id;
    Logger logger;
};

// Adds what describes the alert itself. The setters only store; nothing is checked, and a value
// set after getInstance() does not reach the instance already made.
class CIMAlertIndication : public CIMIndication {
public:
    CIMAlertIndication(Logger &logger, std::string const &className, std::string const &nameSpace,
                       int perceivedSeverity);
    ~CIMAlertIndication() override;

    void addProperties(CmpiCpp::CmpiInstance &instance) override;
    CmpiCpp::CmpiInstance getInstance() override;

    void setDescription(std::string const &v) { description = v; }
    void setEventID(std::string const &v) { eventID = v; }
    // Held as int but sent as an unsigned 16-bit number, like the element format and the severity,
    // so values have to lie in 0 to 65535.
    void setAlertType(int v) { alertType = v; }
    void setProviderName(std::string const &v) { providerName = v; }
    void setRecommendedActions(std::string const &v) { recommendedActions = v; }
    void setSystemCreationClassName(std::string const &v) { systemCreationClassName = v; }
    void setAlertingManagedElement(std::string const &v) { alertingManagedElement = v; }
    void setAlertingElementFormat(int v) { alertingElementFormat = v; }

protected:
    std::string description;
    std::string eventID;
    int alertType;
    std::string providerName;
    std::string recommendedActions;
    std::string systemCreationClassName;
    std::string alertingManagedElement;
    int alertingElementFormat;
};

// The kind AlertSenderCore::start creates: the sender fills it through the setters, asks for the
// instance and delivers that.
class QVAlertIndication : public CIMAlertIndication {
public:
    QVAlertIndication(Logger &logger, std::string const &className, std::string const &nameSpace,
                      int perceivedSeverity);
    ~QVAlertIndication() override;

    void addProperties(CmpiCpp::CmpiInstance &instance) override;
    CmpiCpp::CmpiInstance getInstance() override;

    void setSummary(std::string const &v) { summary = v; }
    void setEventCategory(int v) { eventCategory = v; }
    void setOtherEventCategory(std::string const &v) { otherEventCategory = v; }
    // 0 stands for "not set" and keeps EventSubCategory out of the instance.
    void setEventSubCategory(int v) { eventSubCategory = v; }
    void setProbableCause(int v) { probableCause = v; }
    void setProbableCauseDescription(std::string const &v) { probableCauseDescription = v; }
    void setProviderVersion(std::string const &v) { providerVersion = v; }
    // Sets both limits and the flag together; without this call no threshold variables are sent,
    // whatever the two fields hold.
    void setTemperatureVariables(float critical, float fatal)
    {
        upperThresholdCritical = critical;
        upperThresholdFatal = fatal;
        temperatureVariablesSet = true;
    }
    // For the hardware setters from here to the controller location, an empty text is the same as
    // no call: the property is left out.
    void setHWLogicalLocation(std::string const &v) { hwLogicalLocation = v; }
    void setHWFirmwareVersion(std::string const &v) { hwFirmwareVersion = v; }
    void setHWManufacturer(std::string const &v) { hwManufacturer = v; }
    void setHWSerialNumber(std::string const &v) { hwSerialNumber = v; }
    void setHWPartNumber(std::string const &v) { hwPartNumber = v; }
    void setDeviceModel(std::string const &v) { deviceModel = v; }
    void setHWPhysicalLocation(std::string const &v) { hwPhysicalLocation = v; }
    void setDeviceControllerLogicalLocation(std::string const &v)
    {
        deviceControllerLogicalLocation = v;
    }

    // Collects this host's IPv4 and IPv6 addresses through the CIM server;
    // never throws, and leaves the list empty after a failure.
    void setNetworkIPAddress(CmpiCpp::CmpiContext const &context);

    // Forwards a qualifying alert to the blade enclosure manager.
    int mp_event_gen();

protected:
    std::string summary;
    int eventCategory;
    std::string otherEventCategory;
    int eventSubCategory;
    int probableCause;
    std::string probableCauseDescription;
    std::string providerVersion;
    bool temperatureVariablesSet;
    float upperThresholdCritical;
    float upperThresholdFatal;
    // Filled by setNetworkIPAddress alone; while it is empty, NetworkAddresses is not sent.
    std::vector<std::string> networkAddresses;
    std::string hwLogicalLocation;
    std::string hwFirmwareVersion;
    std::string hwManufacturer;
    std::string hwSerialNumber;
    std::string hwPartNumber;
    std::string deviceModel;
    std::string hwPhysicalLocation;
    std::string deviceControllerLogicalLocation;
    // Starts at 4 and becomes 3 when addProperties finds a blade that is not an SL server. It is
    // not set back, so a later getInstance() on the same object starts from 3.
    int impactedDomain;
    // Has no setter: addProperties reads the BIOS version into it while building the instance.
    std::string systemFirmwareVersion;
};

}  // namespace NRX
