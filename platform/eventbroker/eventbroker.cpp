// Stand-in of the controller event broker; see zk_eventbroker_standin.h.
#include "zk_eventbroker.h"
#include "zk_eventbroker_standin.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "kesta_clock.h"
#include "kesta_paths.h"
#include "standin_text.h"
#include "zksim_control.h"

namespace zkbroker_standin {

namespace {

using Clock = std::chrono::steady_clock;
// How often a waiting get_event looks for items queued by another process.
constexpr auto kFolderPoll = std::chrono::milliseconds(20);

// What get_event hands out: the record first, so the caller's pointer is
// the wrapper's.
struct Handed {
    // Must remain the first member: hand_out gives the caller the address of this record.
    zk_eventbroker_event_t record;
    Item::Kind kind;
};

// Stays in the broker's map after a disconnect, marked as not connected, so its handle remains
// known.
struct Client {
    std::deque<Item> queue;
    bool connected = true;
};

// All state of the broker in one place. The first mutex guards everything except entriesWritten,
// which has its own. One condition variable serves every kind of waiter, so changes are announced
// with notify_all and each waiter checks its own condition.
struct Broker {
    std::mutex mutex;
    std::condition_variable changed;
    int runningServers = 0;
    // A counter rather than a flag, so a stop ends only the servers already waiting. A server that
    // started at 0 leaves when this becomes 1, while one started afterwards remembers 1 and keeps
    // waiting.
    unsigned stopGeneration = 0;  // a stop or shutdown ends the servers running then
    bool pendingStop = false;     // a stop before any server ran
    std::map<int, Client> clients;
    int nextHandle = 1;
    std::deque<Item> backlog;     // queued while no client was connected
    std::map<const zk_eventbroker_event_t *, Handed *> outstanding;
    zksim::FaultSet faults;
    bool holdRegistrations = false;
    int registrationsHeld = 0;
    unsigned entries = 0;
    Counts counts;
    // The entries file: written in count order, so that two readers entering
    // at once never leave a smaller count behind.
    std::mutex entriesFileMutex;
    unsigned entriesWritten = 0;
};

Broker &broker()
{
    static Broker *b = new Broker;  // lives as long as the process: threads may outlive statics
    return *b;
}

bool any_connected(const Broker &b)
{
    // Clients that have disconnected are still in the map, so its being non-empty is not enough.
    for (const auto &[h, c] : b.clients)
        if (c.connected)
            return true;
    return false;
}

// Under the lock: an item to every connected client, or to the backlog.
void distribute(Broker &b, const Item &item)
{
    if (!any_connected(b)) {
        b.backlog.push_back(item);
        return;
    }
    for (auto &[h, c] : b.clients)
        if (c.connected)
            c.queue.push_back(item);
}

// Without the lock: takes the items other processes left in the control
// folder, in name order. A file another thread took first is skipped.
std::vector<Item> take_folder_items()
{
    std::vector<Item> items;
    std::string folder = kesta::path(zksim::kEventsFolder);
    DIR *dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return items;
    std::vector<std::string> names;
    while (dirent *e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".ev") == 0)
            names.push_back(name);
    }
    ::closedir(dir);
    // readdir gives no particular order; sorting the names restores the order in which the items
    // were queued.
    std::sort(names.begin(), names.end());
    for (const auto &name : names) {
        std::string path = folder + "/" + name;
        std::ifstream in(path);
        std::string line;
        std::getline(in, line);
        in.close();
        // Removing the file is what claims the item. Two readers may both have read the line, but
        // only the one whose unlink succeeds keeps it, so no item is taken twice.
        if (::unlink(path.c_str()) != 0)
            continue;
        Item item;
        std::string error;
        if (parse_item(line, item, error))
            items.push_back(item);
        else
            std::fprintf(stderr, "event broker: %s: %s\n", path.c_str(), error.c_str());
    }
    return items;
}

// Call with the lock held. The record stays in outstanding, keyed by the address the caller gets,
// until it is freed or reset deletes it. Timeout and no-more markers come through here too and
// must also be freed.
zk_eventbroker_event_t *hand_out(Broker &b, const Item &item)
{
    auto *h = new Handed{item.record, item.kind};
    b.outstanding[&h->record] = h;
    ++b.counts.handedOut;
    return &h->record;
}

Item marker(Item::Kind kind)
{
    Item i;
    i.kind = kind;
    return i;
}

// Call without the broker's mutex: reset takes that one first and this one second, and the
// opposite order could deadlock.
void write_entries(Broker &b, unsigned count)
{
    std::lock_guard<std::mutex> lock(b.entriesFileMutex);
    // If the calls numbered 4 and 5 arrive here as 5 and then 4, the second finds 4 <= 5 and
    // leaves the file alone.
    if (count <= b.entriesWritten || !zksim::control_folder_exists())
        return;
    if (standin_text::write_file(zksim::kEntriesFile, std::to_string(count) + "\n"))
        b.entriesWritten = count;
}

// Under the lock: every client answered "no more events" from now on.
void drop_clients(Broker &b)
{
    for (auto &[h, c] : b.clients)
        c.connected = false;
    b.changed.notify_all();
}

// Under the lock. The generation moves only when a server is running; the clients are dropped in
// either case.
void end_servers(Broker &b)
{
    if (b.runningServers > 0)
        ++b.stopGeneration;
    drop_clients(b);
}

bool number_field(const std::vector<std::string> &w, std::size_t i, std::uint64_t max, std::uint64_t &out,
                  std::string &error)
{
    if (i + 1 >= w.size() || !standin_text::parse_u64(w[i + 1], out, max)) {
        error = "bad value of " + w[i];
        return false;
    }
    return true;
}

}  // namespace

zk_eventbroker_event_t make_event(const std::string &node, const std::uint8_t (&lun)[8], int eventClass,
                                  int subclass, int detail, int logicalDrive, int previousState, int newState,
                                  int spareState, const std::string &message)
{
    zk_eventbroker_event_t e{};
    std::memcpy(e.lun_address, lun, 8);
    // Text that is too long is cut to fit here, while parse_item rejects it. The number casts also
    // keep just the low bits, so a state of 300 would become 44.
    std::snprintf(e.device_node, sizeof e.device_node, "%s", node.c_str());
    e.event_class = static_cast<std::uint16_t>(eventClass);
    e.event_subclass = static_cast<std::uint16_t>(subclass);
    e.event_detail = static_cast<std::uint16_t>(detail);
    e.logical_drive = static_cast<std::uint16_t>(logicalDrive);
    e.previous_state = static_cast<std::uint8_t>(previousState);
    e.new_state = static_cast<std::uint8_t>(newState);
    e.spare_state = static_cast<std::uint8_t>(spareState);
    std::snprintf(e.message, sizeof e.message, "%s", message.c_str());
    return e;
}

// Fills out only on success; on failure it is left alone and error says why.
bool parse_item(const std::string &line, Item &out, std::string &error)
{
    std::vector<std::string> w = standin_text::words(line);
    if (w.size() == 1 && w[0] == "timeout") {
        out = marker(Item::Kind::Timeout);
        return true;
    }
    if (w.size() == 1 && w[0] == "no-more") {
        out = marker(Item::Kind::NoMore);
        return true;
    }
    if (w.size() == 1 && w[0] == "null") {
        out = marker(Item::Kind::Null);
        return true;
    }
    if (w.empty() || w[0] != "event") {
        error = "expected: event ... | timeout | no-more | null";
        return false;
    }
    Item item;
    zk_eventbroker_event_t &e = item.record;
    // Reads the fields as name and value pairs in any order; if a name is repeated, the last value
    // wins.
    for (std::size_t i = 1; i < w.size(); i += 2) {
        std::uint64_t v = 0;
        const std::string &k = w[i];
        if (i + 1 >= w.size()) {
            error = "missing value of " + k;
            return false;
        }
        if (k == "node") {
            if (w[i + 1].size() >= sizeof e.device_node) {
                error = "device node too long";
                return false;
            }
            std::snprintf(e.device_node, sizeof e.device_node, "%s", w[i + 1].c_str());
        } else if (k == "lun") {
            if (w[i + 1].size() != 16) {
                error = "a LUN address is 16 hexadecimal digits";
                return false;
            }
            for (int b = 0; b < 8; ++b) {
                // Two digits make one byte, from left to right: 0000004000000000 sets byte 3 to
                // 0x40 and the others to 0.
                if (!standin_text::parse_hex(std::string_view(w[i + 1]).substr(b * 2, 2), v, 255)) {
                    error = "a LUN address is 16 hexadecimal digits";
                    return false;
                }
                e.lun_address[b] = static_cast<std::uint8_t>(v);
            }
        } else if (k == "message") {
            if (w[i + 1].size() >= sizeof e.message) {
                error = "message too long";
                return false;
            }
            std::snprintf(e.message, sizeof e.message, "%s", w[i + 1].c_str());
        } else if (k == "class" || k == "subclass" || k == "detail" || k == "ld") {
            if (!number_field(w, i, 0xFFFF, v, error))
                return false;
            std::uint16_t n = static_cast<std::uint16_t>(v);
            (k == "class" ? e.event_class : k == "subclass" ? e.event_subclass : k == "detail" ? e.event_detail
                                                                                              : e.logical_drive) = n;
        } else if (k == "prev" || k == "new" || k == "spare") {
            if (!number_field(w, i, 0xFF, v, error))
                return false;
            std::uint8_t n = static_cast<std::uint8_t>(v);
            (k == "prev" ? e.previous_state : k == "new" ? e.new_state : e.spare_state) = n;
        } else {
            error = "unknown event field " + k;
            return false;
        }
    }
    out = item;
    return true;
}

void queue(const Item &item)
{
    Broker &b = broker();
    std::lock_guard<std::mutex> lock(b.mutex);
    distribute(b, item);
    b.changed.notify_all();
}

bool queue_for_other_process(const std::string &line, std::string &error)
{
    Item item;
    // Checks the line before anything is written, so the caller gets the error here instead of the
    // reading process printing it.
    if (!parse_item(line, item, error))
        return false;
    std::uint64_t id = zksim::next_id();
    if (id == 0) {
        error = "the control folder " + kesta::path(zksim::kControlFolder) + " cannot be written";
        return false;
    }
    char name[32];
    // The number is padded to 20 digits, the most a 64-bit value needs, so name order equals
    // number order. Unpadded, 10.ev would sort before 9.ev.
    std::snprintf(name, sizeof name, "/%020llu.ev", static_cast<unsigned long long>(id));
    if (!standin_text::write_file(std::string(zksim::kEventsFolder) + name, line + "\n")) {
        error = "cannot write to " + kesta::path(zksim::kEventsFolder);
        return false;
    }
    return true;
}

void fail_registration(int result, bool once)
{
    zksim::Fault f;
    f.command = "register_for_events";
    f.effect = zksim::Fault::Effect::Result;
    f.value = result;
    f.once = once;
    Broker &b = broker();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.faults.add(f);
}

void disconnect_clients()
{
    Broker &b = broker();
    std::lock_guard<std::mutex> lock(b.mutex);
    drop_clients(b);
}

unsigned entries()
{
    Broker &b = broker();
    std::lock_guard<std::mutex> lock(b.mutex);
    return b.entries;
}

bool wait_for_entries(unsigned count, double seconds)
{
    Broker &b = broker();
    std::unique_lock<std::mutex> lock(b.mutex);
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // Counts entries since the last reset, not since this call, so it returns at once if enough
    // have been made. False means the time ran out.
    return b.changed.wait_until(lock, deadline, [&b, count] { return b.entries >= count; });
}

void hold_registrations(bool hold)
{
    Broker &b = broker();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.holdRegistrations = hold;
    b.changed.notify_all();
}

int registrations_held()
{
    Broker &b = broker();
    std::lock_guard<std::mutex> lock(b.mutex);
    return b.registrationsHeld;
}

Counts counts()
{
    Broker &b = broker();
    std::lock_guard<std::mutex> lock(b.mutex);
    Counts c = b.counts;
    // The running, connected and outstanding figures are worked out from the live state at the
    // time of the call; the others are running totals.
    c.running = b.runningServers > 0;
    c.connected = 0;
    for (const auto &[h, client] : b.clients)
        c.connected += client.connected ? 1 : 0;
    c.outstanding = static_cast<int>(b.outstanding.size());
    return c;
}

void reset()
{
    Broker &b = broker();
    std::lock_guard<std::mutex> lock(b.mutex);
    // Deletes records that callers may still hold, so reset belongs after the last use of them.
    // Freeing one later finds no entry and counts as a bad free.
    for (auto &[p, h] : b.outstanding)
        delete h;
    b.outstanding.clear();
    b.clients.clear();
    b.backlog.clear();
    b.faults = zksim::FaultSet{};
    b.holdRegistrations = false;
    b.pendingStop = false;
    b.entries = 0;
    b.counts = Counts{};
    std::lock_guard<std::mutex> fileLock(b.entriesFileMutex);
    b.entriesWritten = 0;
}

}  // namespace zkbroker_standin

using namespace zkbroker_standin;

extern "C" {

int zk_eventbroker_start(Logger &, int)
{
    Broker &b = broker();
    std::unique_lock<std::mutex> lock(b.mutex);
    // A stop that came before any server ran is used up by this one start, which returns without
    // being counted.
    if (b.pendingStop) {
        b.pendingStop = false;
        return 0;
    }
    unsigned generation = b.stopGeneration;
    ++b.runningServers;
    ++b.counts.starts;
    b.changed.notify_all();
    // Blocks the calling thread until a stop or shutdown moves the generation on. Comparing with
    // the remembered value also ignores wakeups meant for other waiters.
    b.changed.wait(lock, [&b, generation] { return b.stopGeneration != generation; });
    --b.runningServers;
    b.changed.notify_all();
    return 0;
}

void zk_eventbroker_stop(void)
{
    Broker &b = broker();
    std::lock_guard<std::mutex> lock(b.mutex);
    // Only stop leaves a mark for a later start; a shutdown request with no server running does
    // not.
    if (b.runningServers == 0)
        b.pendingStop = true;
    end_servers(b);
}

int zk_eventbroker_register_for_events(void)
{
    Broker &b = broker();
    std::unique_lock<std::mutex> lock(b.mutex);
    if (b.holdRegistrations) {
        // The count is raised before waiting and announced, so a test can see that a registration
        // has arrived and is being held.
        ++b.registrationsHeld;
        b.changed.notify_all();
        b.changed.wait(lock, [&b] { return !b.holdRegistrations; });
        --b.registrationsHeld;
    }
    // Checked before a handle is made, so a failed registration leaves the backlog for the next
    // client.
    if (std::optional<zksim::Fault> f = b.faults.take("register_for_events", "*");
        f && f->effect == zksim::Fault::Effect::Result)
        return f->value;
    int handle = b.nextHandle++;
    Client &c = b.clients[handle];
    // The first client to register gets the whole backlog; later ones start with an empty queue.
    c.queue.assign(b.backlog.begin(), b.backlog.end());
    b.backlog.clear();
    ++b.counts.registrations;
    return handle;
}

zk_eventbroker_event_t *zk_eventbroker_get_event(int handle, int timeout_seconds)
{
    Broker &b = broker();
    unsigned entered = 0;
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        // Counted on entry, before any waiting, so wait_for_entries can tell that a caller has got
        // this far.
        entered = ++b.entries;
        b.changed.notify_all();
    }
    write_entries(b, entered);

    // The timeout is in scaled time: 60 seconds at a clock scale of 10 wait 6 real ones. Zero or
    // less gives a single look at the queue without waiting.
    double realSeconds = timeout_seconds > 0 ? double(timeout_seconds) / kesta::clock_scale() : 0.0;
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(realSeconds));
    for (;;) {
        // Reads the files before taking the lock, so other callers are not held up by the disk.
        // The items go to every connected client, not just to this handle.
        std::vector<Item> fromFolder = take_folder_items();
        std::unique_lock<std::mutex> lock(b.mutex);
        for (const Item &i : fromFolder)
            distribute(b, i);
        auto it = b.clients.find(handle);
        // Comes before the queue check, so a disconnected client is told there are no more events
        // even if items are still queued for it. Unknown handles get the same answer.
        if (it == b.clients.end() || !it->second.connected)
            return hand_out(b, marker(Item::Kind::NoMore));
        Client &c = it->second;
        if (!c.queue.empty()) {
            Item item = c.queue.front();
            c.queue.pop_front();
            // A queued null is used up like any item, but leaves no record to free and is not
            // counted as handed out.
            if (item.kind == Item::Kind::Null)
                return nullptr;
            return hand_out(b, item);
        }
        auto now = Clock::now();
        if (now >= deadline)
            return hand_out(b, marker(Item::Kind::Timeout));
        // Wakes at the deadline or after 20 ms, whichever is sooner, because another process
        // writing a file cannot signal this condition variable.
        b.changed.wait_until(lock, std::min(deadline, now + kFolderPoll));
    }
}

int zk_eventbroker_timeout_event(const zk_eventbroker_event_t *record)
{
    Broker &b = broker();
    std::lock_guard<std::mutex> lock(b.mutex);
    // Looks the pointer up without reading through it, so null, freed and foreign records simply
    // give 0.
    auto it = b.outstanding.find(record);
    return it != b.outstanding.end() && it->second->kind == Item::Kind::Timeout;
}

int zk_eventbroker_no_more_events(const zk_eventbroker_event_t *record)
{
    Broker &b = broker();
    std::lock_guard<std::mutex> lock(b.mutex);
    auto it = b.outstanding.find(record);
    return it != b.outstanding.end() && it->second->kind == Item::Kind::NoMore;
}

void zk_eventbroker_free_event(zk_eventbroker_event_t *record)
{
    if (record == nullptr)
        return;
    Broker &b = broker();
    std::lock_guard<std::mutex> lock(b.mutex);
    auto it = b.outstanding.find(record);
    if (it == b.outstanding.end()) {
        // A record that was never handed out, or was already freed, is counted and not deleted, so
        // the mistake shows up in counts().
        ++b.counts.badFrees;
        return;
    }
    delete it->second;
    b.outstanding.erase(it);
    ++b.counts.freed;
}

int zk_eventbroker_request_server_shutdown(int)
{
    Broker &b = broker();
    std::lock_guard<std::mutex> lock(b.mutex);
    end_servers(b);
    return 0;
}

int zk_eventbroker_disconnect(int handle)
{
    Broker &b = broker();
    std::lock_guard<std::mutex> lock(b.mutex);
    auto it = b.clients.find(handle);
    // Only a handle that was never given out, or was cleared by reset, fails; disconnecting the
    // same client twice returns 0 both times.
    if (it == b.clients.end())
        return -1;
    it->second.connected = false;
    b.changed.notify_all();
    return 0;
}
}
