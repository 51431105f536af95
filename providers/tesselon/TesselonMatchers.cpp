// The rules by which a data-library item is found among the CIM objects of
// the collection (declared in TesselonHelpers.h).
#include "TesselonHelpers.h"

#include "NRX_ZKDiskDrive.h"
#include "NRX_ZKDiskDriveLocation.h"
#include "NRX_ZKDiskPhysicalPackage.h"
#include "NRX_ZKDriveCage.h"
#include "NRX_ZKDriveCageLocation.h"
#include "NRX_ZKEnclosureFirmware.h"
#include "NRX_ZKISASSCSIProtocolEndpoint.h"
#include "NRX_ZKMediaAccessStatData.h"
#include "NRX_ZKStorageEnclosure.h"
#include "NRX_ZKStorageEnclosureLocation.h"
#include "NRX_ZKStorageEnclosureProcessor.h"
#include "NRX_ZKStorageExtent.h"
#include "NRX_ZKTSASPort.h"
#include "NRX_ZKTSASSCSIProtocolEndpoint.h"

namespace NRX {

namespace {

// Works for any class with these two getters; the CIM classes need no common base for it. The
// controller is compared as well as the box: box 2 on controller 1 is no match for an enclosure
// with box 2 on controller 0.
template <class Object>
bool enclosureMatches(TesselonEnclosure const &enclosure, int controllerIndex, Object const &object)
{
    return object.getControllerIndex() == controllerIndex &&
        enclosureHasBox(enclosure, object.getEnclosureBoxNumber());
}

// Where serial numbers exist they decide, so a drive moved to another bay still matches its
// object, and a different drive put into the old bay does not. Box and bay count only when neither
// side has a usable serial number.
template <class Object>
bool diskMatches(TesselonPhysicalDisk const &disk, int controllerIndex, Object const &object)
{
    return object.getControllerIndex() == controllerIndex &&
        isSameDisk(disk, object.getSerialNumber(), object.getEnclosureBoxNumber(), object.getBay());
}

// An object whose key holds the disk's serial number and no controller is
// the one of every controller that sees the disk; without a serial number,
// the object of the controller's disk in that box and bay.
template <class Object>
bool diskShares(TesselonPhysicalDisk const &disk, int controllerIndex, Object const &object)
{
    // The answer is final here: an object without this serial number is no match, even in the same
    // box and bay. The controller index is deliberately left out, so a drive seen by controllers 0
    // and 1 finds one shared object from either.
    if (isDriveSerialNumber(disk.getSerialNumber()))
        return disk.getSerialNumber() == object.getSerialNumber();
    // Box and bay alone do not tell controllers apart, so this path compares the controller again.
    return diskMatches(disk, controllerIndex, object);
}

// Compares the place and not the drive: no serial number is involved, so another drive seen at the
// same port, box and bay matches the same object.
template <class Object>
bool diskAtPort(TesselonPhysicalDisk const &disk, int controllerIndex, Object const &object)
{
    return object.getControllerIndex() == controllerIndex &&
        isDiskAtPortBoxBay(disk, object.getPort(), object.getEnclosureBoxNumber(), object.getBay());
}

}  // namespace

// This and the five functions below apply one rule to different classes. The named functions keep
// the template private to this file and let the header get by with forward declarations.
bool enclosureMatchesDriveCage(TesselonEnclosure const &enclosure, int controllerIndex,
                               NRX_ZKDriveCage const &cage)
{
    return enclosureMatches(enclosure, controllerIndex, cage);
}

bool enclosureMatchesStorageEnclosure(TesselonEnclosure const &enclosure, int controllerIndex,
                                      NRX_ZKStorageEnclosure const &object)
{
    return enclosureMatches(enclosure, controllerIndex, object);
}

bool enclosureMatchesEnclosureProcessor(TesselonEnclosure const &enclosure, int controllerIndex,
                                        NRX_ZKStorageEnclosureProcessor const &object)
{
    return enclosureMatches(enclosure, controllerIndex, object);
}

bool enclosureMatchesDriveCageLocation(TesselonEnclosure const &enclosure, int controllerIndex,
                                       NRX_ZKDriveCageLocation const &object)
{
    return enclosureMatches(enclosure, controllerIndex, object);
}

bool enclosureMatchesEnclosureLocation(TesselonEnclosure const &enclosure, int controllerIndex,
                                       NRX_ZKStorageEnclosureLocation const &object)
{
    return enclosureMatches(enclosure, controllerIndex, object);
}

bool enclosureMatchesEnclosureFirmware(TesselonEnclosure const &enclosure, int controllerIndex,
                                       NRX_ZKEnclosureFirmware const &object)
{
    return enclosureMatches(enclosure, controllerIndex, object);
}

// The controller counts even for a disk with a serial number: an extent belongs to one controller,
// so a drive seen by two of them matches a separate extent on each.
bool diskMatchesExtent(TesselonPhysicalDisk const &disk, int controllerIndex,
                       NRX_ZKStorageExtent const &object)
{
    return diskMatches(disk, controllerIndex, object);
}

bool diskMatchesDiskDrive(TesselonPhysicalDisk const &disk, int controllerIndex,
                          NRX_ZKDiskDrive const &object)
{
    return diskMatches(disk, controllerIndex, object);
}

// Location, package and statistics follow the shared rule, unlike the extent and the drive. For a
// disk with a serial number, `controllerIndex` has no effect on the result.
bool diskMatchesDiskDriveLocation(TesselonPhysicalDisk const &disk, int controllerIndex,
                                  NRX_ZKDiskDriveLocation const &object)
{
    return diskShares(disk, controllerIndex, object);
}

bool diskMatchesDiskPackage(TesselonPhysicalDisk const &disk, int controllerIndex,
                            NRX_ZKDiskPhysicalPackage const &object)
{
    return diskShares(disk, controllerIndex, object);
}

bool diskMatchesStatistics(TesselonPhysicalDisk const &disk, int controllerIndex,
                           NRX_ZKMediaAccessStatData const &object)
{
    return diskShares(disk, controllerIndex, object);
}

// Port and endpoint are tied to the path that leads to the drive, hence the match by port, box and
// bay.
bool diskMatchesTSASPort(TesselonPhysicalDisk const &disk, int controllerIndex,
                         NRX_ZKTSASPort const &object)
{
    return diskAtPort(disk, controllerIndex, object);
}

bool diskMatchesTSASEndpoint(TesselonPhysicalDisk const &disk, int controllerIndex,
                             NRX_ZKTSASSCSIProtocolEndpoint const &object)
{
    return diskAtPort(disk, controllerIndex, object);
}

// The same disk test as for an extent, so a record made from an extent matches the disks that the
// extent matches on its own controller.
bool diskMatchesDiskRecord(TesselonPhysicalDisk const &disk, DiskRecord const &record)
{
    return isSameDisk(disk, record.serialNumber, record.enclosureBoxNumber, record.bay);
}

// No bay is compared, so one cage holds the packages of its whole box. A package shared between
// controllers goes with the cage of the controller that its object records.
bool cageHoldsPackage(NRX_ZKDriveCage const &cage, NRX_ZKDiskPhysicalPackage const &package)
{
    return cage.getControllerIndex() == package.getControllerIndex() &&
        cage.getEnclosureBoxNumber() == package.getEnclosureBoxNumber();
}

// The two classes name the port through different getters, but the values must be equal. The
// drive's box and bay play no part, so one initiator can match many targets.
bool targetMatchesInitiator(NRX_ZKTSASSCSIProtocolEndpoint const &target,
                            NRX_ZKISASSCSIProtocolEndpoint const &initiator)
{
    return target.getPort() == initiator.getPortName() &&
        target.getControllerIndex() == initiator.getControllerIndex();
}

}  // namespace NRX
