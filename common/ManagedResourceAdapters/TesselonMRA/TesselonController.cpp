/*
 * Refreshes one controller's raw replies over its transport, publishes them by swapping two pages,
 * and serves copies or in-place reads of the result. A refresh stores the start data, fills and
 * decodes the background page, flips the pages, advances the counters and last stores the decoded
 * data. The getAll readers build values from the foreground page, while the last-seen snapshots
 * change only when the consumer sets them, never through a refresh. The mutexes are not recursive,
 * so a method that holds one must not call another that takes the same one.
 */
#include "TesselonController.h"

#include "AutoMutex.h"
#include "TesselonBmicTransport.h"
#include "TesselonControllerDecode.h"
#include "TesselonEventMonitor.h"
#include "TesselonMRAInternal.h"
#include "kesta_fd.h"
#include "kesta_paths.h"

#include <fcntl.h>

#include <new>
#include <string>

namespace {

constexpr int kRefreshed = 0;
constexpr int kRefreshFailed = 3;
// A count that starts at 0 would reach this value only after 4294967295 advances.
constexpr uint32_t kNotConsumed = 0xFFFFFFFFu;

}  // namespace

TesselonController::TesselonController()
{
    pthread_mutex_init(&_refreshMutex, nullptr);
    pthread_mutex_init(&_dataMutex, nullptr);
    pthread_mutex_init(&_snapshotMutex, nullptr);
    _initialize();
}

// Delegating first means the mutexes, pages and counters are ready before the logger is adopted.
TesselonController::TesselonController(Logger &logger) : TesselonController()
{
    adoptLogger(_logger, logger, "TesselonController");
}

// No other thread may still be using the controller: destroying a mutex that is held or waited for
// is undefined. The pages and snapshots are released after this body.
TesselonController::~TesselonController()
{
    _logger.info("dxtor()");
    pthread_mutex_destroy(&_refreshMutex);
    pthread_mutex_destroy(&_dataMutex);
    pthread_mutex_destroy(&_snapshotMutex);
}

// Runs from the constructor, before the object can be shared, and so takes no lock. Both pages
// must exist from here on, because readers and the flip use them without a null test; until the
// first flip, readers see the newly built _pages[1].
void TesselonController::_initialize()
{
    _pages[0] = std::make_unique<TesselonControllerPrivateData>();
    _pages[1] = std::make_unique<TesselonControllerPrivateData>();
    _pageIndex = 0;
    _diskVectorCount = 0;
    _consumedDiskVectorCount = kNotConsumed;
    _controllerDataCount = 0;
    _consumedControllerDataCount = kNotConsumed;
    _zcuArrayVectorCount = 0;
    _consumedZCUArrayVectorCount = kNotConsumed;
    _possibleSignificantCount = 0;
    _consumedPossibleSignificantCount = kNotConsumed;
}

// With _pageIndex 0 the background is _pages[0] and the foreground _pages[1]; after the flip the
// index is 1 and the roles are exchanged. The assignment then names the pages by their new roles,
// so it copies the fresh page over the old one; placed before the index change it would overwrite
// the fresh replies. The caller must hold the refresh lock.
void TesselonController::_flip_private_data()
{
    NRX::AutoMutex lock(&_dataMutex);
    _pageIndex = 1 - _pageIndex;
    *_background_page() = *_foreground_page();
}

// Two refreshes of one controller never overlap: the background page
// belongs to the one holding the refresh lock. The monitor is asked before
// the lock and told after it, so its mutex is never held with this one.
int TesselonController::updateAll(TesselonEventMonitor *monitor, const TesselonControllerData &start)
{
    const TesselonControllerAddress address = start.get_controller_address();
    const bool sendsCommands =
        address.get_type() == TESSELON_ADDRESS_NATIVE || address.get_type() == TESSELON_ADDRESS_DEVICE_NODE;
    // Without a monitor, or for an address of another type, this stays 0. A non-zero value below
    // therefore implies a monitor, which is why it is not tested again there.
    const unsigned int rescan = monitor && sendsCommands ? monitor->controller_needs_rescan(address) : 0;
    int result = kRefreshFailed;
    {
        NRX::AutoMutex lock(&_refreshMutex);
        result = _refresh(start, rescan);
    }
    // Marking happens only after success, so a failed refresh leaves the monitor's events
    // unprocessed and a later call can ask for the rescan again.
    if (result == kRefreshed && rescan != 0)
        monitor->mark_controller_rescanned(address, rescan);
    return result;
}

// The background page is the refreshing thread's alone: the commands run on
// it without the data lock, reading the foreground page only for the
// replies that need not be sent again.
int TesselonController::_refresh(const TesselonControllerData &start, unsigned int rescan)
{
    try {
        // The start data is visible to getZKData from here on, and remains the current data if the
        // refresh fails.
        _setZKData(start);
        TesselonControllerData data;
        data = getZKData();
        TesselonControllerAddress address = data.get_controller_address();
        TesselonControllerPrivateData *background = _background_page();
        // Both pointers hold for the whole refresh, since the roles change only in the flip, which
        // runs under the refresh lock held here.
        const TesselonControllerPrivateData *foreground = _foreground_page();
        std::string driverName, driverVersion;

        if (address.get_type() == TESSELON_ADDRESS_NATIVE) {
            // Without a handle nothing can be sent: the background page
            // still holds the last refresh, and decoding it again would
            // report old replies as new.
            TesselonNativeHandle handle;
            if (handle.get() == nullptr) {
                _logger.info("update_controller slot %d failed.\n", address.get_slot());
                return kRefreshFailed;
            }
            background->set_controller_slot(address.get_slot());
            // Drive LEDs are blinked through the device node on either
            // transport, so the page needs the controller's LUN here too.
            background->set_controller_lunaddrbytes(address.get_lunaddress());
            if (background->update_controller(handle.get(), rescan != 0, foreground) < 0) {
                _logger.info("update_controller slot %d failed.\n", address.get_slot());
                return kRefreshFailed;
            }
            // Must stay inside this block, as the management handle is given up at its end.
            background->updatedriverinfo(handle.get(), driverName, driverVersion);
        } else if (address.get_type() == TESSELON_ADDRESS_DEVICE_NODE) {
            // The descriptor is open only for this block; the decoding below works from the
            // replies stored in the page and needs no device.
            kesta::UniqueFd fd(::open64(kesta::path(address.get_device_node()).c_str(), O_RDWR));
            if (!fd.valid())
                return kRefreshFailed;
            background->set_controller_lunaddrbytes(address.get_lunaddress());
            if (background->update_controller(address.get_device_node(), fd.get(), rescan != 0, foreground) < 0) {
                _logger.info("update_controller %s failed.\n", address.get_device_node());
                return kRefreshFailed;
            }
        }

        TesselonControllerReplies replies;
        // These four replies are required, and the first one missing ends the refresh before
        // anything is flipped or counted. The inquiry bytes and PCI information after them are
        // taken without a check.
        if (background->get_identify_controller_data(&replies.identify) != 0 ||
            background->get_posted_write_status_data(&replies.postedWriteStatus) != 0 ||
            background->get_sense_subsystem_info_data(&replies.subsystemInfo) != 0 ||
            background->get_sense_controller_parameters_data(&replies.parameters) != 0) {
            _logger.info("Getting basic info from ctlr %s failed.\n", address.get_device_node());
            return kRefreshFailed;
        }
        background->get_inquiry_bytes(replies.inquiry, sizeof replies.inquiry);
        background->getPCIInfo(replies.pci);
        // The device-node drivers are told apart by the PCI word, so this has to follow
        // getPCIInfo; the native branch already has its driver texts.
        if (address.get_type() == TESSELON_ADDRESS_DEVICE_NODE)
            background->updatedriverinfo(replies.pci.word, driverName, driverVersion);
        tesselonDecodeControllerReplies(replies, driverName, driverVersion, data);

        // Flipping comes after decoding, so readers keep the previous page until the new replies
        // have been decoded. As an example of the counters, a first refresh with a rescan leaves
        // the data, disk and possible-significant counts at 1, 1 and 1; a second without one
        // leaves 2, 2 and 1.
        _flip_private_data();
        ++_controllerDataCount;
        if (rescan != 0)
            ++_possibleSignificantCount;
        ++_diskVectorCount;
        _setZKData(data);
        return kRefreshed;
    } catch (const std::bad_alloc &) {
        // Only memory exhaustion is turned into a failed refresh; other exceptions pass through to
        // the caller.
        _logger.error("refresh ran out of memory");
        return kRefreshFailed;
    }
}

// While a refresh is running this can return the start data, not yet the decoded values.
TesselonControllerData TesselonController::getZKData()
{
    TesselonControllerData copy;
    NRX::AutoMutex lock(&_dataMutex);
    copy = _data;
    return copy;
}

void TesselonController::_setZKData(const TesselonControllerData &data)
{
    NRX::AutoMutex lock(&_dataMutex);
    _data = data;
}

// Holding the data lock keeps a flip from changing the page while the values are built. Two
// separate calls can still fall on either side of a flip, so enclosures and disks read one after
// the other may come from different refreshes.
std::vector<TesselonEnclosure> TesselonController::getAllEnclosures()
{
    std::vector<TesselonEnclosure> enclosures;
    NRX::AutoMutex lock(&_dataMutex);
    _foreground_page()->get_enclosures(enclosures);
    return enclosures;
}

std::vector<TesselonLogicalDisk> TesselonController::getAllLogicalDisks()
{
    std::vector<TesselonLogicalDisk> disks;
    NRX::AutoMutex lock(&_dataMutex);
    _foreground_page()->get_logical_disks(disks);
    return disks;
}

std::vector<TesselonPhysicalDisk> TesselonController::getAllPhysicalDisks()
{
    std::vector<TesselonPhysicalDisk> disks;
    NRX::AutoMutex lock(&_dataMutex);
    _foreground_page()->get_physical_disks(disks);
    return disks;
}

// A position belongs to one refresh: after a flip the same number may name another disk or none.
std::optional<TesselonPhysicalDisk> TesselonController::getPhysicalDisk(std::size_t position)
{
    NRX::AutoMutex lock(&_dataMutex);
    return _foreground_page()->physical_disk_at(position);
}

std::optional<TesselonLogicalDisk> TesselonController::getLogicalDisk(std::size_t position)
{
    NRX::AutoMutex lock(&_dataMutex);
    return _foreground_page()->logical_disk_at(position);
}

void TesselonController::getZCUArrays(std::vector<TesselonZCUArray> &out)
{
    out.clear();
    NRX::AutoMutex lock(&_dataMutex);
    _foreground_page()->get_zcu_arrays(out);
}

bool TesselonController::getSupportsCadrelAuthentication()
{
    NRX::AutoMutex lock(&_dataMutex);
    return _foreground_page()->getSupportsCadrelAuthentication();
}

void TesselonController::getLastZKData(TesselonControllerData &out)
{
    NRX::AutoMutex lock(&_snapshotMutex);
    out = _lastData;
}

// The reference is valid only during the call, because a later setLastZKData overwrites the object
// behind it.
void TesselonController::withLastZKData(
    const std::function<void(const TesselonControllerData &)> &read)
{
    NRX::AutoMutex lock(&_snapshotMutex);
    read(_lastData);
}

// Unlike the other snapshots this one is under the data lock, so a slow `read` also holds up the
// page flip and the foreground readers.
void TesselonController::withLastAllPhysicalDisks(
    const std::function<void(const std::vector<TesselonPhysicalDisk> &)> &read)
{
    NRX::AutoMutex lock(&_dataMutex);
    read(_lastPhysicalDisks);
}

void TesselonController::withLastLogicalDisks(
    const std::function<void(const std::vector<TesselonLogicalDisk> &)> &read)
{
    NRX::AutoMutex lock(&_snapshotMutex);
    read(_lastLogicalDisks);
}

void TesselonController::withLastAllEnclosures(
    const std::function<void(const std::vector<TesselonEnclosure> &)> &read)
{
    NRX::AutoMutex lock(&_snapshotMutex);
    read(_lastEnclosures);
}

bool TesselonController::withLastLogicalDisk(
    const std::string &serialNumber, const std::function<void(const TesselonLogicalDisk &, int)> &read)
{
    NRX::AutoMutex lock(&_snapshotMutex);
    const int at = findLogicalDiskInVector(serialNumber, _lastLogicalDisks);
    // A negative index is the finder's answer for no match.
    if (at < 0)
        return false;
    read(_lastLogicalDisks[static_cast<std::size_t>(at)], at);
    return true;
}

uint64_t TesselonController::getRemainingBytes()
{
    NRX::AutoMutex lock(&_dataMutex);
    return _foreground_page()->remaining_bytes();
}

void TesselonController::setLastZKData(const TesselonControllerData &data)
{
    NRX::AutoMutex lock(&_snapshotMutex);
    _lastData = data;
}

void TesselonController::getLastLogicalDisks(std::vector<TesselonLogicalDisk> &out)
{
    NRX::AutoMutex lock(&_snapshotMutex);
    out = _lastLogicalDisks;
}

// The list arrives by value, so any copying is done before the lock is taken and only a
// constant-time swap happens under it. The old list leaves in the parameter and is destroyed after
// the lock is released.
void TesselonController::setLastLogicalDisks(std::vector<TesselonLogicalDisk> disks)
{
    NRX::AutoMutex lock(&_snapshotMutex);
    _lastLogicalDisks.swap(disks);
}

void TesselonController::getLastZCUArrays(std::vector<TesselonZCUArray> &out)
{
    NRX::AutoMutex lock(&_snapshotMutex);
    out = _lastZCUArrays;
}

void TesselonController::setLastZCUArrays(std::vector<TesselonZCUArray> arrays)
{
    NRX::AutoMutex lock(&_snapshotMutex);
    _lastZCUArrays.swap(arrays);
}

std::vector<TesselonEnclosure> TesselonController::getLastAllEnclosures()
{
    NRX::AutoMutex lock(&_snapshotMutex);
    return _lastEnclosures;
}

void TesselonController::setLastAllEnclosures(std::vector<TesselonEnclosure> enclosures)
{
    NRX::AutoMutex lock(&_snapshotMutex);
    _lastEnclosures.swap(enclosures);
}

std::vector<TesselonPhysicalDisk> TesselonController::getLastAllPhysicalDisks()
{
    NRX::AutoMutex lock(&_dataMutex);
    return _lastPhysicalDisks;
}

void TesselonController::setLastAllPhysicalDisks(std::vector<TesselonPhysicalDisk> disks)
{
    NRX::AutoMutex lock(&_dataMutex);
    _lastPhysicalDisks.swap(disks);
}

// Search and copy share one hold of the data lock, so the index cannot go stale between them.
std::optional<TesselonPhysicalDisk> TesselonController::getLastPhysicalDisk(const std::string &serialNumber,
                                                                            int enclosureBoxNumber, int bay)
{
    std::optional<TesselonPhysicalDisk> disk;
    NRX::AutoMutex lock(&_dataMutex);
    const int at = findPhysicalDiskInVector(serialNumber, enclosureBoxNumber, bay, _lastPhysicalDisks);
    if (at >= 0)
        disk.emplace(_lastPhysicalDisks[static_cast<std::size_t>(at)]);
    return disk;
}

std::optional<TesselonLogicalDisk> TesselonController::getLastLogicalDisk(const std::string &serialNumber,
                                                                          int *position)
{
    std::optional<TesselonLogicalDisk> disk;
    NRX::AutoMutex lock(&_snapshotMutex);
    const int at = findLogicalDiskInVector(serialNumber, _lastLogicalDisks);
    if (at >= 0) {
        disk.emplace(_lastLogicalDisks[static_cast<std::size_t>(at)]);
        // Written only on a match; otherwise the caller's variable keeps its value.
        if (position)
            *position = at;
    }
    return disk;
}

std::optional<TesselonEnclosure> TesselonController::getLastEnclosure(unsigned int enclosureBoxNumber)
{
    std::optional<TesselonEnclosure> enclosure;
    NRX::AutoMutex lock(&_snapshotMutex);
    const int at = findEnclosureInVector(enclosureBoxNumber, _lastEnclosures);
    if (at >= 0)
        enclosure.emplace(_lastEnclosures[static_cast<std::size_t>(at)]);
    return enclosure;
}

// Works on the argument alone and needs no lock. Four data disks and one spare give five entries
// with the spare at index 4; a disk present in both lists would appear twice.
std::vector<TesselonPhysicalDisk> TesselonController::ZCUArrayToPhysicals(const TesselonZCUArray &array)
{
    std::vector<TesselonPhysicalDisk> disks = array._dataDisks;
    disks.insert(disks.end(), array._spareDisks.begin(), array._spareDisks.end());
    return disks;
}

// The current data is copied before the data lock is taken (the lock is
// not re-entrant); a flip waits for the blink command.
template <class Blink>
int TesselonController::identify(Blink blink)
{
    TesselonControllerAddress address = getZKData().get_controller_address();
    NRX::AutoMutex lock(&_dataMutex);
    // Opened after the lock, so the descriptor is closed before the lock is released, once the
    // blink command has returned.
    kesta::UniqueFd fd(::open64(kesta::path(address.get_device_node()).c_str(), O_RDWR));
    if (!fd.valid())
        return -1;
    return blink(*_foreground_page(), fd.get());
}

// The lambda captures the disks by reference, which holds because identify runs it before
// returning.
int TesselonController::identifyPhysicalDisks(std::vector<TesselonPhysicalDisk> disks, unsigned int duration)
{
    return identify([&](TesselonControllerPrivateData &page, int fd) {
        return page.blink_physical_disks(fd, disks, duration);
    });
}

int TesselonController::identifyAllPhysicalDisks(unsigned int duration)
{
    return identify([&](TesselonControllerPrivateData &page, int fd) {
        return page.blink_all_physical_disks(fd, duration);
    });
}

int TesselonController::identifyLogicalDisks(std::vector<TesselonLogicalDisk> disks, unsigned int duration)
{
    return identify([&](TesselonControllerPrivateData &page, int fd) {
        return page.blink_physical_disks(fd, disks, duration);
    });
}
