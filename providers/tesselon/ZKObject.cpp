/*
 * Builds the CIM object paths and instances of a controller's storage objects from the data
 * library's last-seen data. The constructors copy just enough of an array, port, disk, enclosure
 * or logical disk to name it or find it again; the objects themselves are not kept. Later calls go
 * back to the controller with those copies, so a reported value is as fresh as the last-seen data,
 * while the identity stays as it was at construction. A lookup that finds nothing is logged and
 * ends in a thrown status 100, before an instance is returned. The free functions at the end add
 * groups of properties to an instance that the caller has already created.
 */
#include "ZKObject.h"

#include "NRXUtil.h"
#include "TesselonHelpers.h"
#include "TesselonNames.h"

#include <climits>

namespace NRX {

// Stores the controller pointer as given. It must not be null and must stay valid as long as this
// object, because the readers below dereference it directly.
ZKControllerObject::ZKControllerObject(Logger const &logger, std::string const &nameSpace,
                                       std::string const &className, int controllerIndex,
                                       TesselonController *controller)
    : ManagedInstanceObject(logger, nameSpace, className), _controllerIndex(controllerIndex),
      _controller(controller)
{
}

TesselonControllerData ZKControllerObject::lastData() const
{
    TesselonControllerData data;
    _controller->getLastZKData(data);
    return data;
}

std::string ZKControllerObject::systemName() const
{
    // The callback returns a string of its own, so nothing refers to the controller's data once
    // the call is over. The same holds for the other readers that pass a lambda.
    return _controller->readLastZKData([this](TesselonControllerData const &data) {
        return makeSystemName(data, _controllerIndex);
    });
}

std::string ZKControllerObject::locationCaption() const
{
    return _controller->readLastZKData(
        [](TesselonControllerData const &data) { return makeControllerLocationCaption(data); });
}

std::string ZKControllerObject::serialOr(std::string const &fallback) const
{
    // The lambda's return type is deduced as std::string from both returns, so `fallback` is
    // copied out and not returned by reference. A non-zero result of the getter means failure;
    // whatever it left in `serial` is then dropped.
    return _controller->readLastZKData([&fallback](TesselonControllerData const &data) {
        std::string serial;
        if (data.getControllerSerialNumber(serial) != 0)
            return fallback;
        return serial;
    });
}

// The caller chooses `className`, so an object can also build the path of a device of another
// class on the same controller, as long as it passes that class's own key name and id.
CmpiCpp::CmpiObjectPath ZKControllerObject::systemDevicePath(std::string const &className,
                                                             std::string const &idName,
                                                             std::string const &id) const
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("CreationClassName", className);
    path.addKey("SystemCreationClassName", ZKArraySystemClassName);
    path.addKey("SystemName", systemName());
    path.addKey(idName, id);
    return path;
}

std::string ZKControllerObject::deviceId(std::string const &className) const
{
    // With class "NRX_ZKArraySystem" and controller index 2, a failed read gives
    // "NRX_ZKArraySystem-2". The index keeps the ids of several controllers apart when no serial
    // number can be read.
    return serialOr(className + "-" + std::to_string(_controllerIndex));
}

CmpiCpp::CmpiInstance ZKControllerObject::systemDeviceInstance(CmpiCpp::CmpiObjectPath const &path,
                                                               std::string const &className,
                                                               std::string const &idName) const
{
    // These properties repeat the keys of systemDevicePath under the same names. Change both
    // together, or an instance will no longer agree with the path that leads to it.
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(managedObjectBroker(), path);
    instance.addProperty("CreationClassName", className);
    instance.addProperty("SystemCreationClassName", ZKArraySystemClassName);
    instance.addProperty("SystemName", systemName());
    instance.addProperty(idName, deviceId(className));
    return instance;
}

// Only the array's ID is copied, so `array` need not outlive the constructor.
ZKArrayObject::ZKArrayObject(Logger const &logger, std::string const &nameSpace,
                             std::string const &className, int controllerIndex,
                             TesselonZCUArray const &array, TesselonController *controller)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller),
      _arrayID(array.getArrayID())
{
}

ZKPortObject::ZKPortObject(Logger const &logger, std::string const &nameSpace,
                           std::string const &className, int controllerIndex,
                           TesselonController *controller, std::string const &portName)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller),
      _portName(portName)
{
}

ZKDiskObject::ZKDiskObject(Logger const &logger, std::string const &nameSpace,
                           std::string const &className, int controllerIndex,
                           TesselonPhysicalDisk const &disk, TesselonController *controller)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller),
      _serialNumber(disk.getSerialNumber()), _model(disk.getModel()),
      _portString(pathsToPortStr(disk.getLastAllPhysicalPaths())), _box(disk.getBox()),
      _enclosureBoxNumber(disk.getEnclosureBoxNumber()), _bay(disk.getBay()),
      _lastPhysicalPaths(disk.getLastAllPhysicalPaths())
{
    // Built once here, after the initialisers have set the model and serial number it joins. For a
    // disk without a usable serial number it stays empty, and identity() must then not return it.
    if (isDriveSerialNumber(_serialNumber))
        _serialIdentity = squeezeWhitespace(_model) + "-" + squeezeWhitespace(_serialNumber);
}

std::string ZKDiskObject::identity(std::string const &location) const
{
    // This must remain the same test as in the constructor. If the two differed, identity() could
    // return the empty _serialIdentity, and several disks would share one identity.
    if (!isDriveSerialNumber(_serialNumber))
        return location;
    return _serialIdentity;
}

std::string ZKDiskObject::boxBay() const
{
    // Uses the enclosure box number, not _box. Enclosure box 2 and bay 5 give "2:5", and on
    // controller 1 indexBoxBay gives "1-2:5".
    return std::to_string(_enclosureBoxNumber) + ":" + std::to_string(_bay);
}

std::string ZKDiskObject::indexBoxBay() const
{
    return std::to_string(_controllerIndex) + "-" + boxBay();
}

std::optional<TesselonPhysicalDisk> ZKDiskObject::lastSeenDisk(std::string const &notFound,
                                                bool bySerialOnly) const
{
    // With `bySerialOnly` the box and bay are passed as 0, so the position copied at construction
    // plays no part in the search.
    std::optional<TesselonPhysicalDisk> disk =
        bySerialOnly ? _controller->getLastPhysicalDisk(_serialNumber, 0, 0)
                     : _controller->getLastPhysicalDisk(_serialNumber, _enclosureBoxNumber, _bay);
    if (!disk) {
        // The message goes in as an argument, not as the format, so a percent sign in it is
        // printed as it stands.
        _logger.error("%s", notFound.c_str());
        throw CmpiCpp::CmpiStatus(100, notFound);
    }
    return disk;
}

CmpiCpp::CmpiInstance ZKDiskObject::carrierFirmwareInstance(
    CmpiCpp::CmpiObjectPath const &path, std::string const &name,
    int (TesselonPhysicalDisk::*revision)() const) const
{
    // If the lookup that follows throws, this instance is simply discarded and the caller gets no
    // half-filled one.
    CmpiCpp::CmpiInstance instance = keyedInstance(path);
    std::optional<TesselonPhysicalDisk> const found =
        lastSeenDisk("getInstance, findPhysicalDiskInVector could not find drive based on serial #",
                     true);
    // Refers into `found`, which therefore has to stay in scope until the last use of `disk`. No
    // check is needed before the dereference, since lastSeenDisk throws when it has no disk.
    TesselonPhysicalDisk const &disk = *found;
    addFirmwareNames(instance, name, disk.getManufacturer());
    // The carrier's firmware is always OK, whatever the disk's status.
    addOneStatus(instance, 2, name + " Status: OK");
    instance.addProperty("HealthState", static_cast<unsigned short>(5));
    // Calls the getter the caller picked, which lets different carrier firmwares share this method
    // and differ only in name and revision.
    int const number = (disk.*revision)();
    // The low 16 bits, so that the unknown revision -1 reads 65535, while
    // the text never shows a negative number.
    instance.addProperty("MajorVersion", static_cast<unsigned short>(number));
    // A revision of 258 reads 258 in both properties, and -1 reads "0" here. Above 65535 the two
    // differ: 70000 stays "70000" in the text, while MajorVersion holds 4464.
    instance.addProperty("VersionString", std::to_string(number < 0 ? 0 : number));
    addFirmwareTargets(instance, disk.getModel());
    return instance;
}

ZKEnclosureObject::ZKEnclosureObject(Logger const &logger, std::string const &nameSpace,
                                     std::string const &className, int controllerIndex,
                                     TesselonEnclosure const &enclosure,
                                     TesselonController *controller)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller),
      _serialNumber(enclosure.getSerialNumber()), _boxNumber(enclosure.getBoxNumber()),
      _enclosureBoxNumber(enclosure.getEnclosureBoxNumber()),
      _portString(pathsToPortStr(enclosure.getLastAllPhysicalPaths())),
      _lastPhysicalPaths(enclosure.getLastAllPhysicalPaths())
{
}

std::string ZKEnclosureObject::indexBox() const
{
    return std::to_string(_controllerIndex) + "-" + std::to_string(_enclosureBoxNumber);
}

std::optional<TesselonEnclosure> ZKEnclosureObject::lastSeenEnclosure(std::string const &notFound) const
{
    // The search uses the box number alone. The serial number copied at construction is not
    // compared, so the result is whichever enclosure now has that box number.
    std::optional<TesselonEnclosure> enclosure = _controller->getLastEnclosure(_enclosureBoxNumber);
    if (!enclosure) {
        _logger.error("%s", notFound.c_str());
        throw CmpiCpp::CmpiStatus(100, notFound);
    }
    return enclosure;
}

// The order of the tests decides mixed text: "1I 2E" gives 1, "2E" gives 2, and empty text gives
// 0. Letters match anywhere in the text and in upper case only.
unsigned short enclosurePlacement(std::string const &text)
{
    if (text.find('I') != std::string::npos)
        return 1;
    if (text.find_first_of("EX") != std::string::npos)
        return 2;
    return 0;
}

ZKLogicalObject::ZKLogicalObject(Logger const &logger, std::string const &nameSpace,
                                 std::string const &className, int controllerIndex,
                                 TesselonLogicalDisk const &disk, TesselonController *controller)
    : ZKControllerObject(logger, nameSpace, className, controllerIndex, controller),
      _serialNumber(disk.getSerialNumber())
{
}

void ZKLogicalObject::readLastSeenLogical(
    std::function<void(TesselonLogicalDisk const &, long)> const &read) const
{
    // The return value tells only whether the disk was found. `read` returns nothing, so its
    // results have to leave through what it captures.
    if (!_controller->withLastLogicalDisk(_serialNumber, read)) {
        std::string const notFound =
            "getInstance, findLogicalDiskInVector could not find logical based on serial #";
        _logger.error("%s", notFound.c_str());
        throw CmpiCpp::CmpiStatus(100, notFound);
    }
}

void addOneStatus(CmpiCpp::CmpiInstance &instance, unsigned short status,
                  std::string const &text)
{
    // The two arrays are read side by side, entry by entry, so they must keep the same length,
    // here one each.
    instance.addProperty("OperationalStatus", CmpiCpp::CmpiData(uint16Array({status})));
    instance.addProperty("StatusDescriptions", CmpiCpp::CmpiData(stringArray({text})));
}

void addEnabledStates(CmpiCpp::CmpiInstance &instance)
{
    instance.addProperty("EnabledDefault", static_cast<unsigned short>(2));   // Enabled
    instance.addProperty("EnabledState", static_cast<unsigned short>(5));     // Not Applicable
    instance.addProperty("RequestedState", static_cast<unsigned short>(12));  // Not Applicable
}

void addOperationalStatus(CmpiCpp::CmpiInstance &instance, TesselonControllerData const &data,
                          std::string const &device)
{
    // The values set here are the answer for both a failed read and a status that matches no
    // branch below, so neither case needs a branch of its own.
    controllerOperationalStatusEnum status{};
    unsigned short operational = 0;
    unsigned short health = 0;
    char const *state = " Unknown";
    if (data.getControllerOperationalStatus(status) == 0) {
        if (status == CONTROLLER_OPSTATUS_OK) {
            operational = 2;
            health = 5;
            state = " is operating properly";
        } else if (status == CONTROLLER_OPSTATUS_DEGRADED) {
            operational = 3;
            health = 10;
            state = " Degraded";
        } else if (status == CONTROLLER_OPSTATUS_ERROR) {
            operational = 6;
            health = 20;
            state = " Failed";
        }
    }
    instance.addProperty("HealthState", health);
    // Each `state` text begins with a blank because it is joined directly to the name: for a
    // degraded controller, device "Controller" gives "Controller Degraded" with status 3 and
    // health 10.
    addOneStatus(instance, operational, device + state);
}

CmpiCpp::CmpiArray stringArrayOf(std::vector<std::string> const &items)
{
    // The length is fixed at creation and the elements are then set by index. An empty list skips
    // the loop and gives an array of length 0.
    CmpiCpp::CmpiArray array = CmpiCpp::makeCmpiArray(
        managedObjectBroker(), static_cast<unsigned int>(items.size()), CMPI_string);
    for (unsigned int n = 0; n < items.size(); ++n)
        array.setElementAt(n, items[n]);
    return array;
}

CmpiCpp::CmpiArray uint16ArrayOf(std::vector<std::uint16_t> const &items)
{
    // The element type named here and the cast in the loop belong together; change one and the
    // other must follow.
    CmpiCpp::CmpiArray array = CmpiCpp::makeCmpiArray(
        managedObjectBroker(), static_cast<unsigned int>(items.size()), CMPI_uint16);
    for (unsigned int n = 0; n < items.size(); ++n)
        array.setElementAt(n, static_cast<unsigned short>(items[n]));
    return array;
}

void addElementSoftwareStatus(CmpiCpp::CmpiInstance &instance)
{
    instance.addProperty("ElementSoftwareStatus", uint16Array({2, 6}));  // Current, Installed
    instance.addProperty("UpgradeCondition", static_cast<unsigned short>(3));  // Owner Upgradeable
}

unsigned int identifyTenths(unsigned int seconds)
{
    // The limit is tested before multiplying, because unsigned arithmetic would wrap. 429496729
    // seconds still fit as 4294967290 tenths; 429496730 would wrap to 4 and gives 4294967295
    // instead.
    return seconds > UINT_MAX / 10 ? UINT_MAX : seconds * 10;
}

void addEndpointProperties(CmpiCpp::CmpiInstance &instance, std::string const &name,
                           unsigned short role)
{
    instance.addProperty("ElementName", name);
    instance.addProperty("Caption", name);
    instance.addProperty("ProtocolIFType", static_cast<unsigned short>(1));
    instance.addProperty("OtherTypeDescription", std::string("SCSI"));
    instance.addProperty("Role", role);
    // A link's own state is not reported: the endpoints are always OK.
    instance.addProperty("HealthState", static_cast<unsigned short>(5));
    // Status 2 with health 5 is the same pair that addOperationalStatus gives for a controller
    // that is OK.
    addOneStatus(instance, 2, "Endpoint is operating properly");
    addEnabledStates(instance);
}

void addFirmwareNames(CmpiCpp::CmpiInstance &instance, std::string const &name,
                      std::string const &manufacturer)
{
    instance.addProperty("Caption", name);
    instance.addProperty("ElementName", name);
    instance.addProperty("Name", name);
    instance.addProperty("Description", name);
    instance.addProperty("IsEntity", true);
    // An unknown manufacturer leaves the property out altogether, rather than publishing an empty
    // string.
    if (!manufacturer.empty())
        instance.addProperty("Manufacturer", manufacturer);
    instance.addProperty("Classifications", uint16Array({10}));  // Firmware
    instance.addProperty("ClassificationDescriptions", stringArray({name}));
}

void addFirmwareTargets(CmpiCpp::CmpiInstance &instance, std::string const &model)
{
    instance.addProperty("TargetTypes", stringArray({model}));
    if (!model.empty()) {
        // Types and values pair up by position: "CIM:SoftwareFamily" belongs to "QVQ:" plus the
        // model, "QVQ:SoftwareCategory" to "Storage Device". Keep the order and length of both
        // lists in step.
        instance.addProperty("IdentityInfoType",
                             stringArray({"CIM:SoftwareFamily", "QVQ:SoftwareCategory"}));
        // The model as the disk gives it, blanks kept.
        instance.addProperty("IdentityInfoValue", stringArray({"QVQ:" + model, "Storage Device"}));
    }
}

void addVersionNumbers(CmpiCpp::CmpiInstance &instance, std::string const &version)
{
    // A version that fails this check gets neither number, even if its beginning could be read as
    // one.
    if (!NRXUtil::validateVersion(version))
        return;
    // Shared by both calls below. Each property is added only when its own call succeeds, so a
    // major number left in here is not published as the minor one.
    unsigned short number = 0;
    if (NRXUtil::stringVersionToMajor(version, number))
        instance.addProperty("MajorVersion", number);
    if (NRXUtil::stringVersionToMinor(version, number))
        instance.addProperty("MinorVersion", number);
}

}  // namespace NRX
