// The per-controller builders: the CIM objects below one controller's
// enclosures, physical disks and logical disks, made for the instance
// factory at start and for the worker when new items appear. Every object
// goes to the caller's new-objects list the moment it is made, so the
// caller frees what a failing builder leaves behind.
#include "NRXTesselonProvider.h"

#include "NRX_ZKArraySystem.h"
#include "NRX_ZKArraySystemDiskDrive.h"
#include "NRX_ZKArraySystemStorageEnclosureProcessor.h"
#include "NRX_ZKArraySystemStorageExtent.h"
#include "NRX_ZKArraySystemStorageVolume.h"
#include "NRX_ZKArraySystemTSASPort.h"
#include "NRX_ZKArraySystemTSASSCSIProtocolEndpoint.h"
#include "NRX_ZKDiskDrive.h"
#include "NRX_ZKDiskDriveDiskDriveFirmware.h"
#include "NRX_ZKDiskDriveFirmware.h"
#include "NRX_ZKDiskDriveLocation.h"
#include "NRX_ZKDiskDriveMediaAccessStatData.h"
#include "NRX_ZKDiskDriveStorageExtent.h"
#include "NRX_ZKDiskDriveTSASSCSIProtocolEndpoint.h"
#include "NRX_ZKDiskPhysicalPackage.h"
#include "NRX_ZKDiskPhysicalPackageDiskDrive.h"
#include "NRX_ZKDiskPhysicalPackageDiskDriveLocation.h"
#include "NRX_ZKDriveCage.h"
#include "NRX_ZKDriveCageDiskPhysicalPackage.h"
#include "NRX_ZKDriveCageDriveCageLocation.h"
#include "NRX_ZKDriveCageLocation.h"
#include "NRX_ZKEnclosureFirmware.h"
#include "NRX_ZKISASSCSIProtocolEndpoint.h"
#include "NRX_ZKMediaAccessStatData.h"
#include "NRX_ZKPellanCarrierAppFirmware.h"
#include "NRX_ZKPellanCarrierBootldrFirmware.h"
#include "NRX_ZKPellnCarrierAppElementFirmwareIdentity.h"
#include "NRX_ZKPellnCarrierAppInstalledFirmwareIdentity.h"
#include "NRX_ZKPellnCarrierBootldrElementFirmwareIdentity.h"
#include "NRX_ZKPellnCarrierBootldrInstalledFirmwareIdentity.h"
#include "NRX_ZKPhysicalPackage.h"
#include "NRX_ZKPhysicalPackageStorageEnclosure.h"
#include "NRX_ZKSCSIInitiatorTargetLogicalUnitPath.h"
#include "NRX_ZKSCSIProtocolController.h"
#include "NRX_ZKSCSIProtocolControllerStorageVolume.h"
#include "NRX_ZKSpareExtentStorageExtent.h"
#include "NRX_ZKSpareExtentStorageRedundancySet.h"
#include "NRX_ZKStorageEnclosure.h"
#include "NRX_ZKStorageEnclosureDriveCage.h"
#include "NRX_ZKStorageEnclosureEnclosureLocation.h"
#include "NRX_ZKStorageEnclosureLocation.h"
#include "NRX_ZKStorageEnclosureProcessor.h"
#include "NRX_ZKStorageEnclosureProcessorEnclosureFirmware.h"
#include "NRX_ZKStorageEnclosureStorageEnclosureProcessor.h"
#include "NRX_ZKStorageExtent.h"
#include "NRX_ZKStorageExtentStorageVolume.h"
#include "NRX_ZKStoragePool.h"
#include "NRX_ZKStoragePoolStorageExtent.h"
#include "NRX_ZKStoragePoolStorageVolume.h"
#include "NRX_ZKStorageRedundancySet.h"
#include "NRX_ZKStorageRedundancySetStorageExtent.h"
#include "NRX_ZKStorageSetting.h"
#include "NRX_ZKStorageVolume.h"
#include "NRX_ZKStorageVolumeStorageSetting.h"
#include "NRX_ZKTSASPort.h"
#include "NRX_ZKTSASPortTSASSCSIProtocolEndpoint.h"
#include "NRX_ZKTSASSCSIProtocolEndpoint.h"
#include "TesselonHelpers.h"
#include "TesselonNames.h"

#include <memory>

namespace NRX {

namespace {

// Puts a new object on the list at once, so the list owns it from then on.
template <class T, class... Args> T *make(NewObjects &out, Args &&...args)
{
    // The unique_ptr covers the moment in which push_back may throw: the object is then freed
    // here. Once the list holds the pointer, release gives up ownership and cannot throw, so there
    // is no point at which the object has two owners or none. The returned pointer is for linking,
    // not for deleting.
    auto object = std::make_unique<T>(std::forward<Args>(args)...);
    out.push_back(object.get());
    return object.release();
}

// The log formats use %d, which expects an int; a size_t passed through a variable argument list
// would not match it.
int count(std::size_t n)
{
    return static_cast<int>(n);
}

}  // namespace

// Builds one group of objects per enclosure. Within a group each object is made before the
// associations that take its pointer, so the order of the lines matters. The enclosure list is
// this call's own copy, and the addresses handed to the constructors point into that copy, which
// ends with the call. An empty list adds nothing.
void NRXTesselonProvider::_createAllEnclosureInstances(
    int controllerIndex, TesselonController *controller, NRX_ZKArraySystem *arraySystem,
    NRX_ZKPhysicalPackage *package, std::vector<TesselonEnclosure> enclosures,
    std::vector<DriveCageRecord> &cages, NewObjects &out)
{
    Logger &l = _logger;
    std::string const &ns = TesselonNameSpace;
    _logger.info("_createAllEnclosureInstances");
    for (TesselonEnclosure &enclosure : enclosures) {
        auto *storage =
            make<NRX_ZKStorageEnclosure>(out, l, ns, controllerIndex, &enclosure, controller);
        make<NRX_ZKPhysicalPackageStorageEnclosure>(out, l, ns, package, storage);
        auto *location = make<NRX_ZKStorageEnclosureLocation>(out, l, ns, controllerIndex,
                                                              &enclosure, controller);
        make<NRX_ZKStorageEnclosureEnclosureLocation>(out, l, ns, storage, location);
        auto *processor = make<NRX_ZKStorageEnclosureProcessor>(out, l, ns, controllerIndex,
                                                                &enclosure, controller);
        make<NRX_ZKStorageEnclosureStorageEnclosureProcessor>(out, l, ns, storage, processor);
        make<NRX_ZKArraySystemStorageEnclosureProcessor>(out, l, ns, arraySystem, processor);
        // An enclosure that reports no firmware version gets neither the firmware object nor its
        // link to the processor; the rest of the group is still made.
        if (!enclosure.getFWVersion().empty()) {
            auto *firmware =
                make<NRX_ZKEnclosureFirmware>(out, l, ns, controllerIndex, &enclosure, controller);
            make<NRX_ZKStorageEnclosureProcessorEnclosureFirmware>(out, l, ns, processor, firmware);
        }
        auto *cage = make<NRX_ZKDriveCage>(out, l, ns, controllerIndex, &enclosure, controller);
        // The record keeps the cage's serial number, box number and paths beside a plain pointer
        // to the cage. The object itself belongs to the new-objects list, so the record must not
        // be used after that object is freed. The disk builder takes these records to place its
        // packages, hence enclosures have to be built before disks.
        cages.push_back(DriveCageRecord {cage->getSerialNumber(), cage->getEnclosureBoxNumber(),
                                         cage->getPhysicalPaths(), cage});
        auto *cageLocation =
            make<NRX_ZKDriveCageLocation>(out, l, ns, controllerIndex, &enclosure, controller);
        make<NRX_ZKDriveCageDriveCageLocation>(out, l, ns, cage, cageLocation);
        make<NRX_ZKStorageEnclosureDriveCage>(out, l, ns, storage, cage);
    }
    // Records are appended without clearing the list, so this count includes those that were in it
    // on entry.
    _logger.info("driveCagePaths size %d:", count(cages.size()));
}

// Makes the objects of each physical disk and sorts the disks into spares and datas. Those two
// lists carry the extents to _createAllLogicalDiskInstances, which links volumes through them, so
// this builder has to run first. Both lists are appended to, not cleared.
void NRXTesselonProvider::_createAllPhysicalDiskInstances(
    int controllerIndex, TesselonController *controller, std::vector<TesselonPhysicalDisk> disks,
    NRX_ZKArraySystem *arraySystem, std::vector<PoolRecord> pools,
    std::vector<TesselonZCUArray> arrays, std::vector<DriveCageRecord> cages,
    std::vector<NRX_ZKISASSCSIProtocolEndpoint *> initiators, std::vector<DiskRecord> &spares,
    std::vector<DiskRecord> &datas, NewObjects &out)
{
    Logger &l = _logger;
    std::string const &ns = TesselonNameSpace;
    int const index = controllerIndex;
    _logger.info("_createAllPhysicalDiskInstances");
    _logger.info("managedInstances size %d:", count(out.size()));
    _logger.info("non spare disk path size %d:", count(datas.size()));
    _logger.info("spare disk path size %d:", count(spares.size()));
    for (TesselonPhysicalDisk &disk : disks) {
        auto *drive = make<NRX_ZKDiskDrive>(out, l, ns, index, &disk, controller);
        make<NRX_ZKArraySystemDiskDrive>(out, l, ns, arraySystem, drive);
        auto *extent = make<NRX_ZKStorageExtent>(out, l, ns, index, &disk, controller);
        make<NRX_ZKArraySystemStorageExtent>(out, l, ns, arraySystem, extent);
        make<NRX_ZKDiskDriveStorageExtent>(out, l, ns, drive, extent);
        // The vector must outlive the loop below, as the constructors get the address of its
        // elements.
        std::vector<TesselonPhysicalPath> paths = disk.getLastAllPhysicalPaths();
        // Each path yields its own port and target endpoint, tied to each other, to the array
        // system and, for the endpoint, to the drive. A disk with two paths gets two ports and two
        // endpoints; one without paths gets none but keeps its drive and extent.
        for (std::size_t p = 0; p < paths.size(); ++p) {
            int const pathIndex = static_cast<int>(p);
            auto *port =
                make<NRX_ZKTSASPort>(out, l, ns, index, &disk, &paths[p], pathIndex, controller);
            make<NRX_ZKArraySystemTSASPort>(out, l, ns, arraySystem, port);
            auto *target = make<NRX_ZKTSASSCSIProtocolEndpoint>(out, l, ns, index, &disk, &paths[p],
                                                                pathIndex, controller);
            make<NRX_ZKArraySystemTSASSCSIProtocolEndpoint>(out, l, ns, arraySystem, target);
            make<NRX_ZKTSASPortTSASSCSIProtocolEndpoint>(out, l, ns, port, target);
            make<NRX_ZKDiskDriveTSASSCSIProtocolEndpoint>(out, l, ns, drive, target);
            // The logical unit path joins an initiator, a target and the disk's extent. It is made
            // per matching pair: two paths and two initiators mean four tests and at most four
            // objects.
            for (NRX_ZKISASSCSIProtocolEndpoint *initiator : initiators)
                if (targetMatchesInitiator(*target, *initiator))
                    make<NRX_ZKSCSIInitiatorTargetLogicalUnitPath>(out, l, ns, initiator, target,
                                                                   extent, controller);
        }
        int const configuration = disk.getConfiguration();
        // Both bounds are needed because the lists may differ in length: with two arrays and one
        // pool just pools[0] is looked at, and with one array and three pools again just pools[0].
        // The logical disk builder differs here, as it goes through the whole pool list.
        if (configuration == 2) {
            // The controller's own pool: the first records, one per array.
            for (std::size_t i = 0; i < arrays.size() && i < pools.size(); ++i)
                if (pools[i].arrayID == "1")
                    make<NRX_ZKStoragePoolStorageExtent>(out, l, ns, pools[i].pool, extent);
        }
        // Paths are copied into the record, while the extent is a plain pointer to an object owned
        // by the new-objects list.
        DiskRecord record {disk.getSerialNumber(), paths, disk.getEnclosureBoxNumber(),
                           disk.getBay(),          -1,    extent};
        // A disk of another configuration lands on neither list. Its own objects exist, but the
        // logical disk builder cannot link its extent to a volume or a redundancy set.
        if (configuration == 3)
            spares.push_back(record);
        else if (configuration == 2)
            datas.push_back(record);
        // Runs for each disk whatever its configuration, and needs the drive made above as the end
        // point of its associations.
        _createSharedDiskInstances(index, controller, disk, drive, arraySystem, cages, out);
    }
    // Together with the sizes logged on entry, these lines show how many disks this call added to
    // each list.
    _logger.info("exiting _createAllPhysicalDiskInstances");
    _logger.info("non spare disk path size %d:", count(datas.size()));
    _logger.info("spare disk path size %d:", count(spares.size()));
}

// Adds the firmware, package, location and statistics objects of one disk and links them to the
// drive the caller has already made. The package and location are made for each disk; the firmware
// and statistics depend on what the disk reports.
void NRXTesselonProvider::_createSharedDiskInstances(int controllerIndex,
                                                     TesselonController *controller,
                                                     TesselonPhysicalDisk &disk,
                                                     NRX_ZKDiskDrive *drive,
                                                     NRX_ZKArraySystem *arraySystem,
                                                     std::vector<DriveCageRecord> const &cages,
                                                     NewObjects &out)
{
    Logger &l = _logger;
    std::string const &ns = TesselonNameSpace;
    int const index = controllerIndex;
    // The carrier firmware is nested in this test, so a disk whose serial number is rejected gets
    // no firmware object of either sort, even with an authentication status of 2.
    if (isDriveSerialNumber(disk.getSerialNumber())) {
        auto *firmware = make<NRX_ZKDiskDriveFirmware>(out, l, ns, index, &disk, controller);
        make<NRX_ZKDiskDriveDiskDriveFirmware>(out, l, ns, drive, firmware);
        // Both carrier firmware objects are linked twice, once to the drive as its element and
        // once to the array system on which they are installed.
        if (disk.getCadrelAuthStatus() == 2) {
            auto *app =
                make<NRX_ZKPellanCarrierAppFirmware>(out, l, ns, index, &disk, controller);
            make<NRX_ZKPellnCarrierAppElementFirmwareIdentity>(out, l, ns, drive, app);
            make<NRX_ZKPellnCarrierAppInstalledFirmwareIdentity>(out, l, ns, arraySystem, app);
            auto *boot =
                make<NRX_ZKPellanCarrierBootldrFirmware>(out, l, ns, index, &disk, controller);
            make<NRX_ZKPellnCarrierBootldrElementFirmwareIdentity>(out, l, ns, drive, boot);
            make<NRX_ZKPellnCarrierBootldrInstalledFirmwareIdentity>(out, l, ns, arraySystem,
                                                                     boot);
        }
    }
    // Made outside the serial number test, since the drive, cage and location associations below
    // all need a package.
    auto *package = make<NRX_ZKDiskPhysicalPackage>(out, l, ns, index, &disk, controller);
    // The search does not stop at a hit, so a package gets one association per matching cage. With
    // an empty cage list the package simply stays without one.
    for (DriveCageRecord const &cage : cages)
        if (cageHoldsPackage(*cage.cage, *package))
            make<NRX_ZKDriveCageDiskPhysicalPackage>(out, l, ns, cage.cage, package);
    make<NRX_ZKDiskPhysicalPackageDiskDrive>(out, l, ns, package, drive);
    auto *location = make<NRX_ZKDiskDriveLocation>(out, l, ns, index, &disk, controller);
    make<NRX_ZKDiskPhysicalPackageDiskDriveLocation>(out, l, ns, package, location);
    // A disk without this data gets no statistics object, which keeps the association from
    // pointing at nothing.
    if (disk.hasMNPData()) {
        auto *statistics = make<NRX_ZKMediaAccessStatData>(out, l, ns, index, &disk, controller);
        make<NRX_ZKDiskDriveMediaAccessStatData>(out, l, ns, drive, statistics);
    }
}

// Makes the volume and setting of each logical disk and ties them to extents made earlier by the
// physical disk builder. The link is found by comparing the logical disk's members with the spares
// and datas records, so with both lists empty the volumes are still made but have no extents and
// no redundancy set.
void NRXTesselonProvider::_createAllLogicalDiskInstances(
    int controllerIndex, TesselonController *controller, std::vector<TesselonLogicalDisk> logicals,
    NRX_ZKArraySystem *arraySystem, NRX_ZKSCSIProtocolController *protocolController,
    std::vector<PoolRecord> pools, std::vector<DiskRecord> spares, std::vector<DiskRecord> datas,
    NewObjects &out)
{
    Logger &l = _logger;
    std::string const &ns = TesselonNameSpace;
    int const index = controllerIndex;
    _logger.info("_createAllLogicalDiskInstances");
    _logger.info("managedInstances size %d:", count(out.size()));
    _logger.info("spare disk path size %d:", count(spares.size()));
    _logger.info("non spare disk path size %d:", count(datas.size()));
    // The index serves the log lines; the objects take their identity from the logical disk
    // itself.
    for (std::size_t i = 0; i < logicals.size(); ++i) {
        TesselonLogicalDisk &logical = logicals[i];
        // These are disks and not extents. Each one has to be matched to a DiskRecord before
        // anything can be linked to it, because the record is what holds the extent pointer.
        std::vector<TesselonPhysicalDisk> const members = logical.getLastAllPhysicalDisks();
        _logger.info("previous physical disks for logical in create %d size %d:", count(i),
                     count(members.size()));
        auto *volume = make<NRX_ZKStorageVolume>(out, l, ns, index, &logical, controller);
        make<NRX_ZKArraySystemStorageVolume>(out, l, ns, arraySystem, volume);
        make<NRX_ZKSCSIProtocolControllerStorageVolume>(out, l, ns, protocolController, volume,
                                                        logical.getLogicalVolumeNumber());
        auto *setting = make<NRX_ZKStorageSetting>(out, l, ns, index, &logical, controller);
        make<NRX_ZKStorageVolumeStorageSetting>(out, l, ns, volume, setting);
        // The volume is linked to each pool with this array id, so two such records give two
        // associations.
        for (PoolRecord const &pool : pools)
            if (pool.arrayID == "1")
                make<NRX_ZKStoragePoolStorageVolume>(out, l, ns, pool.pool, volume, controller);
        _logger.info("num physical disks %d for logical %d:", count(members.size()), count(i));
        // Compares each data record with each member: three records and two members mean six
        // tests. A match makes the record's extent a basis of this volume; records of disks in
        // other volumes fall through.
        for (std::size_t k = 0; k < datas.size(); ++k) {
            for (std::size_t m = 0; m < members.size(); ++m) {
                if (!diskMatchesDiskRecord(members[m], datas[k]))
                    continue;
                _logger.info("non spare %d match phys %d:", count(k), count(m));
                // The temporary string from pathsToUserStr lives until the end of the whole call,
                // so its c_str() stays valid while the line is logged.
                _logger.info("non spare serial %s, path %s", datas[k].serialNumber.c_str(),
                             pathsToUserStr(datas[k].physicalPaths, datas[k].bay).c_str());
                _logger.info(
                    "phys serial %s, path %s", members[m].getSerialNumber().c_str(),
                    pathsToUserStr(members[m].getLastAllPhysicalPaths(), members[m].getBay())
                        .c_str());
                make<NRX_ZKStorageExtentStorageVolume>(out, l, ns, datas[k].extent, volume);
            }
        }
        // Starts as null for each logical disk, so a set is not carried over to the next one. It
        // stays null when no spare matches a member.
        NRX_ZKStorageRedundancySet *redundancySet = nullptr;
        for (DiskRecord const &spare : spares) {
            for (TesselonPhysicalDisk const &member : members) {
                if (!diskMatchesDiskRecord(member, spare))
                    continue;
                // Made at the first matching spare; a second spare of the same logical disk joins
                // the existing set.
                if (!redundancySet)
                    redundancySet =
                        make<NRX_ZKStorageRedundancySet>(out, l, ns, index, &logical, controller);
                make<NRX_ZKSpareExtentStorageRedundancySet>(out, l, ns, spare.extent,
                                                            redundancySet);
                int const replaced =
                    logical.getReplacedDiskID(static_cast<unsigned int>(member.getId()));
                // With -1 there is no replaced disk to link. The spare has already joined the
                // redundancy set above, so it remains known as a spare.
                if (replaced == -1)
                    continue;
                _logger.info("spared disk id %d for disk %d for logical %d:", replaced,
                             member.getId(), count(i));
                // The replaced disk is known by id, but the association needs its extent. If spare
                // 5 replaces disk 3, this loop finds the member with id 3, and the inner loop
                // finds the data record matching that member, which holds the extent.
                for (TesselonPhysicalDisk const &failed : members) {
                    if (failed.getId() != replaced)
                        continue;
                    for (DiskRecord const &data : datas) {
                        if (diskMatchesDiskRecord(failed, data)) {
                            make<NRX_ZKSpareExtentStorageExtent>(out, l, ns, spare.extent,
                                                                 data.extent);
                            // Ends just the search through datas, so one member yields at most one
                            // association even if several records match it.
                            break;
                        }
                    }
                }
            }
        }
        // Has to follow the spare loop, which decides whether there is a set. The data extents
        // join it only then; a logical disk without spares leaves them linked to the volume alone.
        if (redundancySet)
            for (DiskRecord const &data : datas)
                for (TesselonPhysicalDisk const &member : members)
                    if (diskMatchesDiskRecord(member, data))
                        make<NRX_ZKStorageRedundancySetStorageExtent>(out, l, ns, redundancySet,
                                                                      data.extent);
    }
    // The spares and datas here are unchanged copies, so only this size can differ from the one
    // logged on entry.
    _logger.info("managedInstances size %d:", count(out.size()));
    _logger.info("spare disk path size %d:", count(spares.size()));
    _logger.info("non spare disk path size %d:", count(datas.size()));
    _logger.info("return _createAllLogicalDiskInstances");
}

}  // namespace NRX
