// The controller simulator's control folder "/fixture/zksim" (under
// KESTA_ROOT), shared by the BMIC library stand-in, the event broker
// stand-in and the zksim tool, which drives them from another process:
//
//   scenario      the controllers the BMIC library answers for (zksim.h)
//   faults        faults on demand, one per line (below)
//   log           the stand-ins' log, one line per event, appended while
//                 the folder exists
//   events/       queued broker records, one file each, taken in name order
//   entries       how often get_event has been entered (the handshake)
//   next-id       the last number handed out for fault ids and event files
//
// A fault line:
//   fault <id> <command> <key> <effect> [once|always]
// <command> names a call without its transport (identify_controller,
// identify_physical_device, discover, init_nqvzk, register_for_events, ...);
// <key> is "*", a controller name ("A", any of its items), or a controller
// and an item number ("A:3": logical drive, physical drive or box 3, as the
// command addresses); discovery and init_nqvzk take the driver list
// ("legacy", "swraid", "native"). <effect> is one of
//   result=<n>   the call returns n without running (negative for get_pci_info)
//   status=<n>   the call runs and reports status n (2: a short answer)
//   short=<n>    the logical drive status reply has n bytes
//   null         init_nqvzk gives no handle
// "once" faults fire for the first matching call of each process; the
// default is "always". Ids tell faults apart, so keep them unique in a file.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zksim {

inline constexpr char kControlFolder[] = "/fixture/zksim";
inline constexpr char kScenarioFile[] = "/fixture/zksim/scenario";
inline constexpr char kFaultsFile[] = "/fixture/zksim/faults";
inline constexpr char kLogFile[] = "/fixture/zksim/log";
inline constexpr char kEventsFolder[] = "/fixture/zksim/events";
inline constexpr char kEntriesFile[] = "/fixture/zksim/entries";
inline constexpr char kNextIdFile[] = "/fixture/zksim/next-id";

// Whether the control folder exists under the current root.
bool control_folder_exists();

// Appends one line to the log file when the control folder exists.
void append_log_file(const std::string &line);
// The log file's lines (empty without one).
std::vector<std::string> read_log_file();

// A new number, unique within the control folder (kept in next-id, under
// a file lock so that processes do not hand out the same one); 0 when the
// folder cannot be written.
std::uint64_t next_id();

// Identity of a file's current content, to notice a rewrite.
struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    bool operator==(const FileStamp &) const = default;
};
FileStamp stamp_of(const char *fixed_path);

struct Fault {
    enum class Effect { Result, Status, Short, Null };
    std::uint64_t id = 0;
    std::string command;
    std::string key = "*";
    Effect effect = Effect::Status;
    int value = 0;
    bool once = false;

    std::string effect_text() const;  // "result=-1", "status=2", "short=1024", "null"
    std::string line() const;         // the fault line
};

// One fault line; false (with a reason) when malformed.
bool parse_fault(const std::string &line, Fault &out, std::string &error);
// Whether a fault's key covers the key of a call.
bool key_matches(const std::string &faultKey, const std::string &callKey);

// The faults in force in this process: those added in-process and those of
// the faults file (read again when it changes); once-faults fire once. Not
// locked: its owner serialises the calls.
class FaultSet {
public:
    // In-process faults get ids of their own, never those of the file.
    std::uint64_t add(Fault fault);
    void clear();
    // The first fault for the call, consumed when it is a once-fault.
    std::optional<Fault> take(const std::string &command, const std::string &key);

private:
    void refresh_file();

    std::vector<Fault> local_;
    std::vector<Fault> file_;
    FileStamp fileStamp_;
    std::set<std::uint64_t> firedLocal_;
    std::set<std::uint64_t> firedFile_;
    std::uint64_t nextLocal_ = 1;
};

}  // namespace zksim
