// The controller event broker (libtesselon_eventbroker) as the storage data
// library's event threads call it: one thread runs the broker server, a
// reader registers as a client and takes the controller events one by one.
// Declarations of our own; the stand-in behind them is described in
// zk_eventbroker_standin.h.
#pragma once

#include <cstddef>
#include <cstdint>

class Logger;

// One controller event as the broker hands it out (multi-byte fields in the
// host's little-endian order).
struct zk_eventbroker_event_t {
    std::uint8_t lun_address[8];  // 0: the controller the event comes from
    char device_node[1036];       // 8: its device node, zero-terminated
    std::uint16_t event_class;    // 1044
    std::uint16_t event_subclass; // 1046
    std::uint16_t event_detail;   // 1048
    std::uint16_t logical_drive;  // 1050: class 5 events
    std::uint8_t previous_state;  // 1052
    std::uint8_t new_state;       // 1053
    std::uint8_t spare_state;     // 1054
    std::uint8_t reserved[59];
    char message[256];            // 1114: zero-terminated
};
static_assert(offsetof(zk_eventbroker_event_t, lun_address) == 0);
static_assert(offsetof(zk_eventbroker_event_t, device_node) == 8);
static_assert(offsetof(zk_eventbroker_event_t, event_class) == 1044);
static_assert(offsetof(zk_eventbroker_event_t, event_subclass) == 1046);
static_assert(offsetof(zk_eventbroker_event_t, event_detail) == 1048);
static_assert(offsetof(zk_eventbroker_event_t, logical_drive) == 1050);
static_assert(offsetof(zk_eventbroker_event_t, previous_state) == 1052);
static_assert(offsetof(zk_eventbroker_event_t, new_state) == 1053);
static_assert(offsetof(zk_eventbroker_event_t, spare_state) == 1054);
static_assert(offsetof(zk_eventbroker_event_t, message) == 1114);
static_assert(sizeof(zk_eventbroker_event_t) == 1370);

extern "C" {

// Runs the broker server in the calling thread until zk_eventbroker_stop
// (or a server shutdown); returns at once when a stop came first. `mode` 1.
int zk_eventbroker_start(Logger &logger, int mode);
void zk_eventbroker_stop(void);

// A client handle, or negative when the broker refuses.
int zk_eventbroker_register_for_events(void);
// The next event of the client, waiting up to `timeout_seconds`; else the
// timeout marker; the no-more-events marker once the client is
// disconnected or the server stopped. Every record is freed once with
// zk_eventbroker_free_event.
zk_eventbroker_event_t *zk_eventbroker_get_event(int handle, int timeout_seconds);
int zk_eventbroker_timeout_event(const zk_eventbroker_event_t *record);
int zk_eventbroker_no_more_events(const zk_eventbroker_event_t *record);
void zk_eventbroker_free_event(zk_eventbroker_event_t *record);

int zk_eventbroker_request_server_shutdown(int handle);
int zk_eventbroker_disconnect(int handle);
}
