/*
 * Brings the held CIM objects in line with what the storage controllers now report, in one pass
 * started by run. Under the provider's mutex, each controller reports its changes; objects to
 * remove are noted by path and new ones gathered in _toAdd. The collection's membership changes
 * only in _removeAndAdd, for all controllers together, after which array systems, collections and
 * redundancy sets roll up. The views and status posts follow once the mutex is free. Objects in
 * _toAdd and _newObjects belong to the pass, which deletes them if it fails.
 */
#include "TesselonWorkerPass.h"

#include "NRXTesselonProvider.h"
#include "NRXUtil.h"
#include "TesselonHelpers.h"
#include "TesselonNames.h"

#include "NRX_ZKArrayController.h"
#include "NRX_ZKArraySystem.h"
#include "NRX_ZKArraySystemTSASPort.h"
#include "NRX_ZKArraySystemTSASSCSIProtocolEndpoint.h"
#include "NRX_ZKDiskDrive.h"
#include "NRX_ZKDiskDriveFirmware.h"
#include "NRX_ZKDiskDriveLocation.h"
#include "NRX_ZKDiskDriveTSASSCSIProtocolEndpoint.h"
#include "NRX_ZKDiskPhysicalPackage.h"
#include "NRX_ZKDriveCage.h"
#include "NRX_ZKDriveCageLocation.h"
#include "NRX_ZKEnclosureFirmware.h"
#include "NRX_ZKISASSCSIProtocolEndpoint.h"
#include "NRX_ZKMediaAccessStatData.h"
#include "NRX_ZKPellanCarrierAppFirmware.h"
#include "NRX_ZKPellanCarrierBootldrFirmware.h"
#include "NRX_ZKPhysicalPackage.h"
#include "NRX_ZKSCSIInitiatorTargetLogicalUnitPath.h"
#include "NRX_ZKSCSIProtocolController.h"
#include "NRX_ZKSpareExtentStorageExtent.h"
#include "NRX_ZKSpareExtentStorageRedundancySet.h"
#include "NRX_ZKStorageEnclosure.h"
#include "NRX_ZKStorageEnclosureLocation.h"
#include "NRX_ZKStorageEnclosureProcessor.h"
#include "NRX_ZKStorageExtent.h"
#include "NRX_ZKStorageExtentStorageVolume.h"
#include "NRX_ZKStoragePool.h"
#include "NRX_ZKStoragePoolStorageExtent.h"
#include "NRX_ZKStorageRedundancySet.h"
#include "NRX_ZKStorageRedundancySetStorageExtent.h"
#include "NRX_ZKStorageSetting.h"
#include "NRX_ZKStorageSpecificCollection.h"
#include "NRX_ZKStorageVolume.h"
#include "NRX_ZKTSASPort.h"
#include "NRX_ZKTSASPortTSASSCSIProtocolEndpoint.h"
#include "NRX_ZKTSASSCSIProtocolEndpoint.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace NRX {

namespace {

// An object of one controller against an item of the controller in hand.
template <class Object>
bool sameController(Object const &object, int index)
{
    return object.getControllerIndex() == index;
}

// The held objects of a class, in collection order, as the class's type.
template <class T>
std::vector<T *> heldOf(CmpiManagedInstanceCollection &instances, std::string const &className)
{
    // The class name selects the candidates and the cast confirms their type. An object of another
    // type is skipped, so the result holds no null pointers; the objects stay the collection's.
    std::vector<T *> objects;
    for (CmpiManagedInstance *object : instances.getManagedInstances(className))
        if (auto *o = dynamic_cast<T *>(object))
            objects.push_back(o);
    return objects;
}

}  // namespace

TesselonWorkerPass::Lock::Lock(pthread_mutex_t *mutex) : _mutex(mutex)
{
    pthread_mutex_lock(_mutex);
    _held = true;
}

TesselonWorkerPass::Lock::~Lock() { release(); }

void TesselonWorkerPass::Lock::release()
{
    // The flag makes a second call do nothing. run releases by hand and the destructor calls again
    // at the end of the scope, and a mutex must not be unlocked by a thread that no longer holds
    // it.
    if (_held) {
        _held = false;
        pthread_mutex_unlock(_mutex);
    }
}

TesselonWorkerPass::TesselonWorkerPass(NRXTesselonProvider &provider, CmpiCpp::CmpiContext const &ctx)
    : _provider(provider), _ctx(ctx)
{
}

TesselonWorkerPass::~TesselonWorkerPass()
{
    // What the collection does not own yet is the pass's.
    for (CmpiManagedInstance *object : _toAdd)
        delete object;
    for (CmpiManagedInstance *object : _newObjects)
        delete object;
}

// Holds the mutex for the whole of _locked and frees it before the view update and the posts. An
// exception from any step is passed on to the caller after the pass's own objects are gone.
void TesselonWorkerPass::run()
{
    Lock lock(&_provider._mutex);
    try {
        _locked();
        lock.release();
        _provider._updateViewClassInstances();
        // Needs nothing from the collection: it sends the instances that _collectStatuses gathered
        // while the mutex was still held.
        _postStatuses();
    } catch (...) {
        _provider._logger.info("caught exception in manageDynamic");
        // The exception may come from before or after the release above; this call unlocks only in
        // the first case.
        lock.release();
        for (CmpiManagedInstance *object : _toAdd)
            delete object;
        // Clearing matters as much as deleting, because the destructor walks the same lists and
        // would otherwise delete each object a second time.
        _toAdd.clear();
        for (CmpiManagedInstance *object : _newObjects)
            delete object;
        _newObjects.clear();
        throw;
    }
}

// The steps depend on each other. The controllers' passes fill the lists of removals and
// additions, the association steps complete and prune them, and only then is the collection
// changed. The roll-ups come after that, so they work on the new set of objects.
void TesselonWorkerPass::_locked()
{
    // The controllers and every controller's pools, found by their class
    // before the controllers' passes, which change nothing in the
    // collection.
    CmpiManagedInstanceCollection &instances = _provider._instances;
    std::vector<NRX_ZKArrayController *> const controllers =
        heldOf<NRX_ZKArrayController>(instances, ZKArrayControllerClassName);
    _allPools = heldOf<NRX_ZKStoragePool>(instances, ZKStoragePoolClassName);
    for (NRX_ZKArrayController *controller : controllers)
        _controller(*controller);
    // Waits for the last controller, because a disk removed from one may still be seen by another
    // that was handled earlier.
    _remakeShared(controllers);
    // Reads _toDelete, which is complete only when every controller has been handled.
    _collectAssociations();
    _dropLinksToRemoved();
    _removeAndAdd();
    _rollUps();
    // Taken after the roll-ups, so that the posted statuses show their results.
    _collectStatuses();
}

// Handles one controller: finds its pools, lets it report its changes, then removes and builds as
// needed. Nothing here alters the collection's membership; the results are left in the pass's
// lists for the later steps.
void TesselonWorkerPass::_controller(NRX_ZKArrayController &controller)
{
    Logger &log = _provider._logger;
    log.info("handling controller");
    _index = controller.getControllerIndex();
    _zk = controller.getController();
    // The pass object serves all controllers in turn. Without these resets, new objects could be
    // linked to the array system, endpoints or disks of the controller handled before.
    _changes.clear();
    _initiators.clear();
    _poolRecords.clear();
    _spares.clear();
    _datas.clear();
    _arraySystem = nullptr;
    _package = nullptr;
    _protocolController = nullptr;
    _endsLooked = false;

    _pools();
    controller.manageDynamic(_provider._indicationsEnabled, _ctx, _changes);
    log.info("returned from manage dynamic");
    tesselon::logChangeListSizes(log, _changes);

    // The full walk and the builders run only if an enclosure, a logical disk or a physical disk
    // came or went. A change of paths alone does not trigger them.
    if (!_changes.newEnclosures.empty() || !_changes.newLogicalDisks.empty() ||
        !_changes.newPhysicalDisks.empty() || !_changes.removedEnclosures.empty() ||
        !_changes.removedLogicalDisks.empty() || !_changes.removedPhysicalDisks.empty()) {
        _scan();
        _build();
    }
    // Called whether or not a scan was made, since a disk can gain a path while no disk comes or
    // goes. It looks up the controller's objects itself in that case.
    _newDrivePaths();
    _logicalDisks();
}

void TesselonWorkerPass::_pools()
{
    for (NRX_ZKStoragePool *pool : _allPools) {
        // The pools of all controllers were fetched once in _locked; each controller picks out its
        // own here, even when no scan follows.
        if (sameController(*pool, _index)) {
            _provider._logger.info("found storage pool");
            _poolRecords.push_back(PoolRecord{pool->getArrayID(), pool});
        }
    }
}

// Notes the path and leaves the object in place. It stays usable through its pointer for the rest
// of the controllers' passes, and the deletion itself works by path.
void TesselonWorkerPass::_delete(CmpiManagedInstance &object) { _toDelete.push_back(object.getPath()); }

// One walk does two jobs: it keeps the objects that the builders will link to, and it lists those
// whose enclosure, disk or logical disk is gone. An object takes the first branch whose cast fits,
// so a class derived from another one in the chain would have to be tested before its base.
void TesselonWorkerPass::_scan()
{
    Logger &log = _provider._logger;
    CmpiManagedInstanceCollection &instances = _provider._instances;
    TesselonChangeLists const &c = _changes;
    // Every rule below also asks for the controller in hand: the box, bay
    // and serial number of an item are unique on its controller only. Not
    // so the disk's objects whose keys hold its serial number and no
    // controller (firmware, carrier firmware, package, location,
    // statistics): they go when the disk leaves any controller, and those
    // that still see it make them again (_remakeShared).
    auto forRemovedEnclosures = [&](auto &object, auto matches, char const *text) {
        for (TesselonEnclosure const &enclosure : c.removedEnclosures)
            if (matches(enclosure, _index, object)) {
                log.info("%s", text);
                _delete(object);
            }
    };
    auto forRemovedDisks = [&](auto &object, auto matches, char const *text) {
        for (TesselonPhysicalDisk const &disk : c.removedPhysicalDisks)
            if (matches(disk, _index, object)) {
                log.info("%s", text);
                _delete(object);
            }
    };
    // Firmware objects exist only for disks with a serial number.
    auto sameSerial = [](TesselonPhysicalDisk const &disk, int, auto const &object) {
        // The index parameter is there only to fit the call in forRemovedDisks and is ignored,
        // which is what makes this rule match across controllers.
        return isDriveSerialNumber(disk.getSerialNumber()) &&
               disk.getSerialNumber() == object.getSerialNumber();
    };
    auto forRemovedLogicals = [&](auto &object, char const *text) {
        if (!sameController(object, _index))
            return;
        // Volumes, settings and redundancy sets all carry the logical disk's serial number, so one
        // removed logical disk takes its objects of all three classes along.
        for (TesselonLogicalDisk const &logical : c.removedLogicalDisks)
            if (logical.getSerialNumber() == object.getSerialNumber()) {
                log.info("%s", text);
                _delete(object);
            }
    };
    // Another controller may still see them.
    for (TesselonPhysicalDisk const &disk : c.removedPhysicalDisks)
        _leftDisks.push_back(LeftDisk{_index, disk.getSerialNumber(), disk.getEnclosureBoxNumber(),
                                      disk.getBay()});

    for (unsigned int i = 0; i < instances.size(); ++i) {
        CmpiManagedInstance *object = instances.getManagedInstance(i);
        if (auto *o = dynamic_cast<NRX_ZKArraySystem *>(object)) {
            if (sameController(*o, _index)) {
                log.info("found zkArraySystem");
                _arraySystem = o;
            }
        } else if (auto *o = dynamic_cast<NRX_ZKISASSCSIProtocolEndpoint *>(object)) {
            if (sameController(*o, _index)) {
                log.info("found initiator protocol endpoint");
                _initiators.push_back(o);
            }
        } else if (auto *o = dynamic_cast<NRX_ZKPhysicalPackage *>(object)) {
            if (sameController(*o, _index)) {
                log.info("found zkPhysicalPackage");
                _package = o;
            }
        } else if (auto *o = dynamic_cast<NRX_ZKDriveCage *>(object)) {
            // A cage of a present enclosure is recorded for the disk builder, with its paths. The
            // removed enclosures are checked separately below, as they are in a list of their own.
            for (TesselonEnclosure const &enclosure : c.enclosures)
                if (enclosureMatchesDriveCage(enclosure, _index, *o)) {
                    log.info("found current zkDriveCage");
                    _cages.push_back(DriveCageRecord{o->getSerialNumber(), o->getEnclosureBoxNumber(),
                                                     o->getPhysicalPaths(), o});
                }
            forRemovedEnclosures(*o, enclosureMatchesDriveCage, "found drive cage to remove");
        } else if (auto *o = dynamic_cast<NRX_ZKDriveCageLocation *>(object)) {
            forRemovedEnclosures(*o, enclosureMatchesDriveCageLocation,
                                 "found drive cage location to remove");
        } else if (auto *o = dynamic_cast<NRX_ZKStorageEnclosure *>(object)) {
            forRemovedEnclosures(*o, enclosureMatchesStorageEnclosure, "found enclosure to remove");
        } else if (auto *o = dynamic_cast<NRX_ZKStorageEnclosureLocation *>(object)) {
            forRemovedEnclosures(*o, enclosureMatchesEnclosureLocation,
                                 "found enclosure location to remove");
        } else if (auto *o = dynamic_cast<NRX_ZKStorageEnclosureProcessor *>(object)) {
            forRemovedEnclosures(*o, enclosureMatchesEnclosureProcessor,
                                 "found enclosure processor to remove");
        } else if (auto *o = dynamic_cast<NRX_ZKEnclosureFirmware *>(object)) {
            forRemovedEnclosures(*o, enclosureMatchesEnclosureFirmware,
                                 "found enclosure processor firmware to remove");
        } else if (auto *o = dynamic_cast<NRX_ZKDiskDrive *>(object)) {
            forRemovedDisks(*o, diskMatchesDiskDrive, "found disk to remove");
        } else if (auto *o = dynamic_cast<NRX_ZKDiskDriveFirmware *>(object)) {
            forRemovedDisks(*o, sameSerial, "found disk firmware to remove");
        } else if (auto *o = dynamic_cast<NRX_ZKDiskDriveLocation *>(object)) {
            forRemovedDisks(*o, diskMatchesDiskDriveLocation, "found disk location to remove");
        } else if (auto *o = dynamic_cast<NRX_ZKDiskPhysicalPackage *>(object)) {
            forRemovedDisks(*o, diskMatchesDiskPackage, "found disk package to remove");
        } else if (auto *o = dynamic_cast<NRX_ZKMediaAccessStatData *>(object)) {
            forRemovedDisks(*o, diskMatchesStatistics, "found disk statistics to remove");
        } else if (auto *o = dynamic_cast<NRX_ZKTSASPort *>(object)) {
            forRemovedDisks(*o, diskMatchesTSASPort, "found disk TSASPort to remove");
        } else if (auto *o = dynamic_cast<NRX_ZKTSASSCSIProtocolEndpoint *>(object)) {
            forRemovedDisks(*o, diskMatchesTSASEndpoint,
                            "found disk TSASSCSIProtocolEndpoint to remove");
        } else if (auto *o = dynamic_cast<NRX_ZKPellanCarrierAppFirmware *>(object)) {
            forRemovedDisks(*o, sameSerial, "found PellanCarrierApp Firmware to remove");
        } else if (auto *o = dynamic_cast<NRX_ZKPellanCarrierBootldrFirmware *>(object)) {
            forRemovedDisks(*o, sameSerial, "found PellanCarrierBootldr Firmware to remove");
        } else if (auto *o = dynamic_cast<NRX_ZKStorageExtent *>(object)) {
            forRemovedDisks(*o, diskMatchesExtent, "found extent to remove");
            // Records the extents of present disks so that new logical disks can be tied to them.
            // A disk that is neither spare nor data gets no record. The -1 leaves the disk id
            // unset.
            for (TesselonPhysicalDisk const &disk : c.physicalDisks) {
                if (!diskMatchesExtent(disk, _index, *o))
                    continue;
                log.info("found current disk path");
                DiskRecord record{disk.getSerialNumber(), disk.getLastAllPhysicalPaths(),
                                  disk.getEnclosureBoxNumber(), disk.getBay(), -1, o};
                if (tesselon::isSpareDisk(disk))
                    _spares.push_back(record);
                else if (tesselon::isDataDisk(disk))
                    _datas.push_back(record);
            }
        } else if (auto *o = dynamic_cast<NRX_ZKSCSIProtocolController *>(object)) {
            if (sameController(*o, _index)) {
                log.info("found SCSI protocol controller");
                _protocolController = o;
            }
        } else if (auto *o = dynamic_cast<NRX_ZKStorageVolume *>(object)) {
            forRemovedLogicals(*o, "found volume to remove");
        } else if (auto *o = dynamic_cast<NRX_ZKStorageSetting *>(object)) {
            forRemovedLogicals(*o, "found setting to remove");
        } else if (auto *o = dynamic_cast<NRX_ZKStorageRedundancySet *>(object)) {
            forRemovedLogicals(*o, "found redundancy set to remove");
        }
    }
    // The walk has found the array system and the initiator endpoints. Without this mark
    // _findControllerEnds would append the same endpoints to _initiators again.
    _endsLooked = true;
}

void TesselonWorkerPass::_keepNew()
{
    // Moves the builder's objects to the list of additions. Emptying _newObjects afterwards keeps
    // each object in one list only, so that a clean-up deletes it once, and readies the list for
    // the next builder.
    _toAdd.insert(_toAdd.end(), _newObjects.begin(), _newObjects.end());
    _newObjects.clear();
}

// Builds from the outside in: enclosures, then physical disks, then logical disks, each step using
// what the earlier ones found or made. If a builder throws, what it has put in _newObjects so far
// is deleted by run.
void TesselonWorkerPass::_build()
{
    Logger &log = _provider._logger;

    log.info("calling createEnclosure");
    std::vector<DriveCageRecord> newCages;
    _newObjects.clear();
    _provider._createAllEnclosureInstances(_index, _zk, _arraySystem, _package,
                                           _changes.newEnclosures, newCages, _newObjects);
    log.info("return from create enclosures");
    _keepNew();
    // The new cages join those found by the scan before the disk builder runs, so a disk that
    // arrives together with its enclosure can be linked to its cage.
    _cages.insert(_cages.end(), newCages.begin(), newCages.end());

    log.info("calling createPhysical");
    // Only the disk builder reads the array record.
    std::vector<TesselonZCUArray> const arrays(1, tesselon::arrayRecord(_changes.physicalDisks));
    _provider._createAllPhysicalDiskInstances(_index, _zk, _changes.newPhysicalDisks, _arraySystem,
                                              _poolRecords, arrays, _cages, _initiators, _spares,
                                              _datas, _newObjects);
    log.info("return from create physical");
    _keepNew();

    log.info("calling createLogical");
    // Comes last, as it takes the same spare and data records that were handed to the disk builder
    // just before.
    _provider._createAllLogicalDiskInstances(_index, _zk, _changes.newLogicalDisks, _arraySystem,
                                             _protocolController, _poolRecords, _spares, _datas,
                                             _newObjects);
    log.info("return from create logical");
    _keepNew();
}

void TesselonWorkerPass::_findControllerEnds()
{
    // At most one walk per controller: a scan or an earlier call has set the flag already. A
    // second walk would enter each initiator endpoint twice.
    if (_endsLooked)
        return;
    _endsLooked = true;
    CmpiManagedInstanceCollection &instances = _provider._instances;
    for (unsigned int i = 0; i < instances.size(); ++i) {
        CmpiManagedInstance *object = instances.getManagedInstance(i);
        if (auto *o = dynamic_cast<NRX_ZKArraySystem *>(object)) {
            if (sameController(*o, _index))
                _arraySystem = o;
        } else if (auto *o = dynamic_cast<NRX_ZKISASSCSIProtocolEndpoint *>(object)) {
            if (sameController(*o, _index))
                _initiators.push_back(o);
        }
    }
}

// Gives a disk that gained a path a drive-side port and protocol endpoint, with the associations
// that join them to the array system, initiator, extent and drive. A missing partner costs only
// its own association; the port and endpoint are made regardless.
void TesselonWorkerPass::_newDrivePaths()
{
    Logger &log = _provider._logger;
    CmpiManagedInstanceCollection &instances = _provider._instances;
    for (std::size_t k = 0; k < _changes.pathChangedPhysicalDisks.size(); ++k) {
        TesselonPhysicalDisk &disk = _changes.pathChangedPhysicalDisks[k];
        int const n = static_cast<int>(k);
        // Looks for the disk's earlier record by serial number, box and bay. If there is none, -1
        // comes back and the last paths kept by the disk itself serve as the previous ones.
        int const was = findPhysicalDiskInVector(disk.getSerialNumber(), disk.getEnclosureBoxNumber(),
                                                 disk.getBay(), _changes.previousPhysicalDisks());
        std::vector<TesselonPhysicalPath> previous =
            was == -1 ? disk.getLastAllPhysicalPaths()
                      : _changes.previousPhysicalDisks()[static_cast<std::size_t>(was)]
                            .getLastAllPhysicalPaths();
        std::vector<TesselonPhysicalPath> current = disk.getPaths();
        std::vector<TesselonPhysicalPath> added;
        // With one path before and the same path plus another now, only the other is new. A disk
        // that merely lost a path yields nothing and is skipped below.
        findNewZKPhysicalPaths(previous, current, added);
        log.info("previous paths for physical %d: %d", n, static_cast<int>(previous.size()));
        log.info("current paths for physical %d: %d", n, static_cast<int>(current.size()));
        log.info("new paths for physical %d: %d", n, static_cast<int>(added.size()));
        if (added.empty())
            continue;

        // A disk gains at most one drive-side port and endpoint per pass,
        // whatever the number of new paths. A path that went and came back
        // kept its objects (nothing removes them while the disk stays);
        // another takes the next path index, 1 for a disk's second path.
        _findControllerEnds();
        TesselonPhysicalPath path = added.front();
        int pathIndex = 0;
        bool kept = false;
        // Looks at all of this disk's ports on this controller, stopping at one that already has
        // the new path's port. Along the way it works out one more than the highest path index in
        // use: ports with indexes 0 and 1 give 2.
        for (unsigned int i = 0; i < instances.size() && !kept; ++i) {
            auto *o = dynamic_cast<NRX_ZKTSASPort *>(instances.getManagedInstance(i));
            if (!o || !sameController(*o, _index) ||
                !isSameDisk(disk, o->getSerialNumber(), o->getEnclosureBoxNumber(), o->getBay()))
                continue;
            kept = o->getPort() == path.getPort();
            pathIndex = std::max(pathIndex, o->getPathIndex() + 1);
        }
        if (kept) {
            log.info("the new path of physical %d has its port and endpoint already", n);
            continue;
        }
        // If the collection holds no port of the disk, the index is still 0 here and is raised to
        // 1, leaving 0 to the disk's first path.
        pathIndex = std::max(pathIndex, 1);
        auto *port =
            _add<NRX_ZKTSASPort>(log, TesselonNameSpace, _index, &disk, &path, pathIndex, _zk);
        // The array system can be null when the collection holds none for this controller, so both
        // of its associations are guarded.
        if (_arraySystem)
            _add<NRX_ZKArraySystemTSASPort>(log, TesselonNameSpace, _arraySystem, port);
        auto *endpoint = _add<NRX_ZKTSASSCSIProtocolEndpoint>(log, TesselonNameSpace, _index, &disk,
                                                              &path, pathIndex, _zk);
        if (_arraySystem)
            _add<NRX_ZKArraySystemTSASSCSIProtocolEndpoint>(log, TesselonNameSpace, _arraySystem, endpoint);
        else
            log.info("no array system for the new paths of physical %d", n);
        _add<NRX_ZKTSASPortTSASSCSIProtocolEndpoint>(log, TesselonNameSpace, port, endpoint);

        NRX_ZKISASSCSIProtocolEndpoint *initiator = nullptr;
        NRX_ZKStorageExtent *extent = nullptr;
        NRX_ZKDiskDrive *drive = nullptr;
        // Keeps the first match of each kind and stops as soon as all three are found. Only held
        // objects are searched, not those made in this pass.
        for (unsigned int i = 0; i < instances.size() && !(initiator && extent && drive); ++i) {
            CmpiManagedInstance *object = instances.getManagedInstance(i);
            if (auto *o = dynamic_cast<NRX_ZKISASSCSIProtocolEndpoint *>(object)) {
                if (!initiator && sameController(*o, _index) && isPortInPaths(o->getPortName(), added)) {
                    log.info("found IPE to associate");
                    initiator = o;
                }
            } else if (auto *o = dynamic_cast<NRX_ZKStorageExtent *>(object)) {
                if (!extent && diskMatchesExtent(disk, _index, *o)) {
                    log.info("found SE to associate");
                    extent = o;
                }
            } else if (auto *o = dynamic_cast<NRX_ZKDiskDrive *>(object)) {
                if (!drive && diskMatchesDiskDrive(disk, _index, *o)) {
                    log.info("found disk drive to associate");
                    drive = o;
                }
            }
        }
        // This association has three ends, so it is left out unless both the initiator and the
        // extent were found to go with the new endpoint.
        if (initiator && extent)
            _add<NRX_ZKSCSIInitiatorTargetLogicalUnitPath>(log, TesselonNameSpace, initiator, endpoint,
                                                              extent, _zk);
        else
            log.info("no initiator endpoint or extent for the new path of physical %d", n);
        if (drive)
            _add<NRX_ZKDiskDriveTSASSCSIProtocolEndpoint>(log, TesselonNameSpace, drive, endpoint);
        else
            log.info("no disk drive for the new path of physical %d", n);
    }
}

// Restores the objects keyed by a disk's serial number alone. If a disk leaves controller 0 but
// controller 1 still sees it, the scan for controller 0 has listed its package for removal; here
// controller 1 makes a new one, which is added after the old one is gone.
void TesselonWorkerPass::_remakeShared(std::vector<NRX_ZKArrayController *> const &controllers)
{
    if (_leftDisks.empty())
        return;
    Logger &log = _provider._logger;
    CmpiManagedInstanceCollection &instances = _provider._instances;
    for (NRX_ZKArrayController *controller : controllers) {
        int const index = controller->getControllerIndex();
        TesselonController *zk = controller->getController();
        std::vector<TesselonPhysicalDisk> stays;
        // A controller is not asked about disks that left it, only about those that left another
        // one, and keeps those it still finds among its last known disks.
        for (LeftDisk const &left : _leftDisks)
            if (left.controllerIndex != index)
                if (std::optional<TesselonPhysicalDisk> disk = zk->getLastPhysicalDisk(
                        left.serialNumber, left.enclosureBoxNumber, left.bay))
                    stays.push_back(*disk);
        if (stays.empty())
            continue;

        // The controller's drives of those disks, its array system and cages.
        std::vector<NRX_ZKDiskDrive *> drives(stays.size(), nullptr);
        NRX_ZKArraySystem *arraySystem = nullptr;
        std::vector<DriveCageRecord> cages;
        for (unsigned int i = 0; i < instances.size(); ++i) {
            CmpiManagedInstance *object = instances.getManagedInstance(i);
            if (auto *o = dynamic_cast<NRX_ZKDiskDrive *>(object)) {
                // Entry k of drives belongs to entry k of stays; it stays null if the collection
                // holds no matching drive.
                for (std::size_t k = 0; k < stays.size(); ++k)
                    if (!drives[k] && diskMatchesDiskDrive(stays[k], index, *o))
                        drives[k] = o;
            } else if (auto *o = dynamic_cast<NRX_ZKArraySystem *>(object)) {
                if (sameController(*o, index))
                    arraySystem = o;
            } else if (auto *o = dynamic_cast<NRX_ZKDriveCage *>(object)) {
                // Takes every cage of this controller. The scan's list is not used here, as it is
                // filled only for controllers whose enclosures or disks changed.
                if (sameController(*o, index))
                    cages.push_back(DriveCageRecord{o->getSerialNumber(), o->getEnclosureBoxNumber(),
                                                    o->getPhysicalPaths(), o});
            }
        }
        for (std::size_t k = 0; k < stays.size(); ++k) {
            // A drive new in this pass has them from its builder.
            if (!drives[k])
                continue;
            log.info("physical %s stays on controller %d: its shared objects made again",
                     stays[k].getSerialNumber().c_str(), index);
            _newObjects.clear();
            _provider._createSharedDiskInstances(index, zk, stays[k], drives[k], arraySystem, cages,
                                                 _newObjects);
            // The shared objects are added with the rest of the new ones, after the removals, so
            // the deletion by path cannot hit them.
            _keepNew();
        }
    }
}

// Lists the held associations that must go: those with a removed object at an end, and those that
// describe a role a disk has given up. Associations made in this pass are not in the collection
// yet and are dealt with in _dropLinksToRemoved.
void TesselonWorkerPass::_collectAssociations()
{
    CmpiManagedInstanceCollection &instances = _provider._instances;
    auto anyEnd = [this](CmpiManagedInstanceAssociation &association,
                         std::vector<CmpiCpp::CmpiObjectPath> const &ends) {
        // Asks the association for the partner of each given path. An empty answer means that the
        // path is not one of its ends.
        for (CmpiCpp::CmpiObjectPath const &end : ends)
            if (!association.getAssociatedPath(end).empty())
                _associationsToDelete.push_back(association.getPath());
    };

    if (!_toDelete.empty())
        for (unsigned int i = 0; i < instances.size(); ++i) {
            CmpiManagedInstance *object = instances.getManagedInstance(i);
            if (auto *a = dynamic_cast<CmpiManagedInstanceAssociation *>(object)) {
                anyEnd(*a, _toDelete);
            } else if (auto *m = dynamic_cast<CmpiManagedInstanceMultiAssociation *>(object)) {
                // A multi-association answers with a list of partners, and one non-empty entry is
                // enough to show that it links the removed object.
                for (CmpiCpp::CmpiObjectPath const &end : _toDelete) {
                    bool linked = false;
                    for (CmpiCpp::CmpiObjectPath const &other : m->getAssociatedPaths(end))
                        if (!other.empty()) {
                            linked = true;
                            break;
                        }
                    if (linked)
                        _associationsToDelete.push_back(m->getPath());
                }
            }
        }

    // Only the spare-to-extent associations of these extents go; the extents are not removed here.
    // Each record must have its extent set, since the pointer is used unchecked.
    if (!_standbySpares.empty()) {
        std::vector<CmpiCpp::CmpiObjectPath> extents;
        for (DiskRecord const &record : _standbySpares)
            extents.push_back(record.extent->getPath());
        for (unsigned int i = 0; i < instances.size(); ++i)
            if (auto *a = dynamic_cast<NRX_ZKSpareExtentStorageExtent *>(instances.getManagedInstance(i)))
                anyEnd(*a, extents);
    }

    // These paths lose their ties to volume, pool and redundancy set, the three kinds that express
    // use as a data disk. Other associations of the same extents are left alone.
    if (!_leftAsData.empty())
        for (unsigned int i = 0; i < instances.size(); ++i) {
            CmpiManagedInstance *object = instances.getManagedInstance(i);
            if (auto *a = dynamic_cast<NRX_ZKStorageExtentStorageVolume *>(object))
                anyEnd(*a, _leftAsData);
            else if (auto *a = dynamic_cast<NRX_ZKStoragePoolStorageExtent *>(object))
                anyEnd(*a, _leftAsData);
            else if (auto *a = dynamic_cast<NRX_ZKStorageRedundancySetStorageExtent *>(object))
                anyEnd(*a, _leftAsData);
        }

    // The counterpart for disks that are no longer spares: just the tie between spare extent and
    // redundancy set goes.
    if (!_leftAsSpare.empty())
        for (unsigned int i = 0; i < instances.size(); ++i)
            if (auto *a = dynamic_cast<NRX_ZKSpareExtentStorageRedundancySet *>(instances.getManagedInstance(i)))
                anyEnd(*a, _leftAsSpare);
}

// Throws out new associations that would point to an object about to be removed. A builder can
// make one because the removed objects are still in the collection while it runs.
void TesselonWorkerPass::_dropLinksToRemoved()
{
    if (_toDelete.empty())
        return;
    // An end made in this pass is not the removed object, even on its path
    // (the package of a disk that another controller makes again).
    std::unordered_set<CmpiManagedInstance const *> const made(_toAdd.begin(), _toAdd.end());
    // Compares by path alone and so cannot tell a removed object from its replacement on the same
    // path. That is why known end objects are first looked up in made, by pointer.
    auto removed = [this](CmpiCpp::CmpiObjectPath const &path) {
        return std::find(_toDelete.begin(), _toDelete.end(), path) != _toDelete.end();
    };
    auto linksRemoved = [&](CmpiManagedInstance *object) {
        auto *a = dynamic_cast<CmpiManagedInstanceAssociation *>(object);
        auto *m = a ? nullptr : dynamic_cast<CmpiManagedInstanceMultiAssociation *>(object);
        // Only associations are examined; every other new object is kept.
        if (!a && !m)
            return false;
        AssociationEnds ends;
        // When the association knows its ends, objects are checked by pointer and path, and bare
        // paths by path only. The package made again for a disk that another controller still sees
        // thus keeps its links, though its path is in _toDelete.
        if (a ? a->getKnownEnds(ends) : m->getKnownEnds(ends)) {
            for (CmpiManagedInstance *end : ends.objects)
                if (!made.count(end) && removed(end->getPath()))
                    return true;
            return std::any_of(ends.paths.begin(), ends.paths.end(), removed);
        }
        // Without known ends, the association is asked about every removed path in turn, as in
        // _collectAssociations.
        for (CmpiCpp::CmpiObjectPath const &end : _toDelete)
            if (a ? !a->getAssociatedPath(end).empty() : !m->getAssociatedPaths(end).empty())
                return true;
        return false;
    };
    NewObjects kept;
    // Reserving up front means that no push_back below has to allocate. Until the swap, _toAdd
    // remains the owner and kept only borrows the pointers.
    kept.reserve(_toAdd.size());
    for (CmpiManagedInstance *&object : _toAdd) {
        if (linksRemoved(object)) {
            _provider._logger.info("dropping a new link to a removed object");
            delete object;
            // If a later check throws, run deletes everything in _toAdd. A null entry is harmless
            // there, whereas the old pointer would be deleted twice.
            object = nullptr;
        } else {
            kept.push_back(object);
        }
    }
    _toAdd.swap(kept);
}

// Associations go first, then the objects they linked, and the additions come last. A new object
// may have the same path as a removed one, so adding it earlier would expose it to the deletion by
// path.
void TesselonWorkerPass::_removeAndAdd()
{
    Logger &log = _provider._logger;
    CmpiManagedInstanceCollection &instances = _provider._instances;
    auto remove = [&](std::vector<CmpiCpp::CmpiObjectPath> const &paths) {
        for (std::size_t k = 0; k < paths.size(); ++k) {
            log.info("removing instance %d:", static_cast<int>(k));
            instances.deleteInstance(paths[k]);
            log.info("removed instance %d:", static_cast<int>(k));
        }
    };
    log.info("removing association instances %d:", static_cast<int>(_associationsToDelete.size()));
    remove(_associationsToDelete);
    log.info("removing instances %d:", static_cast<int>(_toDelete.size()));
    remove(_toDelete);
    log.info("adding instances %d:", static_cast<int>(_toAdd.size()));
    _provider._addAll(_toAdd);
}

// Lets the objects that sum up others refresh themselves after the exchange. They are looked up
// afresh, so that new ones are included and no pointer from before the removals is used.
void TesselonWorkerPass::_rollUps()
{
    Logger &log = _provider._logger;
    CmpiManagedInstanceCollection &instances = _provider._instances;
    bool const indications = _provider._indicationsEnabled;
    log.info("starting array system manage dynamic");
    // The three kinds roll up in this order: the array systems, the
    // collections over them, the redundancy sets.
    _arraySystems = heldOf<NRX_ZKArraySystem>(instances, ZKArraySystemClassName);
    _collections =
        heldOf<NRX_ZKStorageSpecificCollection>(instances, ZKStorageSpecificCollectionClassName);
    std::vector<NRX_ZKStorageRedundancySet *> const sets =
        heldOf<NRX_ZKStorageRedundancySet>(instances, ZKStorageRedundancySetClassName);
    for (NRX_ZKArraySystem *o : _arraySystems)
        o->manageDynamic(indications, _ctx);
    // The collections are handed the array systems, which must have refreshed their own state in
    // the loop above for the result to be current.
    for (NRX_ZKStorageSpecificCollection *o : _collections)
        o->manageDynamic(indications, _ctx, _arraySystems);
    for (NRX_ZKStorageRedundancySet *o : sets)
        o->manageDynamic(indications, _ctx);
}

void TesselonWorkerPass::_collectStatuses()
{
    // Keeps the instances rather than the object pointers, so that posting them later does not
    // touch the collection after the mutex is released.
    for (NRX_ZKStorageSpecificCollection *o : _collections)
        _statuses.push_back(o->getInstance());
}

void TesselonWorkerPass::_postStatuses()
{
    for (CmpiCpp::CmpiInstance const &status : _statuses)
        NRXUtil::postStatus(_provider._logger, _ctx, status);
}

}  // namespace NRX
