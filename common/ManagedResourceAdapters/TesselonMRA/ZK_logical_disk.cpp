/*
 * Reads the controller's replies about one logical drive and turns their raw fields into status,
 * fault tolerance, sizes, progress and path health. Both update_all forms choose a transport and
 * go through _update_all, which fetches the replies in a fixed order because the parity step
 * depends on the configuration just read. The getters decode the stored replies and fall back to
 * zeroed structures or an unknown value when one is absent. Erase state, controller flags and the
 * member drives' paths come from the page, so results built on them need _page to be bound.
 */
#include "ZK_logical_disk.h"

#include "TesselonBmicTransport.h"
#include "TesselonControllerPrivateData.h"
#include "TesselonReplyDecode.h"
#include "ZK_physical_disk.h"
#include "qvbmic.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr uint8_t kNotConfigured = 2;           // status byte 0
constexpr uint8_t kEraseInvolved = 0x80;        // status byte 538
constexpr uint8_t kSpareAvailable = 0x20;       // status byte 498
constexpr uint8_t kLogicalDriveEncrypted = 0x01;  // status byte 1026
constexpr uint8_t kVelothEnabled = 0x08;        // configuration byte 26
constexpr uint8_t kVolumeTypeFallback = 0x80;   // identify-controller byte 124
constexpr uint32_t kVelothSupported = 0x20000;  // identify-controller flags at 268
// Room for 4096 characters and the closing zero that _update_all forces into the last byte.
constexpr std::size_t kOsNameBytes = 4097;
constexpr int kNoCount = 255;  // start of the fewest-paths search

// Returned by configuration() and identify() while no reply is held, so that getters can read
// fields without a null test.
const bmic_sense_configuration_t kNoConfiguration{};
const bmic_identify_logical_drive_t kNoIdentify{};

// The status codes from 2 on; 0 for the codes the controller does not define.
constexpr TesselonLogicalDiskStatusEnum kStatusByCode[] = {
    LD_STATUS_UNKNOWN,  // 0 and 1 are decided by the drive's paths and erase state
    LD_STATUS_UNKNOWN,
    LD_STATUS_NOT_CONFIGURED,            // 2
    LD_STATUS_INTERIM_RECOVERY,          // 3
    LD_STATUS_READY_FOR_RECOVERY,        // 4
    LD_STATUS_RECOVERING,                // 5
    LD_STATUS_WRONG_DEVICE_REPLACED,     // 6
    LD_STATUS_BAD_DRIVE_CONNECTION,      // 7
    LD_STATUS_OVERHEATING,               // 8
    LD_STATUS_WAS_OVERHEATING,           // 9
    LD_STATUS_EXPANDING,                 // 10
    LD_STATUS_NOT_YET_AVAILABLE,         // 11
    LD_STATUS_QUEUED_FOR_EXPANSION,      // 12
    LD_STATUS_SCSI_ID_CONFLICT,          // 13
    LD_STATUS_EJECTED,                   // 14
    LD_STATUS_ERASE_IN_PROGRESS,         // 15
    LD_STATUS_UNKNOWN,                   // 16
    LD_STATUS_UNKNOWN,                   // 17
    LD_STATUS_RPI_IN_PROGRESS,           // 18
    LD_STATUS_RPI_PENDING,               // 19
    LD_STATUS_NO_ACCESS_NO_CONTROLLER_KEY,  // 20
    LD_STATUS_UNKNOWN,                   // 21
    LD_STATUS_ENCRYPTING,                // 22
    LD_STATUS_REKEY_IN_PROGRESS,         // 23
    LD_STATUS_NO_ACCESS_ENCRYPTION_NOT_ENABLED,  // 24
    LD_STATUS_ENCRYPTION_NOT_STARTED,    // 25
    LD_STATUS_REKEY_REQUESTED,           // 26
};

bool isQueuedOrRunning(int erase) { return erase == 1 || erase == 2; }

int countBits(const bmic_drive_bitmap_t &bitmap)
{
    int n = 0;
    // bmic_next_disk gives the next member after the index passed in and a negative number at the
    // end; starting from -1 lets drive 0 be counted.
    for (int d = bmic_next_disk(&bitmap, -1); d >= 0; d = bmic_next_disk(&bitmap, d))
        ++n;
    return n;
}

}  // namespace

ZK_logical_disk::ZK_logical_disk() : ZK_logical_disk(nullptr) {}

ZK_logical_disk::ZK_logical_disk(TesselonControllerPrivateData *page) : ZK_logical_disk(page, -1) {}

// A number of -1 marks a record made for no drive. The replies start out absent, not zeroed, which
// is how status() and the getters tell that nothing was read.
ZK_logical_disk::ZK_logical_disk(TesselonControllerPrivateData *page, int number)
    : _number(number),
      _statusSize(0),
      _osName("Unknown"),
      _acceleratorStatus(ACCELERATOR_UNKNOWN),
      _physicalBlockSize(0),
      _parityDataSize(0),
      _page(page)
{
}

// Delegating gives the members their starting values before copyFrom replaces them. The copy has
// no page: copyFrom leaves _page alone, so the page must be bound before erase state or paths can
// be reported.
ZK_logical_disk::ZK_logical_disk(const ZK_logical_disk &other) : ZK_logical_disk(nullptr)
{
    copyFrom(other);
}

ZK_logical_disk &ZK_logical_disk::operator=(const ZK_logical_disk &other)
{
    // The test is needed: copyFrom drops its own parity data before reading the source's, so
    // assigning a record to itself would lose it. The page binding of the target is kept.
    if (this != &other)
        copyFrom(other);
    return *this;
}

ZK_logical_disk::~ZK_logical_disk() { _number = -1; }

// Makes deep copies, so the two records share no buffer. When memory is short, copying the
// configuration or identify reply throws, while the status and parity copies just come out empty.
void ZK_logical_disk::copyFrom(const ZK_logical_disk &other)
{
    _number = other._number;
    _configuration = replyCopy(other._configuration);
    _identify = replyCopy(other._identify);
    // The status reply has a variable length and is copied by its recorded size, not by the size
    // of the structure.
    _status.reset(other._status ? static_cast<bmic_identify_logical_drive_status_t *>(
                                      bmic_copy_var_struct_pointer(other._status.get(), other._statusSize))
                                : nullptr);
    // The size follows the buffer: a failed copy gets size 0, and status() then reports no status.
    _statusSize = _status ? other._statusSize : 0;
    _osName = other._osName;
    _acceleratorStatus = other._acceleratorStatus;
    _physicalBlockSize = other._physicalBlockSize;
    _parityData.reset();
    _parityDataSize = 0;
    if (other._parityData && other._parityDataSize > 0) {
        _parityData.reset(std::malloc(other._parityDataSize));
        if (_parityData) {
            std::memcpy(_parityData.get(), other._parityData.get(), other._parityDataSize);
            // Set only once the bytes are in place, so a failed allocation leaves neither buffer
            // nor size.
            _parityDataSize = other._parityDataSize;
        }
    }
}

int ZK_logical_disk::update_all(const char *deviceNode, int fd, const unsigned char *lun, bool rescan,
                                const ZK_logical_disk *previous)
{
    return _update_all(TesselonBmicTransport::deviceNode(deviceNode, fd, lun), rescan, previous);
}

int ZK_logical_disk::update_all(vmk_MgmtUserHandle handle, int slot, bool rescan, const ZK_logical_disk *previous)
{
    return _update_all(TesselonBmicTransport::native(handle, slot), rescan, previous);
}

// Stops at the first step that fails and does not undo the earlier ones, so after -1 the record
// can hold a mix of new and old replies. Status and configuration are read on every call; identify
// data, parity groups and the name are taken from `previous` unless a rescan is asked for.
int ZK_logical_disk::_update_all(const TesselonBmicTransport &transport, bool rescan,
                                 const ZK_logical_disk *previous)
{
    if (do_identify_logical_drive_status(transport, previous) != 0)
        return -1;
    if (do_sense_configuration(transport, previous) != 0)
        return -1;
    if (do_identify_logical_drive(transport, rescan, previous) != 0)
        return -1;
    // Must come after do_sense_configuration, since getTolerance and the mirror-info test read the
    // configuration stored there.
    if (do_get_parity_group_data(transport, rescan, previous) != 0)
        return -1;
    if (!rescan && previous) {
        _osName = previous->_osName;
    } else {
        // The result of the name call is not looked at; the preset text remains if the call writes
        // nothing.
        char name[kOsNameBytes] = "Unknown";
        transport.logicalDriveOsName(_number, name);
        name[kOsNameBytes - 1] = '\0';
        _osName = name;
    }
    return 0;
}

int ZK_logical_disk::do_identify_logical_drive_status(const TesselonBmicTransport &transport,
                                                      const ZK_logical_disk *previous)
{
    bmic_identify_logical_drive_status_t *handedOut = nullptr;
    uint32_t size = 0;
    tesselon_error_info_t error{};
    int result = transport.logicalDriveStatus(_number, &handedOut, &size, &error);
    // Takes ownership before the status check, so a buffer that came with an error status is
    // released on the early returns. After a nonzero result the pointer is not adopted.
    tesselon::MallocPtr<bmic_identify_logical_drive_status_t> reply(result == 0 ? handedOut : nullptr);
    if (!commandSucceeded(result, error))
        return -1;
    // Every reader of the reply reads its first 1536 bytes: a shorter
    // answer is no status.
    if (!reply || size < sizeof(bmic_identify_logical_drive_status_t))
        return -1;
    // The native driver's drives are tested as the controller answered,
    // the device-node drivers' after a short answer was completed.
    if (transport.isNative() && reply->status == kNotConfigured)
        return -1;
    // Replaces only the fixed leading part. Bytes beyond it, and the size, stay those of the new
    // answer, whose length was checked above and is enough for this copy.
    if (error.status == kStatusShortAnswer && previous && previous->status())
        std::memcpy(reply.get(), previous->status(), sizeof(bmic_identify_logical_drive_status_t));
    if (!transport.isNative() && reply->status == kNotConfigured)
        return -1;
    // Stored only after all the tests, so a failure leaves the earlier status and its size
    // untouched.
    _status = std::move(reply);
    _statusSize = size;
    return 0;
}

// Takes no rescan flag because the configuration is read each time; `previous` serves only to
// complete a short answer.
int ZK_logical_disk::do_sense_configuration(const TesselonBmicTransport &transport, const ZK_logical_disk *previous)
{
    tesselon_error_info_t error{};
    return sendInto(_configuration, previous ? previous->_configuration.get() : nullptr, error,
                    [&](bmic_sense_configuration_t *reply, tesselon_error_info_t *e) {
                        return transport.senseConfiguration(_number, reply, e);
                    });
}

// Sends the command on a rescan or when `previous` holds no identify reply; otherwise copyOrSend
// duplicates that reply without contacting the controller.
int ZK_logical_disk::do_identify_logical_drive(const TesselonBmicTransport &transport, bool rescan,
                                               const ZK_logical_disk *previous)
{
    tesselon_error_info_t error{};
    return copyOrSend(_identify, previous ? previous->_identify.get() : nullptr, rescan, error,
                      [&](bmic_identify_logical_drive_t *reply, tesselon_error_info_t *e) {
                          return transport.identifyLogicalDrive(_number, reply, e);
                      });
}

int ZK_logical_disk::do_get_parity_group_data(const TesselonBmicTransport &transport, bool rescan,
                                              const ZK_logical_disk *previous)
{
    TesselonLogicalToleranceEnum tolerance = getTolerance();
    // Only RAID 50 and RAID 60 drives with mirror info have groups to fetch. For others this
    // succeeds without sending a command and without touching _parityData.
    if ((tolerance != TOLERANCE_RAID_50 && tolerance != TOLERANCE_RAID_60) ||
        !bmic_logical_drive_has_mirror_info(&configuration()))
        return 0;
    if (!rescan && previous) {
        _parityData.reset();
        _parityDataSize = 0;
        // A previous record without parity data is no error: this one then has none either. Only a
        // failed allocation gives -1.
        if (previous->_parityData && previous->_parityDataSize > 0) {
            _parityData.reset(std::malloc(previous->_parityDataSize));
            if (!_parityData)
                return -1;
            std::memcpy(_parityData.get(), previous->_parityData.get(), previous->_parityDataSize);
            _parityDataSize = previous->_parityDataSize;
        }
        return 0;
    }
    void *handedOut = nullptr;
    uint16_t size = 0;
    tesselon_error_info_t error{};
    int result = transport.parityGroups(_number, &handedOut, &size, &error);
    tesselon::MallocPtr<void> data(result == 0 ? handedOut : nullptr);
    if (!commandSucceeded(result, error))
        return -1;
    if (error.status == kStatusShortAnswer)
        return 0;  // a short answer keeps what the record held
    // The size is set while `data` still owns the buffer; after the move the test would see null
    // and give 0.
    _parityDataSize = data ? size : 0;
    _parityData = std::move(data);
    return 0;
}

// The one gate to the status reply: null unless the buffer covers the whole fixed structure, so
// callers test the pointer once and may then read any field of it.
const bmic_identify_logical_drive_status_t *ZK_logical_disk::status() const
{
    return _status && _statusSize >= sizeof(bmic_identify_logical_drive_status_t) ? _status.get() : nullptr;
}

const bmic_sense_configuration_t &ZK_logical_disk::configuration() const
{
    return _configuration ? *_configuration : kNoConfiguration;
}

const bmic_identify_logical_drive_t &ZK_logical_disk::identify() const
{
    return _identify ? *_identify : kNoIdentify;
}

int ZK_logical_disk::getConfiguration(bmic_sense_configuration_t *out) const
{
    if (out == nullptr || !_configuration)
        return -1;
    *out = *_configuration;
    return 0;
}

// Hands out a separate copy of the full variable-length reply, which the caller owns. Once both
// pointers are known to be valid the outputs are cleared, so they read null and 0 on failure.
int ZK_logical_disk::getLogicalDriveStatus(bmic_identify_logical_drive_status_t **out, uint32_t *size) const
{
    if (out == nullptr || size == nullptr)
        return -1;
    *out = nullptr;
    *size = 0;
    if (!_status)
        return -1;
    *out = static_cast<bmic_identify_logical_drive_status_t *>(
        bmic_copy_var_struct_pointer(_status.get(), _statusSize));
    if (*out == nullptr)
        return -1;
    *size = _statusSize;
    return 0;
}

void ZK_logical_disk::get_rebuilding_drive_bitmap(bmic_drive_bitmap_t *out) const
{
    if (out == nullptr)
        return;
    *out = bmic_drive_bitmap_t{};
    // Without a status the caller gets the empty bitmap set just above.
    if (status())
        bmic_get_rebuilding_disk_bitmap(status(), out);
}

int ZK_logical_disk::getReplacedDriveID(int drive) const
{
    return status() ? bmic_replaced_phy_drive(status(), drive) : -1;
}

// Pass -1 to get the first data drive, then each result to get the next; a negative result ends
// the walk. The bitmap is derived from the configuration on every call, so no state is kept
// between calls.
int ZK_logical_disk::next_data_disk_index(int index) const
{
    bmic_drive_bitmap_t data{};
    bmic_get_data_disk_bitmap(&configuration(), &data);
    return bmic_next_disk(&data, index);
}

int ZK_logical_disk::next_spare_disk_index(int index) const
{
    bmic_drive_bitmap_t spares{};
    bmic_get_spare_disk_bitmap(&configuration(), &spares);
    return bmic_next_disk(&spares, index);
}

// Counts one group at a time, spares or data drives; getTolerance relies on the data count alone.
int ZK_logical_disk::countDrives(bool spares) const
{
    bmic_drive_bitmap_t bitmap{};
    if (spares)
        bmic_get_spare_disk_bitmap(&configuration(), &bitmap);
    else
        bmic_get_data_disk_bitmap(&configuration(), &bitmap);
    return countBits(bitmap);
}

uint64_t ZK_logical_disk::blocksPerDrive() const
{
    uint32_t blocks = configuration().blocks_per_drive.value();
    // All ones in the 32-bit field means the count did not fit and the 64-bit field holds it.
    return blocks == kAllOnes32 ? configuration().blocks_per_drive_64.value() : blocks;
}

uint64_t ZK_logical_disk::firstBlock() const
{
    // The choice hangs on the block count, not on first_block itself: when the count is in its
    // wide field, the start is read from its wide field too.
    if (configuration().blocks_per_drive.value() == kAllOnes32)
        return configuration().first_block_64.value();
    return configuration().first_block.value();
}

uint64_t ZK_logical_disk::remainingBlocks() const
{
    const bmic_identify_logical_drive_status_t *s = status();
    if (!s)
        return 0;
    uint32_t remaining = s->blocks_remaining.value();
    if (remaining != kAllOnes32)
        return remaining;
    // The wide count comes in two halves, joined after widening so the shift does not lose bits:
    // high 1 and low 5 give 4294967301.
    return s->blocks_remaining_low.value() | (uint64_t{s->blocks_remaining_high.value()} << 32);
}

uint32_t ZK_logical_disk::getBlockSize() const { return identify().block_size.value(); }

uint64_t ZK_logical_disk::getTotalBlocks() const
{
    uint32_t total = identify().total_blocks.value();
    // Follows the same all-ones rule as remainingBlocks, with the halves taken from the identify
    // reply.
    if (total != kAllOnes32)
        return total;
    return identify().total_blocks_low.value() | (uint64_t{identify().total_blocks_high.value()} << 32);
}

std::string ZK_logical_disk::getDriveLabel() const
{
    // The label may run to the end of the reply.
    const auto *reply = reinterpret_cast<const char *>(&identify());
    // Measured from the start of the whole reply, so the text length is limited by the reply's end
    // and not by the declared size of the label field.
    std::size_t at = offsetof(bmic_identify_logical_drive_t, label);
    return fieldText(reply + at, sizeof(bmic_identify_logical_drive_t) - at);
}

std::string ZK_logical_disk::getSerialNumber() const
{
    static const char kHex[] = "0123456789abcdef";
    std::string serial;
    for (uint8_t b : identify().unique_id) {
        // High half first and leading zeroes kept, so each byte gives exactly two characters: 0x0A
        // becomes "0a".
        serial += kHex[b >> 4];
        serial += kHex[b & 0x0F];
    }
    return serial;
}

uint64_t ZK_logical_disk::getStripeSize() const
{
    // Widened before multiplying, so the byte count is formed in 64 bits: 512 blocks of 512 bytes
    // give 262144.
    return uint64_t{bmic_compute_stripe_size_in_blocks(&configuration())} * getBlockSize();
}

// The fault-tolerance code picks the family and, for codes 1, 3 and 5, the variant picks the level
// within it; a variant not listed there reads as unknown. It uses the stored configuration only,
// so it can be called in the middle of a refresh once that has been read.
TesselonLogicalToleranceEnum ZK_logical_disk::getTolerance() const
{
    const bmic_sense_configuration_t &c = configuration();
    uint8_t variant = c.raid_variant;
    switch (c.fault_tolerance.value()) {
    case 0:
        return TOLERANCE_RAID_0;
    case 1:
        return variant == 2 || variant == 3 ? TOLERANCE_RAID_4 : TOLERANCE_UNKNOWN;
    case 2:
        // The same code covers both mirror levels and the data drives decide: 2 give RAID 1, 4
        // give RAID 1+0. Spares are not counted.
        return countDrives(false) >= 3 ? TOLERANCE_RAID_1_0 : TOLERANCE_RAID_1;
    case 3:
        if (variant == 2 || variant == 3)
            return TOLERANCE_RAID_5;
        if (variant == 4 || variant == 5 || variant == 7 || variant == 16)
            return TOLERANCE_RAID_50;
        return TOLERANCE_UNKNOWN;
    case 4:
        return TOLERANCE_RAID_5_1;
    case 5:
        return variant == 2 ? TOLERANCE_RAID_6 : variant == 7 ? TOLERANCE_RAID_60 : TOLERANCE_UNKNOWN;
    case 6:
        // Subtracted as int so that a smaller first count gives a negative number instead of
        // wrapping. Counts 3 and 1 differ by 2 and give the RAID 10 form; 2 and 1 differ by 1 and
        // give the RAID 1 form.
        return int{c.mirror_count_a.value()} - int{c.mirror_count_b.value()} > 1 ? TOLERANCE_RAID_10_TRV
                                                                                  : TOLERANCE_RAID_1_TRV;
    case 128:
        return TOLERANCE_RAID_RAM;
    default:
        return TOLERANCE_UNKNOWN;
    }
}

// Codes 0 and 1 are refined by the erase state and the member drives' paths; the others are looked
// up in kStatusByCode. The order of tests matters: a queued or running erase is reported ahead of
// path errors or failure.
TesselonLogicalDiskStatusEnum ZK_logical_disk::getStatus() const
{
    const bmic_identify_logical_drive_status_t *s = status();
    if (!s)
        return LD_STATUS_UNKNOWN;
    // Without a page the erase state counts as 0, which matches none of the erase tests below.
    int erase = _page ? _page->get_logical_drive_erase_status(_number) : 0;
    switch (s->status) {
    case 0:
        // For a drive with code 0 the page's erase state counts only when the reply's own flag
        // agrees.
        if ((s->erase_flags & kEraseInvolved) && isQueuedOrRunning(erase))
            return LD_STATUS_ERASE_IN_PROGRESS;
        if (physPathsInErrorCount() > 0)
            return LD_STATUS_PATH_IN_ERROR;
        return LD_STATUS_OK;
    case 1:
        if (isQueuedOrRunning(erase))
            return LD_STATUS_ERASE_IN_PROGRESS;
        // Only the low three bits are compared, so an erase value of 11 (binary 1011) also counts
        // as completed.
        if ((erase & 7) == 3)
            return LD_STATUS_ERASE_COMPLETED;
        return allPhysPathsFailed() ? LD_STATUS_FAILED_ALL_PATHS : LD_STATUS_FAILED;
    default:
        // The table ends at code 26; the bound check turns 27 and above into unknown instead of
        // reading past it.
        return s->status < std::size(kStatusByCode) ? kStatusByCode[s->status] : LD_STATUS_UNKNOWN;
    }
}

int ZK_logical_disk::getPercentComplete() const
{
    const bmic_identify_logical_drive_status_t *s = status();
    // Only recovering (5), expanding (10) and erasing (15) have progress to report; -1 tells the
    // caller there is none, unlike 0, which means just begun.
    if (!s || (s->status != 5 && s->status != 10 && s->status != 15))
        return -1;
    uint64_t perDrive = blocksPerDrive();
    uint64_t remaining = remainingBlocks();
    // More blocks left than a drive holds: nothing is done yet.
    if (perDrive == 0 || remaining >= perDrive)
        return 0;
    // The product is formed in 128 bits so large block counts cannot overflow it. With 250 of 1000
    // blocks left the result is 100 - 25 = 75. The share left is rounded down, so 999 of 1000 left
    // already gives 1.
    return 100 - static_cast<int>(static_cast<unsigned __int128>(remaining) * 100 / perDrive);
}

// Serves status 18 alone, which getPercentComplete leaves out. It returns 0 both for other states
// and for no progress, so callers must check the status to tell them apart.
float ZK_logical_disk::getRapidParityPercentComplete() const
{
    const bmic_identify_logical_drive_status_t *s = status();
    if (!s || s->status != 18)
        return 0.0f;
    uint64_t perDrive = blocksPerDrive();
    uint64_t remaining = remainingBlocks();
    // Also keeps the division below from having a zero divisor.
    if (perDrive == 0 || remaining >= perDrive)
        return 0.0f;
    float done = 100.0f - static_cast<float>(remaining) / static_cast<float>(perDrive) * 100.0f;
    return std::clamp(done, 0.0f, 100.0f);
}

uint64_t ZK_logical_disk::getConsumedPhysicalBytes() const
{
    // The count is widened first so the whole product is formed in 64 bits. Spares count as fully
    // used, and the result is 0 while _physicalBlockSize has its starting value.
    return uint64_t(countDrives(false) + countDrives(true)) * blocksPerDrive() * _physicalBlockSize;
}

uint64_t ZK_logical_disk::find_highest_block_used(int drive) const
{
    bmic_drive_bitmap_t data{}, spares{};
    bmic_get_data_disk_bitmap(&configuration(), &data);
    bmic_get_spare_disk_bitmap(&configuration(), &spares);
    // A drive that is neither data drive nor spare of this logical drive has no block used by it.
    if (!bmic_disk_in_bitmap(&data, drive) && !bmic_disk_in_bitmap(&spares, drive))
        return 0;
    uint64_t end = firstBlock() + blocksPerDrive();
    // The last block is one before the end: a start of 100 with 50 blocks per drive gives 149. The
    // zero test prevents wrapping to the largest 64-bit value.
    return end == 0 ? 0 : end - 1;
}

TesselonLogicalDiskVolCacheStateEnum ZK_logical_disk::getCacheVolumeCacheState() const
{
    // The whole byte is compared, so a value with two of these bits set, such as 3, falls to the
    // default.
    switch (configuration().cache_state) {
    case 1:
        return VOL_CACHE_STATE_FULLY_FUNCTIONAL;
    case 2:
        return VOL_CACHE_STATE_LIMITED;
    case 4:
        return VOL_CACHE_STATE_CACHE_LUN_OFFLINE;
    case 8:
        return VOL_CACHE_STATE_PRIMARY_LUN_OFFLINE;
    case 16:
        return VOL_CACHE_STATE_NOT_CONFIGURED;
    case 32:
        return VOL_CACHE_STATE_FLUSHED_FROM_DDR;
    case 64:
        // A state the value records name no text for: it reads as illegal.
        return static_cast<TesselonLogicalDiskVolCacheStateEnum>(8);
    default:
        return VOL_CACHE_STATE_OTHER;
    }
}

uint16_t ZK_logical_disk::getRelatedLUN() const { return configuration().related_lun.value(); }

TesselonLogicalDiskVolumeTypeEnum ZK_logical_disk::getLogicalVolumeType() const
{
    switch (configuration().volume_type) {
    case 1:
        return LD_VOLUME_TYPE_CACHE;
    case 2:
        return LD_VOLUME_TYPE_DATA;
    default: {
        // The controller's flag decides only for a type that is neither 1 nor 2. Without a page or
        // its identify reply the type stays unknown.
        const bmic_identify_controller_t *ic = _page ? _page->identifyController() : nullptr;
        return ic && (ic->volume_flags & kVolumeTypeFallback) ? LD_VOLUME_TYPE_OTHER : LD_VOLUME_TYPE_UNKNOWN;
    }
    }
}

// Support is a property of the controller and is tested first; the drive's own enable bit means
// something only when the controller has the feature.
TesselonLogicalSSDVelothStatusEnum ZK_logical_disk::getSSDVelothStatus() const
{
    const bmic_identify_controller_t *ic = _page ? _page->identifyController() : nullptr;
    if (!ic)
        return VELOTH_UNKNOWN;
    if (!(ic->extended_flags.value() & kVelothSupported))
        return VELOTH_OTHER;
    return (configuration().accel_flags & kVelothEnabled) ? VELOTH_ENABLED : VELOTH_DISABLED;
}

bool ZK_logical_disk::getAtLeastOneSpareAvailable() const
{
    // A record without a status answers false, the same as a drive with no spare available.
    return status() && (status()->spare_flags & kSpareAvailable);
}

EncryptionLDStatusEnum ZK_logical_disk::getEncryptionStatus() const
{
    // Kept apart from not encrypted, so a missing status is not taken for a statement about the
    // drive.
    if (!status())
        return LD_ENCRYPTION_UNKNOWN;
    return (status()->encryption_flags & kLogicalDriveEncrypted) ? LD_ENCRYPTION_ENCRYPTED
                                                                 : LD_ENCRYPTION_NOT_ENCRYPTED;
}

bool ZK_logical_disk::getDeleteable() const { return _page && _page->getDeleteable(_number); }

std::vector<BMIC_drive_to_parity_group_tuple> ZK_logical_disk::getBMICDriveToParityGroupTuples() const
{
    std::vector<BMIC_drive_to_parity_group_tuple> tuples;
    if (!_parityData)
        return tuples;
    for (int d = next_data_disk_index(-1); d >= 0; d = next_data_disk_index(d)) {
        int group = 0;
        // A data drive whose group cannot be found is left out, so the list may be shorter than
        // the data drive count.
        if (bmic_get_mirror_drive_pair_or_drive_group(_parityData.get(), _parityDataSize, d, &group) == 0)
            tuples.push_back({static_cast<uint16_t>(d), static_cast<uint16_t>(group)});
    }
    return tuples;
}

// Walks the data drives, then the spares, and looks up each one's record in the page. It sums
// paths and failed paths and keeps the smallest per-drive counts: drives with 2 and 1 paths give a
// total of 3 and a fewest of 1.
void ZK_logical_disk::memberPaths(int &all, int &failed, int &fewestPaths, int &fewestWorking) const
{
    all = failed = 0;
    fewestPaths = fewestWorking = kNoCount;
    if (!_page)
        return;
    auto visit = [&](int drive) {
        ZK_physical_disk disk;
        // The page takes 16-bit drive numbers, so a larger one is skipped rather than cut down to
        // some other drive's number. Drives the page has no record of add nothing to the totals or
        // the minimums.
        if (drive > 0xFFFF || _page->get_ZK_physical_disk(static_cast<uint16_t>(drive), &disk) != 0)
            return;
        int paths = 0, errors = 0, working = 0;
        disk.countPaths(paths, errors, working);
        all += paths;
        failed += errors;
        fewestPaths = std::min(fewestPaths, paths);
        fewestWorking = std::min(fewestWorking, working);
    };
    for (int d = next_data_disk_index(-1); d >= 0; d = next_data_disk_index(d))
        visit(d);
    for (int s = next_spare_disk_index(-1); s >= 0; s = next_spare_disk_index(s))
        visit(s);
}

// Builds the counts anew on each call, so it follows the page's current drive records.
int ZK_logical_disk::physPathsInErrorCount() const
{
    int all, failed, fewestPaths, fewestWorking;
    memberPaths(all, failed, fewestPaths, fewestWorking);
    return failed;
}

bool ZK_logical_disk::allPhysPathsFailed() const
{
    int all, failed, fewestPaths, fewestWorking;
    memberPaths(all, failed, fewestPaths, fewestWorking);
    return failed == all;
}

// The weakest member decides: one drive with a single path makes the whole logical drive not
// configured for multipath, however many paths the others have.
TesselonLogicalDriveMultiPathAccess ZK_logical_disk::getMultiPathAccess() const
{
    if (!_page || !_page->multiPathSupported())
        return MULTIPATH_NOT_SUPPORTED;
    int all, failed, fewestPaths, fewestWorking;
    memberPaths(all, failed, fewestPaths, fewestWorking);
    if (fewestPaths < 2)
        return MULTIPATH_NOT_CONFIGURED;
    // Every counted drive has at least two paths here, so the working ones decide: with fewest 2
    // paths but only 1 working, the access is not redundant.
    return fewestWorking > 1 ? MULTIPATH_REDUNDANT : MULTIPATH_NON_REDUNDANT;
}
