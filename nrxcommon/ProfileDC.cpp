/*
 * Holds, for eighteen profiles, the classes that belong to each, with a kind and a numeric code
 * per class. Every such profile has three parallel tables, for names, kinds and codes, in which
 * the same position describes the same class. initialize() hands the tables to PRPDCRec, which
 * copies them into vectors, and make() stores the rows; getNumRecords() and getRecord() then read
 * them by position. The tables end independently, at a null or at -1, and nothing compares their
 * lengths, so an edit to one has to be made in all three.
 */
#include "ProfileDC.h"

#include "ProfileDBLists.h"

namespace {

// The kind tables store pointers to these two arrays, and readList turns them into std::string
// copies. Code that reads a row should therefore compare the text and not the address.
constexpr char kInstance[] = "Instance";
constexpr char kAssociation[] = "Association";

}  // namespace

namespace NRX {

// In most rows a class stands twice, under its legacy name and then under
// its current one, with the same kind and code.

// 105 "QV Base Server": 14 entries
char const* BaseServerClassNames[] = {
    "QV_ComputerSystem", "NRX_ComputerSystem",
    "NRX_OperatingSystem",
    "NRX_RunningOS",
    "NRX_NRXInstalledSoftwareIdentity",
    "NRX_SystemInstalledFirmwareIdentity",
    "QV_ProductParentChild", "NRX_ProductParentChild",
    "QV_AggregateProduct", "NRX_AggregateProduct",
    "QV_ServerProduct", "NRX_ServerProduct",
    "NRX_InstalledOS",
    "NRX_ServerProductPhysicalComponent",
    nullptr};
// Laid out like the name table above, with a pair of names on one line answered by a pair of
// kinds. Leaving out one entry would shift all later ones: without the kind of NRX_RunningOS at
// position 3, the classes after it would take their neighbour's kind and the last would have none.
char const* BaseServerClassTypes[] = {
    kInstance, kInstance,
    kInstance,
    kAssociation,
    kAssociation,
    kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kInstance, kInstance,
    kAssociation,
    kInstance,
    nullptr};

// 110 "QV Memory": 4 entries
char const* MemoryClassNames[] = {
    "QV_Memory", "NRX_Memory",
    "QV_SystemMemory", "NRX_SystemMemory",
    nullptr};
// Four kinds for four names: the memory class itself is an instance, while the SystemMemory pair,
// which ties it to the system, is an association.
char const* MemoryClassTypes[] = {
    kInstance, kInstance,
    kAssociation, kAssociation,
    nullptr};

// 106 "QV CPU": 21 entries
char const* CPUClassNames[] = {
    "QV_AssociatedProcessorCacheMemory", "NRX_AssociatedProcessorCacheMemory",
    "QV_CacheMemory", "NRX_CacheMemory",
    "QV_HardwareThread", "NRX_HardwareThread",
    "QV_HWThreadComponent", "NRX_HWThreadComponent",
    "QV_Processor", "NRX_Processor",
    "QV_ProcessorCapabilities", "NRX_ProcessorCapabilities",
    "QV_ProcessorCore", "NRX_ProcessorCore",
    "QV_ProcessorCoreComponent", "NRX_ProcessorCoreComponent",
    "QV_ProcessorElementCapabilities", "NRX_ProcessorElementCapabilities",
    "QV_SystemProcessor", "NRX_SystemProcessor",
    "NRX_MemberOfProcessorCollection",
    nullptr};
// Ten pairs and one single entry make 21. The kind changes often along the table, for example
// association at 0 and 1, instance from 2 to 5 and association again at 6 and 7, so a missing pair
// is easy to overlook.
char const* CPUClassTypes[] = {
    kAssociation, kAssociation,
    kInstance, kInstance,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation,
    nullptr};

// 108 "QV CPU Physical Asset": 6 entries
char const* CPUPhysicalAssetClassNames[] = {
    "QV_ProcessorChip", "NRX_ProcessorChip",
    "QV_RealizesProcessor", "NRX_RealizesProcessor",
    "QV_SystemPhysicalProcessor", "NRX_SystemPhysicalProcessor",
    nullptr};
// The chip pair at 0 and 1 is an instance; the four entries after it are associations that link
// the chip to the processor and to the system.
char const* CPUPhysicalAssetClassTypes[] = {
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    nullptr};

// 111 "QV Memory Physical Asset": 37 entries
char const* MemoryPhysicalClassNames[] = {
    "QV_HostedMemoryCollection", "NRX_HostedMemoryCollection",
    "QV_MemoryCollection", "NRX_MemoryCollection",
    "QV_HostedMemoryRedundancySet", "NRX_HostedMemoryRedundancySet",
    "QV_MemberOfMemoryCollection", "NRX_MemberOfMemoryCollection",
    "QV_MemberOfMemoryRedundancySet", "NRX_MemberOfMemoryRedundancySet",
    "QV_MemoryBoard", "NRX_MemoryBoard",
    "QV_MemoryBoardInSlot", "NRX_MemoryBoardInSlot",
    "QV_MemoryBoardSlot", "NRX_MemoryBoardSlot",
    "QV_MemoryModule", "NRX_MemoryModule",
    "QV_MemoryModuleInSlot", "NRX_MemoryModuleInSlot",
    "QV_MemoryModuleSlot", "NRX_MemoryModuleSlot",
    "QV_MemoryModuleSlotOnBoard", "NRX_MemoryModuleSlotOnBoard",
    "QV_MemoryRedundancySet", "NRX_MemoryRedundancySet",
    "QV_RealizesMemoryModule", "NRX_RealizesMemoryModule",
    "QV_SystemMemoryBoard", "NRX_SystemMemoryBoard",
    "QV_SystemMemoryBoardSlot", "NRX_SystemMemoryBoardSlot",
    "QV_SystemMemoryModule", "NRX_SystemMemoryModule",
    "QV_SystemMemoryModuleSlot", "NRX_SystemMemoryModuleSlot",
    "NRX_MemoryModuleOnBoard",
    nullptr};
// Eighteen pairs and a last single entry, 37 in all. The collection itself, at 2 and 3, is an
// instance, while the classes that host it or give its members, at 0 and 1 and at 6 and 7, are
// associations.
char const* MemoryPhysicalClassTypes[] = {
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance,
    nullptr};

// 114 "QV Base Server Physical Asset": 4 entries
char const* BaseServerPhysicalAssetClassNames[] = {
    "QV_ComputerSystemChassis", "NRX_ComputerSystemChassis",
    "QV_ComputerSystemPackage", "NRX_ComputerSystemPackage",
    nullptr};
char const* BaseServerPhysicalAssetClassTypes[] = {
    kInstance, kInstance,
    kInstance, kInstance,
    nullptr};

// 109 "QV Record Log": 7 entries
char const* RecordLogClassNames[] = {
    "NRX_ConfigLogEntry",
    "QV_UseOfLog",
    "NRX_SELUseOfLog",
    "NRX_ConfigUseOfLog",
    "QV_CommonRecordLog",
    "NRX_SELRecordLog",
    "NRX_ConfigRecordLog",
    nullptr};
// This table has one kind per line because the names are not in regular pairs: one legacy name is
// followed by two current ones. Positions 1 to 3 are the UseOfLog associations, and 4 to 6 are the
// logs themselves.
char const* RecordLogClassTypes[] = {
    kInstance,
    kAssociation,
    kAssociation,
    kAssociation,
    kInstance,
    kInstance,
    kInstance,
    nullptr};

// 127 "QV Software Inventory and Update": 11 entries
char const* SoftwareInventoryClassNames[] = {
    "QV_SoftwareInstallationServiceCapabilities",
    "NRX_SCInstallationServiceCapabilities",
    "QV_SoftwareInstallationService",
    "NRX_SCInstallationService",
    "QV_SoftwareIdentity",
    "NRX_NRXSoftwareIdentity",
    "NRX_SystemFirmware",
    "NRX_CPLDFirmware",
    "NRX_CPLDElementFirmwareIdentity",
    "NRX_CPLDInstalledFirmwareIdentity",
    "NRX_SystemElementFirmwareIdentity",
    nullptr};
char const* SoftwareInventoryClassTypes[] = {
    kInstance,
    kInstance,
    kInstance,
    kInstance,
    kInstance,
    kInstance,
    kInstance,
    kInstance,
    kAssociation,
    kAssociation,
    kInstance,
    nullptr};

// 100 "QV Profile Registration": 6 entries
char const* ProfileRegistrationClassNames[] = {
    "QV_RegisteredProfile", "NRX_RegisteredProfile",
    "QV_ExtendsProfile", "NRX_ExtendsProfile",
    "QV_ReferencedProfile", "NRX_ReferencedProfile",
    nullptr};
// The registered profile is an instance, and the two relations between profiles, extends and
// referenced, are associations. They correspond to the two id lists kept by the rows of ProfileDB.
char const* ProfileRegistrationClassTypes[] = {
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    nullptr};

// 125 "QV Rackmere Lite": 20 entries
char const* RackmereLiteClassNames[] = {
    "QV_BladeEnclosureElementFWIdentity", "NRX_BladeEnclosureElementFWIdentity",
    "QV_BladeEnclosureFW", "NRX_BladeEnclosureFW",
    "QV_BladeEnclosureCS", "NRX_BladeEnclosureCS",
    "QV_BladeEnclosureInstalledFWIdentity", "NRX_BladeEnclosureInstalledFWIdentity",
    "QV_RackmereComponent", "NRX_RackmereComponent",
    "QV_MemberOfBladeEnclosureCollection", "NRX_MemberOfBladeEnclosureCollection",
    "QV_BladeEnclosureCollection", "NRX_BladeEnclosureCollection",
    "QV_BladeEnclosureGroupHostedCollection", "NRX_BladeEnclosureGroupHostedCollection",
    "QV_BladeCSElementLocation", "NRX_BladeCSElementLocation",
    "QV_BladeCSLocation", "NRX_BladeCSLocation",
    nullptr};
// Ten pairs. The kinds can be checked against the names by pair: the firmware at 2 and 3 and the
// enclosure system at 4 and 5 are instances, while the identity classes on either side, at 0 and 1
// and at 6 and 7, are associations.
char const* RackmereLiteClassTypes[] = {
    kAssociation, kAssociation,
    kInstance, kInstance,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    nullptr};

// 101 "QV Management Processor Lite": 18 entries
char const* MPLiteClassNames[] = {
    "QV_ManagementProcessor", "NRX_ManagementProcessor",
    "QV_MPComponentCS", "NRX_MPComponentCS",
    "QV_MPElementFirmwareIdentity", "NRX_MPElementFirmwareIdentity",
    "QV_MPFirmware", "NRX_MPFirmware",
    "QV_MPMemberOfCollection", "NRX_MPMemberOfCollection",
    "NRX_MPInstalledFirmwareIdentity",
    "QV_MPCollection", "NRX_MPCollection",
    "QV_MPHostedCollection", "NRX_MPHostedCollection",
    "NRX_ManagementController",
    "NRX_MPControllerMP",
    "NRX_MPControllerPCIDevice",
    nullptr};
// The single entry for NRX_MPInstalledFirmwareIdentity at position 10 has no legacy twin, so the
// pairs after it start at odd positions: the collection is at 11 and 12 and its hosting at 13 and
// 14. Code that steps through the list two at a time would go wrong from there.
char const* MPLiteClassTypes[] = {
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance,
    kAssociation,
    kInstance,
    nullptr};

// 119 "QV FC HBA": 71 entries
char const* FCHBAClassNames[] = {
    "QVFCHBA_ComputerSystem", "NRX_FCHBAComputerSystem",
    "QVFCHBA_ComputerSystemFCPort", "NRX_FCHBAComputerSystemFCPort",
    "QVFCHBA_ComputerSystemLogicalPortGroup", "NRX_FCHBAComputerSystemLogicalPortGroup",
    "QVFCHBA_ComputerSystemPortController", "NRX_FCHBAComputerSystemPortController",
    "QVFCHBA_ComputerSystemSCSIProtocolController", "NRX_FCHBAComputerSystemSCSIProtocolController",
    "QVFCHBA_ComputerSystemSoftwareIdentityDrv", "NRX_FCHBAComputerSystemSoftwareIdentityDrv",
    "QVFCHBA_ConcreteIdentity", "NRX_FCHBAConcreteIdentity",
    "QVFCHBA_FCPort", "NRX_FCHBAFCPort",
    "QVFCHBA_FCPortFCPortStatistics", "NRX_FCHBAFCPortFCPortStatistics",
    "QVFCHBA_FCPortGroupSystemSpecific", "NRX_FCHBAFCPortGroupSystemSpecific",
    "QVFCHBA_FCPortLogicalPortGroup", "NRX_FCHBAFCPortLogicalPortGroup",
    "QVFCHBA_FCPortSCSIProtocolEndpoint", "NRX_FCHBAFCPortSCSIProtocolEndpoint",
    "QVFCHBA_FCPortStatistics", "NRX_FCHBAFCPortStatistics",
    "QVFCHBA_FirmwareIdentityBIOS", "NRX_FCHBAFirmwareIdentityBIOS",
    "QVFCHBA_FirmwareIdentityFW", "NRX_FCHBAFirmwareIdentityFW",
    "QVFCHBA_LogicalPortGroup", "NRX_FCHBALogicalPortGroup",
    "QVFCHBA_PhysicalElementLocation", "NRX_FCHBAPhysicalElementLocation",
    "QVFCHBA_PhysicalPackage", "NRX_FCHBAPhysicalPackage",
    "QVFCHBA_PhysicalPackagePortController", "NRX_FCHBAPhysicalPackagePortController",
    "QVFCHBA_PortController", "NRX_FCHBAPortController",
    "QVFCHBA_PortControllerFCPort", "NRX_FCHBAPortControllerFCPort",
    "QVFCHBA_PortControllerFirmwareIdentityBIOS", "NRX_FCHBAPortControllerFirmwareIdentityBIOS",
    "QVFCHBA_PortControllerFirmwareIdentityFW", "NRX_FCHBAPortControllerFirmwareIdentityFW",
    "QVFCHBA_Product", "NRX_FCHBAProduct",
    "QVFCHBA_ProductPhysicalComponent", "NRX_FCHBAProductPhysicalComponent",
    "QVFCHBA_SCSIProtocolController", "NRX_FCHBASCSIProtocolController",
    "QVFCHBA_SCSIProtocolControllerFCPort", "NRX_FCHBASCSIProtocolControllerFCPort",
    "QVFCHBA_SCSIProtocolEndpoint", "NRX_FCHBASCSIProtocolEndpoint",
    "QVFCHBA_SoftwareIdentityDrv", "NRX_FCHBASoftwareIdentityDrv",
    "QVFCHBA_SoftwareIdentityDrvPortController", "NRX_FCHBASoftwareIdentityDrvPortController",
    "QVFCHBA_SystemPackaging", "NRX_FCHBASystemPackaging",
    "QVFCHBA_SystemServiceAccessPoint", "NRX_FCHBASystemServiceAccessPoint",
    "QVFCHBA_GroupHostedCollection", "NRX_FCHBAGroupHostedCollection",
    "QVFCHBA_GroupSystemSpecificCollection", "NRX_FCHBAGroupSystemSpecificCollection",
    "QVFCHBA_Location", "NRX_FCHBALocation",
    "NRX_FCHBAPortControllerPCIDevice",
    nullptr};
// Thirty-five pairs and a single last entry, 71 in all. For a check by position, the adapter
// system is at 0 and 1, the six association pairs that follow fill 2 to 13, and the port, an
// instance, is at 14 and 15.
char const* FCHBAClassTypes[] = {
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance,
    nullptr};

// 121 "QV Tesselon": 186 entries
char const* TesselonClassNames[] = {
    "QVZK_ArrayController", "NRX_ZKArrayController",
    "QVZK_ArrayControllerPhysicalPackage", "NRX_ZKArrayControllerPhysicalPackage",
    "QVZK_ArrayControllerPhysicalPackageArrayController", "NRX_ZKArrayControllerPhysicalPackageArrayController",
    "QVZK_ArrayControllerPhysicalPackageArrayControllerLocation", "NRX_ZKArrayControllerPhysicalPackageArrayControllerLocation",
    "QVZK_ArraySystem", "NRX_ZKArraySystem",
    "QVZK_ArraySystemArrayController", "NRX_ZKArraySystemArrayController",
    "QVZK_ArraySystemDAPort", "NRX_ZKArraySystemDAPort",
    "QVZK_ArraySystemDiskDrive", "NRX_ZKArraySystemDiskDrive",
    "QVZK_ArraySystemFirmware", "NRX_ZKArraySystemFirmware",
    "QVZK_ArraySystemISASPort", "NRX_ZKArraySystemISASPort",
    "QVZK_ArraySystemISASSCSIProtocolEndpoint", "NRX_ZKArraySystemISASSCSIProtocolEndpoint",
    "QVZK_ArraySystemPortController", "NRX_ZKArraySystemPortController",
    "QVZK_ArraySystemPrimordialPool", "NRX_ZKArraySystemPrimordialPool",
    "QVZK_ArraySystemSCSIProtocolController", "NRX_ZKArraySystemSCSIProtocolController",
    "QVZK_ArraySystemSCSIProtocolEndpoint", "NRX_ZKArraySystemSCSIProtocolEndpoint",
    "QVZK_ArraySystemStorageEnclosureProcessor", "NRX_ZKArraySystemStorageEnclosureProcessor",
    "QVZK_ArraySystemStorageExtent", "NRX_ZKArraySystemStorageExtent",
    "QVZK_ArraySystemStoragePool", "NRX_ZKArraySystemStoragePool",
    "QVZK_ArraySystemStorageVolume", "NRX_ZKArraySystemStorageVolume",
    "QVZK_ArraySystemTSASPort", "NRX_ZKArraySystemTSASPort",
    "QVZK_ArraySystemTSASSCSIProtocolEndpoint", "NRX_ZKArraySystemTSASSCSIProtocolEndpoint",
    "QVZK_ComputerSystemArraySystem", "NRX_ZKComputerSystemArraySystem",
    "QVZK_ComputerSystemPortController", "NRX_ZKComputerSystemPortController",
    "QVZK_DAPort", "NRX_ZKDAPort",
    "QVZK_DAPortSCSIProtocolEndpoint", "NRX_ZKDAPortSCSIProtocolEndpoint",
    "QVZK_DiskDrive", "NRX_ZKDiskDrive",
    "QVZK_DiskDriveFirmware", "NRX_ZKDiskDriveFirmware",
    "QVZK_DiskDriveMediaAccessStatData", "NRX_ZKDiskDriveMediaAccessStatData",
    "QVZK_DiskDriveStorageExtent", "NRX_ZKDiskDriveStorageExtent",
    "QVZK_DiskDriveTSASSCSIProtocolEndpoint", "NRX_ZKDiskDriveTSASSCSIProtocolEndpoint",
    "QVZK_DiskPhysicalPackage", "NRX_ZKDiskPhysicalPackage",
    "QVZK_DiskPhysicalPackageDiskDrive", "NRX_ZKDiskPhysicalPackageDiskDrive",
    "QVZK_DiskPhysicalPackageDiskDriveLocation", "NRX_ZKDiskPhysicalPackageDiskDriveLocation",
    "QVZK_DriveCage", "NRX_ZKDriveCage",
    "QVZK_DriveCageDiskPhysicalPackage", "NRX_ZKDriveCageDiskPhysicalPackage",
    "QVZK_DriveCageDriveCageLocation", "NRX_ZKDriveCageDriveCageLocation",
    "QVZK_ISASPort", "NRX_ZKISASPort",
    "QVZK_ISASPortISASSCSIProtocolEndpoint", "NRX_ZKISASPortISASSCSIProtocolEndpoint",
    "QVZK_ISASSCSIProtocolEndpoint", "NRX_ZKISASSCSIProtocolEndpoint",
    "QVZK_MediaAccessStatData", "NRX_ZKMediaAccessStatData",
    "QVZK_PhysicalPackage", "NRX_ZKPhysicalPackage",
    "QVZK_PhysicalPackageArrayControllerPhysicalPackage", "NRX_ZKPhysicalPackageArrayControllerPhysicalPackage",
    "QVZK_PhysicalPackageArraySystem", "NRX_ZKPhysicalPackageArraySystem",
    "QVZK_PhysicalPackageArraySystemLocation", "NRX_ZKPhysicalPackageArraySystemLocation",
    "QVZK_PhysicalPackagePortController", "NRX_ZKPhysicalPackagePortController",
    "QVZK_PhysicalPackageStorageEnclosure", "NRX_ZKPhysicalPackageStorageEnclosure",
    "QVZK_PortController", "NRX_ZKPortController",
    "QVZK_PortControllerISASPort", "NRX_ZKPortControllerISASPort",
    "QVZK_PrimordialPool", "NRX_ZKPrimordialPool",
    "QVZK_PrimordialPoolStorageCapabilities", "NRX_ZKPrimordialPoolStorageCapabilities",
    "QVZK_PrimordialPoolStoragePool", "NRX_ZKPrimordialPoolStoragePool",
    "QVZK_Product", "NRX_ZKProduct",
    "QVZK_ProductPhysicalPackage", "NRX_ZKProductPhysicalPackage",
    "QVZK_SCSIInitiatorTargetLogicalUnitPath", "NRX_ZKSCSIInitiatorTargetLogicalUnitPath",
    "QVZK_SCSIProtocolController", "NRX_ZKSCSIProtocolController",
    "QVZK_SCSIProtocolControllerStorageVolume", "NRX_ZKSCSIProtocolControllerStorageVolume",
    "QVZK_SCSIProtocolEndpoint", "NRX_ZKSCSIProtocolEndpoint",
    "QVZK_SCSIProtocolEndpointSCSIProtocolController", "NRX_ZKSCSIProtocolEndpointSCSIProtocolController",
    "QVZK_SpareExtentStorageExtent", "NRX_ZKSpareExtentStorageExtent",
    "QVZK_SpareExtentStorageRedundancySet", "NRX_ZKSpareExtentStorageRedundancySet",
    "QVZK_StorageCapabilities", "NRX_ZKStorageCapabilities",
    "QVZK_StorageEnclosure", "NRX_ZKStorageEnclosure",
    "QVZK_StorageEnclosureDriveCage", "NRX_ZKStorageEnclosureDriveCage",
    "QVZK_StorageEnclosureEnclosureLocation", "NRX_ZKStorageEnclosureEnclosureLocation",
    "QVZK_StorageEnclosureProcessor", "NRX_ZKStorageEnclosureProcessor",
    "QVZK_StorageEnclosureStorageEnclosureProcessor", "NRX_ZKStorageEnclosureStorageEnclosureProcessor",
    "QVZK_StorageExtent", "NRX_ZKStorageExtent",
    "QVZK_StorageExtentStorageVolume", "NRX_ZKStorageExtentStorageVolume",
    "QVZK_StoragePool", "NRX_ZKStoragePool",
    "QVZK_StoragePoolStorageCapabilities", "NRX_ZKStoragePoolStorageCapabilities",
    "QVZK_StoragePoolStorageExtent", "NRX_ZKStoragePoolStorageExtent",
    "QVZK_StoragePoolStorageVolume", "NRX_ZKStoragePoolStorageVolume",
    "QVZK_StorageRedundancySet", "NRX_ZKStorageRedundancySet",
    "QVZK_StorageRedundancySetStorageExtent", "NRX_ZKStorageRedundancySetStorageExtent",
    "QVZK_StorageSetting", "NRX_ZKStorageSetting",
    "QVZK_StorageSpecificCollectionArraySystem", "NRX_ZKStorageSpecificCollectionArraySystem",
    "QVZK_StorageVolume", "NRX_ZKStorageVolume",
    "QVZK_StorageVolumeStorageSetting", "NRX_ZKStorageVolumeStorageSetting",
    "QVZK_TSASPort", "NRX_ZKTSASPort",
    "QVZK_TSASPortTSASSCSIProtocolEndpoint", "NRX_ZKTSASPortTSASSCSIProtocolEndpoint",
    "QVZK_TSASSCSIProtocolEndpoint", "NRX_ZKTSASSCSIProtocolEndpoint",
    "QVZK_StorageEnclosureProcessorEnclosureFirmware", "NRX_ZKStorageEnclosureProcessorEnclosureFirmware",
    "QVZK_FirmwareArraySystem", "NRX_ZKFirmwareArraySystem",
    "QVZK_DiskDriveDiskDriveFirmware", "NRX_ZKDiskDriveDiskDriveFirmware",
    "QVZK_StorageGroupHostedCollection", "NRX_ZKStorageGroupHostedCollection",
    "QVZK_StorageSpecificCollection", "NRX_ZKStorageSpecificCollection",
    "QVZK_EnclosureFirmware", "NRX_ZKEnclosureFirmware",
    "QVZK_Firmware", "NRX_ZKFirmware",
    "QVZK_ArrayControllerLocation", "NRX_ZKArrayControllerLocation",
    "QVZK_ArraySystemLocation", "NRX_ZKArraySystemLocation",
    "QVZK_StorageEnclosureLocation", "NRX_ZKStorageEnclosureLocation",
    "QVZK_DiskDriveLocation", "NRX_ZKDiskDriveLocation",
    "QVZK_DriveCageLocation", "NRX_ZKDriveCageLocation",
    nullptr};
// The longest of the tables, 93 pairs. After the array system at 8 and 9, an instance, come
// eighteen association pairs, from 10 to 45, which tie it and the computer system to their parts;
// DAPort at 46 and 47 is the next instance. These fixed points help to find the place when a class
// is added.
char const* TesselonClassTypes[] = {
    kInstance, kInstance,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    nullptr};

// 117 "QV Ethernet Teaming": 61 entries
char const* EthernetTeamingClassNames[] = {
    "QV_EthernetControllerPhysicalPackageEthernetController", "NRX_EthernetControllerPhysicalPackageEthernetController",
    "QV_EthernetControllerPhysicalPackageEthernetControllerLocation", "NRX_EthernetControllerPhysicalPackageEthernetControllerLocation",
    "QV_EthernetDevice", "NRX_EthernetDevice",
    "QV_EthernetElementFirmwareIdentity", "NRX_EthernetElementFirmwareIdentity",
    "QV_EthernetElementSoftwareIdentity", "NRX_EthernetElementSoftwareIdentity",
    "QV_EthernetLANEndpoint", "NRX_EthernetLANEndpoint",
    "QV_EthernetLANEndpointStatisticalData", "NRX_EthernetLANEndpointStatisticalData",
    "QV_EthernetLANHostedAccessPoint", "NRX_EthernetLANHostedAccessPoint",
    "QV_EthernetMemberOfCollection", "NRX_EthernetMemberOfCollection",
    "QV_EthernetPort", "NRX_EthernetPort",
    "QV_EthernetPortController", "NRX_EthernetPortController",
    "QV_EthernetPortControllerEthernetPort", "NRX_EthernetPortControllerEthernetPort",
    "QV_EthernetPortControllerFirmwareIdentity", "NRX_EthernetPortControllerFirmwareIdentity",
    "QV_EthernetPortControllerPhysicalPackage", "NRX_EthernetPortControllerPhysicalPackage",
    "QV_EthernetPortControllerSoftwareIdentity", "NRX_EthernetPortControllerSoftwareIdentity",
    "QV_EthernetPortStatisticalData", "NRX_EthernetPortStatisticalData",
    "QV_EthernetPortToLANEndpoint", "NRX_EthernetPortToLANEndpoint",
    "QV_EthernetStatistics", "NRX_EthernetStatistics",
    "QV_EthernetTeamMember", "NRX_EthernetTeamMember",
    "QV_EthernetTeamToLANEndpoint", "NRX_EthernetTeamToLANEndpoint",
    "QV_EthEventSettings", "NRX_EthEventSettings",
    "QV_EthIPHostedAccessPoint", "NRX_EthIPHostedAccessPoint",
    "QV_HostedEthernetTeam", "NRX_HostedEthernetTeam",
    "QV_IPBindsToEthernetLANEndpoint", "NRX_IPBindsToEthernetLANEndpoint",
    "QV_IPProtocolEndpoint", "NRX_IPProtocolEndpoint",
    "QV_RemoteAccessAvailableToIPEndpoint",
    "NRX_EthernetRemoteAccessAvailableToIPEndpoint",
    "QV_RemoteServiceAccessPoint",
    "NRX_EthernetRemoteServiceAccessPoint",
    "QV_RemoteServiceHostedAccessPoint",
    "NRX_EthernetRemoteServiceHostedAccessPoint",
    "QV_EthernetGroupHostedCollection", "NRX_EthernetGroupHostedCollection",
    "QV_EthernetTeam", "NRX_EthernetTeam",
    "NRX_EthernetPortControllerPCIDevice",
    nullptr};
// Twenty-five pairs fill positions 0 to 49. The six entries after them, 50 to 55, are written one
// per line but still go legacy name first and current name second; two more pairs and one single
// entry bring the total to 61.
char const* EthernetTeamingClassTypes[] = {
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation,
    kAssociation,
    kInstance,
    kInstance,
    kAssociation,
    kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation,
    nullptr};

// 124 "QV Location": 12 entries
char const* LocationClassNames[] = {
    "QV_ElementLocation",
    "NRX_ProcessorElementLocation",
    "NRX_MemoryBoardSlotElementLocation",
    "NRX_MemoryModuleSlotElementLocation",
    "NRX_PCISlotElementLocation",
    "QV_Location",
    "NRX_ProcessorLocation",
    "NRX_MemoryBoardSlotLocation",
    "NRX_MemoryModuleSlotLocation",
    "NRX_PCISlotLocation",
    "QV_EthernetControllerLocation", "NRX_EthernetControllerLocation",
    nullptr};
// Two blocks of five, each led by its legacy class: the ElementLocation associations at 0 to 4,
// then the locations they refer to at 5 to 9. The Ethernet controller pair comes last, so a new
// slot type needs an entry in both blocks.
char const* LocationClassTypes[] = {
    kAssociation,
    kAssociation,
    kAssociation,
    kAssociation,
    kAssociation,
    kInstance,
    kInstance,
    kInstance,
    kInstance,
    kInstance,
    kInstance, kInstance,
    nullptr};

// 113 "QV Consolidated Status": 9 entries
char const* ConsolidatedStatusClassNames[] = {
    "QV_ConsolidatedStatusView",
    "NRX_MPConsolidatedStatusView",
    "QV_ScopedConsolidatedStatusView",
    "NRX_MPScopedConsolidatedStatusView",
    "QV_GroupSystemSpecificCollection",
    "NRX_ProcessorCollection",
    "QV_GroupHostedCollection",
    "NRX_BladeEnclosureGroupHostedCollection",
    "NRX_HostedProcessorCollection",
    nullptr};
// Four groups: two status views, two scoped associations, two collections and three hosting
// associations. One legacy name heads each group, and the last group has two current names under
// it.
char const* ConsolidatedStatusClassTypes[] = {
    kInstance,
    kInstance,
    kAssociation,
    kAssociation,
    kInstance,
    kInstance,
    kAssociation,
    kAssociation,
    kAssociation,
    nullptr};

// 122 "QV SAS HBA": 140 entries
char const* SASHBAClassNames[] = {
    "QVSAS_ArrayController", "NRX_SASArrayController",
    "QVSAS_ArraySystemArrayController", "NRX_SASArraySystemArrayController",
    "QVSAS_ArraySystemDAPort", "NRX_SASArraySystemDAPort",
    "QVSAS_ArraySystemDiskDrive", "NRX_SASArraySystemDiskDrive",
    "QVSAS_ArraySystemFirmware", "NRX_SASArraySystemFirmware",
    "QVSAS_ArraySystemLocation", "NRX_SASArraySystemLocation",
    "QVSAS_ArraySystem", "NRX_SASArraySystem",
    "QVSAS_ArraySystemPortController", "NRX_SASArraySystemPortController",
    "QVSAS_ArraySystemPrimordialPool", "NRX_SASArraySystemPrimordialPool",
    "QVSAS_ArraySystemPrimordialPoolNoRaid", "NRX_SASArraySystemPrimordialPoolNoRaid",
    "QVSAS_ArraySystemSCSIProtocolController", "NRX_SASArraySystemSCSIProtocolController",
    "QVSAS_ArraySystemStorageEnclosureProcessor", "NRX_SASArraySystemStorageEnclosureProcessor",
    "QVSAS_ArraySystemStorageExtent", "NRX_SASArraySystemStorageExtent",
    "QVSAS_ArraySystemStoragePool", "NRX_SASArraySystemStoragePool",
    "QVSAS_ArraySystemStorageVolume", "NRX_SASArraySystemStorageVolume",
    "QVSAS_ComputerSystemArraySystem", "NRX_SASComputerSystemArraySystem",
    "QVSAS_DAPort", "NRX_SASDAPort",
    "QVSAS_DAPortSCSIProtocolEndpoint", "NRX_SASDAPortSCSIProtocolEndpoint",
    "QVSAS_DiskDriveDiskDriveFirmware", "NRX_SASDiskDriveDiskDriveFirmware",
    "QVSAS_DiskDriveFirmware", "NRX_SASDiskDriveFirmware",
    "QVSAS_DiskDriveLocation", "NRX_SASDiskDriveLocation",
    "QVSAS_DiskDrive", "NRX_SASDiskDrive",
    "QVSAS_DiskPhysicalPackageDiskDriveLocation", "NRX_SASDiskPhysicalPackageDiskDriveLocation",
    "QVSAS_DiskPhysicalPackageDiskDrive", "NRX_SASDiskPhysicalPackageDiskDrive",
    "QVSAS_DiskPhysicalPackage", "NRX_SASDiskPhysicalPackage",
    "QVSAS_DriveCageDiskPhysicalPackage", "NRX_SASDriveCageDiskPhysicalPackage",
    "QVSAS_DriveCage", "NRX_SASDriveCage",
    "QVSAS_EnclosureFirmware", "NRX_SASEnclosureFirmware",
    "QVSAS_FirmwareArraySystem", "NRX_SASFirmwareArraySystem",
    "QVSAS_Firmware", "NRX_SASFirmware",
    "QVSAS_PhysicalPackageArraySystemLocation", "NRX_SASPhysicalPackageArraySystemLocation",
    "QVSAS_PhysicalPackageArraySystem", "NRX_SASPhysicalPackageArraySystem",
    "QVSAS_PhysicalPackage", "NRX_SASPhysicalPackage",
    "QVSAS_PortController", "NRX_SASPortController",
    "QVSAS_PrimordialPool", "NRX_SASPrimordialPool",
    "QVSAS_PrimordialPoolNoRaid", "NRX_SASPrimordialPoolNoRaid",
    "QVSAS_PrimordialPoolNoRaidStorageCapabilities", "NRX_SASPrimordialPoolNoRaidStorageCapabilities",
    "QVSAS_PrimordialPoolNoRaidStorageExtent", "NRX_SASPrimordialPoolNoRaidStorageExtent",
    "QVSAS_PrimordialPoolStorageCapabilities", "NRX_SASPrimordialPoolStorageCapabilities",
    "QVSAS_PrimordialPoolStorageExtent", "NRX_SASPrimordialPoolStorageExtent",
    "QVSAS_PrimordialPoolStoragePool", "NRX_SASPrimordialPoolStoragePool",
    "QVSAS_Product", "NRX_SASProduct",
    "QVSAS_ProductPhysicalPackage", "NRX_SASProductPhysicalPackage",
    "QVSAS_SCSIProtocolController", "NRX_SASSCSIProtocolController",
    "QVSAS_SCSIProtocolControllerStorageVolume", "NRX_SASSCSIProtocolControllerStorageVolume",
    "QVSAS_SCSIProtocolEndpoint", "NRX_SASSCSIProtocolEndpoint",
    "QVSAS_SCSIProtocolEndpointSCSIProtocolController", "NRX_SASSCSIProtocolEndpointSCSIProtocolController",
    "QVSAS_SpareExtentStorageRedundancySet", "NRX_SASSpareExtentStorageRedundancySet",
    "QVSAS_StorageCapabilities", "NRX_SASStorageCapabilities",
    "QVSAS_StorageEnclosureDriveCage", "NRX_SASStorageEnclosureDriveCage",
    "QVSAS_StorageEnclosureEnclosureLocation", "NRX_SASStorageEnclosureEnclosureLocation",
    "QVSAS_StorageEnclosureLocation", "NRX_SASStorageEnclosureLocation",
    "QVSAS_StorageEnclosure", "NRX_SASStorageEnclosure",
    "QVSAS_StorageEnclosureProcessorEnclosureFirmware", "NRX_SASStorageEnclosureProcessorEnclosureFirmware",
    "QVSAS_StorageEnclosureProcessor", "NRX_SASStorageEnclosureProcessor",
    "QVSAS_StorageEnclosureStorageEnclosureProcessor", "NRX_SASStorageEnclosureStorageEnclosureProcessor",
    "QVSAS_StorageExtent", "NRX_SASStorageExtent",
    "QVSAS_StorageExtentStorageVolume", "NRX_SASStorageExtentStorageVolume",
    "QVSAS_StorageGroupHostedCollection", "NRX_SASStorageGroupHostedCollection",
    "QVSAS_StoragePool", "NRX_SASStoragePool",
    "QVSAS_StoragePoolStorageCapabilities", "NRX_SASStoragePoolStorageCapabilities",
    "QVSAS_StoragePoolStorageExtent", "NRX_SASStoragePoolStorageExtent",
    "QVSAS_StoragePoolStorageVolume", "NRX_SASStoragePoolStorageVolume",
    "QVSAS_StorageRedundancySet", "NRX_SASStorageRedundancySet",
    "QVSAS_StorageRedundancySetStorageExtent", "NRX_SASStorageRedundancySetStorageExtent",
    "QVSAS_StorageSetting", "NRX_SASStorageSetting",
    "QVSAS_StorageSpecificCollectionArraySystem", "NRX_SASStorageSpecificCollectionArraySystem",
    "QVSAS_StorageSpecificCollection", "NRX_SASStorageSpecificCollection",
    "QVSAS_StorageVolume", "NRX_SASStorageVolume",
    "QVSAS_StorageVolumeStorageSetting", "NRX_SASStorageVolumeStorageSetting",
    nullptr};
// Seventy pairs, in an order of their own: here ArraySystem stands seventh, after some of its
// associations, while the Tesselon table has it fifth. Kinds therefore cannot be copied by
// position from one storage table to the other.
char const* SASHBAClassTypes[] = {
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    nullptr};

// 199 "QV PCI": 16 entries
char const* PCIClassNames[] = {
    "QV_PCISlot", "NRX_PCISlot",
    "QV_PCIDevice", "NRX_PCIDevice",
    "QV_PCICard", "NRX_PCICard",
    "QV_PCICardInSlot", "NRX_PCICardInSlot",
    "QV_RealizesPCIDevice", "NRX_RealizesPCIDevice",
    "QV_SystemPCIDevice", "NRX_SystemPCIDevice",
    "QV_SystemPCISlot", "NRX_SystemPCISlot",
    "NRX_PCISlotLocation",
    "NRX_PCISlotElementLocation",
    nullptr};
// Seven pairs and two single entries. The slot, device and card are instances, followed by four
// association pairs. Unlike row 124, this table puts NRX_PCISlotLocation before
// NRX_PCISlotElementLocation, so the kinds stand in the opposite order as well.
char const* PCIClassTypes[] = {
    kInstance, kInstance,
    kInstance, kInstance,
    kInstance, kInstance,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kAssociation, kAssociation,
    kInstance,
    kAssociation,
    nullptr};

char const* LocalFileClassNames[] = {
    "QV_LocalFileSystem",
    "NRX_LocalFileSystem",
    "NRX_HostedLocalFileSystem",
    "NRX_LocalFSResidesOnExtent",
    "NRX_LocalLogicalDisk",
    nullptr};
// The kinds of these classes are not recorded.
char const* LocalFileClassTypes[] = {nullptr};

char const* ConfigurationDataClassNames[] = {"QV_SIDataCollection", "NRX_SIDataCollection", nullptr};
char const* ConfigurationDataClassTypes[] = {kInstance, kInstance, nullptr};

// The host adapter's classes are not recorded yet.
char const* SCSIHBAClassNames[] = {nullptr};
char const* SCSIHBAClassTypes[] = {nullptr};

}  // namespace NRX

namespace {

// Class codes of the rows, in the order of their class tables; -1 ends each.
int const BaseServerClassCodes[] = {
    2, 2,
    2,
    0,
    0,
    0,
    0, 0,
    2, 2,
    1, 1,
    0,
    0,
    -1};

// All four classes have code 2, the SystemMemory association included. The code is thus not tied
// to the kind, and neither table can be worked out from the other.
int const MemoryClassCodes[] = {
    2, 2,
    2, 2,
    -1};

// The 2s cover positions 8 to 13: the processor, its capabilities and its cores. The cache memory
// at 2 and 3 and the hardware thread at 4 and 5 are instances too but have code 0.
int const CPUClassCodes[] = {
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    2, 2,
    2, 2,
    2, 2,
    0, 0,
    0, 0,
    0, 0,
    0,
    -1};

// Only the chip pair has code 2; the associations that link it have 0.
int const CPUPhysicalAssetClassCodes[] = {
    2, 2,
    0, 0,
    0, 0,
    -1};

// Three pairs have code 2: the memory board at 10 and 11, the memory module at 16 and 17 and the
// module slot at 20 and 21. The other entries are written out as 0, since a shorter table would
// leave the later classes without a code.
int const MemoryPhysicalClassCodes[] = {
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    2, 2,
    0, 0,
    0, 0,
    2, 2,
    0, 0,
    2, 2,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0,
    -1};

// The chassis pair has code 2 and the package pair 0, although both pairs have the same kind.
int const BaseServerPhysicalAssetClassCodes[] = {
    2, 2,
    0, 0,
    -1};

// The one table in which code 4 occurs. Together with the 0, 1 and 2 used elsewhere it shows that
// a code is a value to be compared and not a yes or no flag, so a test for non-zero would lump
// different codes together.
int const RecordLogClassCodes[] = {
    4,
    4,
    4,
    0,
    0,
    0,
    4,
    -1};

// The identity and firmware classes at positions 4 to 7 have code 2. The installation service
// entries before them and the three relation entries after them have 0.
int const SoftwareInventoryClassCodes[] = {
    0,
    0,
    0,
    0,
    2,
    2,
    2,
    2,
    0,
    0,
    0,
    -1};

// A table of zeros still has to be complete. The 0 here is an ordinary code, and all six are
// copied into the row before -1 ends the list.
int const ProfileRegistrationClassCodes[] = {
    0, 0,
    0, 0,
    0, 0,
    -1};

// The 2s are the first three pairs, positions 0 to 5, which are the firmware identity relation,
// the firmware and the enclosure system. The remaining fourteen entries are 0.
int const RackmereLiteClassCodes[] = {
    2, 2,
    2, 2,
    2, 2,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    -1};

// The 2s stand at 0 and 1 for the processor and at 4 to 7 for the firmware relation and the
// firmware itself. The pair at 2 and 3 between them is 0, so the run of 2s is broken.
int const MPLiteClassCodes[] = {
    2, 2,
    0, 0,
    2, 2,
    2, 2,
    0, 0,
    0,
    0, 0,
    0, 0,
    0,
    0,
    0,
    -1};

// Code 1 marks the product pair at 46 and 47. Code 2 stands at 28 and 29 for the firmware
// identity, 34 and 35 for the physical package, 42 to 45 for the two port controller firmware
// relations, and 58 and 59 for the driver relation. The BIOS identity at 26 and 27 has code 0,
// while the relation that links it to the port controller has 2.
int const FCHBAClassCodes[] = {
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    2, 2,
    0, 0,
    0, 0,
    2, 2,
    0, 0,
    0, 0,
    0, 0,
    2, 2,
    2, 2,
    1, 1,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    2, 2,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0,
    -1};

// One line per pair, in the order of TesselonClassNames, so the line count should stay at 93. The
// controller and its package lead with code 2, the disk drive at 50 and 51 and its package at 60
// and 61 have it as well, and the product pair at 102 and 103 has code 1. In the long runs of 0 a
// dropped or doubled line shows up only by counting.
int const TesselonClassCodes[] = {
    2, 2,
    2, 2,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    2, 2,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    2, 2,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    1, 1,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    2, 2,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    2, 2,
    2, 2,
    2, 2,
    0, 0,
    2, 2,
    2, 2,
    2, 2,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    -1};

// Two pairs have code 2: the LAN endpoint at 10 and 11 and the Ethernet port at 18 and 19. The
// other 57 entries are 0. The change from two entries per line to one follows the layout of the
// name table, which makes the two easier to compare.
int const EthernetTeamingClassCodes[] = {
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    2, 2,
    0, 0,
    0, 0,
    0, 0,
    2, 2,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0,
    0,
    0,
    0,
    0,
    0,
    0, 0,
    0, 0,
    0,
    -1};

// Code 2 stands at position 4, NRX_PCISlotElementLocation, and at 9, NRX_PCISlotLocation, so it
// falls at the end of each block of five. A slot type added in the middle of a block has to move
// these along with the names.
int const LocationClassCodes[] = {
    0,
    0,
    0,
    0,
    2,
    0,
    0,
    0,
    0,
    2,
    0, 0,
    -1};

// The two collection classes at positions 4 and 5 have code 2, the views and the associations 0.
int const ConsolidatedStatusClassCodes[] = {
    0,
    0,
    0,
    0,
    2,
    2,
    0,
    0,
    0,
    -1};

// Seventy lines, one per pair. Among the entries with code 2 are the disk drive firmware at 38 and
// 39 and the disk package at 48 and 49. The drive itself, at 42 and 43, has 0, whereas the drive
// in the Tesselon table has 2, so the codes of the two tables have to be kept separately.
int const SASHBAClassCodes[] = {
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    2, 2,
    0, 0,
    0, 0,
    2, 2,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    2, 2,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    2, 2,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    -1};

// The slot, device and card pairs, positions 0 to 5, have code 2, and the ten entries after them
// 0. The last two classes also stand in row 124 with codes of their own, so a code has to be read
// within its row and not looked up by class name alone.
int const PCIClassCodes[] = {
    2, 2,
    2, 2,
    2, 2,
    0, 0,
    0, 0,
    0, 0,
    0, 0,
    0,
    0,
    -1};

}  // namespace

namespace NRX {

using profileTables::readList;

// Gives an id of 0, which none of the eighteen rows uses. Such a blank can be passed to
// getRecord() to be filled.
PRPDCRec::PRPDCRec() : id(0) {}

// Turns the three tables into vectors whose equal positions describe one class; for row 106 each
// gets 21 entries. The codes end at -1 because 0 is a common code: with the 0 that ends the id
// lists of ProfileDB, the CPU codes would stop before the first entry. Unlike a ProfileDB row,
// which stores a namespace per class, this one has a single namespace for all its classes.
PRPDCRec::PRPDCRec(int id_, std::string const& name_, std::string const& nameSpace_, char const** classNames_,
                   char const** classTypes_, int const* classCodes_)
    : id(id_),
      name(name_),
      nameSpace(nameSpace_),
      classNames(readList<std::string, char const*>(classNames_, nullptr)),
      classTypes(readList<std::string, char const*>(classTypes_, nullptr)),
      classCodes(readList<int, int>(classCodes_, -1))
{
}

// Written out because a copy is not a full duplicate: extraNames, extraTypes and extraCodes are
// missing from the list, so they are not taken from the other row. A field added to the class has
// to be added here by hand and in the assignment below, or copies will lose it.
PRPDCRec::PRPDCRec(PRPDCRec const& other)
    : id(other.id),
      name(other.name),
      nameSpace(other.nameSpace),
      classNames(other.classNames),
      classTypes(other.classTypes),
      classCodes(other.classCodes)
{
}

// Follows the same rule as the copy constructor: the base fields are taken over and the extra
// lists are not. getRecord() relies on this when it writes to a caller's row that may have been
// used before.
PRPDCRec& PRPDCRec::operator=(PRPDCRec const& other)
{
    // More than a shortcut: without this test, assigning a row to itself would run on to the
    // clear() calls and wipe its own extra lists.
    if (this != &other) {
        id = other.id;
        name = other.name;
        nameSpace = other.nameSpace;
        classNames = other.classNames;
        classTypes = other.classTypes;
        classCodes = other.classCodes;
        // The target's earlier extras belonged to its old content. If they stayed, a row reused
        // for another profile would hold the new classes together with the old additions.
        extraNames.clear();
        extraTypes.clear();
        extraCodes.clear();
    }
    return *this;
}

// The source names are appended to the member logger, which is initialised from the one passed in.
// No rows exist until initialize() is called.
ProfileDC::ProfileDC(Logger& logger_) : logger(logger_)
{
    logger.appendLogSource(":");
    logger.appendLogSource("ProfileDC");
}

ProfileDC::~ProfileDC()
{
    // The body runs before the members are destroyed, so the logger is still usable for this
    // message.
    logger.info("dxtor()");
}

// Appends eighteen rows and returns 0. It does not clear earlier ones, so a second call would add
// the set again, with row 105 repeated at index 18. Each call names the three tables separately
// and the compiler accepts any name table with any kind table, so a mix-up between profiles would
// go unnoticed.
int ProfileDC::initialize()
{
    // The ids are separate from those in ProfileDB: "QV Base Server" is 105 here and 26 there. The
    // name is common to both for this profile, but not for all; "QV Location" and "QV PCI", for
    // example, have no row of that name there.
    make(PRPDCRec(105, "QV Base Server", "root/qvq", BaseServerClassNames, BaseServerClassTypes, BaseServerClassCodes));
    make(PRPDCRec(110, "QV Memory", "root/qvq", MemoryClassNames, MemoryClassTypes, MemoryClassCodes));
    // The rows are not in id order: 110 comes before 106, so getRecord(2, ...) gives 106. To find
    // a profile by id, a caller has to go through the rows and compare.
    make(PRPDCRec(106, "QV CPU", "root/qvq", CPUClassNames, CPUClassTypes, CPUClassCodes));
    make(PRPDCRec(108, "QV CPU Physical Asset", "root/qvq", CPUPhysicalAssetClassNames, CPUPhysicalAssetClassTypes, CPUPhysicalAssetClassCodes));
    make(PRPDCRec(111, "QV Memory Physical Asset", "root/qvq", MemoryPhysicalClassNames, MemoryPhysicalClassTypes, MemoryPhysicalClassCodes));
    make(PRPDCRec(114, "QV Base Server Physical Asset", "root/qvq", BaseServerPhysicalAssetClassNames, BaseServerPhysicalAssetClassTypes, BaseServerPhysicalAssetClassCodes));
    make(PRPDCRec(109, "QV Record Log", "root/qvq", RecordLogClassNames, RecordLogClassTypes, RecordLogClassCodes));
    // The name is longer than the "QV Software Inventory" of ProfileDB, so an exact comparison of
    // names does not bring the two together.
    make(PRPDCRec(127, "QV Software Inventory and Update", "root/qvq", SoftwareInventoryClassNames, SoftwareInventoryClassTypes, SoftwareInventoryClassCodes));
    // The one row whose namespace is "root/interop"; the other seventeen use "root/qvq". Code that
    // handles the rows should take the namespace from the row and not assume one value.
    make(PRPDCRec(100, "QV Profile Registration", "root/interop", ProfileRegistrationClassNames, ProfileRegistrationClassTypes, ProfileRegistrationClassCodes));
    make(PRPDCRec(125, "QV Rackmere Lite", "root/qvq", RackmereLiteClassNames, RackmereLiteClassTypes, RackmereLiteClassCodes));
    make(PRPDCRec(101, "QV Management Processor Lite", "root/qvq", MPLiteClassNames, MPLiteClassTypes, MPLiteClassCodes));
    make(PRPDCRec(119, "QV FC HBA", "root/qvq", FCHBAClassNames, FCHBAClassTypes, FCHBAClassCodes));
    make(PRPDCRec(121, "QV Tesselon", "root/qvq", TesselonClassNames, TesselonClassTypes, TesselonClassCodes));
    make(PRPDCRec(117, "QV Ethernet Teaming", "root/qvq", EthernetTeamingClassNames, EthernetTeamingClassTypes, EthernetTeamingClassCodes));
    // Some classes of this row come back in others: the two PCI slot location classes are also
    // listed in row 199. A search by class name can therefore match more than one row.
    make(PRPDCRec(124, "QV Location", "root/qvq", LocationClassNames, LocationClassTypes, LocationClassCodes));
    // NRX_BladeEnclosureGroupHostedCollection is listed here and in row 125 as well, so the class
    // lists of the rows overlap.
    make(PRPDCRec(113, "QV Consolidated Status", "root/qvq", ConsolidatedStatusClassNames, ConsolidatedStatusClassTypes, ConsolidatedStatusClassCodes));
    make(PRPDCRec(122, "QV SAS HBA", "root/qvq", SASHBAClassNames, SASHBAClassTypes, SASHBAClassCodes));
    // Last in order, at index 17, which is the highest index getRecord() accepts after one call.
    make(PRPDCRec(199, "QV PCI", "root/qvq", PCIClassNames, PCIClassTypes, PCIClassCodes));
    return 0;
}

void ProfileDC::make(PRPDCRec const& row)
{
    // Copies the row through the copy constructor, so extra lists already set on the argument are
    // not stored. Neither a repeated id nor lists of unequal length are rejected here.
    rows.push_back(row);
}

unsigned ProfileDC::getNumRecords() const
{
    // 0 before initialize() and 18 after one call. A loop over the rows runs from 0 to one less
    // than this.
    return static_cast<unsigned>(rows.size());
}

int ProfileDC::getRecord(unsigned index, PRPDCRec& out) const
{
    // Comparing with the size also covers a table that has not been loaded, where index 0 is
    // already refused. On this path the caller's row keeps all it had, its extra lists included.
    if (index >= rows.size())
        return 4;
    // Uses the assignment operator above, so the caller gets its own copy of the base lists and
    // finds the extra lists empty, even if the row had been used before.
    out = rows[index];
    return 0;
}

}  // namespace NRX
