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

#include <string>

namespace NRX {

// ---------------------------------------------------------------- naming

// The text without any of its whitespace (blanks, tabs, line ends).
std::string squeezeWhitespace(std::string const &text);

// Location class ("PCISLOT-", "EXTERNAL-", "EMBEDDED-", or "UNKNOWN-" when
// the location cannot be read) and the last field of the controller's
// unique location id.
std::string makeLocationName(TesselonControllerData const &data, int controllerIndex);
// The controller's serial number, or its location name when it has none.
std::string makeSystemName(TesselonControllerData const &data, int controllerIndex);
// "Tesselon in Slot 3", "Tesselon External ...", ...: the readable location.
std::string makeControllerLocationCaption(TesselonControllerData const &data);

// A disk's DeviceID: its squeezed model and serial number joined by "-", or,
// for a disk without a serial number, "<controller>-<enclosure box>:<bay>".
std::string makeDiskDriveId(int controllerIndex, TesselonPhysicalDisk const &disk);

// ----------------------------------------------------------- object paths
// In "root/qvq", host set to this host.

CmpiCpp::CmpiObjectPath getArrayControllerPath(TesselonControllerData const &data,
                                               int controllerIndex);
// The host's PCI device of the controller ("NO PCI DATA" in its DeviceID
// when the controller gave no PCI information).
CmpiCpp::CmpiObjectPath getControllerPCIDevicePath(TesselonControllerData const &data);
CmpiCpp::CmpiObjectPath getStorageVolumePath(TesselonControllerData const &data,
                                             int controllerIndex, TesselonLogicalDisk const &disk);
CmpiCpp::CmpiObjectPath getDiskDrivePath(TesselonControllerData const &data, int controllerIndex,
                                         TesselonPhysicalDisk const &disk);
CmpiCpp::CmpiObjectPath getStorageEnclosurePath(int controllerIndex,
                                                TesselonEnclosure const &enclosure);
CmpiCpp::CmpiObjectPath getStorageEnclosureProcessorPath(int controllerIndex,
                                                         TesselonEnclosure const &enclosure);

// ---------------------------------------------------------------- matching

// A non-empty serial number equal to the disk's (exactly); or no serial on
// either side and the same enclosure box and bay.
bool isSameDisk(TesselonPhysicalDisk const &disk, std::string const &serial, int box, int bay);
// The disk was last seen on `port` and sits in that enclosure box and bay.
bool isDiskAtPortBoxBay(TesselonPhysicalDisk const &disk, std::string const &port, int box,
                        int bay);
bool enclosureHasBox(TesselonEnclosure const &enclosure, int box);

}  // namespace NRX
