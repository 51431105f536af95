// The data collector "kesta-dc" and its work files.
//
// ESXi commands are slow, so the agent never runs them while it answers a
// request. The collector process runs them on per-source timers and leaves
// their output in work files under /tmp, then creates one empty marker file
// per source. A consumer reads a source's files only while its marker exists
// and removes the marker when done; the collector produces the source again
// only once the marker is gone. The memory file is handed over with the lock
// file /tmp/vqxhomem instead of a marker.
//
// Every path below is the host's path; it goes through kesta::path() when it
// is opened. Work files and markers are written by creating a new file and
// renaming it into place, so a link planted under a fixed /tmp name is
// replaced, never followed.
#pragma once

#include "kesta_clock.h"
#include "kesta_command.h"
#include "kesta_workfile.h"

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// Work files and markers, by the names the consumers know them.
inline constexpr const char hostDistroFile[] = "/tmp/kesta-distro.txt";
inline constexpr const char HDISTdone[] = "/tmp/kestadist.done";
inline constexpr const char usbfile1[] = "/tmp/kesta-usb1.txt";
inline constexpr const char USBDdone[] = "/tmp/kestausbd.done";
inline constexpr const char usbfile3[] = "/tmp/kesta-usb3.txt";
inline constexpr const char usbdevname[] = "/tmp/kesta-usbdevname.txt";
inline constexpr const char USBdone[] = "/tmp/kestausb.done";
inline constexpr const char bbUsageFile[] = "/tmp/kesta-bbUsg.txt";
inline constexpr const char BBdone[] = "/tmp/kestabb.done";
inline constexpr const char hostMemFile[] = "/tmp/kesta-mem.txt";
inline constexpr const char vqxhomemstr[] = "/tmp/vqxhomem";
inline constexpr const char vswFile[] = "/tmp/kesta-vsw.txt";
inline constexpr const char ipFile[] = "/tmp/kesta-ip.txt";
inline constexpr const char ipv4File[] = "/tmp/kesta-ipv4.txt";
inline constexpr const char ipv6File[] = "/tmp/kesta-ipv6.txt";
inline constexpr const char routeFile[] = "/tmp/kesta-route.txt";
inline constexpr const char niclist[] = "/tmp/kesta-nic-list.txt";
inline constexpr const char NICdone[] = "/tmp/kestanic.done";
// kestad's NIC source also leaves the IPv4 interface listing in /opt/kesta
// under this name ("ipv4.txt") for brovad; kestahelper leaves none (null).
extern const char *brovaipv4File;
inline constexpr const char fcFile[] = "/tmp/kesta-fc.txt";
inline constexpr const char FCdone[] = "/tmp/kestafc.done";
inline constexpr const char sasFile[] = "/tmp/kesta-sas.txt";
inline constexpr const char sas2File[] = "/tmp/kesta-sas2.txt";
inline constexpr const char SASdone[] = "/tmp/kestasas.done";
inline constexpr const char IDEdone[] = "/tmp/kestaide.done";
inline constexpr const char sataDevFile[] = "/tmp/kesta-sata-dev.txt";
inline constexpr const char entFile[] = "/tmp/kesta-ent.txt";
inline constexpr const char ENTdone[] = "/tmp/kestaent.done";
inline constexpr const char hostFsysFile[] = "/tmp/kesta-fsys.txt";
inline constexpr const char HFSYSdone[] = "/tmp/kestafsys.done";
inline constexpr const char hostSwrunFile[] = "/tmp/kesta-swrun.txt";
inline constexpr const char HCSWdone[] = "/tmp/kestavqxsw.done";
inline constexpr const char hrSwrunFile[] = "/tmp/kesta-hrswrun.txt";
inline constexpr const char HHSWdone[] = "/tmp/kestahrsw.done";
inline constexpr const char KESTAdone[] = "/tmp/kesta.done";
inline constexpr const char bbstr[] = "/tmp/bbstatic";

// 1 when the host runs ESXi 6.0 without an update; set by
// get_esxi60_update_version().
extern int ESXi60U0WA;

// Producers that live with their modules (IDE/SATA, the health log's static
// lists) and run in the collector process. The agent's start-up sets them
// before it forks the collector; an unset producer is skipped.
struct kesta_dc_producers {
    void (*ide)(int esxi60U0wa) = nullptr;
    void (*bb_driver)() = nullptr;
    void (*bb_service)() = nullptr;
};
void kesta_dc_set_producers(const kesta_dc_producers &p);

// Forks the collector. The parent returns at once with the child's pid (so
// it can stop it), or -1 when nothing was started (not running, fork
// failed). The child never returns: it runs kesta_get_data() and exits 0,
// after kesta_dc_remove_files() when it stopped because the agent that
// forked it was gone.
pid_t kesta_collector_daemon();

// The collector's whole life; returns when kesta_running becomes 0 or the
// agent is gone (kesta_keep_running()), looked at once a second.
void kesta_get_data();

// At most one producer per call: due sources whose marker is still there are
// postponed by their retry time, and the first due source in priority order
// whose marker is gone is produced; a source whose last pass was cut off at
// a command's time limit or size cap is passed over until the sources that
// were due when that pass ended have had their turn, and a source's next
// run is counted from the end of its pass. Returns the produced source's
// priority number (1-11; 1 also for the USB device list tried again, 12
// for the OS version listing tried again), else that of the first postponed
// one, or 0 when none was due. kesta_get_data() calls it once a second.
// `clock` tells how long a pass took (the difference of two readings), so
// a test can make its passes take no time, or a long time.
int kesta_dc_tick(std::time_t now, std::time_t (*clock)() = kesta::clock_now);
// Sets every source's next-refresh time as kesta_get_data() does after its
// one-shot work at `now` (all due at once, the USB log at now + 120).
void kesta_dc_reset_schedule(std::time_t now);

// "all": removes the stale work files of a previous run; any other text
// removes the single file /tmp/<text>.
void kesta_clear_data(const char *module_str);
// Removes the collector's files in /tmp ("rm -f /tmp/kesta*.txt"), as the
// agent's stop does.
void kesta_dc_remove_files();

void get_esxi60_update_version();
// The next version probe of this process keeps the version listing it
// reads for the next OS-version listing (get_hdist_data), which takes it
// instead of running the command a second time: for a start-up, which asks
// for both within moments.
void kesta_keep_version_listing();

// One producer per source.
void get_hdist_data();
void get_usb_dev();
void read_usb_log();
void get_usage();
void get_nic_info();
void get_fc_data();
void get_sas_data();
void get_ent_data();
void get_hfsys_data();
void get_hcswrun_data();
void get_hhswrun_data();
void bb_get_static_data();

// Consumer side (namespace kesta: not fixed names); the readers and writers
// of work files are in kesta_workfile.h.
namespace kesta {

// What a command must have written to be read as its listing: null when it
// reads well, else why not ("holds a NUL byte"). Every listing is text; some
// have a shape of their own besides.
using ListingCheck = const char *(*)(std::string_view out);
// Text: no NUL byte.
const char *text_listing(std::string_view out);
// The OS version listing: text whose first line is its "VersionGet" header.
const char *version_listing(std::string_view out);
// A process listing: text of at least one line (every host runs something).
const char *process_listing(std::string_view out);

// One pass of a collector source. Every command a source runs goes through
// its pass, and a pass in which any command failed (its exit status was not
// 0, or it could not be started), was cut off (its time limit, its size
// cap) or wrote what cannot be read as its listing is a failed read for the
// whole source: from then on the pass runs no further command, and ok()
// tells the producer to replace none of the source's files and to make no
// marker, so the consumers keep what they last read and the source is
// tried again at its next period. A source is logged once when its reads
// start failing and once when they read well again, not at every period;
// a pass cut short by the collector's own stop is not logged at all.
class CollectorPass {
public:
    explicit CollectorPass(const char *source) : source_(source) {}
    CollectorPass(const CollectorPass &) = delete;
    CollectorPass &operator=(const CollectorPass &) = delete;
    ~CollectorPass() = default;

    // The command's standard output; nothing once the pass has failed.
    // Standard error goes to /dev/null (the command lines end in
    // "2>/dev/null"), so command noise never reaches the agent's own error
    // output; the time limit is 120 seconds of the agents' clock; and in the
    // collector process the command ends at once with all it started when
    // the collector is to stop (kesta_keep_running), so that none outlives
    // it. `max_output` (0: the runner's own cap) is for a copy of known size.
    std::string run(const std::vector<std::string> &argv, ListingCheck check = text_listing,
                    std::size_t max_output = 0);
    // The producer's own reading found what a command wrote not to be its
    // listing (`why` names what is wrong, for the log).
    void fail(const char *why);
    // True when every command of the pass read well; the first call logs a
    // change of the source's state, so it is asked once the pass is over.
    bool ok();
    // Whether the pass has failed so far; logs nothing.
    bool failing() const { return failed_; }

private:
    void set_failed(std::string why, const std::vector<std::string> &argv);

    const char *source_;
    bool failed_ = false;
    bool stopped_ = false;
    bool logged_ = false;
    std::string why_;
};

// The lines of `text` that contain `word`, each with its line end: what a
// "| grep word" after a command would keep.
std::string lines_containing(std::string_view text, std::string_view word);

// The lines of `text` without their line ends (a CR before the LF goes
// too), each cut to `max_line` characters as a reader with a buffer of that
// size keeps the start of a longer line.
std::vector<std::string_view> text_lines(std::string_view text, std::size_t max_line = 1023);

// Hundredths of a decimal text such as "0.05" (5), "2.5" (250) or "17"
// (1700): the integer part times 100 plus the first two digits of the
// fraction. Parsing stops at the first character that does not belong.
int hundredths(std::string_view text);

}  // namespace kesta
