// Keeps the library's controllers fresh without being asked. Every
// controller the library hands out is registered here by its address, with
// one pending event so that its first refresh is a rescan; the monitor
// counts the controller events that may change its drives, and a refresh
// asks it whether to rescan and tells it when a rescan is done.
//
// The registry is three parallel lists (addresses, counts, rescan times),
// only ever appended to, under the monitor mutex. The mutex is held for one
// lookup or update at a time and never while calling out (refreshes, the
// event broker, logging), so a refresh that calls back into the registry
// cannot lock against the monitor's own threads.
//
// Threads: the first registration starts the broker thread, which runs the
// controller event broker's server, and then the reader thread, which reads
// the broker's events, counts the significant ones and, on every timeout
// (or no-more-events) marker, refreshes the controllers that are due: those
// with unprocessed events (a rescan) and those not rescanned for 30 seconds.
// A no-more-events marker means the broker has ended the reader's client:
// the reader waits one timeout and registers again.
// The destructor stops and joins both.
#pragma once

#include "Logger.h"
#include "TesselonControllerAddress.h"

#include <pthread.h>

#include <cstdint>
#include <ctime>
#include <thread>
#include <vector>

class TesselonController;

class TesselonEventMonitor {
public:
    // `controllers` is the library's list of handed-out controllers: the
    // reader walks it, its owner appends to it through appendController.
    TesselonEventMonitor(Logger &logger, std::vector<TesselonController *> *controllers);
    virtual ~TesselonEventMonitor();
    TesselonEventMonitor(const TesselonEventMonitor &) = delete;
    TesselonEventMonitor &operator=(const TesselonEventMonitor &) = delete;

    // 1 when the same device node, LUN address and slot are registered
    // already (nothing changes), else 0. The first registration starts the
    // monitor's threads.
    int addController(TesselonControllerAddress address);
    // 0 when every event of the controller has been rescanned (or it is not
    // registered), else its event count.
    unsigned int controller_needs_rescan(TesselonControllerAddress address);
    // The controller's events up to `rescanned` are rescanned, now.
    void mark_controller_rescanned(TesselonControllerAddress address, unsigned int rescanned);
    // Whether more than `seconds` have passed since the controller's last
    // rescan (by device node and LUN address; a clock set back counts as
    // long ago). False for a controller that is not registered.
    bool time_for_rescan(TesselonControllerAddress address, unsigned int seconds);
    // One more event that may change the drives of every controller with
    // this device node and LUN address.
    void count_significant_event(const char *deviceNode, const unsigned char *lunaddress);

    // The list owner's append of a handed-out controller, under the monitor
    // mutex so that the reader never copies the list half-changed.
    void appendController(TesselonController *controller);

    void start_event_broker_thread();
    void start_event_reading_thread();
    void event_broker_thread();
    void event_reader_thread();

private:
    struct Counts {
        uint32_t rescanned;
        uint32_t events;
    };

    // Index of the first entry for the controller, or -1; under the mutex.
    int find(const TesselonControllerAddress &address, bool withSlot) const;
    // Sets the thread's running flag and starts it; a thread that cannot
    // be created clears the flag again.
    void start_thread(std::jthread &thread, bool &running, void (TesselonEventMonitor::*body)());
    bool readerRunning();
    // Refreshes every listed controller that is due, one after another.
    void idle_pass();
    // After a no-more-events marker: the broker answers at once from then
    // on, so the next question waits one timeout (cut short by the stop).
    void pause_after_no_more();
    // Keeps `handle` as the reader's client, unless the monitor is stopping:
    // then it is disconnected and false returned.
    bool adopt_client(int handle);
    // After the broker has ended the reader's client: a new registration
    // replaces `handle` (the old client is disconnected); a failed one keeps
    // it, to be tried again after the next wait. Nothing while stopping.
    void register_again(int &handle);

    Logger _logger;
    std::vector<TesselonController *> *_controllers;
    std::vector<std::time_t> _rescanTimes;
    int32_t _clientHandle;
    mutable pthread_mutex_t _mutex;
    pthread_cond_t _stopped;  // with _mutex: the reader is to stop
    std::jthread _readerThread;
    std::jthread _brokerThread;
    bool _event_reader_threadRunning;
    bool _brokerRunning;
    std::vector<TesselonControllerAddress> _addresses;
    std::vector<Counts> _counts;
};
