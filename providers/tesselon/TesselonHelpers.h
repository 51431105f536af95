// How the storage provider spells the keys of a controller's CIM objects,
// the object paths that the change monitor and the alerts point to, and
// whether a drive or an enclosure of the data library is the one a CIM
// object stands for. Every storage class takes its system name and its
// location names from here, so the paths built here equal the paths the
// classes publish for themselves, key for key.
//
// No state and no lock of their own: they read the data library through its
// getters and the host name and broker through NRXUtil.
#pragma once

#include "CmpiCpp.h"
#include "TesselonControllerData.h"
#include "TesselonEnclosure.h"
#include "TesselonLogicalDisk.h"
#include "TesselonPhysicalDisk.h"
#include "TesselonRecords.h"

#include <string>

namespace NRX {

class NRX_ZKDriveCage;
class NRX_ZKDriveCageLocation;
class NRX_ZKStorageEnclosure;
class NRX_ZKStorageEnclosureLocation;
class NRX_ZKStorageEnclosureProcessor;
class NRX_ZKEnclosureFirmware;
class NRX_ZKStorageExtent;
class NRX_ZKDiskDrive;
class NRX_ZKDiskDriveLocation;
class NRX_ZKDiskPhysicalPackage;
class NRX_ZKMediaAccessStatData;
class NRX_ZKTSASPort;
class NRX_ZKTSASSCSIProtocolEndpoint;
class NRX_ZKISASSCSIProtocolEndpoint;

// ---------------------------------------------------------------- naming

// The text without any of its whitespace (blanks, tabs, line ends).
std::string squeezeWhitespace(std::string const &text);

// Location class ("PCISLOT-", "EXTERNAL-", "EMBEDDED-", or "UNKNOWN-" when
// the location cannot be read) and the last field of the controller's
// unique location id.
std::string makeLocationName(TesselonControllerData const &data, int controllerIndex);
// The controller's serial number, or its location name when it has none.
std::string makeSystemName(TesselonControllerData const &data, int controllerIndex);
// The prefixes of a readable location, by the controller's location type;
// the classes differ in what they call a type-0 location, or an unreadable one.
struct LocationPrefixes {
    char const *unknown;   // the location cannot be read
    char const *pciSlot;   // type 5
    char const *external;  // type 0
    char const *other;     // any other type
};
// The prefix by location type, then the location's hardware-location text.
std::string makeLocationCaption(TesselonControllerData const &data,
                                LocationPrefixes const &prefixes);
// "Tesselon in Slot 3", "Tesselon External ...", ...: the readable location
// ("Tesselon Unknown ", "Tesselon in ", "Tesselon External ", "Tesselon ").
std::string makeControllerLocationCaption(TesselonControllerData const &data);
// The same without an external form: type 0 reads "Tesselon " like any
// other type but a PCI slot.
std::string makeDeviceLocationCaption(TesselonControllerData const &data);

// A disk's DeviceID: its squeezed model and serial number joined by "-", or,
// for a disk without a serial number (isDriveSerialNumber),
// "<controller>-<enclosure box>:<bay>".
std::string makeDiskDriveId(int controllerIndex, TesselonPhysicalDisk const &disk);
// The same from a disk's identity copies.
std::string makeDiskDriveId(int controllerIndex, std::string const &serialNumber,
                            std::string const &model, int enclosureBoxNumber, int bay);

// ----------------------------------------------------------- object paths
// In "root/qvq", host set to this host.

CmpiCpp::CmpiObjectPath getArrayControllerPath(TesselonControllerData const &data,
                                               int controllerIndex);
// The host's PCI device of the controller ("NO PCI DATA" in its DeviceID
// when the controller gave no PCI information).
CmpiCpp::CmpiObjectPath getControllerPCIDevicePath(TesselonControllerData const &data);
CmpiCpp::CmpiObjectPath getStorageVolumePath(TesselonControllerData const &data,
                                             int controllerIndex, TesselonLogicalDisk const &disk);
// The same in the array system `systemName` (makeSystemName's), from the
// logical disk's serial number (what the volume class keeps).
CmpiCpp::CmpiObjectPath getStorageVolumePath(std::string const &systemName,
                                             std::string const &serialNumber);
CmpiCpp::CmpiObjectPath getDiskDrivePath(TesselonControllerData const &data, int controllerIndex,
                                         TesselonPhysicalDisk const &disk);
// The same in the array system `systemName`, from a disk's identity copies
// (what the disk drive class keeps).
CmpiCpp::CmpiObjectPath getDiskDrivePath(std::string const &systemName, int controllerIndex,
                                         std::string const &serialNumber, std::string const &model,
                                         int enclosureBoxNumber, int bay);
CmpiCpp::CmpiObjectPath getStorageEnclosurePath(int controllerIndex,
                                                TesselonEnclosure const &enclosure);
CmpiCpp::CmpiObjectPath getStorageEnclosureProcessorPath(int controllerIndex,
                                                         TesselonEnclosure const &enclosure);

// ---------------------------------------------------------------- matching

// A serial number that tells drives apart (isDriveSerialNumber) equal to
// the disk's (exactly); or none such on either side and the same enclosure
// box and bay.
bool isSameDisk(TesselonPhysicalDisk const &disk, std::string const &serial, int box, int bay);
// The disk was last seen on `port` and sits in that enclosure box and bay.
bool isDiskAtPortBoxBay(TesselonPhysicalDisk const &disk, std::string const &port, int box,
                        int bay);
bool enclosureHasBox(TesselonEnclosure const &enclosure, int box);

// A data-library item against a CIM object of the collection. Besides the
// box, bay, serial number or port each rule compares, the object must belong
// to the same controller: `controllerIndex` is the item's controller. The
// disk's location, package and statistics are the exception: for a disk
// with a serial number their keys hold it and no controller, so they match
// by the serial number alone, on any controller.
bool enclosureMatchesDriveCage(TesselonEnclosure const &enclosure, int controllerIndex,
                               NRX_ZKDriveCage const &cage);
bool enclosureMatchesStorageEnclosure(TesselonEnclosure const &enclosure, int controllerIndex,
                                      NRX_ZKStorageEnclosure const &object);
bool enclosureMatchesEnclosureProcessor(TesselonEnclosure const &enclosure, int controllerIndex,
                                        NRX_ZKStorageEnclosureProcessor const &object);
bool enclosureMatchesDriveCageLocation(TesselonEnclosure const &enclosure, int controllerIndex,
                                       NRX_ZKDriveCageLocation const &object);
bool enclosureMatchesEnclosureLocation(TesselonEnclosure const &enclosure, int controllerIndex,
                                       NRX_ZKStorageEnclosureLocation const &object);
bool enclosureMatchesEnclosureFirmware(TesselonEnclosure const &enclosure, int controllerIndex,
                                       NRX_ZKEnclosureFirmware const &object);
bool diskMatchesExtent(TesselonPhysicalDisk const &disk, int controllerIndex,
                       NRX_ZKStorageExtent const &object);
bool diskMatchesDiskDrive(TesselonPhysicalDisk const &disk, int controllerIndex,
                          NRX_ZKDiskDrive const &object);
bool diskMatchesDiskDriveLocation(TesselonPhysicalDisk const &disk, int controllerIndex,
                                  NRX_ZKDiskDriveLocation const &object);
bool diskMatchesDiskPackage(TesselonPhysicalDisk const &disk, int controllerIndex,
                            NRX_ZKDiskPhysicalPackage const &object);
bool diskMatchesStatistics(TesselonPhysicalDisk const &disk, int controllerIndex,
                           NRX_ZKMediaAccessStatData const &object);
bool diskMatchesTSASPort(TesselonPhysicalDisk const &disk, int controllerIndex,
                         NRX_ZKTSASPort const &object);
bool diskMatchesTSASEndpoint(TesselonPhysicalDisk const &disk, int controllerIndex,
                             NRX_ZKTSASSCSIProtocolEndpoint const &object);
// A disk record holds the disks of one controller only: no index to compare.
bool diskMatchesDiskRecord(TesselonPhysicalDisk const &disk, DiskRecord const &record);
// The package sits in the cage's box, on the cage's controller.
bool cageHoldsPackage(NRX_ZKDriveCage const &cage, NRX_ZKDiskPhysicalPackage const &package);
// The drive-side endpoint is reached through the initiator's port, on the
// same controller.
bool targetMatchesInitiator(NRX_ZKTSASSCSIProtocolEndpoint const &target,
                            NRX_ZKISASSCSIProtocolEndpoint const &initiator);

}  // namespace NRX
