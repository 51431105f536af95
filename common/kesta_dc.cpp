#include "kesta_dc.h"

#include "kesta_clock.h"
#include "kesta_command.h"
#include "kesta_globals.h"
#include "kesta_paths.h"
#include "utils.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <optional>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

int ESXi60U0WA = 0;

namespace kesta {

std::string lines_containing(std::string_view text, std::string_view word)
{
    std::string out;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl == std::string_view::npos ? text.size() : nl + 1);
        if (line.find(word) != std::string_view::npos)
            out.append(line);
        text.remove_prefix(line.size());
    }
    return out;
}

std::vector<std::string_view> text_lines(std::string_view text, std::size_t max_line)
{
    std::vector<std::string_view> out;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        out.push_back(line.substr(0, max_line));
    }
    return out;
}

namespace {

// Set in the collector process, whose commands end when it is to stop. The
// agent runs some of the same commands (the version probe, the OS listing)
// itself, before its run flag is set: those run whatever the flag says.
bool g_collector_process = false;

bool collector_keeps_running()
{
    return !g_collector_process || kesta_keep_running();
}

CommandOptions collector_command_options()
{
    CommandOptions opts;
    opts.timeout_ms = clock_timeout_ms(120);
    opts.discard_stderr = true;
    opts.keep_running = collector_keeps_running;
    return opts;
}

// Set by a pass whose command was cut off at its time limit or size cap,
// for the schedule (the pass's source waits behind those that waited for
// it); cleared by the schedule before each producer.
bool g_pass_cut = false;

// Sources whose latest pass failed.
std::set<std::string> g_failed_sources;

std::string command_text(const std::vector<std::string> &argv)
{
    std::string text;
    for (const std::string &a : argv)
        text += (text.empty() ? "" : " ") + a;
    return text;
}

}  // namespace

const char *text_listing(std::string_view out)
{
    return out.find('\0') == std::string_view::npos ? nullptr : "holds a NUL byte";
}

const char *version_listing(std::string_view out)
{
    if (const char *why = text_listing(out))
        return why;
    return out.substr(0, out.find('\n')).find("VersionGet") != std::string_view::npos
               ? nullptr
               : "does not start with its VersionGet header";
}

const char *process_listing(std::string_view out)
{
    if (const char *why = text_listing(out))
        return why;
    return out.find('\n') != std::string_view::npos ? nullptr : "lists no process";
}

std::string CollectorPass::run(const std::vector<std::string> &argv, ListingCheck check,
                               std::size_t max_output)
{
    if (failed_)
        return {};
    CommandOptions opts = collector_command_options();
    if (max_output != 0)
        opts.max_output = max_output;
    CommandResult r = run_command(argv, opts);
    if (r.stopped) {
        stopped_ = true;
        set_failed(std::string(), argv);
        return {};
    }
    if (r.cut()) {
        g_pass_cut = true;
        set_failed(r.timed_out ? "was cut off at its time limit" : "was cut off at its size cap", argv);
        return {};
    }
    if (r.status != 0) {
        set_failed(r.status < 0 ? std::string("could not be run") : "failed with status " + std::to_string(r.status),
               argv);
        return {};
    }
    if (const char *why = check != nullptr ? check(r.out) : nullptr) {
        set_failed(std::string("cannot be read: it ") + why, argv);
        return {};
    }
    return std::move(r.out);
}

void CollectorPass::fail(const char *why)
{
    if (!failed_)
        set_failed(std::string("cannot be read: ") + why, {});
}

void CollectorPass::set_failed(std::string why, const std::vector<std::string> &argv)
{
    failed_ = true;
    why_ = argv.empty() ? std::move(why)
                        : "the listing of \"" + command_text(argv).substr(0, 200) + "\" " + why;
}

bool CollectorPass::ok()
{
    if (stopped_)
        return false;
    if (logged_)
        return !failed_;
    logged_ = true;
    bool was_failing = g_failed_sources.count(source_) != 0;
    if (failed_ && !was_failing) {
        g_failed_sources.insert(source_);
        snmp_log(LOG_WARNING, "kesta: %s: %s; the last one stays\n", source_, why_.c_str());
    } else if (!failed_ && was_failing) {
        g_failed_sources.erase(source_);
        snmp_log(LOG_INFO, "kesta: %s: the listings come whole again\n", source_);
    }
    return !failed_;
}

int hundredths(std::string_view text)
{
    const char *p = text.data();
    const char *end = p + text.size();
    long whole = 0;
    auto [q, ec] = std::from_chars(p, end, whole);
    if (ec == std::errc::result_out_of_range)
        return 0;
    if (ec != std::errc())
        q = p;
    bool neg = (q > p && *p == '-');
    long frac = 0;
    if (q < end && *q == '.') {
        ++q;
        for (int digits = 0; digits < 2; ++digits) {
            frac *= 10;
            if (q < end && *q >= '0' && *q <= '9')
                frac += *q++ - '0';
        }
    }
    long v = whole * 100 + (neg ? -frac : frac);
    return static_cast<int>(std::clamp<long>(v, -2147483647L, 2147483647L));
}

}  // namespace kesta

namespace {

using kesta::file_exists;
using kesta::lines_containing;
using kesta::remove_file;

constexpr const char kKestaDir[] = "/opt/kesta";
std::string ESXi60U0;   // version probe files, built by the collector's start
std::string ESXi60U02;

kesta_dc_producers g_producers;

// The host's version listing does not change while it runs, and a process
// that starts asks for it twice within moments: the version probe, then the
// OS identity's listing. Asked to (kesta_keep_version_listing), the next
// probe keeps what it read for the next listing of the process, which takes
// it instead of running the command again. A listing that failed is kept
// too: a start-up waits on a listing that hangs once, not twice, and a
// later pass of the collector tries it again.
struct VersionListing {
    bool ok = false;
    std::string text;
};
bool g_keep_version_listing = false;
std::optional<VersionListing> g_kept_version_listing;

VersionListing list_version()
{
    kesta::CollectorPass pass("OS version");
    VersionListing v;
    v.text = pass.run({"localcli", "system", "version", "get"}, kesta::version_listing);
    v.ok = pass.ok();
    return v;
}

VersionListing version_listing_for_probe()
{
    VersionListing v = list_version();
    if (g_keep_version_listing)
        g_kept_version_listing = v;
    g_keep_version_listing = false;
    return v;
}

VersionListing version_listing()
{
    std::optional<VersionListing> kept = std::move(g_kept_version_listing);
    g_kept_version_listing.reset();
    return kept ? std::move(*kept) : list_version();
}

// Set when a listing of a start-up (the OS version, the USB device list)
// failed: the collector tries it again at its period until one reads well.
bool g_version_listing_wanted = false;
bool g_usb_device_list_wanted = false;

void build_probe_paths()
{
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s/%s", kKestaDir, "esxi60U0.txt");
    ESXi60U0 = buf;
    std::snprintf(buf, sizeof buf, "%s/%s", kKestaDir, "esxi60U02.txt");
    ESXi60U02 = buf;
}

std::string_view first_line(std::string_view text)
{
    std::size_t nl = text.find('\n');
    return nl == std::string_view::npos ? text : text.substr(0, nl);
}

void marker_failed_snmp(const char *marker)
{
    snmp_log(LOG_ERR, "Failed to create donefile %s.\n", marker);
}

void marker_failed_syslog(const char *marker)
{
    kesta_syslog("kesta: Failed to create donefile %s.\n", marker);
}

void finish(const char *marker, void (*on_fail)(const char *) = marker_failed_snmp)
{
    if (!kesta::touch_marker(marker))
        on_fail(marker);
}

void write_or_log(const char *file, std::string_view content)
{
    if (!kesta::write_work_file(file, content))
        snmp_log(LOG_ERR, "kesta: cannot write %s: %s\n", file, std::strerror(errno));
}

// A device name read from a work file becomes a dd argument: only an
// absolute path of plain characters, without "..", is accepted.
bool plausible_device_path(std::string_view dev)
{
    if (dev.size() < 2 || dev.front() != '/' || dev.find("..") != std::string_view::npos)
        return false;
    return std::all_of(dev.begin(), dev.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '/' || c == '.' || c == '_' || c == '-' || c == ':' || c == '+';
    });
}

// The USB boot device's log copy is binary: what it must be is its size.
constexpr std::size_t kUsbCopySize = 128 * 512;
const char *whole_log_copy(std::string_view out)
{
    return out.size() == kUsbCopySize ? nullptr : "is not the log disk's first 128 sectors";
}

// --- usage sample ---------------------------------------------------------

constexpr int kMaxCpus = 1024;

struct Usage {
    int load1 = 0, load5 = 0, load15 = 0;
    int total = 0, free = 0, kernel = 0, nonkernel = 0, cos = 0, krsvd = 0, kursvd = 0;
    int totalcpu = 0, totalcore = 0;
    std::array<int, kMaxCpus> cpuUsed{}, cpuUtil{}, coreUtil{};
};

int leading_int(std::string_view v)
{
    int a = 0;
    std::from_chars(v.data(), v.data() + v.size(), a);
    return a;
}

// esxtop's batch output: one line of quoted column names, one line of quoted
// values, fields separated by commas. Nothing when it is not a sample: no
// counter the usage sample takes among the names, or a value of one of them
// that is missing or no quoted number.
std::optional<Usage> parse_esxtop(std::string_view csv)
{
    Usage u;
    int load1 = 0, load5 = 0, load15 = 0;
    int total = 0, freec = 0, kernel = 0, nonkernel = 0, cos = 0, krsvd = 0, kursvd = 0;
    int cpuIdx = 0, cpuLast = 0, pctIdx = 0, pctLast = 0, coreIdx = 0, coreLast = 0;

    int n = 0;
    bool data = false;
    auto header_field = [&](std::string_view f) {
        if (f.find("Cpu Load (1 Minute Avg)") != std::string_view::npos) load1 = n;
        if (f.find("Cpu Load (5 Minute Avg)") != std::string_view::npos) load5 = n;
        if (f.find("Cpu Load (15 Minute Avg)") != std::string_view::npos) load15 = n;
        if (cpuIdx == 0 && f.find("% Processor Time") != std::string_view::npos) cpuIdx = n;
        if (pctIdx == 0 && f.find("% Util Time") != std::string_view::npos) {
            pctIdx = n;
            // Without the processor-time columns before it there is no
            // per-CPU block to count.
            u.totalcpu = cpuIdx > 0 ? (n - 1) - cpuIdx : 0;
            cpuLast = n - 2;
            pctLast = n - 1 + u.totalcpu;
        }
        if (coreIdx == 0 && f.find("% Core Util Time") != std::string_view::npos) {
            coreIdx = n;
            u.totalcore = u.totalcpu;
            coreLast = n - 1 + u.totalcpu;
        }
        if (f.find("Machine MBytes") != std::string_view::npos) total = n;
        if (f.find("\\Memory\\Free MBytes") != std::string_view::npos) freec = n;
        if (f.find("\\Kernel MBytes") != std::string_view::npos) kernel = n;
        if (f.find("NonKernel MBytes") != std::string_view::npos) nonkernel = n;
        if (f.find("Console MBytes") != std::string_view::npos) cos = n;
        if (f.find("Kernel Reserved MBytes") != std::string_view::npos) krsvd = n;
        if (f.find("Kernel Unreserved MBytes") != std::string_view::npos) kursvd = n;
    };
    std::set<int> named, valued;
    bool bad_value = false;
    auto data_field = [&](std::string_view f) {
        if (named.count(n) != 0) {
            valued.insert(n);
            std::size_t d = f.size() > 1 && f[1] == '-' ? 2 : 1;
            bad_value = bad_value || f.size() <= d || f.front() != '"' || f[d] < '0' || f[d] > '9';
        }
        if (!f.empty() && f.front() == '"')
            f.remove_prefix(1);
        int h = kesta::hundredths(f);
        int a = leading_int(f);
        if (n == load1) u.load1 = h;
        if (n == load5) u.load5 = h;
        if (n == load15) u.load15 = h;
        if (n == total) u.total = a;
        if (n == freec) u.free = a;
        if (n == kernel) u.kernel = a;
        if (n == nonkernel) u.nonkernel = a;
        if (n == cos) u.cos = a;
        if (n == krsvd) u.krsvd = a;
        if (n == kursvd) u.kursvd = a;
        if (cpuIdx > 0 && n >= cpuIdx && n <= cpuLast && n - cpuIdx < kMaxCpus)
            u.cpuUsed[static_cast<std::size_t>(n - cpuIdx)] = h;
        if (pctIdx > 0 && n >= pctIdx && n <= pctLast && n - pctIdx < kMaxCpus)
            u.cpuUtil[static_cast<std::size_t>(n - pctIdx)] = h;
        if (u.totalcore > 0 && n >= coreIdx && n <= coreLast && n - coreIdx < kMaxCpus)
            u.coreUtil[static_cast<std::size_t>(n - coreIdx)] = h;
    };

    while (true) {
        std::size_t comma = csv.find(',');
        std::string_view f = csv.substr(0, comma);
        if (!data) {
            std::size_t nl = f.find('\n');
            if (nl == std::string_view::npos) {
                ++n;
                header_field(f);
            } else {
                // The line end inside this field starts the values; what
                // stands before it is the last column name, if any.
                std::string_view name = f.substr(0, nl);
                if (!name.empty() && name != "\r") {
                    ++n;
                    header_field(name);
                }
                data = true;
                for (int c : {load1, load5, load15, total, freec, kernel, nonkernel, cos, krsvd, kursvd})
                    if (c > 0)
                        named.insert(c);
                n = 1;  // the first value (the sample time) is not examined
            }
        } else {
            ++n;
            std::size_t nl = f.find('\n');
            data_field(f.substr(0, nl));
            if (nl != std::string_view::npos)
                break;  // one sample only
        }
        if (comma == std::string_view::npos)
            break;
        csv.remove_prefix(comma + 1);
    }
    if (!data || (named.empty() && cpuIdx == 0 && pctIdx == 0) || valued != named || bad_value)
        return std::nullopt;
    u.totalcpu = std::max(u.totalcpu, 0);
    u.totalcore = std::max(u.totalcore, 0);
    return u;
}

int count_lines(std::string_view s)
{
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

// --- schedule ---------------------------------------------------------------

std::time_t timeToRefreshUSBLog, timeToRefreshBBUsage, timeToRefreshVqxnic,
    timeToRefreshFca, timeToRefreshSas, timeToRefreshIde, timeToRefreshEnt,
    timeToRefreshHFsys, timeToRefreshHCSwrun, timeToRefreshHHSwrun, timeToCheckBBStatic;

void produce_ide()
{
    if (g_producers.ide == nullptr)
        return;
    if (ESXi60U0WA)
        g_producers.ide(1);
    else
        g_producers.ide(0);
}

struct Source {
    std::time_t *next;
    int period;
    int retry;
    const char *marker;
    void (*produce)();
    // A source that may only run while this file exists (ESXi 6.0 Update 0).
    const char *needs_under_wa;
};

const Source kSources[] = {
    {&timeToRefreshUSBLog, 60, 10, USBdone, read_usb_log, nullptr},
    {&timeToRefreshBBUsage, 60, 10, BBdone, get_usage, nullptr},
    {&timeToRefreshVqxnic, 60, 5, NICdone, get_nic_info, nullptr},
    {&timeToRefreshFca, 120, 5, FCdone, get_fc_data, nullptr},
    {&timeToRefreshSas, 120, 5, SASdone, get_sas_data, sasFile},
    {&timeToRefreshIde, 60, 10, IDEdone, produce_ide, sataDevFile},
    {&timeToRefreshEnt, 120, 10, ENTdone, get_ent_data, nullptr},
    {&timeToRefreshHFsys, 120, 10, HFSYSdone, get_hfsys_data, nullptr},
    {&timeToRefreshHCSwrun, 120, 10, HCSWdone, get_hcswrun_data, nullptr},
    {&timeToRefreshHHSwrun, 120, 10, HHSWdone, get_hhswrun_data, nullptr},
};

// The memory file is not rewritten while its reader holds the lock. Only
// the reader's own lock is waited on, a regular file of the agents' user:
// anything else at that name is not the reader's and is not waited on
// (logged once while it stays). The reader holds its lock only while it
// reads one line, so a lock left behind by a reader that died must not
// stall every source for good either: the wait gives up after a minute and
// skips this memory sample. True when the memory file may be written.
bool g_foreign_lock_logged = false;
bool wait_for_memory_lock()
{
    for (int waited = 0;; ++waited) {
        if (!kesta::file_exists(vqxhomemstr)) {
            g_foreign_lock_logged = false;
            return true;
        }
        if (!kesta::work_file_trusted(vqxhomemstr)) {
            if (!g_foreign_lock_logged)
                snmp_log(LOG_WARNING, "kesta: %s is not the memory reader's lock; not waited on\n", vqxhomemstr);
            g_foreign_lock_logged = true;
            return true;
        }
        if (!kesta_keep_running() || waited >= 60)
            return false;
        kesta::clock_sleep(1);
    }
}

// The collector's files: "rm -f /tmp/kesta*.txt", done without a shell.
constexpr const char kWorkFiles[] = "kesta*.txt";

// Removes the entries of /tmp whose names match one of `patterns` as the
// shell's glob would.
void remove_tmp_files(const std::vector<const char *> &patterns)
{
    std::string dir = kesta::path("/tmp");
    DIR *d = ::opendir(dir.c_str());
    if (d == nullptr)
        return;
    std::vector<std::string> doomed;
    while (struct dirent *e = ::readdir(d)) {
        for (const char *pat : patterns)
            if (::fnmatch(pat, e->d_name, FNM_PERIOD) == 0) {
                doomed.push_back(dir + "/" + e->d_name);
                break;
            }
    }
    ::closedir(d);
    for (const std::string &p : doomed)
        ::unlink(p.c_str());
}

}  // namespace

const char *brovaipv4File = nullptr;

void kesta_dc_set_producers(const kesta_dc_producers &p)
{
    g_producers = p;
}

void kesta_keep_version_listing()
{
    g_keep_version_listing = true;
}

void get_esxi60_update_version()
{
    ESXi60U0WA = 0;
    if (ESXi60U0.empty())
        build_probe_paths();
    const std::string out = version_listing_for_probe().text;
    if (!kesta::write_work_file(ESXi60U0, lines_containing(out, "Version:"))) {
        kesta_syslog("kesta: Failed to open file %s.\n", ESXi60U0.c_str());
        return;
    }
    std::string probe;
    if (kesta::read_work_file(ESXi60U0, probe) != kesta::WorkFile::ok) {
        kesta_syslog("kesta: Failed to open file %s.\n", ESXi60U0.c_str());
        return;
    }
    if (first_line(probe).find("6.0") == std::string_view::npos)
        return;
    std::string upd = lines_containing(out, "Update");
    if (!kesta::write_work_file(ESXi60U02, upd)) {
        kesta_syslog("kesta: Failed to open file %s.\n", ESXi60U02.c_str());
        return;
    }
    int update = 0;
    std::string_view line = first_line(upd);
    std::size_t k = line.find("Update:");
    if (k != std::string_view::npos) {
        std::string_view v = line.substr(k + 7);
        while (!v.empty() && v.front() == ' ')
            v.remove_prefix(1);
        std::from_chars(v.data(), v.data() + v.size(), update);
    }
    if (update == 0)
        ESXi60U0WA = 1;
}

void get_hdist_data()
{
    VersionListing v = version_listing();
    kesta::CollectorPass kernel_pass("kernel line");
    std::string kernel = kernel_pass.run({"uname", "-a"});
    const bool kernel_ok = kernel_pass.ok();
    g_version_listing_wanted = !v.ok;
    if (v.ok) {
        write_or_log(hostDistroFile, v.text + kernel);
        finish(HDISTdone);
        return;
    }
    // Without the listing the kernel line is served alone, until a later
    // pass reads the listing; it never takes the place of a listing read
    // before.
    std::string held;
    const bool listing_held = kesta::read_work_file(hostDistroFile, held, 64 * 1024) == kesta::WorkFile::ok &&
                              kesta::version_listing(held) == nullptr;
    if (!kernel_ok || kernel.empty() || listing_held)
        return;
    write_or_log(hostDistroFile, kernel);
    finish(HDISTdone);
}

void get_usb_dev()
{
    if (!ESXi60U0WA) {
        kesta::CollectorPass pass("USB device list");
        std::string list = pass.run({"localcli", "storage", "core", "device", "list"});
        g_usb_device_list_wanted = !pass.ok();
        if (g_usb_device_list_wanted)
            return;
        write_or_log(usbfile1, list);
    }
    finish(USBDdone);
}

void read_usb_log()
{
    std::string names;
    switch (kesta::read_work_file(usbdevname, names, 4096)) {
    case kesta::WorkFile::ok:
        break;
    case kesta::WorkFile::missing:
        return;
    default:
        snmp_log(LOG_ERR, "kesta: ignoring %s: not a regular file of the expected owner\n",
                 usbdevname);
        return;
    }
    std::string_view line = first_line(names);
    if (line.size() > 511)
        line = line.substr(0, 511);
    std::size_t b = line.find_first_not_of(" \t\r");
    if (b != std::string_view::npos) {
        line.remove_prefix(b);
        std::string dev(line.substr(0, line.find_first_of(" \t\r")));
        if (plausible_device_path(dev)) {
            // A copy is the log disk's first 128 sectors, whole; anything
            // else is never scanned as the device's log.
            kesta::CollectorPass pass("USB event log");
            std::string copy = pass.run({"dd", "if=" + dev, "bs=512", "count=128"}, whole_log_copy, kUsbCopySize);
            if (!pass.ok())
                return;
            write_or_log(usbfile3, copy);
        } else {
            snmp_log(LOG_ERR, "kesta: ignoring device name in %s: %s\n", usbdevname, dev.c_str());
        }
    }
    finish(USBdone);
}

void get_usage()
{
    std::vector<std::string> esxtop =
        isVMwareESXi_5 == 0
            ? std::vector<std::string>{"esxtop", "-c", "/usr/lib/ext/qv/qv-kesta/esxtoprc", "-b", "-n", "1"}
            : std::vector<std::string>{"esxtop", "-c", std::string(kKestaDir) + "/esxtoprc", "-b", "-n", "1"};
    // A sample that is not whole is no sample: no usage record and no
    // memory file come from it, and the last ones stand.
    kesta::CollectorPass pass("usage sample");
    std::optional<Usage> sampled = parse_esxtop(pass.run(esxtop));
    if (!sampled && !pass.failing())
        pass.fail("esxtop's output is not a sample of the usage counters");
    int cartels = 0, worlds = 0;
    if (isVMwareClassic) {
        cartels = count_lines(pass.run({"ps", "-A"}, kesta::process_listing));
    } else {
        cartels = count_lines(pass.run({"ps", "-C"}, kesta::process_listing));
        worlds = count_lines(pass.run({"ps"}, kesta::process_listing));
    }
    if (!pass.ok())
        return;
    const Usage &u = *sampled;

    std::string s;
    auto line = [&s](const char *name, int v) {
        s += name;
        s += ' ';
        s += std::to_string(v);
        s += "\r\n";
    };
    auto indexed = [&s](const char *name, int i, int v) {
        s += name + std::to_string(i) + ' ' + std::to_string(v) + "\r\n";
    };
    line("cartels", cartels);
    line("worlds", worlds);
    line("loadavg1", u.load1);
    line("loadavg5", u.load5);
    line("loadavg15", u.load15);
    line("totalMBytes", u.total);
    line("freeMBytes", u.free);
    line("kernelMBytes", u.kernel);
    line("nonKernelMBytes", u.nonkernel);
    line("cosMBytes", u.cos);
    line("krsvdMBytes", u.krsvd);
    line("kursvdMBytes", u.kursvd);
    int c = std::min(u.totalcpu, kMaxCpus);
    line("cpus", c);
    for (int i = 0; i < c; ++i)
        indexed("cpuUsed", i, u.cpuUsed[static_cast<std::size_t>(i)]);
    line("cpus", c);
    for (int i = 0; i < c; ++i)
        indexed("cpuUtil", i, u.cpuUtil[static_cast<std::size_t>(i)]);
    int k = std::min(u.totalcore, kMaxCpus);
    line("cores", k);
    for (int i = 0; i < k; ++i)
        indexed("coreUtil", i, u.coreUtil[static_cast<std::size_t>(i)]);
    if (!kesta::append_work_file(bbUsageFile, s)) {
        snmp_log(LOG_ERR, "kesta: cannot write %s: %s\n", bbUsageFile, std::strerror(errno));
        return;
    }
    finish(BBdone);

    if (!wait_for_memory_lock())
        return;
    char mem[64];
    std::snprintf(mem, sizeof mem, "%d %d %d %d\r\n", u.total, u.free, u.krsvd, u.kursvd);
    write_or_log(hostMemFile, mem);
}

void get_nic_info()
{
    kesta::CollectorPass pass("NIC");
    std::string vsw = pass.run({"localcli", "network", "vswitch", "standard", "list"});
    std::string ip = pass.run({"localcli", "network", "ip", "interface", "list"});
    std::string ipv4 = pass.run({"localcli", "network", "ip", "interface", "ipv4", "get"});
    std::string ipv6 = pass.run({"localcli", "network", "ip", "interface", "ipv6", "address", "list"});
    std::string route = isVMwareESXi_5 == 1 ? pass.run({"esxcfg-route", "-l"})
                                            : pass.run({"localcli", "network", "ip", "route", "ipv4", "list"});
    std::string nics = pass.run({"localcli", "network", "nic", "list"});
    if (!pass.ok())
        return;
    write_or_log(vswFile, vsw);
    write_or_log(ipFile, ip);
    write_or_log(ipv4File, ipv4);
    // brovad reads this one while it is rewritten: replaced whole, as every
    // work file is, never seen half written.
    if (brovaipv4File != nullptr)
        write_or_log((std::string(kKestaDir) + "/" + brovaipv4File).c_str(), ipv4);
    write_or_log(ipv6File, ipv6);
    write_or_log(routeFile, route);
    write_or_log(niclist, nics);
    finish(NICdone);
}

void get_fc_data()
{
    kesta::CollectorPass pass("Fibre Channel");
    std::string out = pass.run({"localcli", "storage", "core", "adapter", "list"});
    if (!pass.ok())
        return;
    write_or_log(fcFile, lines_containing(out, "fc"));
    finish(FCdone, marker_failed_syslog);
}

void get_sas_data()
{
    kesta::CollectorPass pass("SAS");
    std::string paths;
    if (!ESXi60U0WA)
        paths = pass.run({"localcli", "storage", "core", "path", "list"});
    std::string adapters = pass.run({"localcli", "storage", "core", "adapter", "list"});
    if (!pass.ok())
        return;
    if (!ESXi60U0WA)
        write_or_log(sasFile, paths);
    write_or_log(sas2File, lines_containing(adapters, "mpt"));
    finish(SASdone);
}

void get_ent_data()
{
    kesta::CollectorPass pass("entity");
    std::string out = pass.run({"localcli", "--formatter=xml", "system", "snmp", "get"});
    if (kesta::work_file_trusted("/tmp/entity.text") && kesta::file_exists("/store/ipv6test.txt")) {
        std::string extra;
        if (kesta::read_work_file("/store/ipv6test.txt", extra) == kesta::WorkFile::ok)
            out += extra;
    } else {
        out += pass.run({"python", std::string(kKestaDir) + "/intf-mgmt.py"});
    }
    out += pass.run({"localcli", "system", "version", "get"}, kesta::version_listing);
    if (!pass.ok())
        return;
    write_or_log(entFile, out);
    finish(ENTdone);
}

namespace {

// One listing into one work file, then the marker.
void produce_listing(const char *source, const std::vector<std::string> &argv, const char *file,
                     const char *marker)
{
    kesta::CollectorPass pass(source);
    std::string out = pass.run(argv);
    if (!pass.ok())
        return;
    write_or_log(file, out);
    finish(marker);
}

}  // namespace

void get_hfsys_data()
{
    produce_listing("file systems", {"df"}, hostFsysFile, HFSYSdone);
}

void get_hcswrun_data()
{
    produce_listing("running software", {"localcli", "system", "process", "list"}, hostSwrunFile, HCSWdone);
}

void get_hhswrun_data()
{
    produce_listing("HOST-RESOURCES running software", {"localcli", "system", "process", "list"}, hrSwrunFile,
                    HHSWdone);
}

void bb_get_static_data()
{
    if (g_producers.bb_driver)
        g_producers.bb_driver();
    if (g_producers.bb_service)
        g_producers.bb_service();
    remove_file(bbstr);
    finish(KESTAdone, marker_failed_syslog);
}

namespace {

// The schedule's turns, in priority order: the periodic sources, the
// static-data request, and the two listings of the start-up that are tried
// again until one reads well.
constexpr std::size_t kStaticTurn = std::size(kSources);
constexpr std::size_t kUsbDeviceListTurn = kStaticTurn + 1;
constexpr std::size_t kVersionTurn = kStaticTurn + 2;
constexpr std::size_t kTurns = kStaticTurn + 3;
constexpr std::size_t kUsageTurn = 1;

std::time_t timeToRetryUSBDev, timeToRetryHDist;

// A pass cut off at a command's time limit or size cap took the whole time
// the command was given, while other sources came due. Its source then
// waits behind them: behind[i] holds the turns that were due when source
// i's cut pass ended and have not been had since.
std::array<std::bitset<kTurns>, kTurns> g_behind;

bool turn_due(std::size_t turn, std::time_t t)
{
    if (turn < kStaticTurn)
        return *kSources[turn].next <= t;
    if (turn == kStaticTurn)
        return timeToCheckBBStatic <= t;
    if (turn == kUsbDeviceListTurn)
        return g_usb_device_list_wanted && timeToRetryUSBDev <= t;
    return g_version_listing_wanted && timeToRetryHDist <= t;
}

bool waits_behind(std::size_t turn)
{
    return g_behind[turn].any();
}

void had_turn(std::size_t turn)
{
    for (auto &b : g_behind)
        b.reset(turn);
}

// Runs `produce` as the pass of `turn`, begun at `now`; returns when it
// ended: the next run is counted from there, not from its start.
std::time_t run_turn(std::size_t turn, std::time_t now, void (*produce)(),
                     std::time_t (*clock)() = kesta::clock_now)
{
    kesta::g_pass_cut = false;
    const std::time_t began = clock();
    produce();
    const std::time_t ended = now + std::max<std::time_t>(0, clock() - began);
    had_turn(turn);
    if (kesta::g_pass_cut) {
        for (std::size_t j = 0; j < kTurns; ++j)
            g_behind[turn].set(j, j != turn && turn_due(j, ended));
    }
    kesta::g_pass_cut = false;
    return ended;
}

}  // namespace

void kesta_dc_reset_schedule(std::time_t now)
{
    for (const Source &s : kSources)
        *s.next = 0;
    timeToCheckBBStatic = 0;
    timeToRefreshUSBLog = now + 120;
    timeToRetryUSBDev = now + 60;
    timeToRetryHDist = now + 120;
    for (auto &b : g_behind)
        b.reset();
}

// One producer runs per tick, so that the long-running commands are spread
// out. A source that is due while its marker is still there is only
// postponed, and that costs no tick: were it to, unconsumed sources retried
// every 5 or 10 seconds would come due faster than one a second and the
// sources below them (file systems, running software, the static-data
// request) would never run on a host nobody polls. A source whose pass was
// cut off is passed over until the turns that waited for it have been had.
int kesta_dc_tick(std::time_t now, std::time_t (*clock)())
{
    // The USB device list, until one reads well, at the USB log's period.
    if (turn_due(kUsbDeviceListTurn, now) && !waits_behind(kUsbDeviceListTurn)) {
        timeToRetryUSBDev = run_turn(kUsbDeviceListTurn, now, get_usb_dev, clock) + 60;
        return 1;
    }
    int postponed = 0;
    for (std::size_t i = 0; i < std::size(kSources); ++i) {
        const Source &s = kSources[i];
        const int prio = static_cast<int>(i) + 1;
        if (now < *s.next || waits_behind(i))
            continue;
        *s.next = now + s.period;
        if (file_exists(s.marker) ||
            (ESXi60U0WA && s.needs_under_wa && !file_exists(s.needs_under_wa))) {
            *s.next = now + s.retry;
            had_turn(i);
            if (postponed == 0)
                postponed = prio;
            continue;
        }
        *s.next = run_turn(i, now, s.produce, clock) + s.period;
        return prio;
    }
    const int prio = static_cast<int>(kStaticTurn) + 1;
    if (now >= timeToCheckBBStatic && !waits_behind(kStaticTurn)) {
        timeToCheckBBStatic = now + 60;
        if (!file_exists(bbstr)) {
            had_turn(kStaticTurn);
            return prio;
        }
        if (file_exists(KESTAdone)) {
            timeToCheckBBStatic = now + 10;
            had_turn(kStaticTurn);
            return postponed != 0 ? postponed : prio;
        }
        timeToCheckBBStatic = run_turn(kStaticTurn, now, bb_get_static_data, clock) + 60;
        return prio;
    }
    // The OS version listing, until one reads well.
    if (turn_due(kVersionTurn, now) && !waits_behind(kVersionTurn)) {
        timeToRetryHDist = run_turn(kVersionTurn, now, get_hdist_data, clock) + 120;
        return prio + 1;
    }
    return postponed;
}

void kesta_get_data()
{
    kesta_keep_version_listing();
    get_esxi60_update_version();
    get_hdist_data();
    get_usb_dev();
    const std::time_t now = kesta::clock_now();
    kesta_dc_reset_schedule(now);
    run_turn(kUsageTurn, now, get_usage);
    run_turn(kStaticTurn, kesta::clock_now(), bb_get_static_data);
    while (kesta_sleep_running(1))
        kesta_dc_tick(kesta::clock_now());
}

pid_t kesta_collector_daemon()
{
    if (!kesta_running)
        return -1;
    pid_t agent = ::getpid();
    pid_t pid = ::fork();
    if (pid != 0)
        return pid;  // the agent, or -1 when the fork failed
    kesta_watch_agent(agent);
    kesta::g_collector_process = true;
    ::setsid();
    ::prctl(PR_SET_NAME, collector_process_name, 0, 0, 0);
    build_probe_paths();
    kesta_get_data();
    // Nobody else is left to clear what the agent's stop would have.
    if (kesta_agent_gone())
        kesta_dc_remove_files();
    std::fflush(nullptr);
    ::_exit(0);
}

void kesta_clear_data(const char *module_str)
{
    if (module_str == nullptr)
        return;
    if (std::strstr(module_str, "all") == nullptr) {
        if (std::strchr(module_str, '/') != nullptr || std::strcmp(module_str, "..") == 0) {
            snmp_log(LOG_ERR, "kesta_clear_data: refusing name %s\n", module_str);
            return;
        }
        char name[128];
        std::snprintf(name, sizeof name, "/tmp/%s", module_str);
        remove_file(name);
        return;
    }
    build_probe_paths();
    remove_file(ESXi60U0);
    remove_file(ESXi60U02);
    get_esxi60_update_version();

    std::vector<const char *> patterns;
    if (!ESXi60U0WA)
        patterns.push_back(kWorkFiles);
    patterns.push_back("kesta*.done");
    patterns.push_back("bb*");
    remove_tmp_files(patterns);
}

void kesta_dc_remove_files()
{
    remove_tmp_files({kWorkFiles});
}
