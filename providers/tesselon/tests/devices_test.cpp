// The controller's devices over a controller of the simulator: the array
// controller, the port controller, the DA port, the SCSI protocol endpoint
// and protocol controller, read from the controller's last-seen data, and
// the associations that join them to each other, to the array system and to
// the host's PCI device and computer system.
#include "NRXUtil.h"
#include "NRX_ZKArrayController.h"
#include "NRX_ZKArraySystem.h"
#include "NRX_ZKArraySystemArrayController.h"
#include "NRX_ZKArraySystemDAPort.h"
#include "NRX_ZKArraySystemPortController.h"
#include "NRX_ZKArraySystemSCSIProtocolController.h"
#include "NRX_ZKArraySystemSCSIProtocolEndpoint.h"
#include "NRX_ZKComputerSystemPortController.h"
#include "NRX_ZKDAPort.h"
#include "NRX_ZKDAPortSCSIProtocolEndpoint.h"
#include "NRX_ZKPortController.h"
#include "NRX_ZKPortControllerPCIDevice.h"
#include "NRX_ZKSCSIProtocolController.h"
#include "NRX_ZKSCSIProtocolEndpoint.h"
#include "NRX_ZKSCSIProtocolEndpointSCSIProtocolController.h"
#include "TesselonHelpers.h"
#include "cimhost.h"
#include "controller_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using controller_test::startA;
using controller_test::startB;

// Passed as the CIM namespace to the constructors of the devices and associations built in this
// file.
std::string const ns = "root/qvq";

// Walks the properties by index, so the names come back in the order the instance holds them. The
// tests compare the whole list, so a property that is added, dropped or moved fails even when its
// value is right.
std::vector<std::string> propertyNames(CmpiCpp::CmpiInstance const &i)
{
    std::vector<std::string> names;
    for (unsigned int n = 0; n < i.getPropertyCount(); ++n)
        names.push_back(i.getPropertyAt(n).first.str());
    return names;
}

// str() turns a value of whatever type into text, with arrays in braces, such as "{2}", and
// booleans as "true" or "false". This lets the tables hold plain strings, but it hides the CIM
// type, so tests that care about the type call getType() as well.
std::string text(CmpiCpp::CmpiInstance const &i, char const *name)
{
    return i.getProperty(name).str();
}

// The five devices of one controller.
struct Devices {
    // The objects share one controller pointer and one index, and the array system is built with
    // the devices as the common end of several associations. They keep the pointer and read the
    // controller's last-seen data on later calls, so one set can be built before the data is
    // changed, and the controller must outlive it.
    Devices(Logger &logger, int index, TesselonController *c)
        : system(logger, ns, index, c), arrayController(logger, ns, index, c),
          portController(logger, ns, index, c), port(logger, ns, index, c),
          endpoint(logger, ns, index, c), protocol(logger, ns, index, c)
    {
    }
    NRX::NRX_ZKArraySystem system;
    NRX::NRX_ZKArrayController arrayController;
    NRX::NRX_ZKPortController portController;
    NRX::NRX_ZKDAPort port;
    NRX::NRX_ZKSCSIProtocolEndpoint endpoint;
    NRX::NRX_ZKSCSIProtocolController protocol;
};

// Joins a test CIM server, one simulated controller and a private copy of its data. A test edits
// the copy, calls show() and then asks the devices for paths or instances. The broker and the log
// sink are shared by the whole process, so the constructor sets them and the destructor puts them
// back.
class DevicesTest : public controller_test::ControllerTest {
protected:
    DevicesTest()
    {
        NRX::NRXUtil::setBroker(CmpiCpp::CmpiBroker(server.broker()));
        // Searching backwards from position 0 makes rfind a prefix test, so only sources under
        // this provider's own name are kept. The name is cut off but the colon stays, giving lines
        // such as ":NRX_ZKPortControllerPCIDevice cxtor()". Construction lines are kept here
        // because PathEnds checks them.
        nrxlog::setSink([this](nrxlog::Record const &r) {
            std::string const &own = provider.getLogSource();
            if (r.source.rfind(own + ":", 0) == 0)
                lines.push_back(r.source.substr(own.size()) + " " + r.message);
        });
        data = a->getZKData();
        // The blank is deliberate: keys and names are expected to carry "ZKS0042", so a class that
        // passes the serial number on unchanged fails the key checks.
        data.setControllerSerialNumber("ZKS 0042");
        show();
    }
    ~DevicesTest() override
    {
        // The sink holds this fixture's pointer and writes to its lines, so it has to go before
        // the members are destroyed. The destructor's body runs ahead of that, which makes this
        // the right place.
        nrxlog::clearSink();
        NRX::NRXUtil::setBroker(CmpiCpp::CmpiBroker());
    }

    // Publishes the edited copy as the controller's last-seen data. Until this is called the
    // devices still report the previous values, so each change to the data must be followed by it
    // before getInstance() or getPath().
    void show() { a->setLastZKData(data); }

    // Members are built from top to bottom and destroyed in reverse: the controller exists before
    // the constructor's body reads its data, and it is destroyed before the logger and the server.
    cimhost::Server server;
    Logger provider{"NRXTesselon"};
    std::unique_ptr<TesselonController> a = handOut(startA());
    TesselonControllerData data;
    std::vector<std::string> lines;
};

// The operational status gives the array and port controllers their status;
// the controller status gives the DA port its own; the endpoint and the
// protocol controller always report OK.
TEST_F(DevicesTest, Statuses)
{
    // The two statuses are varied independently to show which device follows which. With
    // operational 2 and controller status 3 the array and port controllers are degraded (10) while
    // the DA port has failed (20); with 7 and 2 the controllers are unknown but the port is well.
    // Numbers without a mapping, such as 7 and 9, give health 0 and "Unknown".
    struct Case {
        int operational, controller;
        char const *controllerHealth, *controllerStatus, *controllerState;
        char const *portHealth, *portStatus, *portText;
    } const cases[] = {
        {1, 2, "5", "{2}", " is operating properly", "5", "{2}",
         "{Array port is operating properly}"},
        {2, 3, "10", "{3}", " Degraded", "20", "{6}", "{Array port Failed}"},
        {3, 1, "20", "{6}", " Failed", "0", "{0}", "{Array port Unknown}"},
        {4, 0, "0", "{0}", " Unknown", "0", "{0}", "{Array port Unknown}"},
        {0, 9, "0", "{0}", " Unknown", "0", "{0}", "{Array port Unknown}"},
        {7, 2, "0", "{0}", " Unknown", "5", "{2}", "{Array port is operating properly}"},
    };
    // Built once, ahead of the loop, so the test also shows that the devices follow data published
    // after their construction.
    Devices d(provider, 1, a.get());
    for (Case const &c : cases) {
        SCOPED_TRACE(c.operational);
        data.setControllerOperationalStatus(
            static_cast<controllerOperationalStatusEnum>(c.operational));
        data.setControllerStatus(static_cast<controllerStatusEnum>(c.controller));
        show();
        // The instances are taken anew on each pass, after show(), because an instance is a
        // snapshot and would not follow the next case.
        struct Device {
            CmpiCpp::CmpiInstance instance;
            std::string health, status, text;
        } const devices[] = {
            {d.arrayController.getInstance(), c.controllerHealth, c.controllerStatus,
             std::string("{Array controller") + c.controllerState + "}"},
            {d.portController.getInstance(), c.controllerHealth, c.controllerStatus,
             std::string("{Port controller") + c.controllerState + "}"},
            {d.port.getInstance(), c.portHealth, c.portStatus, c.portText},
            {d.endpoint.getInstance(), "5", "{2}", "{Endpoint is operating properly}"},
            {d.protocol.getInstance(), "5", "{2}",
             "{Array protocol controller is operating properly}"},
        };
        for (Device const &device : devices) {
            SCOPED_TRACE(text(device.instance, "CreationClassName"));
            EXPECT_EQ(text(device.instance, "HealthState"), device.health);
            EXPECT_EQ(text(device.instance, "OperationalStatus"), device.status);
            EXPECT_EQ(text(device.instance, "StatusDescriptions"), device.text);
            // The text "5" would look the same for any integer type, so the type is checked
            // separately; for the status array it is the type of the elements that counts.
            EXPECT_EQ(device.instance.getProperty("HealthState").getType(), CMPI_uint16);
            EXPECT_EQ(device.instance.getProperty("OperationalStatus").getArray().getType(),
                      CMPI_uint16);
        }
    }
}

// The DA port's type goes by the slot number; the element names by the
// location type, the DA port and protocol controller with an external form.
TEST_F(DevicesTest, LocationsAndKeys)
{
    // The two name columns differ only for the external port and the unknown location; slots and
    // the embedded controller read the same in both. Slot 4 gives port type 82, but slot 0 falls
    // back to 81 like the port and embedded rows, and only the null location gives 1. The third
    // row keeps a nonzero byte so that it is not taken for the null location.
    struct Case {
        char const *what;
        physloc_t location;
        char const *portType;
        char const *withExternal;  // DA port, protocol controller
        char const *withoutExternal;  // endpoint, array and port controllers
    } const cases[] = {
        {"PCI slot 4", {{0x05, 0, 4, 0, 0, 0, 0, 0}}, "82", "Tesselon in Slot 4",
         "Tesselon in Slot 4"},
        {"PCI slot 0", {{0x05, 0, 0, 0, 0, 0, 0, 0}}, "81", "Tesselon in Slot 0",
         "Tesselon in Slot 0"},
        {"type 0, not null", {{0x10, 0, 2, 0, 0, 0, 0, 0}}, "81", "Tesselon External Port 2",
         "Tesselon Port 2"},
        {"null location", {{0, 0, 0, 0, 0, 0, 0, 0}}, "1", "Tesselon External Location Unknown",
         "Tesselon Location Unknown"},
        {"embedded", {{0x08, 0, 3, 0, 0, 0, 0, 0}}, "81", "Tesselon Embedded",
         "Tesselon Embedded"},
    };
    Devices d(provider, 1, a.get());
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        data.setPhysloc(c.location);
        show();
        CmpiCpp::CmpiInstance const port = d.port.getInstance();
        EXPECT_EQ(text(port, "PortType"), c.portType);
        EXPECT_EQ(text(port, "ElementName"), c.withExternal);
        EXPECT_EQ(text(d.protocol.getInstance(), "ElementName"), c.withExternal);
        EXPECT_EQ(text(d.endpoint.getInstance(), "ElementName"), c.withoutExternal);
        EXPECT_EQ(text(d.portController.getInstance(), "ElementName"), c.withoutExternal);
        CmpiCpp::CmpiInstance const controller = d.arrayController.getInstance();
        EXPECT_EQ(text(controller, "ElementName"), c.withoutExternal);
        // This property is an array with the element name as its single entry, hence the braces
        // around the same text.
        EXPECT_EQ(text(controller, "OtherIdentifyingInfo"),
                  std::string("{") + c.withoutExternal + "}");
    }

    // The serial number without its blank names the four devices; the
    // key names of the endpoint end in Name, the others' in DeviceID.
    struct Keys {
        // The objects are borrowed from the set above. The name of the last key is kept per row
        // because the endpoint is identified by Name and the others by DeviceID.
        NRX::CmpiManagedInstance *object;
        char const *className, *idName;
    } const keyed[] = {
        {&d.portController, "NRX_ZKPortController", "DeviceID"},
        {&d.port, "NRX_ZKDAPort", "DeviceID"},
        {&d.endpoint, "NRX_ZKSCSIProtocolEndpoint", "Name"},
        {&d.protocol, "NRX_ZKSCSIProtocolController", "DeviceID"},
    };
    for (Keys const &k : keyed) {
        SCOPED_TRACE(k.className);
        CmpiCpp::CmpiObjectPath const path = k.object->getPath();
        EXPECT_EQ(path.getKeyCount(), 4u);
        EXPECT_EQ(path.getKey("CreationClassName").str(), k.className);
        EXPECT_EQ(path.getKey("SystemCreationClassName").str(), "NRX_ZKArraySystem");
        // The system name and the device's own identifier both come from the serial number, so
        // "ZKS 0042" must appear without its blank in both keys.
        EXPECT_EQ(path.getKey("SystemName").str(), "ZKS0042");
        EXPECT_EQ(path.getKey(k.idName).str(), "ZKS0042");
        CmpiCpp::CmpiInstance const i = k.object->getInstance();
        std::vector<std::string> names = propertyNames(i);
        // The port controller puts ElementName before DeviceID, so only its first three properties
        // are in key order; for the others the first four are. The expected list is cut to the
        // same length below, and the identifier's value is still checked for all four.
        names.resize(k.object == &d.portController ? 3 : 4);
        std::vector<std::string> keys = {"CreationClassName", "SystemCreationClassName",
                                         "SystemName", k.idName};
        keys.resize(names.size());
        EXPECT_EQ(names, keys);
        EXPECT_EQ(text(i, k.idName), "ZKS0042");
    }
    // The array controller's path has no system keys: its class and its name alone identify it.
    CmpiCpp::CmpiObjectPath const controllerPath = d.arrayController.getPath();
    EXPECT_EQ(controllerPath.getKeyCount(), 2u);
    EXPECT_EQ(controllerPath.getKey("CreationClassName").str(), "NRX_ZKArrayController");
    EXPECT_EQ(controllerPath.getKey("Name").str(), "ZKS0042");

    // An empty serial number leaves the last key empty, while the system
    // name falls back to the location name.
    data.setControllerSerialNumber("");
    // The loop above ended on the embedded location, so a slot is set again to give the fallback
    // name a known source.
    data.setPhysloc({{0x05, 0, 4, 0, 0, 0, 0, 0}});
    show();
    // The expected name comes from the helper, called with the same data and the index 1 the
    // devices were built with. It is asserted to be non-empty first, since otherwise a system name
    // left empty would pass the comparison below.
    std::string const location = NRX::makeLocationName(data, 1);
    ASSERT_FALSE(location.empty());
    EXPECT_EQ(d.portController.getPath().getKey("DeviceID").str(), "");
    EXPECT_EQ(d.portController.getPath().getKey("SystemName").str(), location);
    EXPECT_EQ(d.endpoint.getPath().getKey("Name").str(), "");
    EXPECT_EQ(text(d.port.getInstance(), "DeviceID"), "");
}

// Checks the complete property lists of the DA port, the endpoint and the protocol controller,
// with the values expected beside their names and statuses. The lists of the port controller and
// the array controller, which vary more, have tests of their own.
TEST_F(DevicesTest, FixedProperties)
{
    data.setPhysloc({{0x05, 0, 4, 0, 0, 0, 0, 0}});
    show();
    Devices d(provider, 1, a.get());
    CmpiCpp::CmpiInstance const port = d.port.getInstance();
    EXPECT_EQ(propertyNames(port),
              (std::vector<std::string>{"CreationClassName", "SystemCreationClassName",
                                        "SystemName", "DeviceID", "ElementName", "PortType",
                                        "HealthState", "OperationalStatus", "StatusDescriptions",
                                        "EnabledDefault", "EnabledState", "RequestedState",
                                        "UsageRestriction"}));
    EXPECT_EQ(text(port, "EnabledDefault"), "2");
    EXPECT_EQ(text(port, "EnabledState"), "5");
    EXPECT_EQ(text(port, "RequestedState"), "12");
    EXPECT_EQ(text(port, "UsageRestriction"), "2");
    EXPECT_EQ(port.getProperty("PortType").getType(), CMPI_uint16);

    CmpiCpp::CmpiInstance const endpoint = d.endpoint.getInstance();
    EXPECT_EQ(propertyNames(endpoint),
              (std::vector<std::string>{"CreationClassName", "SystemCreationClassName",
                                        "SystemName", "Name", "ElementName", "ProtocolIFType",
                                        "OtherTypeDescription", "ConnectionType",
                                        "OtherConnectionType", "Role", "HealthState",
                                        "OperationalStatus", "StatusDescriptions",
                                        "EnabledDefault", "EnabledState", "RequestedState"}));
    // The 1 in ProtocolIFType goes with the text "SCSI" in the property after it, and the 1 in
    // ConnectionType with "PCI"; changing one of a pair alone would leave the two at odds.
    EXPECT_EQ(text(endpoint, "ProtocolIFType"), "1");
    EXPECT_EQ(text(endpoint, "OtherTypeDescription"), "SCSI");
    EXPECT_EQ(text(endpoint, "ConnectionType"), "1");
    EXPECT_EQ(text(endpoint, "OtherConnectionType"), "PCI");
    EXPECT_EQ(text(endpoint, "Role"), "3");
    EXPECT_EQ(text(endpoint, "EnabledState"), "5");

    CmpiCpp::CmpiInstance const protocol = d.protocol.getInstance();
    EXPECT_EQ(propertyNames(protocol),
              (std::vector<std::string>{"CreationClassName", "SystemCreationClassName",
                                        "SystemName", "DeviceID", "ElementName",
                                        "MaxUnitsControlled", "HealthState", "OperationalStatus",
                                        "StatusDescriptions", "EnabledDefault", "EnabledState",
                                        "RequestedState"}));
    EXPECT_EQ(text(protocol, "MaxUnitsControlled"), "32");
    EXPECT_EQ(protocol.getProperty("MaxUnitsControlled").getType(), CMPI_uint32);
    EXPECT_EQ(text(protocol, "RequestedState"), "12");
    // The index is the one handed to the constructor, not something read from the controller's
    // data.
    EXPECT_EQ(d.protocol.getControllerIndex(), 1);
}

TEST_F(DevicesTest, PortControllerTypes)
{
    // ControllerType stays 1 whatever the controller is; only the text in OtherControllerType
    // changes. Types 2 and 3 share "SAS/SATA", and a number without a name, such as 8, reads
    // "Unknown" just as 0 does.
    struct Case {
        int type;
        char const *other;
    } const cases[] = {{0, "Unknown"}, {1, "SCSI"}, {2, "SAS/SATA"}, {3, "SAS/SATA"},
                       {8, "Unknown"}};
    NRX::NRX_ZKPortController controller(provider, ns, 1, a.get());
    for (Case const &c : cases) {
        SCOPED_TRACE(c.type);
        data.setControllerType(static_cast<controllerTypeEnum>(c.type));
        show();
        CmpiCpp::CmpiInstance const i = controller.getInstance();
        // ElementName stands before DeviceID here, unlike in the other devices with a DeviceID.
        // This is the order that LocationsAndKeys allows for when it compares only three names.
        EXPECT_EQ(propertyNames(i),
                  (std::vector<std::string>{
                      "CreationClassName", "SystemCreationClassName", "SystemName", "ElementName",
                      "DeviceID", "HealthState", "OperationalStatus", "StatusDescriptions",
                      "EnabledDefault", "EnabledState", "RequestedState", "ControllerType",
                      "OtherControllerType"}));
        EXPECT_EQ(text(i, "ControllerType"), "1");
        EXPECT_EQ(text(i, "OtherControllerType"), c.other);
        EXPECT_EQ(text(i, "EnabledDefault"), "2");
    }
}

// The properties after the array controller's status, with and without a
// split cache, and its encryption states and HBA mode.
TEST_F(DevicesTest, ArrayControllerInstance)
{
    std::vector<std::string> const head = {
        "CreationClassName", "ElementName",   "Name",          "NameFormat",
        "OtherIdentifyingInfo", "IdentifyingDescriptions", "HealthState", "OperationalStatus",
        "StatusDescriptions", "EnabledDefault", "EnabledState", "RequestedState", "Dedicated",
        "RDXSupported", "RebuildPriority", "BatteryStatus", "CacheBoardPresent", "CacheHasBattery",
        "CacheParityReadErrors", "CacheParityWriteErrors", "CacheSerialNumber",
        "ExtendedCacheSizeTotal"};
    // CacheSizeTotal is in both variants but at different places: fourth of five with a split
    // cache, last of three without. It therefore cannot be moved into the common head or tail.
    std::vector<std::string> const split = {"IsSplitCacheSupported", "SplitWriteSize",
                                            "SplitReadSize", "CacheSizeTotal", "ReadCacheStatus"};
    std::vector<std::string> const unsplit = {"CacheReadPercent", "CacheWritePercent",
                                              "CacheSizeTotal"};
    std::vector<std::string> const tail = {
        "ControllerTemperature", "CacheModuleTemperature", "SuperCapTemperature", "ExpandPriority",
        "NumberOfPorts", "NumberOfInternalPorts", "NumberOfExternalPorts",
        "AcceleratorBackupPowerSource", "CacheStatus", "CacheState", "ControllerStatus",
        "CacheOperationalStatus", "EncryptionStatus", "EncryptSelfTestStatus",
        "EncryptCSPNvramStatus", "EncryptCntlrPwdSetStatus", "EncryptCryptoOfficerPwdSetStatus",
        "EncryptedCntlrPwdAvailStatus", "EncryptFWLockStatus",
        "UnencryptedLogicalDrvCreationPolicy", "EncryptedLogicalDrvCreationPolicy",
        "IsHBAModeSupported"};
    // Puts the list together as head, cache part and tail, then the optional HBA mode, with the
    // sanitize flag last. With a split cache and HBA support that is 22 + 5 + 22 + 2 = 51 names;
    // with neither it is 22 + 3 + 22 + 1 = 48.
    auto expected = [&](std::vector<std::string> const &cache, bool hba) {
        std::vector<std::string> names = head;
        names.insert(names.end(), cache.begin(), cache.end());
        names.insert(names.end(), tail.begin(), tail.end());
        if (hba)
            names.push_back("IsHBAModeEnabled");
        names.push_back("IsSanitizeEraseSupported");
        return names;
    };
    using E = EncryptionStatusEnum;
    struct Case {
        char const *what;
        bool split, hbaSupported, hbaEnabled;
        // A first state of 3 or 0 is reported alone, whatever follows it, while a first state of 1
        // brings out all eight. The 3s further along the last row show that only the first entry
        // cuts the list short.
        std::vector<int> encryption;
        char const *encryptionText;
    } const cases[] = {
        {"split cache, HBA mode enabled", true, true, true, {3, 0, 4, 4, 0, 0, 0, 0}, "{3}"},
        {"no split cache, HBA mode off", false, true, false, {0, 3, 3, 3, 3, 3, 3, 3}, "{0}"},
        {"no HBA mode", false, false, true, {1, 2, 3, 4, 4, 3, 2, 1}, "{1,2,3,4,4,3,2,1}"},
    };
    NRX::NRX_ZKArrayController controller(provider, ns, 1, a.get());
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        data.setSplitCacheSupported(c.split);
        // The two sizes differ on purpose, to show which one feeds the CacheSizeTotal property:
        // 1024 from this setter with a split cache, 2048 from the next one without.
        data.setCacheSizeTotal(1024);
        data.setCacheSizeInBytes(2048);
        data.setSplitReadSize(300);
        data.setSplitWriteSize(700);
        data.setReadCacheStatus(static_cast<readCacheStatusEnum>(2));
        data.setCacheReadPercent(25);
        data.setCacheWritePercent(75);
        data.setHBAModeSupported(c.hbaSupported);
        data.setHBAModeEnabled(c.hbaEnabled);
        data.setSanitizeEraseSupported(true);
        // The indexing below is unchecked, so each row of the table must list at least
        // TESSELON_ENCRYPTION_STATES values. A larger constant needs longer rows.
        E states[TESSELON_ENCRYPTION_STATES];
        for (int n = 0; n < TESSELON_ENCRYPTION_STATES; ++n)
            states[n] = static_cast<E>(c.encryption[n]);
        data.setEncryptionStatus(states);
        // A negative temperature shows that the value stays signed on its way to the property.
        data.setControllerTemperature(-3);
        // Larger than 4294967295, the highest 32-bit value, so a narrowing anywhere on the way
        // would change the number.
        data.setExtendedCacheSizeTotal(5000000000ull);
        show();
        CmpiCpp::CmpiInstance const i = controller.getInstance();
        EXPECT_EQ(propertyNames(i), expected(c.split ? split : unsplit, c.hbaSupported));
        EXPECT_EQ(text(i, "CacheSizeTotal"), c.split ? "1024" : "2048");
        EXPECT_EQ(i.getProperty("CacheSizeTotal").getType(), CMPI_uint32);
        if (c.split) {
            EXPECT_EQ(text(i, "IsSplitCacheSupported"), "true");
            EXPECT_EQ(text(i, "SplitWriteSize"), "700");
            EXPECT_EQ(text(i, "SplitReadSize"), "300");
            EXPECT_EQ(text(i, "ReadCacheStatus"), "2");
        } else {
            EXPECT_EQ(text(i, "CacheReadPercent"), "25");
            EXPECT_EQ(text(i, "CacheWritePercent"), "75");
        }
        EXPECT_EQ(text(i, "EncryptionStatus"), c.encryptionText);
        EXPECT_EQ(i.getProperty("EncryptionStatus").getArray().getType(), CMPI_uint16);
        EXPECT_EQ(text(i, "IsHBAModeSupported"), c.hbaSupported ? "true" : "false");
        // The property exists only when HBA mode is supported, so its value is read only then. The
        // last case has the mode enabled but not supported, and the name list above proves that it
        // is left out.
        if (c.hbaSupported) {
            EXPECT_EQ(text(i, "IsHBAModeEnabled"), c.hbaEnabled ? "true" : "false");
        }
        EXPECT_EQ(text(i, "IsSanitizeEraseSupported"), "true");
        EXPECT_EQ(text(i, "ControllerTemperature"), "-3");
        EXPECT_EQ(i.getProperty("ControllerTemperature").getType(), CMPI_sint32);
        EXPECT_EQ(text(i, "ExtendedCacheSizeTotal"), "5000000000");
        EXPECT_EQ(i.getProperty("ExtendedCacheSizeTotal").getType(), CMPI_uint64);
        EXPECT_EQ(text(i, "Name"), "ZKS0042");
        EXPECT_EQ(text(i, "NameFormat"), "Other");
        EXPECT_EQ(text(i, "IdentifyingDescriptions"), "{Other Vendor Specific Name}");
        EXPECT_EQ(text(i, "Dedicated"), "{0}");
        EXPECT_EQ(text(i, "RequestedState"), "12");
    }
}

// The PCI device end is the controller's PCI function, with its device
// number in decimal; both path ends are the association's own copies.
TEST_F(DevicesTest, PathEnds)
{
    // Zeroing the struct first keeps the fields not set here at 0. Device 0x0b is written as 11 in
    // the expected identifier, so bus 5, device 11, function 1 end up as "05:11.1".
    TesselonControllerPCIInfo pci{};
    pci.bus = 0x05;
    pci.device = 0x0b;
    pci.function = 1;
    data.setPCIInfo(pci);
    show();
    NRX::NRX_ZKPortController controller(provider, ns, 1, a.get());
    // Held by pointer so that it can be destroyed while the association lives on. The separate
    // copy made below keeps the expected value for the comparisons.
    auto pciPath = std::make_unique<CmpiCpp::CmpiObjectPath>(NRX::getControllerPCIDevicePath(data));
    EXPECT_EQ(pciPath->getKey("DeviceID").str(), "QVQ:NRX_PCIDevice:0000:05:11.1");
    CmpiCpp::CmpiObjectPath const pciCopy = *pciPath;
    // Drops what was logged so far, such as the port controller's construction, so that the exact
    // comparison sees only the association's two lines.
    lines.clear();
    auto link = std::make_unique<NRX::NRX_ZKPortControllerPCIDevice>(provider, ns, *pciPath,
                                                                      &controller);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         ":NRX_ZKPortControllerPCIDevice cxtor()",
                         ":NRX_ZKPortControllerPCIDevice creating association to PCI Device path " +
                             pciCopy.str()}));
    // From here on the association can answer only from its own copy; had it kept a reference to
    // the caller's path, the lookups below would use a destroyed object.
    pciPath.reset();
    auto computer = std::make_unique<CmpiCpp::CmpiObjectPath>(NRX::NRXUtil::getComputerSystemPath());
    CmpiCpp::CmpiObjectPath const computerCopy = *computer;
    auto group = std::make_unique<NRX::NRX_ZKComputerSystemPortController>(provider, ns, *computer,
                                                                            &controller);
    computer.reset();
    struct Case {
        NRX::CmpiManagedInstanceAssociation *link;
        CmpiCpp::CmpiObjectPath stored;
        char const *storedRole, *controllerRole;
    } const cases[] = {
        {link.get(), pciCopy, "SystemElement", "SameElement"},
        {group.get(), computerCopy, "GroupComponent", "PartComponent"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.storedRole);
        EXPECT_EQ(c.link->getAssociatedPath(c.stored).str(), controller.getPath().str());
        EXPECT_EQ(c.link->getAssociatedPath(controller.getPath()).str(), c.stored.str());
        // Differs from the stored end only in its class name key. The association must answer with
        // an empty path instead of falling back to one of its ends.
        CmpiCpp::CmpiObjectPath other = c.stored;
        other.addKey("CreationClassName", "NRX_Other");
        EXPECT_TRUE(c.link->getAssociatedPath(other).empty());
        CmpiCpp::CmpiObjectPath const path = c.link->getPath();
        EXPECT_EQ(path.getKeyCount(), 2u);
        EXPECT_EQ(path.getKey(c.storedRole).getObjectPath().str(), c.stored.str());
        EXPECT_EQ(path.getKey(c.controllerRole).getObjectPath().str(), controller.getPath().str());
        CmpiCpp::CmpiInstance const i = c.link->getInstance();
        EXPECT_EQ(propertyNames(i), (std::vector<std::string>{c.storedRole, c.controllerRole}));
    }
}

// Two controllers: each association joins the objects of one controller,
// its keys in the order of its roles, and leads from either end to the
// other.
TEST_F(DevicesTest, AssociationsOfTwoControllers)
{
    std::unique_ptr<TesselonController> b = handOut(startB());
    TesselonControllerData other = b->getZKData();
    // The second controller needs a serial number of its own, since the device keys are built from
    // it. show() serves only the first controller, so the data is published directly here.
    other.setControllerSerialNumber("ZKS7");
    b->setLastZKData(other);
    Devices one(provider, 1, a.get());
    Devices two(provider, 2, b.get());
    // Owns the association but only borrows its two ends from a Devices set. Both sets are
    // declared before the vectors of links, so they are destroyed after them.
    struct Link {
        std::unique_ptr<NRX::CmpiManagedInstanceAssociation> link;
        NRX::CmpiManagedInstance *first, *second;  // in key order
        char const *firstRole, *secondRole;
    };
    // Builds the seven associations in a fixed order for either set of devices. The check below
    // relies on this, as it pairs the two lists by position.
    auto linksOf = [&](Devices &d) {
        std::vector<Link> links;
        // Takes ownership of the raw pointer it is given. The ends are named in key order, which
        // need not be the order of the constructor's arguments.
        auto add = [&](NRX::CmpiManagedInstanceAssociation *l, NRX::CmpiManagedInstance *first,
                       NRX::CmpiManagedInstance *second, char const *r1, char const *r2) {
            links.push_back({std::unique_ptr<NRX::CmpiManagedInstanceAssociation>(l), first, second,
                             r1, r2});
        };
        add(new NRX::NRX_ZKArraySystemArrayController(provider, ns, &d.system, &d.arrayController),
            &d.system, &d.arrayController, "GroupComponent", "PartComponent");
        add(new NRX::NRX_ZKArraySystemPortController(provider, ns, &d.system, &d.portController),
            &d.system, &d.portController, "SameElement", "SystemElement");
        add(new NRX::NRX_ZKArraySystemDAPort(provider, ns, &d.system, &d.port), &d.system, &d.port,
            "GroupComponent", "PartComponent");
        // The constructor takes the port first, but the first key is Dependent and names the
        // endpoint, so the ends are swapped here.
        add(new NRX::NRX_ZKDAPortSCSIProtocolEndpoint(provider, ns, &d.port, &d.endpoint),
            &d.endpoint, &d.port, "Dependent", "Antecedent");
        add(new NRX::NRX_ZKArraySystemSCSIProtocolEndpoint(provider, ns, &d.system, &d.endpoint),
            &d.system, &d.endpoint, "Antecedent", "Dependent");
        add(new NRX::NRX_ZKArraySystemSCSIProtocolController(provider, ns, &d.system,
                                                             &d.protocol),
            &d.system, &d.protocol, "GroupComponent", "PartComponent");
        add(new NRX::NRX_ZKSCSIProtocolEndpointSCSIProtocolController(provider, ns, &d.endpoint,
                                                                      &d.protocol),
            &d.endpoint, &d.protocol, "AvailableSAP", "ManagedElement");
        return links;
    };
    std::vector<Link> const first = linksOf(one);
    std::vector<Link> const second = linksOf(two);
    for (std::vector<Link> const *links : {&first, &second}) {
        for (size_t n = 0; n < links->size(); ++n) {
            Link const &l = (*links)[n];
            // The link at the same position in the other list has the same class, so its ends
            // differ from this one's only by controller.
            Link const &across = (links == &first ? second : first)[n];
            SCOPED_TRACE(l.link->getClassName().str());
            CmpiCpp::CmpiObjectPath const path = l.link->getPath();
            EXPECT_EQ(path.getKeyCount(), 2u);
            EXPECT_EQ(path.getKeyAt(0).first.str(), l.firstRole);
            EXPECT_EQ(path.getKeyAt(1).first.str(), l.secondRole);
            EXPECT_EQ(path.getKey(l.firstRole).getObjectPath().str(), l.first->getPath().str());
            EXPECT_EQ(path.getKey(l.secondRole).getObjectPath().str(), l.second->getPath().str());
            EXPECT_EQ(l.link->getAssociatedPath(l.first->getPath()).str(),
                      l.second->getPath().str());
            EXPECT_EQ(l.link->getAssociatedPath(l.second->getPath()).str(),
                      l.first->getPath().str());
            // The same object of the other controller is no end of this one.
            EXPECT_NE(across.first->getPath().str(), l.first->getPath().str());
            // An object that is neither end gives an empty path. Both ends are tried, as a lookup
            // comparing only class names would lead from the other controller's object into this
            // one.
            EXPECT_TRUE(l.link->getAssociatedPath(across.first->getPath()).empty());
            EXPECT_TRUE(l.link->getAssociatedPath(across.second->getPath()).empty());
        }
    }
}

}  // namespace
