/*
 * Refreshes the record of one physical drive from the controller and decodes it into the values
 * callers ask for. An update picks a transport, fetches the identify reply and then, for a drive
 * in service, fetches or carries over the raw statistics and decodes them into counters. The
 * getters decode the kept identify reply at the time of the call, reading a blank one when there
 * is none. Several also ask the bound page for controller-wide facts, so their answers depend on
 * the page as well as on the last update.
 */
#include "ZK_physical_disk.h"

#include "TesselonBmicTransport.h"
#include "TesselonControllerPrivateData.h"
#include "TesselonReplyDecode.h"
#include "qvbmic.h"

#include <cstring>

namespace {

// Identify-physical-device bits.
constexpr uint8_t kInService = 0x01;      // status flags (103)
constexpr uint8_t kWideBus = 0x04;        // status flags
constexpr uint8_t kPredictiveMask = 0x07; // config flags (104): all three set
constexpr uint8_t kDataDrive = 0x20;      // config flags
constexpr uint8_t kSpareDrive = 0x40;     // config flags
constexpr uint16_t kEraseApplies = 0x18;  // drive flags (1222): bits 3 and 4 together
constexpr uint16_t kHasGasGauge = 0x400;  // drive flags
constexpr uint8_t kAuthenticMarker = 0x80;
constexpr uint8_t kAuthPassed = 1;
// Inverted compared with the three bits below: set means the drive lacks the feature, while those
// are set when the method is available.
constexpr uint8_t kSanitizeNotSupported = 0x80;
constexpr uint8_t kCryptoScrambleErase = 0x04;
constexpr uint8_t kBlockErase = 0x02;
constexpr uint8_t kOverwriteErase = 0x01;
constexpr uint32_t kDriveEncrypted = 0x02;
constexpr uint16_t kWearOutBit = 0x80;
constexpr uint16_t kWearOutLimit = 10000;

// Stands in when no identify reply is held, so getters need no null check. Its zero status flags
// make such a drive read as out of service, and getStatus() then ends at DISK_STATUS_ERROR.
const bmic_identify_physical_device_t kNoIdentify{};

bool isPrintable(unsigned char c) { return c >= 0x20 && c < 0x7F; }

// Failure reasons the controller defines; 9 is reported as 10, anything
// else as "none given".
TesselonPhysicalDiskLastFailureReasonEnum failureReason(uint8_t code)
{
    // Both ends of a range count, so 8 and 10 keep their own value, while 9 falls between two
    // ranges and is handled below. Codes such as 44 to 47 match nothing and end as
    // LAST_FAILURE_UNKNOWN.
    auto in = [code](int from, int to) { return code >= from && code <= to; };
    if (in(1, 8) || in(10, 43) || in(48, 56) || in(64, 66) || in(128, 131))
        return static_cast<TesselonPhysicalDiskLastFailureReasonEnum>(code);
    if (code == 9)
        return static_cast<TesselonPhysicalDiskLastFailureReasonEnum>(10);
    return LAST_FAILURE_UNKNOWN;
}

}  // namespace

ZK_physical_disk::ZK_physical_disk() : ZK_physical_disk(nullptr) {}

// Without a number the record holds ZK_DRIVE_NUMBER_NOT_SET, and the commands would be sent with
// that value. A real number has to be in place before update_all().
ZK_physical_disk::ZK_physical_disk(TesselonControllerPrivateData *page)
    : ZK_physical_disk(page, ZK_DRIVE_NUMBER_NOT_SET, 0)
{
}

ZK_physical_disk::ZK_physical_disk(TesselonControllerPrivateData *page, uint16_t driveNumber,
                                   uint16_t driveNumberOffset)
    : _driveNumber(driveNumber),
      _driveNumberOffset(driveNumberOffset),
      _statistics{},
      _hasStatistics(0),
      _isActiveSpare(false),
      _page(page),
      _diskStatistics{},
      _rebuilding(false),
      _isHotSwappable(true)
{
}

// Copies the identify reply itself, so the two records don't share a buffer. The page binding is
// dropped: until the copy gets a page, the gas gauge and authentication getters answer "not
// supported" and getRemainingBlocks() counts no block as used.
ZK_physical_disk::ZK_physical_disk(const ZK_physical_disk &other)
    : _driveNumber(other._driveNumber),
      _driveNumberOffset(other._driveNumberOffset),
      _identify(replyCopy(other._identify)),
      _statistics(other._statistics),
      _hasStatistics(other._hasStatistics),
      _isActiveSpare(other._isActiveSpare),
      _page(nullptr),
      _diskStatistics(other._diskStatistics),
      _rebuilding(other._rebuilding),
      _isHotSwappable(true)
{
}

// The target keeps the page it is already bound to, so a record can take over another's data
// without moving to another controller page.
ZK_physical_disk &ZK_physical_disk::operator=(const ZK_physical_disk &other)
{
    if (this == &other)
        return *this;
    _driveNumber = other._driveNumber;
    _driveNumberOffset = other._driveNumberOffset;
    _identify = replyCopy(other._identify);
    _statistics = other._statistics;
    _hasStatistics = other._hasStatistics;
    _isActiveSpare = other._isActiveSpare;
    _diskStatistics = other._diskStatistics;
    _rebuilding = other._rebuilding;
    return *this;
}

ZK_physical_disk::~ZK_physical_disk() = default;

// Both overloads differ just in how the controller is reached; the sequence of commands is the
// same in _update_all(). This one has an open descriptor and passes no node name.
int ZK_physical_disk::update_all(int fd, const unsigned char *lun, bool rescan, const ZK_physical_disk *previous)
{
    return _update_all(TesselonBmicTransport::deviceNode(nullptr, fd, lun), rescan, previous);
}

int ZK_physical_disk::update_all(vmk_MgmtUserHandle handle, int slot, bool rescan, const ZK_physical_disk *previous)
{
    return _update_all(TesselonBmicTransport::native(handle, slot), rescan, previous);
}

// The reply goes straight into _identify, with the previous record's reply offered as the
// fallback. A result of 0 has to mean that _identify is set, because _update_all() dereferences it
// without a check.
int ZK_physical_disk::identify_physical_device(const TesselonBmicTransport &transport,
                                               const ZK_physical_disk *previous)
{
    tesselon_error_info_t error{};
    return sendInto(_identify, previous ? previous->_identify.get() : nullptr, error,
                    [&](bmic_identify_physical_device_t *reply, tesselon_error_info_t *e) {
                        // The number and its offset are joined with OR, which equals their sum
                        // only while they share no bits. The statistics command and the page
                        // lookups take the bare _driveNumber instead.
                        return transport.identifyPhysicalDevice(_driveNumber | _driveNumberOffset, reply, e);
                    });
}

int ZK_physical_disk::_update_all(const TesselonBmicTransport &transport, bool rescan,
                                  const ZK_physical_disk *previous)
{
    // Sent on every update, rescan or not, since the in-service test below needs fresh status
    // flags. Its failure is the one that makes the whole update fail.
    if (identify_physical_device(transport, previous) != 0)
        return -1;
    // A drive out of service answers no statistics; its decoded counters
    // stay as they were.
    if (!(_identify->status_flags & kInService)) {
        _hasStatistics = 0;
        return 0;
    }
    if (rescan) {
        // Cleared first, so that fields a short answer doesn't fill read as zero and not as the
        // values of an earlier refresh.
        _statistics = bmic_monitor_performance_statistics_t{};
        tesselon_error_info_t error{};
        int result = transport.senseStatistics(_driveNumber, &_statistics, &error);
        // Losing the statistics does not fail the update: the identify reply is good, so the
        // result is still 0 and _hasStatistics alone records the loss.
        if (!commandSucceeded(result, error)) {
            _hasStatistics = 0;
            return 0;
        }
        // A short answer has passed the success test above. With a previous record its complete
        // statistics are preferred; without one the zero-padded partial reply is kept and decoded.
        if (error.status == kStatusShortAnswer && previous) {
            _statistics = previous->_statistics;
            _hasStatistics = previous->_hasStatistics;
            return 0;
        }
        _hasStatistics = 1;
    } else if (previous) {
        // Without a rescan no statistics command is sent. The raw reply and its flag carry over
        // from the previous record, or this record's own stay when there is none, and are decoded
        // again below.
        _statistics = previous->_statistics;
        _hasStatistics = previous->_hasStatistics;
    }
    decodeStatistics();
    return 0;
}

// Depends on _statistics alone, so it can be run again after any change to the raw reply. Sector,
// seek and ECC counts are taken as the reply gives them; the others pass through counter64() or
// counter64_16(), chosen per field, and that choice must be kept when a field is added.
void ZK_physical_disk::decodeStatistics()
{
    const bmic_monitor_performance_statistics_t &s = _statistics;
    TesselonDiskStats &d = _diskStatistics;
    d.AbortedCommands = counter64_16(s.aborted_commands.value());
    d.BadTargetErrors = counter64_16(s.bad_target_errors.value());
    d.ECCRecoveredReadErrors = s.ecc_recovered_read_errors.value();
    d.FormatErrors = counter64_16(s.format_errors.value());
    d.HardReadErrors = counter64(s.hard_read_errors.value());
    d.HardWriteErrors = counter64(s.hard_write_errors.value());
    d.HardwareErrors = counter64_16(s.hardware_errors.value());
    d.HotPlugCount = counter64(s.hot_plug_count.value());
    d.MediaFailures = counter64_16(s.media_failures.value());
    d.NotReadyErrors = counter64(s.not_ready_errors.value());
    d.OtherTimeOuts = counter64_16(s.other_timeouts.value());
    d.SCSIBusFaults = counter64(s.scsi_bus_faults.value());
    d.SectorsRead = s.sectors_read.value();
    d.SectorsWritten = s.sectors_written.value();
    d.SeekCount = s.seek_count.value();
    d.SeekErrors = s.seek_errors.value();
    d.SpinUpErrors = counter64_16(s.spin_up_errors.value());
    d.DRQTimeOuts = counter64_16(s.drq_timeouts.value());
    d.RetryRecoveredReadErrors = counter64(s.retry_recovered_read_errors.value());
    d.RetryRecoveredWriteErrors = counter64(s.retry_recovered_write_errors.value());
    d.FailedReadRecovers = counter64_16(s.failed_read_recovers.value());
    d.FailedWriteRecovers = counter64_16(s.failed_write_recovers.value());
    d.ServiceHours = counter64(s.service_minutes.value()) / 60;
}

const bmic_identify_physical_device_t &ZK_physical_disk::identify() const
{
    return _identify ? *_identify : kNoIdentify;
}

int ZK_physical_disk::getBox() const { return identify().box; }
int ZK_physical_disk::getBay() const { return identify().bay; }
int ZK_physical_disk::getEnclosureBoxNumber() const { return identify().enclosure_box; }
std::string ZK_physical_disk::getPort() const { return fieldText(identify().port); }

// Stops at the first unprintable byte or at the end of the field, so the field needs no
// terminating zero. Spaces count as printable and stay in the result.
std::string ZK_physical_disk::getSerialNumber() const
{
    const char *serial = identify().serial_number;
    std::size_t n = 0;
    while (n < sizeof identify().serial_number && isPrintable(static_cast<unsigned char>(serial[n])))
        ++n;
    return std::string(serial, n);
}

// Unlike the serial number, this skips unwanted bytes and reads on, and it drops spaces anywhere
// in the field: "AB 12" becomes "AB12".
std::string ZK_physical_disk::getModel() const
{
    std::string model;
    for (char c : identify().model)
        if (isPrintable(static_cast<unsigned char>(c)) && c != ' ')
            model += c;
    return model;
}

std::string ZK_physical_disk::getManufacturer() const { return fieldText(identify().vendor); }

// When "QV" occurs in the field, the result is at most four characters starting there, so "ABQV12"
// gives "QV12". Otherwise the whole text is returned.
std::string ZK_physical_disk::getFirmWareRevision() const
{
    std::string revision = fieldText(identify().firmware_revision);
    std::size_t at = revision.find("QV");
    return at == std::string::npos ? revision : revision.substr(at, 4);
}

// Falls back to 512 without a reply, where the blank reply would give 0 and break callers that
// divide by the block size.
uint32_t ZK_physical_disk::getBlockSize() const { return _identify ? _identify->block_size.value() : 512; }

// All ones in the 32-bit count means that it doesn't fit there, and the 64-bit field holds the
// real count. Smaller drives are read from the 32-bit field alone.
uint64_t ZK_physical_disk::getTotalBlocks() const
{
    uint32_t total = identify().total_blocks.value();
    return total == kAllOnes32 ? identify().total_blocks_64.value() : total;
}

uint64_t ZK_physical_disk::getRemainingBlocks() const
{
    // The page is asked because usage belongs to the logical drives, not to this drive's reply. A
    // highest block of 0 means that no logical drive uses the disk.
    uint64_t highest = _page ? _page->find_highest_block_used(_driveNumber) : 0;
    uint64_t total = getTotalBlocks();
    uint64_t reserved = identify().reserved_blocks.value();
    // Blocks 0 to `highest` are in use when a logical drive uses any.
    uint64_t used = highest == 0 ? 0 : highest + 1;
    // The tests run in this order so that nothing wraps: first the +1 above, then each
    // subtraction. With 1000 blocks, 100 reserved and 499 the highest in use, used is 500 and 400
    // remain; with 950 reserved the result is 0, not a huge number.
    if (used < highest || used > total || reserved > total - used)
        return 0;
    return total - used - reserved;
}

TesselonPhysicalDiskInterfaceEnum ZK_physical_disk::getInterface() const
{
    switch (identify().interface_type) {
    case 0:
        return DISK_INTERFACE_PARALLEL;
    case 1:
        return DISK_INTERFACE_SATA;
    case 2:
        return DISK_INTERFACE_SAS;
    default:
        return DISK_INTERFACE_UNKNOWN;
    }
}

// The wide bit is looked at for parallel drives only; serial drives report one fixed width
// whatever that bit says.
TesselonPhysicalDiskNegotiatedDataWidthEnum ZK_physical_disk::getNegotiatedWidth() const
{
    switch (getInterface()) {
    case DISK_INTERFACE_PARALLEL:
        return (identify().status_flags & kWideBus) ? NEGOTIATED_WIDTH_WIDE : NEGOTIATED_WIDTH_NARROW;
    case DISK_INTERFACE_SATA:
    case DISK_INTERFACE_SAS:
        return NEGOTIATED_WIDTH_SERIAL;
    default:
        return NEGOTIATED_WIDTH_UNKNOWN;
    }
}

uint64_t ZK_physical_disk::getNegotiatedSpeed() const { return bmic_xfer_speed_bits_per_sec(&identify()); }

uint32_t ZK_physical_disk::getDriveRotationalSpeed() const { return identify().rotational_speed.value(); }

// The letter may be in either of the first two characters, so "1I" is internal and "2E" external.
// External is tested first and wins if both kinds of letter appear.
TesselonPhysicalDiskPlacementEnum ZK_physical_disk::getPlacement() const
{
    const char *port = identify().port;
    auto either = [port](char c) { return port[0] == c || port[1] == c; };
    if (either('E') || either('X'))
        return DISK_PLACEMENT_EXTERNAL;
    if (either('I'))
        return DISK_PLACEMENT_INTERNAL;
    return DISK_PLACEMENT_UNKNOWN;
}

TesselonPhysicalDiskConfigEnum ZK_physical_disk::getConfiguration() const
{
    // The spare bit is tested first, so a drive with both bits set is reported as a spare.
    uint8_t flags = identify().config_flags;
    if (flags & kSpareDrive)
        return DISK_CONFIG_SPARE;
    if (flags & kDataDrive)
        return DISK_CONFIG_DATA;
    return DISK_CONFIG_UNCONFIGURED;
}

TesselonPhysicalDiskLastFailureReasonEnum ZK_physical_disk::getLastFailureReason() const
{
    return failureReason(identify().last_failure_reason);
}

// Needs the page, the controller and the drive to agree. The two getters below rely on it and
// differ in their "not supported" value: 0 for the hours, -1 for the percentage, where 0 is a
// valid reading.
bool ZK_physical_disk::getSupportsGasGauge() const
{
    return _page && _page->supports_gas_gauge() && (identify().drive_flags.value() & kHasGasGauge);
}

uint64_t ZK_physical_disk::getTotalPowerOnHours() const
{
    return getSupportsGasGauge() ? identify().power_on_hours.value() : 0;
}

int ZK_physical_disk::getPercentEnduranceUsed() const
{
    return getSupportsGasGauge() ? identify().percent_endurance_used.value() : -1;
}

EncryptionPDStatusEnum ZK_physical_disk::getEncryptionStatus() const
{
    return (identify().encryption_flags.value() & kDriveEncrypted) ? PD_ENCRYPTION_ENCRYPTED
                                                                   : PD_ENCRYPTION_NOT_ENCRYPTED;
}

bool ZK_physical_disk::getSanitizeEraseSupported() const
{
    return !(identify().erase_capabilities & kSanitizeNotSupported);
}
bool ZK_physical_disk::getCryptoScrambleEraseSupported() const
{
    return identify().erase_capabilities & kCryptoScrambleErase;
}
bool ZK_physical_disk::getBlockEraseSupported() const { return identify().erase_capabilities & kBlockErase; }
bool ZK_physical_disk::getOverWriteEraseSupported() const { return identify().erase_capabilities & kOverwriteErase; }

// Passing takes both the marker and the result. The firmware revision getters below return -1
// until this holds.
bool ZK_physical_disk::passedAllAuthentication() const
{
    return _page && _page->getSupportsCadrelAuthentication() && identify().carrier_auth_result == kAuthPassed &&
           identify().carrier_auth_marker == kAuthenticMarker;
}

int ZK_physical_disk::getCadrelAppFWRev() const
{
    return passedAllAuthentication() ? identify().carrier_app_fw_rev : -1;
}

int ZK_physical_disk::getCadrelBootLoaderFWRev() const
{
    return passedAllAuthentication() ? identify().carrier_boot_fw_rev : -1;
}

TesselonPhysicalDiskAuthStatusEnum ZK_physical_disk::getCadrelAuthStatus() const
{
    if (!_page || !_page->getSupportsCadrelAuthentication())
        return CADREL_AUTH_NOT_SUPPORTED;
    uint8_t marker = identify().carrier_auth_marker;
    uint8_t result = identify().carrier_auth_result;
    if (marker == kAuthenticMarker && result == kAuthPassed)
        return CADREL_AUTH_PASSED;
    // A wrong marker makes the result meaningless, and a result of 0 is treated the same way. With
    // the right marker, a result such as 2 falls through to CADREL_AUTH_OTHER.
    if (marker != kAuthenticMarker || result == 0)
        return CADREL_AUTH_NOT_AUTHENTIC;
    return CADREL_AUTH_OTHER;
}

std::vector<TesselonPhysicalPath> ZK_physical_disk::getPaths() const
{
    const bmic_identify_physical_device_t &r = identify();
    return pathList(r.path_present, r.path_failed, r.active_path, r.path_ports, r.path_boxes, r.port,
                    static_cast<unsigned int>(getBox()));
}

// Failed and working add up to all, except for a drive with no path bits, which counts as one path
// in neither group. Callers must not derive one count from the other two.
void ZK_physical_disk::countPaths(int &all, int &failed, int &working) const
{
    const bmic_identify_physical_device_t &r = identify();
    all = failed = working = 0;
    if (r.path_present == 0 && r.path_failed == 0) {
        all = 1;  // the unconfigured link: neither failed nor working
        return;
    }
    for (unsigned i = 0; i < 8; ++i) {
        // A path exists if either byte has its bit: present 0x01 and failed 0x02 make two paths,
        // not one.
        if (!((r.path_present | r.path_failed) & (1u << i)))
            continue;
        ++all;
        const TesselonPhysicalPathStatusEnum status = pathStatus(r.path_failed, r.active_path, i);
        if (status == PATH_STATUS_ERROR)
            ++failed;
        else
            ++working;
    }
}

// The first matching condition wins, so the order is the priority: authentication, erase, wear,
// out of service, predictive failure, path trouble, rebuilding. Moving a test changes what a drive
// with several conditions reports.
TesselonPhysicalDiskStatusEnum ZK_physical_disk::getStatus() const
{
    const bmic_identify_physical_device_t &r = identify();
    if (_page && _page->getSupportsCadrelAuthentication() && r.carrier_auth_result != 0 &&
        r.carrier_auth_result != kAuthPassed) {
        // A const getter with a side effect: it raises a flag on the shared page, and nothing here
        // lowers it again. A result of 0 does not get here, though getCadrelAuthStatus() calls it
        // not authentic.
        _page->setUnauthenticatedDisksDetected(true);
        return DISK_STATUS_NOT_AUTHENTICATED;
    }
    uint16_t driveFlags = r.drive_flags.value();
    if ((driveFlags & kEraseApplies) == kEraseApplies) {
        // Just the low three bits hold the state, so a value of 10 reads as 2, in progress. Other
        // states, and a null page, fall through to the later tests.
        int erase = (_page ? _page->get_physical_drive_erase_status(_driveNumber) : 0) & 7;
        if (erase == 2)
            return DISK_STATUS_ERASE_IN_PROGRESS;
        if (erase == 3)
            return DISK_STATUS_ERASE_COMPLETED;
        if (erase == 1)
            return DISK_STATUS_QUEUED_FOR_ERASE;
    }
    // Applies to drives with a gauge behind a controller without gauge support, where
    // getPercentEnduranceUsed() gives -1. The identify-controller reply is required first, so that
    // its absence isn't taken for lack of support.
    uint16_t endurance = r.percent_endurance_used.value();
    if (_page && _page->hasIdentifyController() && !_page->supports_gas_gauge() && (driveFlags & kHasGasGauge) &&
        ((endurance & kWearOutBit) || endurance > kWearOutLimit))
        return DISK_STATUS_SSD_WEAR_OUT;
    // Any path bit on a drive out of service puts the blame on the paths; with none, the drive
    // itself is reported in error.
    if (!(r.status_flags & kInService))
        return (r.path_present || r.path_failed) ? DISK_STATUS_ERROR_ALL_PATHS : DISK_STATUS_ERROR;
    if ((r.config_flags & kPredictiveMask) == kPredictiveMask)
        return DISK_STATUS_PREDICTIVE_FAILURE;
    if (r.path_present && r.path_failed)
        return DISK_STATUS_PATH_IN_ERROR;
    // Tested last, so a rebuilding drive that also predicts failure or has a failed path shows
    // that problem instead.
    if (_rebuilding)
        return DISK_STATUS_REBUILDING;
    return DISK_STATUS_OK;
}
