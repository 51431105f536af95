/*
 * Turns the fields of an alert into a CIM instance. Each getInstance makes an instance on
 * getPath() and then runs addProperties level by level from the base class down, as the levels do
 * not call one another. Fields are read at that moment, so the setters, and setNetworkIPAddress if
 * addresses are wanted, have to run before it. The most derived level also fetches system and
 * enclosure data on each call; a source that is missing or reports failure costs its properties,
 * not the alert.
 */
#include "CIMIndication.h"

#include "AlertSender.h"
#include "BladeMRA.h"
#include "ComputerSystemMRA.h"
#include "NRXUtil.h"

#include <atomic>
#include <ctime>
#include <memory>
#include <sstream>

namespace NRX {

namespace {

// Running number of every indication of the process; the first is 1.
std::atomic<int> indicationCounter{0};

// Wraps the broker held by NRXUtil anew on each call, so NRXUtil::setBroker has to have run before
// an indication is turned into an instance.
CmpiCpp::CmpiBroker broker() { return CmpiCpp::CmpiBroker(NRXUtil::getBroker()); }

unsigned long long nowSeconds() { return static_cast<unsigned long long>(std::time(nullptr)); }

// Makes a CIM string array with the values in order. The size is fixed at creation, so it is taken
// from the list first; an empty list gives an array of length 0.
CmpiCpp::CmpiArray strings(std::vector<std::string> const &values)
{
    CmpiCpp::CmpiArray a =
        CmpiCpp::makeCmpiArray(broker(), static_cast<unsigned int>(values.size()), CMPI_string);
    for (size_t i = 0; i < values.size(); ++i)
        a.setElementAt(static_cast<unsigned int>(i), CmpiCpp::CmpiData(values[i]));
    return a;
}

// Default stream formatting: up to six significant digits and no trailing zeros, so 75.0f gives
// "75" and 42.5f gives "42.5".
std::string shortest(float value)
{
    std::ostringstream os;
    os << value;
    return os.str();
}

}  // namespace

// ---- CIMIndication

CIMIndication::CIMIndication(Logger &log, std::string const &cls, std::string const &space,
                             int severity)
    : className(cls), nameSpace(space), perceivedSeverity(severity),
      id(indicationCounter.fetch_add(1) + 1)
{
    logger = log;
    logger.info("CIMIndication cxtor()");
}

CIMIndication::~CIMIndication() = default;

CmpiCpp::CmpiObjectPath CIMIndication::getPath()
{
    // Namespace, class and host only; no key is set, so two indications of one class have equal
    // paths and differ by IndicationIdentifier.
    return CmpiCpp::makeCmpiObjectPath(broker(), nameSpace, className, NRXUtil::getHostName());
}

void CIMIndication::addProperties(CmpiCpp::CmpiInstance &instance)
{
    logger.info("CIMIndication.addProperties()");
    // The running number makes the identifier unique within the process: class "NRX_Alert" with id
    // 3 gives "NRX:NRX_Alert:3". The count starts again with the process.
    instance.addProperty("IndicationIdentifier", "NRX:" + className + ":" + std::to_string(id));
    instance.addProperty("PerceivedSeverity", static_cast<unsigned short>(perceivedSeverity));
    instance.addProperty("IndicationTime", CmpiCpp::makeCmpiDateTime(broker(), nowSeconds()));
}

// ---- CIMAlertIndication

CIMAlertIndication::CIMAlertIndication(Logger &log, std::string const &cls,
                                       std::string const &space, int severity)
    : CIMIndication(log, cls, space, severity), description("unknown"), eventID("0"),
      alertType(1), providerName("unknown"), recommendedActions("none"),
      systemCreationClassName("unknown"), alertingElementFormat(0)
{
    logger.info("CIMAlertIndication cxtor()");
}

CIMAlertIndication::~CIMAlertIndication() = default;

// Adds its properties without testing whether they were set; a sender that skips a setter sends
// the constructor's default, for example "none" as the recommended action. AlertingManagedElement
// has no such default and goes out empty.
void CIMAlertIndication::addProperties(CmpiCpp::CmpiInstance &instance)
{
    logger.info("CIMAlertIndication.addProperties()");
    instance.addProperty("Description", description);
    instance.addProperty("EventID", eventID);
    // The clock is read again here, so EventTime can be a second later than IndicationTime.
    instance.addProperty("EventTime", CmpiCpp::makeCmpiDateTime(broker(), nowSeconds()));
    instance.addProperty("AlertType", static_cast<unsigned short>(alertType));
    instance.addProperty("ProviderName", providerName);
    instance.addProperty("RecommendedActions", strings({recommendedActions}));
    instance.addProperty("SystemName", NRXUtil::getHostName());
    instance.addProperty("SystemCreationClassName", systemCreationClassName);
    instance.addProperty("AlertingManagedElement", alertingManagedElement);
    instance.addProperty("AlertingElementFormat",
                         static_cast<unsigned short>(alertingElementFormat));
}

// The qualified names switch virtual dispatch off. A plain addProperties call would run only the
// override of the object's actual class, which does not add the base properties.
CmpiCpp::CmpiInstance CIMAlertIndication::getInstance()
{
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(broker(), getPath());
    CIMIndication::addProperties(instance);
    CIMAlertIndication::addProperties(instance);
    return instance;
}

// ---- QVAlertIndication

QVAlertIndication::QVAlertIndication(Logger &log, std::string const &cls,
                                     std::string const &space, int severity)
    : CIMAlertIndication(log, cls, space, severity), summary("unknown"), eventCategory(0),
      eventSubCategory(0), probableCause(0), probableCauseDescription("unknown"),
      providerVersion("unknown"), temperatureVariablesSet(false), upperThresholdCritical(0.0f),
      upperThresholdFatal(0.0f), impactedDomain(4)
{
    logger.info("QVAlertIndication cxtor()");
}

QVAlertIndication::~QVAlertIndication() = default;

// Repeats the two base steps instead of calling CIMAlertIndication::getInstance, then adds its own
// level last.
CmpiCpp::CmpiInstance QVAlertIndication::getInstance()
{
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(broker(), getPath());
    CIMIndication::addProperties(instance);
    CIMAlertIndication::addProperties(instance);
    QVAlertIndication::addProperties(instance);
    return instance;
}

// Optional values are left out when unset: 0 for the subcategory, an empty text or list for the
// hardware and network data. Besides adding properties it changes fields, namely
// systemFirmwareVersion and impactedDomain.
void QVAlertIndication::addProperties(CmpiCpp::CmpiInstance &instance)
{
    logger.info("QVAlertIndication.addProperties()");
    instance.addProperty("Summary", summary);
    instance.addProperty("EventCategory", static_cast<unsigned int>(eventCategory));
    instance.addProperty("ProbableCause", static_cast<unsigned short>(probableCause));
    instance.addProperty("ProbableCauseDescription", probableCauseDescription);
    instance.addProperty("ProviderVersion", "03.12.50");
    if (eventSubCategory != 0)
        instance.addProperty("EventSubCategory", static_cast<unsigned int>(eventSubCategory));
    if (!networkAddresses.empty())
        instance.addProperty("NetworkAddresses", strings(networkAddresses));
    // A flag decides, not the values, because 0 can be a real threshold. Limits of 75 and 80.5
    // become the variable values "75" and "80.5", critical first.
    if (temperatureVariablesSet) {
        addIndicationVariables(instance,
                               {{"UpperThresholdCritical", 9, shortest(upperThresholdCritical)},
                                {"UpperThresholdFatal", 9, shortest(upperThresholdFatal)}});
    }
    if (!hwLogicalLocation.empty())
        instance.addProperty("HWLogicalLocation", strings({hwLogicalLocation}));
    if (!hwPhysicalLocation.empty())
        instance.addProperty("HWPhysicalLocation", hwPhysicalLocation);
    // Firmware version and serial number go out as two-element arrays with the value first, unlike
    // the one-element arrays used elsewhere here.
    if (!hwFirmwareVersion.empty())
        instance.addProperty("HWFirmwareVersion", strings({hwFirmwareVersion, ""}));
    if (!hwManufacturer.empty())
        instance.addProperty("HWManufacturer", hwManufacturer);
    if (!hwSerialNumber.empty())
        instance.addProperty("HWSerialNumber", strings({hwSerialNumber, ""}));
    if (!hwPartNumber.empty())
        instance.addProperty("HWPartNumber", hwPartNumber);
    if (!deviceModel.empty())
        instance.addProperty("DeviceModel", deviceModel);
    if (!deviceControllerLogicalLocation.empty())
        instance.addProperty("DeviceControllerLogicalLocation",
                             strings({deviceControllerLogicalLocation}));

    // Computer-system data.
    std::unique_ptr<ComputerSystemMRA> source(computerSystemMRAFactory(logger));
    // The factory's object is owned by the unique_ptr and may be null; then the system properties
    // are missing and the enclosure part below still runs.
    if (!source) {
        logger.error("failed to _computerSystemMRA::getFirstData()");
    } else {
        ComputerSystemMRADataObject data(logger);
        if (source->getFirstData(0, data) == 0) {
            // OSType is added even if getOSType fails. Kind 1 gives 39, kind 2 gives 36, and a
            // failure or another kind gives 0.
            operatingSystemEnum kind = OS_UNKNOWN;
            unsigned short osType = 0;
            if (data.getOSType(kind) == 0)
                osType = kind == 1 ? 39 : kind == 2 ? 36 : 0;
            instance.addProperty("OSType", osType);
            // One buffer serves the getters in turn, so it may be used only after the getter just
            // called has returned 0; otherwise it could still hold the previous value.
            std::string text;
            if (data.getHostOSVersion(text) == 0)
                instance.addProperty("OSVersion", text);
            if (data.getBiosVersion(systemFirmwareVersion) == 0)
                instance.addProperty("SystemFirmwareVersion", strings({systemFirmwareVersion}));
            if (data.getSystemSerialNumber(text) == 0)
                instance.addProperty("SystemSerialNumber", text);
            // The virtual serial number, virtual UUID and solution name are also tested for being
            // empty, as a successful read may bring no text; the other properties go out even when
            // empty.
            if (data.getSystemVirtualSerialNumber(text) == 0 && !text.empty())
                instance.addProperty("SystemVirtualSerialNumber", strings({text}));
            if (data.getSystemProductID(text) == 0)
                instance.addProperty("SystemProductID", text);
            if (data.getSystemProductName(text) == 0)
                instance.addProperty("SystemModel", text);
            if (data.getSystemUUID(text) == 0)
                instance.addProperty("SystemGUID", text);
            if (data.getSystemVirtualUUID(text) == 0 && !text.empty())
                instance.addProperty("SystemVirtualUUID", strings({text}));
            if (data.getSolutionName(text) == 0 && !text.empty())
                instance.addProperty("SolutionProductModel", text);
        }
    }

    // Enclosure data.
    std::unique_ptr<BladeMRA> blade(BladeMRAFactory(logger));
    if (!blade) {
        logger.error("failed to _BladeMRA::getFirstData()");
    } else {
        BladeMRADataObject data;
        // isBlade() is asked only after the read has filled `data`. A blade that is not an SL
        // server changes the domain from 4 to 3; the SL kind keeps 4 but still gets the enclosure
        // properties.
        if (blade->getEnclosureData(&data) == 0 && data.isBlade()) {
            if (!data.isSLServer())
                impactedDomain = 3;
            std::string text;
            if (data.getEnclosureName(text) == 0)
                instance.addProperty("EnclosureName", text);
            if (data.getRackName(text) == 0)
                instance.addProperty("RackName", text);
            if (data.getRackUUID(text) == 0)
                instance.addProperty("RackUUID", text);
        }
    }
    // Has to follow the enclosure part, which may just have changed the value.
    instance.addProperty("ImpactedDomain", static_cast<unsigned short>(impactedDomain));
}

void QVAlertIndication::setNetworkIPAddress(CmpiCpp::CmpiContext const &context)
{
    try {
        CmpiCpp::CmpiMBService mb(NRXUtil::getBroker(), logger);
        CmpiCpp::CmpiObjectPath path =
            CmpiCpp::makeCmpiObjectPath(broker(), "root/qvq", "QV_IPProtocolEndpoint");
        // Starts from an empty list, so a second call replaces the addresses instead of adding to
        // them.
        networkAddresses.clear();
        CmpiCpp::CmpiEnumeration endpoints = mb.enumInstances(context, path, nullptr);
        while (endpoints.hasNext()) {
            CmpiCpp::CmpiInstance endpoint = endpoints.getNext().getInstance();
            // The interface type tells which property holds the address: 4096 means IPv4Address,
            // 4097 IPv6Address. Endpoints of another type are skipped.
            unsigned short kind = endpoint.getProperty("ProtocolIFType").getUint16();
            if (kind == 4096)
                networkAddresses.push_back(endpoint.getProperty("IPv4Address").str());
            else if (kind == 4097)
                networkAddresses.push_back(endpoint.getProperty("IPv6Address").str());
        }
    } catch (CmpiCpp::CmpiStatus const &s) {
        logger.error("%s: caught CmpiStatus exception: %s", "setNetworkIPAddress",
                     s.str().c_str());
        // Drops addresses gathered before the failure, so NetworkAddresses is either complete or
        // left out, and the alert can still be sent.
        networkAddresses.clear();
    } catch (...) {
        logger.error("%s: caught unknown exception", "setNetworkIPAddress");
        networkAddresses.clear();
    }
}

}  // namespace NRX
