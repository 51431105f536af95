// What the storage classes of one controller share, on the framework's
// managed-object shape: the controller index and the data library's
// controller (not owned: the library outlives every CIM object), and for
// the classes of one disk, enclosure or logical disk the identity copies by
// which they find their item again. Keys are built at each call from these
// copies and from the controller's last-seen data; the minimal instance
// holds the keys only.
#pragma once

#include "ManagedObject.h"
#include "TesselonController.h"
#include "TesselonZCUArray.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace NRX {

class ZKControllerObject : public ManagedInstanceObject {
public:
    int getControllerIndex() const { return _controllerIndex; }
    TesselonController *getController() const { return _controller; }

    CmpiCpp::CmpiInstance getInstance() override { return keyedInstance(getPath()); }

protected:
    ZKControllerObject(Logger const &logger, std::string const &nameSpace,
                       std::string const &className, int controllerIndex,
                       TesselonController *controller);

    // A copy of the controller's last-seen data.
    TesselonControllerData lastData() const;
    // The controller's system name (its serial number, or its location name).
    std::string systemName() const;
    // makeControllerLocationCaption of the controller's last-seen data.
    std::string locationCaption() const;
    // The controller's serial number as the data library gives it, also when
    // empty; `fallback` only when the getter fails.
    std::string serialOr(std::string const &fallback) const;
    // The four keys of a device of the controller's array system: the class,
    // "NRX_ZKArraySystem", the system name and `idName` = `id`.
    CmpiCpp::CmpiObjectPath systemDevicePath(std::string const &className,
                                             std::string const &idName,
                                             std::string const &id) const;
    // The serial number, or "<className>-<controller index>" when the getter
    // fails: the last key of the controller's devices.
    std::string deviceId(std::string const &className) const;
    // A new instance at `path` with the four values of systemDevicePath of
    // `className`, `idName` and deviceId, read afresh.
    CmpiCpp::CmpiInstance systemDeviceInstance(CmpiCpp::CmpiObjectPath const &path,
                                               std::string const &className,
                                               std::string const &idName) const;

    int _controllerIndex;
    TesselonController *_controller;  // the data library's; not owned
};

// One array of the controller: a pool or its capabilities.
class ZKArrayObject : public ZKControllerObject {
public:
    std::string getArrayID() const { return _arrayID; }

protected:
    ZKArrayObject(Logger const &logger, std::string const &nameSpace, std::string const &className,
                  int controllerIndex, TesselonZCUArray const &array,
                  TesselonController *controller);

    std::string _arrayID;
};

// One port of the controller, by its name.
class ZKPortObject : public ZKControllerObject {
public:
    std::string getPortName() const { return _portName; }

protected:
    ZKPortObject(Logger const &logger, std::string const &nameSpace, std::string const &className,
                 int controllerIndex, TesselonController *controller, std::string const &portName);

    std::string _portName;
};

// One physical disk: serial number, model, enclosure box and bay, and the
// disk's last-seen paths, as the disk was when the object was made.
class ZKDiskObject : public ZKControllerObject {
public:
    std::string getSerialNumber() const { return _serialNumber; }
    std::string getModel() const { return _model; }
    int getEnclosureBoxNumber() const { return _enclosureBoxNumber; }
    int getBay() const { return _bay; }
    std::vector<TesselonPhysicalPath> getPhysicalPaths() const { return _lastPhysicalPaths; }

protected:
    ZKDiskObject(Logger const &logger, std::string const &nameSpace, std::string const &className,
                 int controllerIndex, TesselonPhysicalDisk const &disk,
                 TesselonController *controller);

    // Squeezed model, "-", squeezed serial number; or, for a disk without a
    // serial number, `location` (its box and bay in the class's own form).
    std::string identity(std::string const &location) const;
    // "<box>:<bay>" and "<controller>-<box>:<bay>".
    std::string boxBay() const;
    std::string indexBoxBay() const;
    // A copy of the disk in the controller's last-seen list, found by the
    // identity copies (serial number, else box and bay; by serial number
    // alone when `bySerialOnly`); when it is gone, `notFound` is logged as
    // an error and thrown with code 100. Never empty: the copy is the one
    // the data library made.
    std::optional<TesselonPhysicalDisk> lastSeenDisk(std::string const &notFound,
                                                     bool bySerialOnly = false) const;
    // The instance of a carrier firmware of the disk (found by serial number
    // alone) named `name`, its version from the disk's `revision` getter.
    CmpiCpp::CmpiInstance carrierFirmwareInstance(CmpiCpp::CmpiObjectPath const &path,
                                                  std::string const &name,
                                                  int (TesselonPhysicalDisk::*revision)()
                                                      const) const;

    std::string _serialNumber;
    std::string _model;
    std::string _portString;
    int _box;
    int _enclosureBoxNumber;
    int _bay;
    std::vector<TesselonPhysicalPath> _lastPhysicalPaths;

private:
    // identity() of a disk with a serial number: the copies never change.
    std::string _serialIdentity;
};

// One enclosure: serial number, box numbers and last-seen paths.
class ZKEnclosureObject : public ZKControllerObject {
public:
    std::string getSerialNumber() const { return _serialNumber; }
    std::string getPortString() const { return _portString; }
    unsigned int getBoxNumber() const { return _boxNumber; }
    int getEnclosureBoxNumber() const { return static_cast<int>(_enclosureBoxNumber); }
    std::vector<TesselonPhysicalPath> getPhysicalPaths() const { return _lastPhysicalPaths; }

protected:
    ZKEnclosureObject(Logger const &logger, std::string const &nameSpace,
                      std::string const &className, int controllerIndex,
                      TesselonEnclosure const &enclosure, TesselonController *controller);

    // "<controller>-<enclosure box>".
    std::string indexBox() const;
    // A copy of the enclosure in the controller's last-seen list, found by
    // its enclosure box number; when it is gone, `notFound` is logged as an
    // error and thrown with code 100. Never empty.
    std::optional<TesselonEnclosure> lastSeenEnclosure(std::string const &notFound) const;

    std::string _serialNumber;
    unsigned int _boxNumber;
    unsigned int _enclosureBoxNumber;
    std::string _portString;
    std::vector<TesselonPhysicalPath> _lastPhysicalPaths;
};

// Where an enclosure stands by the port names in `text` (its path text or
// its ports): 1 internal when an "I" occurs, else 2 external when an "E"
// or "X" occurs, else 0 unknown. A box on an internal and an external port
// counts as internal.
unsigned short enclosurePlacement(std::string const &text);

// One logical disk, found again by its serial number (its unique id).
class ZKLogicalObject : public ZKControllerObject {
public:
    std::string getSerialNumber() const { return _serialNumber; }

protected:
    ZKLogicalObject(Logger const &logger, std::string const &nameSpace,
                    std::string const &className, int controllerIndex,
                    TesselonLogicalDisk const &disk, TesselonController *controller);

    // Hands the logical disk in the controller's last-seen list, found by
    // the serial number, and its index there to `read`, in place under the
    // snapshot lock (a copy would copy its member disks too); when it is
    // gone, the refusal is logged as an error and thrown with code 100.
    // `read` must not call back into the controller.
    void readLastSeenLogical(
        std::function<void(TesselonLogicalDisk const &, long)> const &read) const;

    std::string _serialNumber;
};

// "OperationalStatus" {status} and "StatusDescriptions" {text}: the status
// of a class that reports one status and its text.
void addOneStatus(CmpiCpp::CmpiInstance &instance, unsigned short status,
                  std::string const &text);

// "EnabledDefault" 2 (Enabled), "EnabledState" 5 and "RequestedState" 12
// (both Not Applicable): a device that cannot be switched.
void addEnabledStates(CmpiCpp::CmpiInstance &instance);

// "HealthState", then "OperationalStatus" and "StatusDescriptions" of a
// device of the controller, from the controller's operational status: OK,
// Degraded, Error give {2}/5, {3}/10, {6}/20 with `device` followed by
// " is operating properly", " Degraded", " Failed"; any other status or an
// unreadable one {0}/0 and " Unknown".
void addOperationalStatus(CmpiCpp::CmpiInstance &instance, TesselonControllerData const &data,
                          std::string const &device);

// What a protocol endpoint of either side publishes after its keys: its
// name as "ElementName" and "Caption", SCSI over "ProtocolIFType" 1 (Other),
// its `role` (2 initiator, 3 target), and the fixed OK status of an endpoint.
void addEndpointProperties(CmpiCpp::CmpiInstance &instance, std::string const &name,
                           unsigned short role);

// The names of a firmware identity (`name` as caption, element name, name,
// description and its one classification), its "Manufacturer" unless empty.
void addFirmwareNames(CmpiCpp::CmpiInstance &instance, std::string const &name,
                      std::string const &manufacturer);
// The disk model a firmware runs in: "TargetTypes" {model}, also when empty,
// and the identity-info pair only for a model.
void addFirmwareTargets(CmpiCpp::CmpiInstance &instance, std::string const &model);

// Arrays of a list's length and element type, filled from the list in order.
CmpiCpp::CmpiArray stringArrayOf(std::vector<std::string> const &items);
CmpiCpp::CmpiArray uint16ArrayOf(std::vector<std::uint16_t> const &items);

// "MajorVersion" and "MinorVersion" of a software identity: the first and
// second number of `version`, each only when the version is of the accepted
// characters and the number is there.
void addVersionNumbers(CmpiCpp::CmpiInstance &instance, std::string const &version);

// What an element-to-software-identity association adds after its two
// references: the identity is current and installed, and the owner may
// upgrade it.
void addElementSoftwareStatus(CmpiCpp::CmpiInstance &instance);

// The result of an "Identify" call with its "Duration" (uint32, in
// seconds): `blink` is given the duration in tenths, saturated, and answers
// the data library's result (negative: refused). 0 done, 2 refused, 17 for
// another method, a missing or mistyped argument, or a failure on the way.
template <class Blink>
unsigned int identify(Logger &logger, CmpiCpp::CmpiName const &methodName,
                      CmpiCpp::CmpiArgs const &in, Blink blink);

// The "Identify" of a collection object taken as a T (a disk drive, storage
// volume or array system); code 6 thrown for an object of another class.
template <class T>
unsigned int identifyAs(CmpiManagedInstance *object, CmpiCpp::CmpiName const &methodName,
                        CmpiCpp::CmpiArgs const &in);

// The duration passed on for an "Identify" of `seconds`: ten times as many
// tenths, at most the largest 32-bit value.
unsigned int identifyTenths(unsigned int seconds);

}  // namespace NRX

#include "ZKObject_identify.h"
