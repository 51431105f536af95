// The event broker stand-in: what a test queues, and what happened.
//
// Queued items go to every registered, connected client in order (items
// queued while no client is connected wait for the next one to register):
// an event record, a timeout or no-more-events marker handed out at once,
// or one null answer. Another process queues items as files in the control
// folder's "events/" (zksim_control.h), one line each:
//   event [node <path>] [lun <16 hex digits>] [class <n>] [subclass <n>]
//         [detail <n>] [ld <n>] [prev <n>] [new <n>] [spare <n>] [message <text>]
//   timeout | no-more | null
// get_event picks them up while it waits.
//
// get_event waits on the project's clock: a timeout of T seconds lasts
// T / KESTA_TIME_SCALE real seconds. Each entry into get_event is counted
// (the handshake a test waits on) and, while the control folder exists,
// written to its file "entries".
//
// Registration fails on demand through a "register_for_events" fault
// (in-process or in the faults file), whose result=<n> is returned.
#pragma once

#include <string>

#include "zk_eventbroker.h"

namespace zkbroker_standin {

struct Item {
    enum class Kind { Event, Timeout, NoMore, Null };
    Kind kind = Kind::Event;
    zk_eventbroker_event_t record{};
};

// The event record of the given fields (texts cut to their room).
zk_eventbroker_event_t make_event(const std::string &node, const std::uint8_t (&lun)[8], int eventClass,
                                  int subclass, int detail, int logicalDrive, int previousState, int newState,
                                  int spareState, const std::string &message);

void queue(const Item &item);
// One queue line (above); false with a reason when it is malformed.
bool parse_item(const std::string &line, Item &out, std::string &error);
// Checks the line and leaves it for a broker in another process; false
// with a reason when malformed or when the control folder cannot be
// written.
bool queue_for_other_process(const std::string &line, std::string &error);

// A registration fault of this process; result is what the call returns.
void fail_registration(int result, bool once);

// The broker ends every client it has while its server runs on (as when it
// drops its clients): each is answered with the no-more-events marker from
// then on, and items queued later wait for the next registration.
void disconnect_clients();

// While held, registrations wait inside zk_eventbroker_register_for_events
// (a client that registers late); releasing lets them go on.
void hold_registrations(bool hold);
// Registrations waiting in the hold now.
int registrations_held();

// get_event entries so far, and a wait (real seconds) for a count.
unsigned entries();
bool wait_for_entries(unsigned count, double seconds);

struct Counts {
    int starts = 0;          // start calls that ran a server
    bool running = false;    // a server runs now
    int registrations = 0;   // handles handed out
    int connected = 0;       // clients registered and not disconnected
    int handedOut = 0;       // records handed out (markers included)
    int freed = 0;
    int badFrees = 0;        // frees of records not handed out, or freed twice
    int outstanding = 0;     // handed out and not freed
};
Counts counts();

// Forgets clients, queues, faults, counts and a pending stop. Not while a
// thread is inside the broker.
void reset();

}  // namespace zkbroker_standin
