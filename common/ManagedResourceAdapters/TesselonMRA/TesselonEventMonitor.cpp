/*
 * Turns broker events into controller refreshes by way of a pair of counters per registered
 * controller. The reader thread raises the events counter for a matching address, and idle_pass
 * later compares it with the rescanned counter and calls updateAll where they differ or the last
 * rescan is too old. An event by itself starts no refresh: that waits for the next timeout or
 * no-more-events record, so a burst of events ends in one pass. The running flags, the client
 * handle and the lists share one mutex, and the stop condition lets the destructor cut the
 * reader's pause short.
 */
#include "TesselonEventMonitor.h"

#include "AutoMutex.h"
#include "NRXPhysloc.h"
#include "TesselonController.h"
#include "TesselonMRAInternal.h"
#include "kesta_clock.h"
#include "zk_eventbroker.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <type_traits>
#include <unistd.h>

namespace {

// The physical-location service's caller value of this library.
constexpr int kPhyslocUser = 255;
// Between starting the broker and its first client.
constexpr useconds_t kBrokerHeadStartMicroseconds = 25;
// How long the reader waits for an event, and how long a controller goes
// without a refresh while no event comes.
constexpr int kEventTimeoutSeconds = 30;
// zk_eventbroker_start's mode.
constexpr int kBrokerMode = 1;

// Lets EventRecord give the record back to the broker library on whatever path leaves the reader's
// loop body, a continue or an exception included.
struct EventFree {
    void operator()(zk_eventbroker_event_t *record) const { zk_eventbroker_free_event(record); }
};
using EventRecord = std::unique_ptr<zk_eventbroker_event_t, EventFree>;

// A logical drive changed state (class 5, subclass 0, detail 0).
bool isLogicalDriveStateChange(const zk_eventbroker_event_t &e)
{
    return e.event_class == 5 && e.event_subclass == 0 && e.event_detail == 0;
}

// Events that may change the controller's drives.
bool isSignificant(const zk_eventbroker_event_t &e)
{
    // A state change counts for certain transitions only. 2 to 0, 4 to 4 and 1 to 12 count, while
    // 3 to 4 does not. The test is not symmetric: 12 to 1 does not count either, because 12 is
    // looked for in the new state alone.
    if (isLogicalDriveStateChange(e)) {
        const unsigned p = e.previous_state, n = e.new_state;
        return p == n || p == 2 || n == 2 || p == 5 || p == 10 || n == 10 || n == 12;
    }
    // Class 5 with subclass 3, class 1 and class 6 count whatever their remaining codes are, but
    // class 0 needs the exact triple 0/1/0, so 0/1/1 is ignored.
    return (e.event_class == 5 && e.event_subclass == 3) || e.event_class == 1 || e.event_class == 6 ||
           (e.event_class == 0 && e.event_subclass == 1 && e.event_detail == 0);
}

// A text field of a record, read only within the field: the broker need
// not end it with a zero.
template <std::size_t N>
std::string fieldText(const char (&field)[N])
{
    // strnlen stops at N, so a field filled to its last byte yields all N characters and nothing
    // behind it is read.
    return std::string(field, strnlen(field, N));
}

// The node is text and its comparison ends at the terminating zero or the size limit. The LUN
// address is binary and may hold zero bytes, so its full length is compared with memcmp.
bool sameNodeAndLun(const TesselonControllerAddress &a, const char *node, const unsigned char *lun)
{
    return std::strncmp(a.get_device_node(), node, TESSELON_DEVICE_NODE_BYTES) == 0 &&
           std::memcmp(a.get_lunaddress(), lun, TESSELON_LUN_ADDRESS_BYTES) == 0;
}

}  // namespace

// Sets up the lock, the condition and the location service but starts no thread; that is left to
// the first addController.
TesselonEventMonitor::TesselonEventMonitor(Logger &logger, std::vector<TesselonController *> *controllers)
    : _controllers(controllers), _clientHandle(-1), _event_reader_threadRunning(false), _brokerRunning(false)
{
    adoptLogger(_logger, logger, "TesselonEventMonitor");
    pthread_mutex_init(&_mutex, nullptr);
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // pause_after_no_more computes its deadline from CLOCK_MONOTONIC, so the condition must wait
    // on the same clock. With the default realtime clock such a deadline would normally lie far in
    // the past and the pause would end at once.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&_stopped, &attributes);
    pthread_condattr_destroy(&attributes);
    {
        NRX::AutoMutex lock(&_mutex);
        _event_reader_threadRunning = false;
        _brokerRunning = false;
    }
    NRX::NRXPhysloc::init(kPhyslocUser);
}

// The reader first: told to stop and, once its broker client is known,
// disconnected, which ends a get_event in progress at once. Then the broker.
TesselonEventMonitor::~TesselonEventMonitor()
{
    _logger.info("dxtor");
    if (_readerThread.joinable()) {
        int handle = -1;
        {
            // Clearing the flag and reading the handle under one lock pairs with adopt_client:
            // either the handle is already stored and is disconnected below, or the reader finds
            // the flag false and disconnects it itself.
            NRX::AutoMutex lock(&_mutex);
            _event_reader_threadRunning = false;
            handle = _clientHandle;
            pthread_cond_broadcast(&_stopped);
        }
        if (handle >= 0) {
            // These calls are made with the mutex released, because the reader needs it to see the
            // flag and leave.
            zk_eventbroker_request_server_shutdown(handle);
            zk_eventbroker_disconnect(handle);
        }
        // The explicit join matters although std::jthread joins on destruction: that would happen
        // after this body, when the mutex and the condition the reader uses are already destroyed.
        _readerThread.join();
        _logger.info("event read thread join complete");
    }
    if (_brokerThread.joinable()) {
        bool brokerRunning = false;
        {
            NRX::AutoMutex lock(&_mutex);
            // The broker thread clears this flag when its server returns, so a broker that has
            // already ended is not asked to stop but is still joined.
            brokerRunning = _brokerRunning;
        }
        if (brokerRunning)
            zk_eventbroker_stop();
        _brokerThread.join();
    }
    _logger.info("clearing  lists");
    {
        NRX::AutoMutex lock(&_mutex);
        _addresses.clear();
        _counts.clear();
        _rescanTimes.clear();
    }
    NRX::NRXPhysloc::close(kPhyslocUser);
    pthread_cond_destroy(&_stopped);
    pthread_mutex_destroy(&_mutex);
    _logger.info("dxtor done");
}

// Returns the first match, and the index serves all three parallel lists. Without the slot,
// entries that differ in slot alone look the same and the earliest registered one is found.
int TesselonEventMonitor::find(const TesselonControllerAddress &address, bool withSlot) const
{
    for (std::size_t i = 0; i < _addresses.size(); ++i) {
        const TesselonControllerAddress &entry = _addresses[i];
        if (sameNodeAndLun(entry, address.get_device_node(), address.get_lunaddress()) &&
            (!withSlot || entry.get_slot() == address.get_slot()))
            return static_cast<int>(i);
    }
    return -1;
}

int TesselonEventMonitor::addController(TesselonControllerAddress address)
{
    bool first = false;
    {
        NRX::AutoMutex lock(&_mutex);
        // The lookup and the three appends share one lock, so two threads registering the same
        // address cannot both add it, and the lists keep equal lengths.
        if (find(address, true) >= 0)
            return 1;
        _addresses.push_back(address);
        // One event against zero rescanned makes the first controller_needs_rescan return 1.
        _counts.push_back(Counts{0, 1});
        _rescanTimes.push_back(0);
        first = _addresses.size() == 1;
    }
    if (first) {
        // Done after the lock is released, since start_thread takes the same mutex. As the lists
        // do not shrink before destruction, a single caller sees the size become 1 and the threads
        // are started once from here.
        start_event_broker_thread();
        usleep(kBrokerHeadStartMicroseconds);
        start_event_reading_thread();
    }
    return 0;
}

unsigned int TesselonEventMonitor::controller_needs_rescan(TesselonControllerAddress address)
{
    NRX::AutoMutex lock(&_mutex);
    int i = find(address, true);
    if (i < 0 || _counts[i].rescanned == _counts[i].events)
        return 0;
    // The count itself is returned so that it can be handed to mark_controller_rescanned
    // afterwards. With 3 events and 2 rescanned this gives 3; if a fourth event arrives during the
    // rescan, marking 3 leaves 3 against 4 and the controller stays due.
    return _counts[i].events;
}

void TesselonEventMonitor::mark_controller_rescanned(TesselonControllerAddress address, unsigned int rescanned)
{
    NRX::AutoMutex lock(&_mutex);
    int i = find(address, true);
    if (i < 0)
        return;
    // Stores the caller's count and not the current events value, which may have grown since the
    // rescan began.
    _counts[i].rescanned = rescanned;
    _rescanTimes[i] = kesta::clock_now();
}

bool TesselonEventMonitor::time_for_rescan(TesselonControllerAddress address, unsigned int seconds)
{
    std::time_t difference = 0;
    {
        NRX::AutoMutex lock(&_mutex);
        int i = find(address, false);
        if (i < 0)
            return false;
        difference = kesta::clock_now() - _rescanTimes[i];
    }
    _logger.info("time difference = %d\n", static_cast<int>(difference));
    // The unsigned conversion makes a negative difference huge, so a clock set back by 5 seconds
    // reads as due. The comparison is strict: with a limit of 30, a difference of 30 is not due
    // and 31 is.
    return static_cast<std::make_unsigned_t<std::time_t>>(difference) > seconds;
}

void TesselonEventMonitor::count_significant_event(const char *deviceNode, const unsigned char *lunaddress)
{
    if (deviceNode == nullptr || lunaddress == nullptr)
        return;
    NRX::AutoMutex lock(&_mutex);
    // The scan goes on after a match, because an event carries no slot here and entries differing
    // only in slot must all be counted.
    for (std::size_t i = 0; i < _addresses.size(); ++i)
        if (sameNodeAndLun(_addresses[i], deviceNode, lunaddress))
            ++_counts[i].events;
}

void TesselonEventMonitor::appendController(TesselonController *controller)
{
    NRX::AutoMutex lock(&_mutex);
    if (_controllers)
        _controllers->push_back(controller);
}

void TesselonEventMonitor::start_thread(std::jthread &thread, bool &running, void (TesselonEventMonitor::*body)())
{
    {
        // The flag is raised before the thread exists. Set afterwards, it could make the reader
        // see false and leave at once, or overwrite the false of a body that had already finished.
        NRX::AutoMutex lock(&_mutex);
        running = true;
    }
    try {
        // The thread works on this object through the captured pointer, which is why the
        // destructor joins it before taking anything down.
        thread = std::jthread([this, body] { (this->*body)(); });
    } catch (const std::system_error &e) {
        _logger.error("pthread create error return code: %d", e.code().value());
        NRX::AutoMutex lock(&_mutex);
        running = false;
        return;
    }
    _logger.info("thread started");
}

void TesselonEventMonitor::start_event_broker_thread()
{
    start_thread(_brokerThread, _brokerRunning, &TesselonEventMonitor::event_broker_thread);
}

void TesselonEventMonitor::start_event_reading_thread()
{
    start_thread(_readerThread, _event_reader_threadRunning, &TesselonEventMonitor::event_reader_thread);
}

void TesselonEventMonitor::event_broker_thread()
{
    zk_eventbroker_start(_logger, kBrokerMode);
    // Reached once the broker's server has returned; from here on the destructor skips
    // zk_eventbroker_stop.
    NRX::AutoMutex lock(&_mutex);
    _brokerRunning = false;
}

bool TesselonEventMonitor::readerRunning()
{
    NRX::AutoMutex lock(&_mutex);
    return _event_reader_threadRunning;
}

bool TesselonEventMonitor::adopt_client(int handle)
{
    // The handle and the running flag change together: a teardown that
    // began before the handle was known did not disconnect it, so the
    // reader does and leaves without asking for events.
    bool handedOver = false;
    {
        NRX::AutoMutex lock(&_mutex);
        if (_event_reader_threadRunning) {
            _clientHandle = handle;
            handedOver = true;
        }
    }
    if (!handedOver)
        zk_eventbroker_disconnect(handle);
    return handedOver;
}

void TesselonEventMonitor::register_again(int &handle)
{
    if (!readerRunning())
        return;
    const int fresh = zk_eventbroker_register_for_events();
    if (fresh < 0) {
        // The old client keeps answering "no more events": the next try
        // comes after the next wait.
        _logger.info("zk_eventbroker_register_for_events failed.");
        return;
    }
    const int old = handle;
    // The caller's handle changes only if the new client was adopted. When the monitor is
    // stopping, adopt_client has already disconnected the new one, and the reader leaves at its
    // next flag check.
    if (adopt_client(fresh)) {
        handle = fresh;
        _logger.info("event reader registered again");
    }
    zk_eventbroker_disconnect(old);
}

void TesselonEventMonitor::event_reader_thread()
{
    _logger.info("event_reader_thread started");
    int handle = zk_eventbroker_register_for_events();
    if (handle < 0) {
        _logger.info("zk_eventbroker_register_for_events failed.");
        NRX::AutoMutex lock(&_mutex);
        _event_reader_threadRunning = false;
        return;
    }
    // The result needs no test: false means the running flag is down, and the first check in the
    // loop then ends the thread before an event is requested.
    adopt_client(handle);

    for (;;) {
        try {
            _logger.info("event_reading_thread running");
            if (!readerRunning()) {
                _logger.info("leaving reader thread, _event_reader_threadRunning is false");
                return;
            }
            EventRecord record(zk_eventbroker_get_event(handle, kEventTimeoutSeconds));
            if (!record) {
                _logger.info("Unexpected NULL event at %s:%d\n", __FILE_NAME__, __LINE__);
                return;
            }
            // Kept in a variable because the record is freed before the answer is needed a second
            // time, after the idle pass.
            const bool noMore = zk_eventbroker_no_more_events(record.get()) != 0;
            if (noMore || zk_eventbroker_timeout_event(record.get()) != 0) {
                record.reset();
                idle_pass();
                if (noMore) {
                    // The broker has ended this client (or stopped): ask
                    // again after one timeout, as a new client.
                    pause_after_no_more();
                    register_again(handle);
                }
                continue;
            }
            const zk_eventbroker_event_t &e = *record;
            // Both fields are copied into terminated strings first, since the log formats below
            // and the address comparison expect a terminating zero.
            const std::string node = fieldText(e.device_node);
            const std::string message = fieldText(e.message);
            const uint8_t *lun = e.lun_address;
            _logger.info("Event received from: %s/%02x%02x%02x%02x%02x%02x%02x%02x\n", node.c_str(), lun[0], lun[1],
                         lun[2], lun[3], lun[4], lun[5], lun[6], lun[7]);
            char states[128] = "";
            if (isLogicalDriveStateChange(e))
                std::snprintf(states, sizeof states, "logical drive %d: prev state:%d, new state:%d, spare state:%d\n",
                              e.logical_drive, e.previous_state, e.new_state, e.spare_state);
            _logger.info("Event:  %d/%d/%d:'%s %s'\n", e.event_class, e.event_subclass, e.event_detail,
                         message.c_str(), states);
            if (isSignificant(e))
                count_significant_event(node.c_str(), lun);
        } catch (const std::bad_alloc &) {
            // The record is freed all the same; the next record is read as
            // usual.
            _logger.error("event reader ran out of memory");
        }
    }
}

void TesselonEventMonitor::idle_pass()
{
    // The pointers are copied under the mutex and used without it, because the checks below, and a
    // refresh that calls back into the monitor, lock it themselves. The controllers must therefore
    // outlive the pass.
    std::vector<TesselonController *> controllers;
    {
        NRX::AutoMutex lock(&_mutex);
        if (_controllers)
            controllers = *_controllers;
    }
    for (TesselonController *controller : controllers) {
        TesselonControllerData data = controller->getZKData();
        TesselonControllerAddress address = data.get_controller_address();
        if (controller_needs_rescan(address) != 0 || time_for_rescan(address, kEventTimeoutSeconds))
            controller->updateAll(this, data);
    }
}

void TesselonEventMonitor::pause_after_no_more()
{
    // The timeout is in scaled seconds and the wait in real ones: at a clock scale of 4, 30
    // becomes 7.5, which adds 7 seconds and 500000000 nanoseconds.
    const double real = double(kEventTimeoutSeconds) / kesta::clock_scale();
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const auto whole = static_cast<time_t>(real);
    deadline.tv_sec += whole;
    deadline.tv_nsec += static_cast<long>((real - double(whole)) * 1e9);
    // pthread_cond_timedwait rejects a nanosecond part of a full second or more. For example
    // 700000000 plus 500000000 is carried into one more second and 200000000.
    if (deadline.tv_nsec >= 1000000000L) {
        ++deadline.tv_sec;
        deadline.tv_nsec -= 1000000000L;
    }
    NRX::AutoMutex lock(&_mutex);
    // The flag is tested before each wait, so a stop announced before the pause is not missed, and
    // a spurious wakeup simply waits again for the same deadline.
    while (_event_reader_threadRunning)
        if (pthread_cond_timedwait(&_stopped, &_mutex, &deadline) == ETIMEDOUT)
            break;
}
