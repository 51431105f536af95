// Names of the storage provider, shared by its source files; each including
// file holds its own copy of these constants. The framework's own names
// (NRXNames.h) give the computer system, the PCI device and "PerformWork".
#pragma once

#include <string>

namespace NRX {

// The one provider name the plug-in answers to, and the namespace of every
// storage CIM object.
static std::string const TesselonProviderName = "NRXTesselon";
static std::string const TesselonNameSpace = "root/qvq";
static std::string const TesselonAutoStartClassName = "NRX_AutoStartTesselon";

// Classes whose paths the helpers build or whose objects the provider looks up.
static std::string const ZKArraySystemClassName = "NRX_ZKArraySystem";
static std::string const ZKStorageVolumeClassName = "NRX_ZKStorageVolume";
static std::string const ZKDiskDriveClassName = "NRX_ZKDiskDrive";
static std::string const ZKArrayControllerClassName = "NRX_ZKArrayController";
static std::string const ZKStorageEnclosureClassName = "NRX_ZKStorageEnclosure";
static std::string const ZKStorageEnclosureProcessorClassName = "NRX_ZKStorageEnclosureProcessor";
static std::string const ZKStoragePoolClassName = "NRX_ZKStoragePool";
static std::string const ZKStorageSpecificCollectionClassName = "NRX_ZKStorageSpecificCollection";
static std::string const ZKStorageRedundancySetClassName = "NRX_ZKStorageRedundancySet";

// The flat views of each controller live in the standard namespace.
static std::string const TesselonViewNameSpace = "root/cimv2";
static std::string const ZKControllerViewClassName = "QVVC_ZKController";
static std::string const ZKStorageExtentViewClassName = "QVVC_ZKStorageExtent";

}  // namespace NRX
