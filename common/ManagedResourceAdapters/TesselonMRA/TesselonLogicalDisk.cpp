/*
 * Holds the state of one logical volume, resolves its drive numbers to physical drives, and
 * compares volume lists by serial number. The object stores drive numbers, not drives, so the
 * lookup methods take the current drive list and return the matches from it. Two members, the last
 * seen physical drives and the parity group tuples, are guarded by the object's mutex; the other
 * fields are read and written without it, so their callers must keep changes and reads apart. The
 * text functions turn enum values into words through tables indexed by value.
 */
#include "TesselonLogicalDisk.h"

#include "AutoMutex.h"
#include "TesselonMRAInternal.h"
#include "TesselonSetBits.h"

#include <algorithm>
#include <utility>

namespace {

// Indexed by the status value from 0 to 4, so the order must follow the enum. Values 3 and 4 share
// one text.
const char *const statusTexts[] = {"Unknown", "Other", "Ok", "Failed", "Failed"};
// The extended states from 0x8000; 0x800F is not one of them.
const char *const extendedStatusTexts[] = {
    "Bad Drive Connection",
    "Currently Expanding",
    "Overheating",
    "Was Overheating",
    "Interim Recovery",
    "Not Configured",
    "Not Yet Available",
    "Queued for Expansion",
    "Ready for Recovery",
    "Currently Recovering",
    "Wrong Device Replaced",
    "Erase in Progress",
    "Erase Completed",
    "Path In Error",
    "No Access Encrypted with No Controller Key",
    nullptr,
    "No Access Encrypted with Controller Encryption Not Enabled",
    "Transforming from Unencrypted to Encrypted",
    "New Logical Drive Key Rekey In Progress",
    "Unencrypted To Encrypted Transformation Not Started",
    "New Logical Drive Key Rekey Request Received",
    "SCSI ID Conflict",
    "Ejected",
    "RPI In Progress",
    "RPI Pending",
};
// The 25 entries cover 0x8000 to 0x8018. A text added or dropped without adjusting the range would
// shift the later ones onto wrong states, and this stops the build instead. The null entry keeps
// the place of 0x800F for the same reason.
static_assert(sizeof extendedStatusTexts / sizeof extendedStatusTexts[0] == 0x8018 - 0x8000 + 1);
constexpr int32_t EXTENDED_STATUS_BASE = 0x8000;

// The position is the enum value and not the RAID level: value 5 happens to give RAID 5, but value
// 7 gives RAID 6. A new text must go where its enum value points.
const char *const toleranceTexts[] = {
    "Unknown", "RAID 0",  "RAID 1",  "RAID 1 + 0", "RAID 4",      "RAID 5",   "RAID 5 + 1",
    "RAID 6",  "RAID 50", "RAID 60", "RAID 1 TRV", "RAID 10 TRV", "RAID RAM", "No RAID"};
const char *const volumeTypeTexts[] = {"Unknown", "Other", "Data LUN", "Cache LUN"};
const char *const volCacheStateTexts[] = {
    "Unknown",           "Other",
    "Fully Functional",  "Limited",
    "Cache LUN Offline", "Primary LUN Offline",
    "Not Configured",    "Cache Data Flushed From DDRStill Being Configured"};
const char *const acceleratorTexts[] = {"Unknown", "Enabled", "Disabled"};
const char *const multiPathTexts[] = {"Unknown", "Not supported", "Not configured", "Redundant",
                                      "Non-redundant"};
const char *const ldEncryptionTexts[] = {"Unknown", "Other", "Encrypted", "Not Encrypted"};
const char *const velothTexts[] = {"Unknown", "Other", "SSD Veloth Enabled", "SSD Veloth Disabled",
                                   "Update Driver"};

// Appends to `found` the drives of `disks` whose drive number is in `ids`,
// in the order of `ids`.
void appendDisksWithIDs(const std::vector<uint32_t> &ids,
                        const std::vector<TesselonPhysicalDisk> &disks,
                        std::vector<const TesselonPhysicalDisk *> &found)
{
    // With ids 5, 2 and drives 2, 3, 5 the result is 5, 2. An id without a drive is skipped
    // silently, and an id listed twice appends its drive twice. The stored pointers lead into the
    // caller's vector, so they last no longer than it does unchanged.
    for (uint32_t id : ids) {
        for (const TesselonPhysicalDisk &disk : disks) {
            // The drive number is signed, so it is converted for the comparison; a drive number of
            // -1 would match only the id 4294967295.
            if (static_cast<uint32_t>(disk.getId()) == id)
                found.push_back(&disk);
        }
    }
}

// Copies of `found`, made in a vector of the right size: one that grows
// copies (and logs) every drive it moves.
std::vector<TesselonPhysicalDisk> copies(const std::vector<const TesselonPhysicalDisk *> &found)
{
    std::vector<TesselonPhysicalDisk> out;
    out.reserve(found.size());
    for (const TesselonPhysicalDisk *disk : found)
        out.push_back(*disk);
    return out;
}

// The entry of `to` at the position of the first `id` in `from`, -1 if none.
int parallelEntry(const std::vector<uint32_t> &from, const std::vector<uint32_t> &to,
                  unsigned int id)
{
    // With from 7, 9 and to 3, 4, the id 9 is at position 1 and yields 4.
    auto at = std::find(from.begin(), from.end(), id);
    if (at == from.end())
        return -1;
    const size_t position = static_cast<size_t>(at - from.begin());
    // The two lists are set separately and may differ in length, so a position beyond the end of
    // the second counts as no partner.
    if (position >= to.size())
        return -1;
    return static_cast<int>(to[position]);
}

}  // namespace

TesselonLogicalDisk::TesselonLogicalDisk()
{
    pthread_mutex_init(&_mutex, nullptr);
    _initialize();
}

// Delegation creates the mutex and sets the defaults first; the logger is then added on top.
TesselonLogicalDisk::TesselonLogicalDisk(Logger &logger) : TesselonLogicalDisk()
{
    adoptLogger(_logger, logger, "TesselonLogicalDisk");
}

TesselonLogicalDisk::TesselonLogicalDisk(const TesselonLogicalDisk &other)
{
    // A mutex must not be copied, so the new object gets its own, and it must exist before
    // _copyFrom, which locks it to store the guarded members.
    pthread_mutex_init(&_mutex, nullptr);
    _copyFrom(other);
}

TesselonLogicalDisk &TesselonLogicalDisk::operator=(const TesselonLogicalDisk &other)
{
    // Self-assignment would copy both guarded vectors out and back for nothing.
    if (this != &other)
        _copyFrom(other);
    return *this;
}

TesselonLogicalDisk::~TesselonLogicalDisk()
{
    _logger.info("dxtor()");
    // No other thread may still hold or wait for this mutex: destroying a locked one is undefined.
    pthread_mutex_destroy(&_mutex);
}

// Gives the fields their defaults without locking, as the constructor calls it before another
// thread can know the object.
void TesselonLogicalDisk::_initialize()
{
    _dataDiskIDs.clear();
    _spareDiskIDs.clear();
    _replacedDiskIDs.clear();
    _blockSize = 0;
    _totalBlocks = 0;
    _driveLabel = "Undefined";
    _serialNumber.clear();
    _OSName.clear();
    _atLeastOneSpareAvailable = false;
    _logicalVolumeNumber = 0;
    _stripeSize = 0;
    // Starts at -1, which tells an unset percentage from a real 0; the rapid parity percentage
    // below starts at 0 and makes no such difference.
    _percentComplete = -1;
    _deleteable = false;
    _relatedLUN = LD_NO_RELATED_LUN;
    _logicalVolumeType = LD_VOLUME_TYPE_UNKNOWN;
    _cacheVolumeCacheState = VOL_CACHE_STATE_UNKNOWN;
    _tolerance = TOLERANCE_UNKNOWN;
    _status = LD_STATUS_UNKNOWN;
    _consumedPhysicalBytes = 0;
    _lastPhysicalDisks.clear();
    _acceleratorStatus = ACCELERATOR_UNKNOWN;
    _multiPathAccess = MULTIPATH_UNKNOWN;
    _driveToParityGroupTuples.clear();
    _encryptionStatus = LD_ENCRYPTION_UNKNOWN;
    _rapidParityPercentComplete = 0;
    _SSDVelothStatus = VELOTH_UNKNOWN;
}

// Never holds both locks: the source's guarded members are taken under its
// lock first, then stored under this volume's.
void TesselonLogicalDisk::_copyFrom(const TesselonLogicalDisk &other)
{
    std::vector<TesselonPhysicalDisk> lastDisks;
    std::vector<BMIC_drive_to_parity_group_tuple> tuples;
    {
        // Holding both locks could deadlock when one thread assigns a to b while another assigns b
        // to a. The locals carry the data between the two locked sections.
        NRX::AutoMutex lock(&other._mutex);
        lastDisks = other._lastPhysicalDisks;
        tuples = other._driveToParityGroupTuples;
    }
    // From here to the second lock the fields are copied unguarded, so the source must not be
    // changed by a setter meanwhile. A field added to the class has to be added here too, or
    // copies keep a default or stale value.
    _dataDiskIDs = other._dataDiskIDs;
    _spareDiskIDs = other._spareDiskIDs;
    _replacedDiskIDs = other._replacedDiskIDs;
    _logger = other._logger;
    _blockSize = other._blockSize;
    _totalBlocks = other._totalBlocks;
    _driveLabel = other._driveLabel;
    _serialNumber = other._serialNumber;
    _OSName = other._OSName;
    _atLeastOneSpareAvailable = other._atLeastOneSpareAvailable;
    _logicalVolumeNumber = other._logicalVolumeNumber;
    _stripeSize = other._stripeSize;
    _percentComplete = other._percentComplete;
    _deleteable = other._deleteable;
    _relatedLUN = other._relatedLUN;
    _logicalVolumeType = other._logicalVolumeType;
    _cacheVolumeCacheState = other._cacheVolumeCacheState;
    _tolerance = other._tolerance;
    _status = other._status;
    _consumedPhysicalBytes = other._consumedPhysicalBytes;
    _acceleratorStatus = other._acceleratorStatus;
    _multiPathAccess = other._multiPathAccess;
    _encryptionStatus = other._encryptionStatus;
    _rapidParityPercentComplete = other._rapidParityPercentComplete;
    _SSDVelothStatus = other._SSDVelothStatus;
    NRX::AutoMutex lock(&_mutex);
    // Swapping keeps the locked section short: the old contents move into the locals, which were
    // declared before the lock and are therefore destroyed after it is released.
    _lastPhysicalDisks.swap(lastDisks);
    _driveToParityGroupTuples.swap(tuples);
}

// Like the other setters of plain fields and drive number lists, this stores the value without
// taking the mutex and without checking it.
void TesselonLogicalDisk::setBlockSize(uint32_t blockSize)
{
    _blockSize = blockSize;
}

void TesselonLogicalDisk::setTotalBlocks(uint64_t totalBlocks)
{
    _totalBlocks = totalBlocks;
}

void TesselonLogicalDisk::setDriveLabel(std::string label)
{
    _driveLabel = std::move(label);
}

void TesselonLogicalDisk::setSerialNumber(std::string serialNumber)
{
    _serialNumber = std::move(serialNumber);
}

void TesselonLogicalDisk::setOSName(std::string name)
{
    _OSName = std::move(name);
}

void TesselonLogicalDisk::setLogicalVolumeNumber(uint32_t number)
{
    _logicalVolumeNumber = number;
}

void TesselonLogicalDisk::setStripeSize(uint64_t stripeSize)
{
    _stripeSize = stripeSize;
}

void TesselonLogicalDisk::setPercentComplete(int percent)
{
    _percentComplete = percent;
}

void TesselonLogicalDisk::setDeleteable(bool deleteable)
{
    _deleteable = deleteable;
}

void TesselonLogicalDisk::setRelatedLUN(unsigned short lun)
{
    _relatedLUN = lun;
}

void TesselonLogicalDisk::setLogicalVolumeType(TesselonLogicalDiskVolumeTypeEnum type)
{
    _logicalVolumeType = type;
}

void TesselonLogicalDisk::setCacheVolumeCacheState(TesselonLogicalDiskVolCacheStateEnum state)
{
    _cacheVolumeCacheState = state;
}

void TesselonLogicalDisk::setTolerance(TesselonLogicalToleranceEnum tolerance)
{
    _tolerance = tolerance;
}

void TesselonLogicalDisk::setStatus(TesselonLogicalDiskStatusEnum status)
{
    _status = status;
}

void TesselonLogicalDisk::setConsumedPhysicalBytes(uint64_t bytes)
{
    _consumedPhysicalBytes = bytes;
}

void TesselonLogicalDisk::setAcceleratorStatus(TesselonAcceleratorStatusEnum status)
{
    _acceleratorStatus = status;
}

void TesselonLogicalDisk::setAtLeastOneSpareAvailable(bool available)
{
    _atLeastOneSpareAvailable = available;
}

void TesselonLogicalDisk::setMultiPathAccess(TesselonLogicalDriveMultiPathAccess access)
{
    _multiPathAccess = access;
}

void TesselonLogicalDisk::setEncryptionStatus(const EncryptionLDStatusEnum &status)
{
    _encryptionStatus = status;
}

void TesselonLogicalDisk::setRapidParityPercentComplete(float percent)
{
    _rapidParityPercentComplete = percent;
}

void TesselonLogicalDisk::setSSDVelothStatus(TesselonLogicalSSDVelothStatusEnum status)
{
    _SSDVelothStatus = status;
}

void TesselonLogicalDisk::setDataDiskIDs(const std::vector<uint32_t> &ids)
{
    _dataDiskIDs = ids;
}

// The order counts: getReplacedDiskID and getSpareDiskID pair this list with the replaced drives
// by position, so both lists must be set to match.
void TesselonLogicalDisk::setSpareDiskIDs(const std::vector<uint32_t> &ids)
{
    _spareDiskIDs = ids;
}

void TesselonLogicalDisk::setReplacedDiskIDs(const std::vector<uint32_t> &ids)
{
    _replacedDiskIDs = ids;
}

void TesselonLogicalDisk::getEncryptionStatus(EncryptionLDStatusEnum &out) const
{
    out = _encryptionStatus;
}

std::vector<TesselonPhysicalDisk> TesselonLogicalDisk::getLastAllPhysicalDisks() const
{
    NRX::AutoMutex lock(&_mutex);
    // The returned copy is made before the lock is released, so the caller can use it while
    // another thread replaces the list.
    return _lastPhysicalDisks;
}

// Gives the size without copying the drives, which getLastAllPhysicalDisks would do.
std::size_t TesselonLogicalDisk::getLastAllPhysicalDiskCount() const
{
    NRX::AutoMutex lock(&_mutex);
    return _lastPhysicalDisks.size();
}

void TesselonLogicalDisk::setLastAllPhysicalDisks(const std::vector<TesselonPhysicalDisk> &disks)
{
    NRX::AutoMutex lock(&_mutex);
    _lastPhysicalDisks = disks;
}

void TesselonLogicalDisk::readLastAllPhysicalDisks(
    const std::function<void(const std::vector<TesselonPhysicalDisk> &)> &read) const
{
    NRX::AutoMutex lock(&_mutex);
    // The callback gets the list itself, uncopied, with the mutex held. It must not call a method
    // of this volume that locks, such as getLastAllPhysicalDiskCount, since this mutex is not
    // recursive, and it must not keep the reference after returning.
    read(_lastPhysicalDisks);
}

void TesselonLogicalDisk::setBMICDriveToParityGroupTuples(
    const std::vector<BMIC_drive_to_parity_group_tuple> &tuples)
{
    NRX::AutoMutex lock(&_mutex);
    _driveToParityGroupTuples = tuples;
}

// The drives come back in the order of the stored data drive numbers, not of the argument. Numbers
// with no drive in the argument are left out, so the result can be shorter than the stored list.
std::vector<TesselonPhysicalDisk>
TesselonLogicalDisk::logicalToDatas(const std::vector<TesselonPhysicalDisk> &disks) const
{
    std::vector<const TesselonPhysicalDisk *> found;
    appendDisksWithIDs(_dataDiskIDs, disks, found);
    return copies(found);
}

std::vector<TesselonPhysicalDisk>
TesselonLogicalDisk::logicalToSpares(const std::vector<TesselonPhysicalDisk> &disks) const
{
    std::vector<const TesselonPhysicalDisk *> found;
    appendDisksWithIDs(_spareDiskIDs, disks, found);
    return copies(found);
}

std::vector<TesselonPhysicalDisk>
TesselonLogicalDisk::logicalToAllPhysicals(const std::vector<TesselonPhysicalDisk> &disks) const
{
    return copies(findAllPhysicals(disks));
}

// The uncopied form of logicalToAllPhysicals. The pointers lead into the argument, so they must
// not be used after that vector is changed or destroyed.
std::vector<const TesselonPhysicalDisk *>
TesselonLogicalDisk::findAllPhysicals(const std::vector<TesselonPhysicalDisk> &disks) const
{
    std::vector<const TesselonPhysicalDisk *> all;
    // Data drives come first, then spares. A number present in both lists appears twice, as
    // nothing removes duplicates.
    appendDisksWithIDs(_dataDiskIDs, disks, all);
    appendDisksWithIDs(_spareDiskIDs, disks, all);
    return all;
}

int TesselonLogicalDisk::getReplacedDiskID(unsigned int id) const
{
    // The spare's number is looked up and the drive it stands in for returned; getSpareDiskID
    // walks the same pair the other way. With spares 7, 9 and replaced 3, 4, asking for 9 gives 4
    // here, and asking there for 4 gives 9.
    return parallelEntry(_spareDiskIDs, _replacedDiskIDs, id);
}

int TesselonLogicalDisk::getSpareDiskID(unsigned int id) const
{
    return parallelEntry(_replacedDiskIDs, _spareDiskIDs, id);
}

std::vector<unsigned short> TesselonLogicalDisk::getParityGroupIDs() const
{
    std::vector<unsigned short> groups;
    NRX::AutoMutex lock(&_mutex);
    for (const BMIC_drive_to_parity_group_tuple &tuple : _driveToParityGroupTuples) {
        // Keeps the first occurrence of a group, so tuples with groups 1, 1, 0, 1 yield 1, 0. The
        // result is in order of appearance and is not sorted.
        if (std::find(groups.begin(), groups.end(), tuple.parity_group) == groups.end())
            groups.push_back(tuple.parity_group);
    }
    return groups;
}

std::vector<TesselonPhysicalDisk> TesselonLogicalDisk::getPhysicalDisksInParityGroup(
    unsigned short group, const std::vector<TesselonPhysicalDisk> &disks) const
{
    // Resolved before the lock is taken, because it reads only the data drive numbers, which the
    // mutex does not guard; the copying of drives then stays out of the locked section.
    const std::vector<TesselonPhysicalDisk> datas = logicalToDatas(disks);
    std::vector<TesselonPhysicalDisk> members;
    NRX::AutoMutex lock(&_mutex);
    // The members follow the order of the tuples. A tuple whose drive is not among the resolved
    // data drives, a spare for instance, adds nothing.
    for (const BMIC_drive_to_parity_group_tuple &tuple : _driveToParityGroupTuples) {
        if (tuple.parity_group != group)
            continue;
        auto disk = std::find_if(datas.begin(), datas.end(), [&](const TesselonPhysicalDisk &d) {
            return d.getId() == static_cast<int>(tuple.drive);
        });
        if (disk != datas.end())
            members.push_back(*disk);
    }
    return members;
}

// Looks for this volume in an earlier list and reports what has changed since. A result of 0 means
// it was found with the same size, label, tolerance and status; differences in other fields are
// not reported.
unsigned int TesselonLogicalDisk::compare(const std::vector<TesselonLogicalDisk> &last,
                                          unsigned int &index) const
{
    for (size_t i = 0; i < last.size(); ++i) {
        const TesselonLogicalDisk &other = last[i];
        // The serial number alone identifies the volume, so a renamed one is still matched and
        // shows up as a label change. The first match decides, and later entries with the same
        // serial number are not looked at.
        if (other._serialNumber != _serialNumber)
            continue;
        // Starts empty for the matched entry, and each of the four differences is added to it, so
        // a volume with a new label and a new status reports both together.
        unsigned int bits = 0;
        if (_totalBlocks != other._totalBlocks)
            setBits(bits, LD_CHANGED_SIZE);
        if (_driveLabel != other._driveLabel)
            setBits(bits, LD_CHANGED_LABEL);
        if (_tolerance != other._tolerance)
            setBits(bits, LD_CHANGED_TOLERANCE);
        if (_status != other._status)
            setBits(bits, LD_CHANGED_STATUS);
        index = static_cast<unsigned int>(i);
        return bits;
    }
    // Here index has not been written, so the caller must test for this value before using it.
    return LD_NOT_FOUND;
}

bool TesselonLogicalDisk::_logicalZKdiskInVector(
    const std::vector<TesselonLogicalDisk> &disks) const
{
    return findLogicalDiskInVector(_serialNumber, disks) != -1;
}

const char *TesselonLogicalDisk::statusToStr(const TesselonLogicalDiskStatusEnum &status)
{
    // Two tables serve the two ranges, as one would need over 32000 empty places. 2 gives Ok from
    // the first; 0x8009 becomes position 9 in the second and gives Currently Recovering.
    if (status < EXTENDED_STATUS_BASE)
        return tableText(statusTexts, status, "illegal value");
    const char *text =
        tableText(extendedStatusTexts, int64_t{status} - EXTENDED_STATUS_BASE, nullptr);
    // Null stands both for a position outside the table and for the hole at 0x800F, so one test
    // covers the two.
    return text ? text : "illegal value";
}

const char *TesselonLogicalDisk::toleranceToStr(const TesselonLogicalToleranceEnum &tolerance)
{
    return tableText(toleranceTexts, tolerance, "illegal tolerance value");
}

std::string TesselonLogicalDisk::logicalVolumeTypeToStr(TesselonLogicalDiskVolumeTypeEnum type)
{
    // The result is a std::string, which cannot be built from a null pointer, so the table and the
    // fallback must stay free of nulls. The same holds for the cache state and accelerator texts.
    return tableText(volumeTypeTexts, type, "illegal Logical Volume Type value");
}

std::string
TesselonLogicalDisk::cacheVolumeCacheStateToStr(TesselonLogicalDiskVolCacheStateEnum state)
{
    return tableText(volCacheStateTexts, state, "illegal Cache Volume Cache State value");
}

std::string TesselonLogicalDisk::acceleratorStatusToStr(TesselonAcceleratorStatusEnum status)
{
    // The fallback equals the text of value 0, so an unexpected value cannot be told from an
    // unknown status here, unlike in the functions that answer with an illegal value text.
    return tableText(acceleratorTexts, status, "Unknown");
}

const char *TesselonLogicalDisk::multiPathAccessToStr(TesselonLogicalDriveMultiPathAccess access)
{
    return tableText(multiPathTexts, access, "Unknown");
}

const char *TesselonLogicalDisk::EncryptionStatusToStr(const EncryptionLDStatusEnum &status)
{
    return tableText(ldEncryptionTexts, status, "illegal encryption state value");
}

const char *
TesselonLogicalDisk::SSDVelothStatusToStr(const TesselonLogicalSSDVelothStatusEnum &status)
{
    return tableText(velothTexts, status, "illegal SSD Veloth status value");
}

std::vector<TesselonLogicalDisk>
findNewZKLogicalDisks(const std::vector<TesselonLogicalDisk> &last,
                      const std::vector<TesselonLogicalDisk> &current)
{
    std::vector<TesselonLogicalDisk> found;
    for (const TesselonLogicalDisk &disk : current) {
        // With last A, B and current B, C this returns a copy of C, and findRemovedZKLogicalDisks,
        // which swaps the roles of the lists, returns A. A volume whose serial number changed
        // appears in both results. The search is linear per volume, so the cost grows with the
        // product of the two sizes.
        if (!disk._logicalZKdiskInVector(last))
            found.push_back(disk);
    }
    return found;
}

std::vector<TesselonLogicalDisk>
findRemovedZKLogicalDisks(const std::vector<TesselonLogicalDisk> &last,
                          const std::vector<TesselonLogicalDisk> &current)
{
    std::vector<TesselonLogicalDisk> found;
    for (const TesselonLogicalDisk &disk : last) {
        // The copies come from the older list, so they show the removed volumes as they were last
        // seen.
        if (!disk._logicalZKdiskInVector(current))
            found.push_back(disk);
    }
    return found;
}

int findLogicalDiskInVector(std::string serialNumber, const std::vector<TesselonLogicalDisk> &disks)
{
    for (size_t i = 0; i < disks.size(); ++i) {
        // An exact, case-sensitive comparison. The first match wins when a serial number occurs
        // twice, and an empty list gives -1.
        if (disks[i].getSerialNumber() == serialNumber)
            return static_cast<int>(i);
    }
    return -1;
}
