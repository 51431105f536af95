/*
 * Keeps one page of a controller's raw replies and its logical drive, physical drive and enclosure
 * records, and refreshes them over a device node or a native handle. Both public refresh calls
 * build a transport and meet in one routine, which reads the controller-level replies first, then
 * the logical drives, the physical drives and the enclosures, because later steps take counts,
 * flags and drive bitmaps from earlier ones. A refresh may be given another page: without a
 * rescan, its replies and records are the starting point instead of fresh discovery. The getters
 * hand out copies of what the last refresh stored, and the array functions work out from the
 * logical drives which of them lies last on its drives.
 */
#include "TesselonControllerPrivateData.h"

#include "TesselonBmicTransport.h"
#include "TesselonReplyDecode.h"
#include "qvbmic.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr uint8_t kLogicalDriveCountExtended = 255;  // identify byte 0: the count is at 154
constexpr uint8_t kReportsEraseProgress = 0x02;      // identify byte 118
constexpr uint32_t kMultipathSupported = 0x20000;    // identify flags at 184
constexpr uint32_t kGasGaugeSupported = 0x1000;      // identify flags at 268
constexpr uint32_t kCarrierAuthSupported = 0x4000;   // identify flags at 268
// Both this limit and the enclosure limit below are inclusive: the loops test with <=, so up to
// 1024 logical drive numbers (0 to 1023) and 16 boxes (0 to 15) are tried.
constexpr int kLastLogicalDrive = 1023;
constexpr int kLastEnclosureBox = 15;
// Of a short erase-progress answer, the header is taken from the other page.
constexpr std::size_t kEraseProgressHeaderBytes = 24;
constexpr int32_t kSlotNotSet = -1;

// Returns -1 and leaves the destination untouched when the page holds no such reply or the caller
// passes no destination.
template <class Reply>
int copyReply(const std::unique_ptr<Reply> &reply, Reply *out)
{
    if (!reply || out == nullptr)
        return -1;
    *out = *reply;
    return 0;
}

}  // namespace

TesselonControllerPrivateData::TesselonControllerPrivateData()
    : _lunaddress{}, _slot(kSlotNotSet), _inquiry{}, _unauthenticatedDisksDetected(false)
{
}

// Runs the default constructor first, so the fields copyFrom does not set have defined values. The
// slot is one of them: a copy starts at -1 until set_controller_slot is called, whatever slot the
// source had.
TesselonControllerPrivateData::TesselonControllerPrivateData(const TesselonControllerPrivateData &other)
    : TesselonControllerPrivateData()
{
    copyFrom(other);
}

TesselonControllerPrivateData &TesselonControllerPrivateData::operator=(const TesselonControllerPrivateData &other)
{
    // Self-assignment has to be skipped, because copyFrom clears each record map before it walks
    // the source's map; with one and the same page the records would be lost.
    if (this != &other)
        copyFrom(other);
    return *this;
}

TesselonControllerPrivateData::~TesselonControllerPrivateData() = default;

void TesselonControllerPrivateData::copyFrom(const TesselonControllerPrivateData &other)
{
    std::memcpy(_lunaddress, other._lunaddress, sizeof _lunaddress);
    _identifyController = replyCopy(other._identifyController);
    _postedWriteStatus = replyCopy(other._postedWriteStatus);
    _senseSubsystemInfo = replyCopy(other._senseSubsystemInfo);
    _controllerParameters = replyCopy(other._controllerParameters);

    // The copies are bound to this page; the page also sets the flag a
    // record's own copy leaves at its default.
    _physicalDisks.clear();
    for (const auto &[drive, record] : other._physicalDisks) {
        ZK_physical_disk &copy = _physicalDisks.try_emplace(drive, record).first->second;
        copy.set_host_ctlrptr(this);
        copy.setIsHotSwappable(record.getIsHotSwappable());
    }
    _logicalDisks.clear();
    for (const auto &[number, record] : other._logicalDisks)
        _logicalDisks.try_emplace(number, record).first->second.set_host_ctlrptr(this);
    _enclosures.clear();
    for (const auto &[box, record] : other._enclosures)
        _enclosures.try_emplace(box, record).first->second.set_host_ctlrptr(this);

    std::memcpy(_inquiry, other._inquiry, sizeof _inquiry);
    _pciInfo = replyCopy(other._pciInfo);
    // The erase-progress buffer has a size known only to the library, so it is allocated and
    // copied through the library's size call. A buffer this page already has is reused. If
    // allocation fails the copy simply has no progress, and the erase status getters then answer
    // 0.
    if (!other._eraseProgress) {
        _eraseProgress.reset();
    } else {
        if (!_eraseProgress)
            _eraseProgress.reset(bmic_sense_erase_progress_allocate());
        if (_eraseProgress)
            std::memcpy(_eraseProgress.get(), other._eraseProgress.get(), bmic_sense_erase_progress_size());
    }
    _unauthenticatedDisksDetected = other._unauthenticatedDisksDetected;
}

// A null address is accepted and means the all-zero address.
void TesselonControllerPrivateData::set_controller_lunaddrbytes(const unsigned char *lun)
{
    if (lun)
        std::memcpy(_lunaddress, lun, sizeof _lunaddress);
    else
        std::memset(_lunaddress, 0, sizeof _lunaddress);
}

void TesselonControllerPrivateData::set_controller_slot(int slot) { _slot = slot; }

// This route addresses the controller by its LUN address, so set_controller_lunaddrbytes has to
// come first unless the zero address is meant.
int TesselonControllerPrivateData::update_controller(const char *deviceNode, int fd, bool rescan,
                                                     const TesselonControllerPrivateData *other)
{
    return _update_controller(TesselonBmicTransport::deviceNode(deviceNode, fd, _lunaddress), rescan, other);
}

// This route addresses the controller by slot and does not use the LUN address;
// set_controller_slot has to come first, also on a page made by copying another.
int TesselonControllerPrivateData::update_controller(vmk_MgmtUserHandle handle, bool rescan,
                                                     const TesselonControllerPrivateData *other)
{
    return _update_controller(TesselonBmicTransport::native(handle, _slot), rescan, other);
}

// Returns 0 on success and -1 as soon as a required step fails. Steps before the failing one have
// already stored their results, so after -1 the page can mix new and old content. The other page
// must be a different object, since the drive maps here are cleared before the other page's
// records are looked up.
int TesselonControllerPrivateData::_update_controller(const TesselonBmicTransport &transport, bool rescan,
                                                      const TesselonControllerPrivateData *other)
{
    try {
        if (do_get_pci_info(transport) != 0)
            return -1;
        // Cleared before the drives are refreshed, so that a value brought in by copyFrom does not
        // outlast this refresh.
        _unauthenticatedDisksDetected = false;
        tesselon_error_info_t error{};
        // The chain stops at the first failure, and its order matters. The identify reply comes
        // first because the erase-progress step reads its flags, and the drive and enclosure steps
        // read its counts. The posted-write status must be in place before the logical drives,
        // whose accelerator status is taken from it.
        if (do_identify_controller(transport, error, rescan, other) != 0 ||
            do_posted_write_status(transport, error, rescan, other) != 0 ||
            do_inquiry(transport, error, rescan, other) != 0 ||
            do_sense_subsystem_info(transport, error, rescan, other) != 0 ||
            do_sense_controller_parameters(transport, error, rescan, other) != 0 ||
            do_sense_erase_progress(transport, error, other) != 0)
            return -1;
        // Logical drives go before physical drives, because the set of physical drives to read is
        // built partly from the logical drives' configurations, and the active spares from their
        // status.
        if (update_logical_disks(transport, rescan, other) != 0)
            return -1;
        if (update_physical_disks(transport, rescan, other) != 0)
            return -1;
        // Needs both maps of this refresh: the logical drives say which drives are rebuilding, and
        // the physical records receive the flag.
        update_physical_disk_rebuild_status();
        if (update_enclosures(transport, rescan, other) != 0)
            return -1;
        return 0;
    } catch (const std::bad_alloc &) {
        // Running out of memory anywhere in the refresh is reported like any other failure, so no
        // std::bad_alloc leaves this routine.
        return -1;
    }
}

// Read on a controller's first refresh only: page copies carry it.
int TesselonControllerPrivateData::do_get_pci_info(const TesselonBmicTransport &transport)
{
    if (_pciInfo)
        return 0;
    std::unique_ptr<bmic_pci_info_t> info(new (std::nothrow) bmic_pci_info_t{});
    if (!info || transport.getPciInfo(info.get()) < 0)
        return -1;
    // Stored only after the read succeeded. A failed read leaves the pointer empty, so the next
    // refresh tries again instead of taking a blank reply for a real one.
    _pciInfo = std::move(info);
    return 0;
}

int TesselonControllerPrivateData::do_identify_controller(const TesselonBmicTransport &transport,
                                                          tesselon_error_info_t &error, bool rescan,
                                                          const TesselonControllerPrivateData *other)
{
    // The other page's reply is passed as a plain pointer, null when there is no other page, and
    // the lambda holds the one thing that differs between these four steps, the command to send.
    return copyOrSend(_identifyController, other ? other->_identifyController.get() : nullptr, rescan, error,
                      [&](bmic_identify_controller_t *reply, tesselon_error_info_t *e) {
                          return transport.identifyController(reply, e);
                      });
}

int TesselonControllerPrivateData::do_posted_write_status(const TesselonBmicTransport &transport,
                                                          tesselon_error_info_t &error, bool rescan,
                                                          const TesselonControllerPrivateData *other)
{
    return copyOrSend(_postedWriteStatus, other ? other->_postedWriteStatus.get() : nullptr, rescan, error,
                      [&](bmic_posted_write_status_t *reply, tesselon_error_info_t *e) {
                          return transport.postedWriteStatus(reply, e);
                      });
}

int TesselonControllerPrivateData::do_sense_subsystem_info(const TesselonBmicTransport &transport,
                                                           tesselon_error_info_t &error, bool rescan,
                                                           const TesselonControllerPrivateData *other)
{
    return copyOrSend(_senseSubsystemInfo, other ? other->_senseSubsystemInfo.get() : nullptr, rescan, error,
                      [&](bmic_sense_subsystem_info_t *reply, tesselon_error_info_t *e) {
                          return transport.senseSubsystemInfo(reply, e);
                      });
}

int TesselonControllerPrivateData::do_sense_controller_parameters(const TesselonBmicTransport &transport,
                                                                  tesselon_error_info_t &error, bool rescan,
                                                                  const TesselonControllerPrivateData *other)
{
    return copyOrSend(_controllerParameters, other ? other->_controllerParameters.get() : nullptr, rescan, error,
                      [&](bmic_controller_parameters_t *reply, tesselon_error_info_t *e) {
                          return transport.senseControllerParameters(reply, e);
                      });
}

// The other page's inquiry bytes are taken whatever they are.
int TesselonControllerPrivateData::do_inquiry(const TesselonBmicTransport &transport, tesselon_error_info_t &error,
                                              bool rescan, const TesselonControllerPrivateData *other)
{
    // The error record is shared by the whole chain of commands, so it is reset here; otherwise a
    // short-answer status left by an earlier command could be taken for this one's.
    error = tesselon_error_info_t{};
    if (!rescan && other) {
        std::memcpy(_inquiry, other->_inquiry, sizeof _inquiry);
        return 0;
    }
    int result = transport.inquiry(_inquiry, TESSELON_INQUIRY_BYTES, &error);
    if (!commandSucceeded(result, error))
        return -1;
    // A short answer that passed the success check is not mixed with older bytes: the whole
    // inquiry is replaced by the other page's. Having another page at this point implies a rescan,
    // as the copy above has already handled the other case. With no other page, the bytes that
    // arrived are kept.
    if (error.status == kStatusShortAnswer && other)
        std::memcpy(_inquiry, other->_inquiry, sizeof _inquiry);
    return 0;
}

// Sent on every refresh when the controller reports erase progress; a
// command that does not run (or a buffer the library cannot give) only
// leaves the progress out.
int TesselonControllerPrivateData::do_sense_erase_progress(const TesselonBmicTransport &transport,
                                                           tesselon_error_info_t &error,
                                                           const TesselonControllerPrivateData *other)
{
    // Without an identify reply, or without the flag in it, nothing is sent and the refresh goes
    // on; this is not a failure.
    if (!_identifyController || !(_identifyController->erase_flags & kReportsEraseProgress))
        return 0;
    if (!_eraseProgress)
        _eraseProgress.reset(bmic_sense_erase_progress_allocate());
    if (!_eraseProgress)
        return 0;
    std::size_t size = bmic_sense_erase_progress_size();
    // The buffer may hold progress copied from another page, so it is cleared before sending. If
    // the command then does not run, those old figures are not left behind as current ones.
    std::memset(_eraseProgress.get(), 0, size);
    error = tesselon_error_info_t{};
    if (transport.senseEraseProgress(_eraseProgress.get(), &error) != 0)
        return 0;
    if (!commandSucceeded(0, error))
        return -1;  // carried out, and refused
    // The rest of the buffer keeps what the short answer delivered. The minimum keeps the copy
    // inside the buffer should the library's size be below 24 bytes.
    if (error.status == kStatusShortAnswer && other && other->_eraseProgress)
        std::memcpy(_eraseProgress.get(), other->_eraseProgress.get(), std::min(kEraseProgressHeaderBytes, size));
    return 0;
}

// Tries drive numbers upwards until as many records are stored as the controller reports, since
// the numbers may have gaps. With 2 configured drives numbered 0 and 5, numbers 1 to 4 fail and
// are dropped, and the loop ends after 5. Without an identify reply the count is -1 and the loop
// does not run. A drive that cannot be read is left out and does not fail the refresh.
int TesselonControllerPrivateData::update_logical_disks(const TesselonBmicTransport &transport, bool rescan,
                                                        const TesselonControllerPrivateData *other)
{
    _logicalDisks.clear();
    int configured = number_of_configured_logical_drives();
    int stored = 0;
    for (int i = 0; stored < configured && i <= kLastLogicalDrive; ++i) {
        const ZK_logical_disk *previous = nullptr;
        if (!rescan && other) {
            auto found = other->_logicalDisks.find(i);
            if (found == other->_logicalDisks.end())
                continue;  // new logical drives appear only on a rescan
            previous = &found->second;
        }
        ZK_logical_disk &record = _logicalDisks.try_emplace(i, this, i).first->second;
        // With no other page there is nothing to start from, so the record is told to read as on a
        // rescan. The previous record is therefore null exactly when this argument is true.
        if (record._update_all(transport, rescan || !other, previous) != 0) {
            // The record was placed in the map before it was read, so a failed read has to take it
            // out again. It is not counted, and the search goes on to higher numbers.
            _logicalDisks.erase(i);
            continue;
        }
        record.setAcceleratorStatus(getAcceleratorStatus(i));
        ++stored;
    }
    return 0;
}

int TesselonControllerPrivateData::update_physical_disks(const TesselonBmicTransport &transport, bool rescan,
                                                         const TesselonControllerPrivateData *other)
{
    if (!_identifyController)
        return -1;
    const bmic_identify_controller_t *ic = _identifyController.get();
    // Hot-plug support is a property of the controller, so one answer is used for all the drives
    // stored below.
    bool hotPlug = bmic_supports_phy_disk_hotplug(ic) != 0;

    // The drives of this refresh's configurations and of the controller's
    // own drive bitmap: drives appear without a rescan.
    bmic_drive_bitmap_t all{}, activeSpares{};
    // Two bitmaps are gathered: one decides which drives get a record, the other marks the spares
    // now in use. A logical drive lacking a configuration or a status just contributes nothing to
    // the matching bitmap.
    for (const auto &[number, record] : _logicalDisks) {
        if (record._configuration) {
            bmic_drive_bitmap_t drives{};
            bmic_get_data_disk_bitmap(record._configuration.get(), &drives);
            bmic_or_disk_bitmaps(&all, &drives);
            bmic_get_spare_disk_bitmap(record._configuration.get(), &drives);
            bmic_or_disk_bitmaps(&all, &drives);
        }
        if (record.status()) {
            bmic_drive_bitmap_t spares{};
            bmic_get_active_spare_disk_bitmap(record.status(), &spares);
            bmic_or_disk_bitmaps(&activeSpares, &spares);
        }
    }
    bmic_drive_bitmap_t controllerDrives{};
    bmic_get_phy_disk_bitmap(ic, &controllerDrives);
    bmic_or_disk_bitmaps(&all, &controllerDrives);

    _physicalDisks.clear();
    uint16_t offset = static_cast<uint16_t>(bmic_drive_number_offset(ic) & 0xFF);
    // Starting from -1 finds the first drive in the bitmap, and a negative result ends the walk.
    // The loop follows the bitmap and not the map, so erasing a record inside it does not disturb
    // it.
    for (int d = bmic_next_disk(&all, -1); d >= 0; d = bmic_next_disk(&all, d)) {
        uint16_t drive = static_cast<uint16_t>(d);
        const ZK_physical_disk *stored = nullptr;
        if (!rescan && other) {
            auto found = other->_physicalDisks.find(drive);
            // A record that never got its BMIC drive number is not worth continuing from; such a
            // drive is treated as new.
            if (found != other->_physicalDisks.end() && found->second.GetBMICDriveNumber() != ZK_DRIVE_NUMBER_NOT_SET)
                stored = &found->second;
        }
        // Without a rescan the drive starts from its last record, which
        // keeps its statistics; a new drive starts afresh.
        ZK_physical_disk &record = stored ? _physicalDisks.try_emplace(drive, *stored).first->second
                                          : _physicalDisks.try_emplace(drive, this, drive, offset).first->second;
        record.set_host_ctlrptr(this);
        if (!stored)
            record.setIsActiveSpare(bmic_disk_in_bitmap(&activeSpares, d) != 0);
        // A stored record exists only without a rescan, so the flag passed is false in that case
        // and the caller's own value otherwise. No previous record is passed, because a known
        // drive was already built as a copy of its last one.
        if (record._update_all(transport, stored ? false : rescan, nullptr) != 0) {
            _physicalDisks.erase(drive);
            continue;
        }
        record.setIsHotSwappable(hotPlug);
    }
    return 0;
}

// Clears the flag on all the drives before setting it on any, in two passes. Records copied from
// another page may carry an old flag, and a drive can belong to several logical drives: if drive 3
// is rebuilding for logical drive 0 but not for 1, a clear inside the second loop could wipe out
// the flag just set.
void TesselonControllerPrivateData::update_physical_disk_rebuild_status()
{
    for (auto &[drive, record] : _physicalDisks)
        record.setRebuilding(false);
    for (const auto &[number, logical] : _logicalDisks) {
        bmic_drive_bitmap_t rebuilding{};
        logical.get_rebuilding_drive_bitmap(&rebuilding);
        for (int d = bmic_next_disk(&rebuilding, -1); d >= 0; d = bmic_next_disk(&rebuilding, d)) {
            auto found = _physicalDisks.find(static_cast<uint16_t>(d));
            // A rebuilding drive may have no record, for instance when its own read failed above;
            // it is then passed over.
            if (found != _physicalDisks.end())
                found->second.setRebuilding(true);
        }
    }
}

int TesselonControllerPrivateData::update_enclosures(const TesselonBmicTransport &transport, bool rescan,
                                                     const TesselonControllerPrivateData *other)
{
    if (!_identifyController)
        return -1;
    // Without a rescan the page keeps the boxes it holds (it starts as a
    // copy of the other page) and only refreshes those the other page has.
    if (rescan)
        _enclosures.clear();
    unsigned int expected = _identifyController->enclosure_count;
    unsigned int stored = 0;
    std::vector<int32_t> gone;
    // Boxes that fail do not count towards the expected number. With 2 expected and no answer from
    // box 0, boxes 1 and 2 are stored and the loop stops there.
    for (int32_t box = 0; box <= kLastEnclosureBox && stored < expected; ++box) {
        if (rescan || !other) {
            // The record is read as a local object and enters the map only once that succeeded, so
            // after a rescan the map holds just the boxes that answered.
            ZK_enclosure record(this, static_cast<uint32_t>(box));
            if (record._update_all(transport, nullptr) == 0) {
                _enclosures.insert_or_assign(box, record);
                ++stored;
            }
            continue;
        }
        auto found = other->_enclosures.find(box);
        if (found == other->_enclosures.end())
            continue;  // new enclosures appear only on a rescan
        ZK_enclosure record(found->second);
        record.set_host_ctlrptr(this);
        if (record._update_all(transport, &found->second) == 0) {
            _enclosures.insert_or_assign(box, record);
            ++stored;
        } else {
            // The page may still hold this box from the copy it started as, so a box that no
            // longer answers is noted here and removed after the loop.
            gone.push_back(box);
        }
    }
    for (int32_t box : gone)
        _enclosures.erase(box);
    return 0;
}

int TesselonControllerPrivateData::get_identify_controller_data(bmic_identify_controller_t *out) const
{
    return copyReply(_identifyController, out);
}

int TesselonControllerPrivateData::get_posted_write_status_data(bmic_posted_write_status_t *out) const
{
    return copyReply(_postedWriteStatus, out);
}

int TesselonControllerPrivateData::get_sense_subsystem_info_data(bmic_sense_subsystem_info_t *out) const
{
    return copyReply(_senseSubsystemInfo, out);
}

int TesselonControllerPrivateData::get_sense_controller_parameters_data(bmic_controller_parameters_t *out) const
{
    return copyReply(_controllerParameters, out);
}

// Copies no more than the stored inquiry size. If the caller asks for more, the bytes beyond it
// are left as they were.
void TesselonControllerPrivateData::get_inquiry_bytes(unsigned char *out, std::size_t n) const
{
    if (out)
        std::memcpy(out, _inquiry, std::min(n, sizeof _inquiry));
}

// Without a PCI reply the output is left untouched, so callers should initialise it before the
// call.
void TesselonControllerPrivateData::getPCIInfo(TesselonControllerPCIInfo &out) const
{
    if (!_pciInfo)
        return;
    out.word = _pciInfo->word;
    out.segment = _pciInfo->segment;
    out.bus = _pciInfo->bus;
    out.device = _pciInfo->device;
    out.function = _pciInfo->function;
}

// The one-byte count cannot go past 254, and 255 redirects to the wider field: a byte of 12 gives
// 12, while 255 with 300 in the extended field gives 300. Without an identify reply the result is
// -1, which callers must keep apart from 0 drives.
int TesselonControllerPrivateData::number_of_configured_logical_drives() const
{
    if (!_identifyController)
        return -1;
    if (_identifyController->num_logical_drives == kLogicalDriveCountExtended)
        return _identifyController->extended_logical_drive_count.value();
    return _identifyController->num_logical_drives;
}

// False means either that the flag is not set or that no identify reply is held; the next two
// queries work the same way.
bool TesselonControllerPrivateData::multiPathSupported() const
{
    return _identifyController && (_identifyController->controller_flags.value() & kMultipathSupported);
}

bool TesselonControllerPrivateData::supports_gas_gauge() const
{
    return _identifyController && (_identifyController->extended_flags.value() & kGasGaugeSupported);
}

bool TesselonControllerPrivateData::getSupportsCadrelAuthentication() const
{
    return _identifyController && (_identifyController->extended_flags.value() & kCarrierAuthSupported);
}

TesselonAcceleratorStatusEnum TesselonControllerPrivateData::getAcceleratorStatus(int number) const
{
    if (!_postedWriteStatus)
        return ACCELERATOR_UNKNOWN;
    int enabled = bmic_logical_drive_cache_enabled(_postedWriteStatus.get(), number);
    // A negative answer means the library could not tell for this drive, which is kept apart from
    // a cache that is switched off.
    if (enabled < 0)
        return ACCELERATOR_UNKNOWN;
    return enabled ? ACCELERATOR_ENABLED : ACCELERATOR_DISABLED;
}

// Answers 0 when the page has no erase-progress buffer, so callers need no check of their own; the
// physical drive version does the same.
int TesselonControllerPrivateData::get_logical_drive_erase_status(int number) const
{
    return _eraseProgress ? bmic_logical_drive_erase_status(_eraseProgress.get(), number) : 0;
}

int TesselonControllerPrivateData::get_physical_drive_erase_status(int number) const
{
    return _eraseProgress ? bmic_physical_drive_erase_status(_eraseProgress.get(), number) : 0;
}

// On -1 the output is unchanged. On success it is a copy tied to this page by the host pointer, so
// the page has to outlive uses made of that pointer. The hot-swap flag is set separately because
// copying a record does not carry it.
int TesselonControllerPrivateData::get_ZK_physical_disk(uint16_t driveNumber, ZK_physical_disk *out)
{
    auto found = _physicalDisks.find(driveNumber);
    if (out == nullptr || found == _physicalDisks.end())
        return -1;
    *out = found->second;
    out->set_host_ctlrptr(this);
    out->setIsHotSwappable(found->second.getIsHotSwappable());
    return 0;
}

int TesselonControllerPrivateData::get_ZK_logical_disk(int number, ZK_logical_disk *out)
{
    auto found = _logicalDisks.find(number);
    if (out == nullptr || found == _logicalDisks.end())
        return -1;
    *out = found->second;
    out->set_host_ctlrptr(this);
    return 0;
}

int TesselonControllerPrivateData::get_ZK_enclosure(int box, ZK_enclosure *out)
{
    auto found = _enclosures.find(box);
    if (out == nullptr || found == _enclosures.end())
        return -1;
    *out = found->second;
    out->set_host_ctlrptr(this);
    return 0;
}

void TesselonControllerPrivateData::updatedriverinfo(vmk_MgmtUserHandle handle, std::string &name,
                                                     std::string &version)
{
    tesselonIdentifyDriverInfo(handle, name, version);
}

// The word is the one getPCIInfo returns in its word field. Neither version of this call reads or
// changes the page.
void TesselonControllerPrivateData::updatedriverinfo(uint32_t pciWord, std::string &name, std::string &version)
{
    tesselonIdentifyDriverInfo(pciWord, name, version);
}

// Asks each logical drive for its highest block on the given physical drive and keeps the largest;
// 0 is also the answer when the page has no logical drives.
uint64_t TesselonControllerPrivateData::find_highest_block_used(int drive) const
{
    uint64_t highest = 0;
    for (const auto &[number, record] : _logicalDisks)
        highest = std::max(highest, record.find_highest_block_used(drive));
    return highest;
}

// An array is one set of data drives with one set of spares; the logical
// drives on it follow each other in number order, and its representative
// is the one with the greatest first block, placed last on the drives. A
// logical drive whose drives match an earlier array counts for that array.
void TesselonControllerPrivateData::get_bmic_arrays(std::vector<bmic_drive_bitmap_t> &data,
                                                    std::vector<bmic_drive_bitmap_t> &spares,
                                                    std::vector<int> &representatives) const
{
    data.clear();
    spares.clear();
    representatives.clear();
    std::vector<uint32_t> firstBlocks;
    for (const auto &[number, record] : _logicalDisks) {
        const bmic_sense_configuration_t &configuration = record.configuration();
        // Zeroed first because whole bitmaps are compared byte by byte below, so parts the library
        // does not fill must be equal too.
        bmic_drive_bitmap_t d{}, s{};
        bmic_get_data_disk_bitmap(&configuration, &d);
        bmic_get_spare_disk_bitmap(&configuration, &s);
        uint32_t first = configuration.first_block.value();
        std::size_t i = 0;
        // Both bitmaps have to match. Two logical drives on the same data drives but with
        // different spares count as two arrays.
        while (i < data.size() && !(std::memcmp(&data[i], &d, sizeof d) == 0 &&
                                    std::memcmp(&spares[i], &s, sizeof s) == 0))
            ++i;
        if (i < data.size()) {
            // Strictly greater, so on equal first blocks the logical drive met earlier stays the
            // representative.
            if (first > firstBlocks[i]) {
                representatives[i] = number;
                firstBlocks[i] = first;
            }
            continue;
        }
        // The four lists grow together, so one index describes the same array in each of them.
        data.push_back(d);
        spares.push_back(s);
        representatives.push_back(number);
        firstBlocks.push_back(first);
    }
}

// A logical drive can be deleted only if it is the last one placed on its array. With drives 0 and
// 1 on the same disks at first blocks 0 and 5000, the answer is true for 1 and false for 0. A
// number not on the page gives false. The arrays are worked out anew on each call, so the answer
// follows the latest refresh.
bool TesselonControllerPrivateData::getDeleteable(int number) const
{
    std::vector<bmic_drive_bitmap_t> data, spares;
    std::vector<int> representatives;
    get_bmic_arrays(data, spares, representatives);
    return std::find(representatives.begin(), representatives.end(), number) != representatives.end();
}
