// The worker's reconciliation of each logical disk's members and spares: a
// logical disk keeps its volume and redundancy set while disks join or
// leave it, change between data and spare, or a spare takes over for a
// failed disk and goes back to standby. Only the links between the disks'
// extents and the volume, pool and redundancy set change; a disk that left
// the controller is removed with its extent by the worker's scan instead.
#include "TesselonWorkerPass.h"

#include "NRXTesselonProvider.h"
#include "TesselonHelpers.h"
#include "TesselonNames.h"

#include "NRX_ZKSpareExtentStorageExtent.h"
#include "NRX_ZKSpareExtentStorageRedundancySet.h"
#include "NRX_ZKStorageExtent.h"
#include "NRX_ZKStorageExtentStorageVolume.h"
#include "NRX_ZKStoragePool.h"
#include "NRX_ZKStoragePoolStorageExtent.h"
#include "NRX_ZKStorageRedundancySet.h"
#include "NRX_ZKStorageRedundancySetStorageExtent.h"
#include "NRX_ZKStorageVolume.h"

namespace NRX {

namespace {

// Position of the disk in `disks` by serial number, box and bay, or -1. It holds for that list
// alone: the same disk can stand elsewhere in another one.
int findIn(TesselonPhysicalDisk const &disk, std::vector<TesselonPhysicalDisk> const &disks)
{
    return findPhysicalDiskInVector(disk.getSerialNumber(), disk.getEnclosureBoxNumber(),
                                    disk.getBay(), disks);
}

struct RedundancySetRecord {
    std::string serialNumber;
    NRX_ZKStorageRedundancySet *set;
};

struct VolumeRecord {
    std::string serialNumber;
    NRX_ZKStorageVolume *volume;
};

// The disk id comes from the caller, since it is taken from the data library's disk and not from
// the extent. The record borrows the extent and does not own it.
DiskRecord extentRecord(NRX_ZKStorageExtent *extent, int diskId)
{
    DiskRecord record;
    record.serialNumber = extent->getSerialNumber();
    record.physicalPaths = extent->getPhysicalPaths();
    record.enclosureBoxNumber = extent->getEnclosureBoxNumber();
    record.bay = extent->getBay();
    record.diskId = diskId;
    record.extent = extent;
    return record;
}

}  // namespace

// The index only labels the log lines. The entry itself is passed by reference because a new
// redundancy set is built from its address.
void TesselonWorkerPass::_logicalDisks()
{
    for (std::size_t b = 0; b < _changes.logicalDisks.size(); ++b)
        _logicalDisk(static_cast<int>(b), _changes.logicalDisks[b]);
}

// Works in three stages: sort the member changes into joined, left, activated and returned disks;
// find the CIM objects they concern; then add the new links. Old links are not removed here: the
// extents concerned are noted in `_leftAsData`, `_leftAsSpare` and `_standbySpares`, and a set
// without spares in `_toDelete`.
void TesselonWorkerPass::_logicalDisk(int b, TesselonLogicalDisk &logical)
{
    Logger &log = _provider._logger;
    TesselonChangeLists const &c = _changes;

    // The members the previous pass saw: the monitor has already set the
    // current logical disk's to today's, which would hide every change.
    std::vector<TesselonLogicalDisk> const &previousLogicals = c.previousLogicalDisks();
    // A logical disk that the previous pass did not know is compared with its own list, which the
    // monitor has already set to today's members, so it shows no change here.
    int const was = findLogicalDiskInVector(logical.getSerialNumber(), previousLogicals);
    TesselonLogicalDisk const &before =
        was == -1 ? logical : previousLogicals[static_cast<std::size_t>(was)];
    auto logCounts = [&](std::size_t previous, std::size_t current, std::size_t joined,
                         std::size_t left) {
        log.info("previous physicals for logical %d: %d", b, static_cast<int>(previous));
        log.info("current physicals for logical %d: %d", b, static_cast<int>(current));
        log.info("new physicals for logical %d: %d", b, static_cast<int>(joined));
        log.info("removed physicals for logical %d: %d", b, static_cast<int>(left));
    };

    // Most passes change no member: the members are compared where they
    // are, and copied only when one joined or left, or a disk changed its
    // role.
    std::vector<TesselonPhysicalDisk const *> const found =
        logical.findAllPhysicals(c.physicalDisks);
    std::size_t previousCount = 0, joinedCount = 0, leftCount = 0;
    // The previous list is read in place, and only the counts leave the callback. Both directions
    // are needed: from A, B, C to B, C, D the size stays 3, yet one disk joined and one left.
    before.readLastAllPhysicalDisks([&](std::vector<TesselonPhysicalDisk> const &previous) {
        previousCount = previous.size();
        for (TesselonPhysicalDisk const *disk : found)
            joinedCount += physicalZKdiskInVector(*disk, previous) ? 0 : 1;
        for (TesselonPhysicalDisk const &disk : previous) {
            int const at = findPhysicalDiskInPlace(disk.getSerialNumber(),
                                                   disk.getEnclosureBoxNumber(), disk.getBay(), found);
            leftCount += at == -1 ? 1 : 0;
        }
    });
    // A change of role leaves the membership as it was, so the two change lists must be empty as
    // well. They are not sorted by logical disk: a change in another one also gets past this test
    // and is filtered out below.
    if (joinedCount == 0 && leftCount == 0 && c.configChangedPhysicalDisks.empty() &&
        c.spareChangedPhysicalDisks.empty()) {
        logCounts(previousCount, found.size(), 0, 0);
        return;
    }

    // From here on copies are used, because a disk's old and new role are both needed: `previous`
    // holds the disk as it was, `current` as it is now.
    std::vector<TesselonPhysicalDisk> const previous = before.getLastAllPhysicalDisks();
    std::vector<TesselonPhysicalDisk> current;
    current.reserve(found.size());
    for (TesselonPhysicalDisk const *disk : found)
        current.push_back(*disk);
    std::vector<TesselonPhysicalDisk> joined, left, activeSpares, returnedSpares;
    findNewZKPhysicalDisks(previous, current, joined);
    findRemovedZKPhysicalDisks(previous, current, left);
    logCounts(previous.size(), current.size(), joined.size(), left.size());

    // A disk that switched between data and spare leaves in its old role
    // and joins in its new one.
    for (TesselonPhysicalDisk const &disk : c.configChangedPhysicalDisks) {
        // The disk must be in both lists. One that only joined or only left is already in `joined`
        // or `left` and would be entered twice; one in neither belongs to another logical disk.
        int i = findIn(disk, current), j = findIn(disk, previous);
        if (i == -1 || j == -1)
            continue;
        log.info("config change physical for logical %d: %s", b, disk.getSerialNumber().c_str());
        // Today's copy joins and the earlier copy leaves, so the role tests further down see the
        // new role for one and the old role for the other.
        joined.push_back(current[static_cast<std::size_t>(i)]);
        left.push_back(previous[static_cast<std::size_t>(j)]);
    }
    for (TesselonPhysicalDisk const &disk : c.spareChangedPhysicalDisks) {
        if (findIn(disk, current) == -1 || findIn(disk, previous) == -1)
            continue;
        log.info("spare state change physical for logical %d: %s", b, disk.getSerialNumber().c_str());
        // -1 means that the spare stands in for no disk now, so it went back to standby; any other
        // value is the id of the disk it replaces.
        if (logical.getReplacedDiskID(static_cast<unsigned int>(disk.getId())) == -1)
            returnedSpares.push_back(disk);
        else
            activeSpares.push_back(disk);
    }
    // Reached with nothing to do when the changed disks all belong to other logical disks; this
    // saves the walk through the whole collection.
    if (joined.empty() && left.empty() && activeSpares.empty() && returnedSpares.empty())
        return;

    std::vector<RedundancySetRecord> sets;
    std::vector<VolumeRecord> volumes;
    std::vector<DiskRecord> members, joinedData, joinedSpares;
    std::string const serial = logical.getSerialNumber();
    // The collection is not limited to this controller, so the controller index is compared along
    // with the serial number.
    auto setOrVolume = [&](CmpiManagedInstance *object) {
        if (auto *o = dynamic_cast<NRX_ZKStorageRedundancySet *>(object)) {
            if (o->getControllerIndex() == _index && o->getSerialNumber() == serial) {
                log.info("found redundancy set to modify ");
                sets.push_back(RedundancySetRecord{o->getSerialNumber(), o});
            }
        } else if (auto *o = dynamic_cast<NRX_ZKStorageVolume *>(object)) {
            if (o->getControllerIndex() == _index && o->getSerialNumber() == serial) {
                log.info("found logical disk to modify ");
                volumes.push_back(VolumeRecord{o->getSerialNumber(), o});
            }
        }
    };

    // Sorts one extent into every list it fits. For a spare that became a data disk, the same
    // extent goes into `members`, `joinedData` and `_leftAsSpare`: it gains the data links while
    // its spare links are noted as outdated.
    auto extentOf = [&](CmpiManagedInstance *object) {
        auto *extent = dynamic_cast<NRX_ZKStorageExtent *>(object);
        if (!extent)
            return;
        for (TesselonPhysicalDisk const &member : current)
            if (diskMatchesExtent(member, _index, *extent))
                members.push_back(extentRecord(extent, member.getId()));
        for (TesselonPhysicalDisk const &disk : joined) {
            if (!diskMatchesExtent(disk, _index, *extent))
                continue;
            // Data links never look at the disk id, so -1 will do. A spare keeps its id, which is
            // needed to ask which disk it replaces. A disk that is neither gets no link.
            if (tesselon::isDataDisk(disk))
                joinedData.push_back(extentRecord(extent, -1));
            else if (tesselon::isSpareDisk(disk))
                joinedSpares.push_back(extentRecord(extent, disk.getId()));
        }
        for (TesselonPhysicalDisk const &disk : left) {
            // A disk that left the controller is skipped, since its extent goes away as a whole;
            // only one that is still present needs its old links noted.
            if (!diskMatchesExtent(disk, _index, *extent) || findIn(disk, c.removedPhysicalDisks) != -1)
                continue;
            if (tesselon::isDataDisk(disk))
                _leftAsData.push_back(extent->getPath());
            else if (tesselon::isSpareDisk(disk))
                _leftAsSpare.push_back(extent->getPath());
        }
    };
    CmpiManagedInstanceCollection &instances = _provider._instances;
    for (unsigned int i = 0; i < instances.size(); ++i) {
        CmpiManagedInstance *object = instances.getManagedInstance(i);
        setOrVolume(object);
        extentOf(object);
    }
    // A logical disk made earlier in this pass has its objects among those
    // still to add; so has a disk that came (back) in this pass, its extent.
    bool const setOrVolumeMissing = sets.empty() || volumes.empty();
    for (CmpiManagedInstance *object : _toAdd) {
        // When only one of the two was missing, the other kind may be found again. That changes
        // nothing, because later steps read just the first entry, which is then the collection's.
        if (setOrVolumeMissing)
            setOrVolume(object);
        extentOf(object);
    }

    for (TesselonPhysicalDisk const &spare : returnedSpares)
        for (DiskRecord const &member : members)
            if (member.diskId == spare.getId()) {
                log.info("found passive spare path");
                _standbySpares.push_back(member);
            }

    for (DiskRecord const &record : joinedData) {
        if (volumes.empty())
            log.info("no volume for the data disk %s of logical %d", record.serialNumber.c_str(), b);
        else
            _addLink<NRX_ZKStorageExtentStorageVolume>(log, TesselonNameSpace, record.extent,
                                                      volumes.front().volume);
        // The pool link does not depend on the volume: it is made even when no volume was found.
        for (PoolRecord const &pool : _poolRecords)
            if (pool.arrayID == "1")
                _addLink<NRX_ZKStoragePoolStorageExtent>(log, TesselonNameSpace, pool.pool, record.extent);
    }

    // Must come before the two loops below, which take the first set. A joined spare therefore
    // always finds one, either existing or made here.
    if (!joinedSpares.empty() && sets.empty()) {
        auto *set = _add<NRX_ZKStorageRedundancySet>(log, TesselonNameSpace, _index, &logical, _zk);
        log.info("create new redundancy set ");
        sets.push_back(RedundancySetRecord{set->getSerialNumber(), set});
    }
    // Without a set there is no redundancy to describe, and the joined data disks keep just their
    // volume and pool links.
    if (!sets.empty())
        for (DiskRecord const &record : joinedData) {
            log.info("create new redundancy set data storage extent");
            _addLink<NRX_ZKStorageRedundancySetStorageExtent>(log, TesselonNameSpace, sets.front().set,
                                                             record.extent);
        }

    for (DiskRecord const &spare : joinedSpares) {
        _addLink<NRX_ZKSpareExtentStorageRedundancySet>(log, TesselonNameSpace, spare.extent, sets.front().set);
        // A spare on standby is linked to the set alone. If spare 7 replaces disk 3, its extent is
        // also linked to the extent of the member with id 3; when no member has that id, no such
        // link is made.
        int replaced = logical.getReplacedDiskID(static_cast<unsigned int>(spare.diskId));
        if (replaced == -1)
            continue;
        for (DiskRecord const &member : members)
            if (member.diskId == replaced)
                _addLink<NRX_ZKSpareExtentStorageExtent>(log, TesselonNameSpace, spare.extent, member.extent);
    }

    // These spares were members before, so only the link to the replaced disk's extent is added.
    // Both ends are looked up in `members` by disk id: first the spare's own extent, then that of
    // the disk it replaces.
    for (TesselonPhysicalDisk const &spare : activeSpares)
        for (DiskRecord const &path : members) {
            if (path.diskId != spare.getId())
                continue;
            log.info("found active path");
            int replaced = logical.getReplacedDiskID(static_cast<unsigned int>(spare.getId()));
            if (replaced == -1)
                continue;
            log.info("got spared disk id");
            for (DiskRecord const &member : members)
                if (member.diskId == replaced) {
                    log.info("found spared disk path, create instance");
                    _addLink<NRX_ZKSpareExtentStorageExtent>(log, TesselonNameSpace, path.extent, member.extent);
                }
        }

    // The set goes with its last spare; the worker also removes its links.
    if (!sets.empty() && logical.getSpareDiskIDs().empty())
        _toDelete.push_back(sets.front().set->getPath());
}

// Objects made in this pass wait in `_toAdd`, so a look at the collection alone would report them
// as absent.
bool TesselonWorkerPass::_holds(CmpiCpp::CmpiObjectPath const &path)
{
    for (CmpiManagedInstance *object : _toAdd)
        if (object->getPath() == path)
            return true;
    return _provider._instances.getManagedInstance(path) != nullptr;
}

}  // namespace NRX
