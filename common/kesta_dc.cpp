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
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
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

}  // namespace

CommandOptions collector_command_options()
{
    CommandOptions opts;
    opts.timeout_ms = clock_timeout_ms(120);
    opts.discard_stderr = true;
    opts.keep_running = collector_keeps_running;
    return opts;
}

CommandResult collector_command(const std::vector<std::string> &argv)
{
    return run_command(argv, collector_command_options());
}

std::string command_output(const std::vector<std::string> &argv)
{
    return collector_command(argv).out;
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
using kesta::command_output;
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
// it instead of running the command again; a failed (empty) listing is not
// kept.
bool g_keep_version_listing = false;
std::string g_version_listing;

std::string version_listing_for_probe()
{
    std::string out = command_output({"localcli", "system", "version", "get"});
    if (g_keep_version_listing)
        g_version_listing = out;
    g_keep_version_listing = false;
    return out;
}

std::string version_listing()
{
    std::string out = std::move(g_version_listing);
    g_version_listing.clear();
    return !out.empty() ? out : command_output({"localcli", "system", "version", "get"});
}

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

// Sources whose latest pass had a listing cut off.
std::set<std::string> g_cut_sources;

// The listings of one pass of a source. A listing that the command runner
// cut off (at its time limit or its size cap) is a failed read, not data:
// from then on the pass runs no further command, and whole() tells the
// producer to replace none of the source's files and to make no marker,
// so the consumer keeps what it last read and the source is tried again
// at its next period. The source is logged when its listings start being
// cut off and when they come whole again, not at every period; a pass cut
// short by the collector's own stop is not logged at all.
class SourcePass {
public:
    explicit SourcePass(const char *source) : source_(source) {}
    SourcePass(const SourcePass &) = delete;
    SourcePass &operator=(const SourcePass &) = delete;
    ~SourcePass() = default;

    // The command's standard output; nothing once a listing was cut off.
    std::string run(const std::vector<std::string> &argv)
    {
        if (cut_)
            return {};
        kesta::CommandResult r = kesta::collector_command(argv);
        if (!r.cut())
            return std::move(r.out);
        cut_ = true;
        stopped_ = r.stopped;
        reason_ = r.timed_out ? "its time limit" : "its size cap";
        for (const std::string &a : argv)
            command_ += (command_.empty() ? "" : " ") + a;
        return {};
    }

    // True when every listing of the pass came whole.
    bool whole()
    {
        if (stopped_)
            return false;
        bool was_cut = g_cut_sources.count(source_) != 0;
        if (cut_ && !was_cut) {
            g_cut_sources.insert(source_);
            snmp_log(LOG_WARNING, "kesta: %s: the listing of \"%.200s\" was cut off at %s; the last one stays\n",
                     source_, command_.c_str(), reason_);
        } else if (!cut_ && was_cut) {
            g_cut_sources.erase(source_);
            snmp_log(LOG_INFO, "kesta: %s: the listings come whole again\n", source_);
        }
        return !cut_;
    }

private:
    const char *source_;
    bool cut_ = false;
    bool stopped_ = false;
    const char *reason_ = "";
    std::string command_;
};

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
// values, fields separated by commas.
Usage parse_esxtop(std::string_view csv)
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
    auto data_field = [&](std::string_view f) {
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

void wait_for_memory_lock()
{
    // The reader holds the lock only while it reads one line. A lock left
    // behind by a reader that died must not stall every source for good, so
    // the wait gives up after a minute and skips this memory sample.
    for (int waited = 0; kesta::file_exists(vqxhomemstr); ++waited) {
        if (!kesta_keep_running() || waited >= 60)
            return;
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
    std::string out = version_listing_for_probe();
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
    std::string out = version_listing();
    out += command_output({"uname", "-a"});
    write_or_log(hostDistroFile, out);
    finish(HDISTdone);
}

void get_usb_dev()
{
    if (!ESXi60U0WA)
        write_or_log(usbfile1, command_output({"localcli", "storage", "core", "device", "list"}));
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
            kesta::CommandOptions opts = kesta::collector_command_options();
            opts.max_output = 128 * 512;
            auto r = kesta::run_command({"dd", "if=" + dev, "bs=512", "count=128"}, opts);
            write_or_log(usbfile3, r.out);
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
    Usage u = parse_esxtop(command_output(esxtop));

    int cartels = 0, worlds = 0;
    if (isVMwareClassic) {
        cartels = count_lines(command_output({"ps", "-A"}));
    } else {
        cartels = count_lines(command_output({"ps", "-C"}));
        worlds = count_lines(command_output({"ps"}));
    }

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

    wait_for_memory_lock();
    if (kesta::file_exists(vqxhomemstr))
        return;
    char mem[64];
    std::snprintf(mem, sizeof mem, "%d %d %d %d\r\n", u.total, u.free, u.krsvd, u.kursvd);
    write_or_log(hostMemFile, mem);
}

void get_nic_info()
{
    SourcePass pass("NIC");
    std::string vsw = pass.run({"localcli", "network", "vswitch", "standard", "list"});
    std::string ip = pass.run({"localcli", "network", "ip", "interface", "list"});
    std::string ipv4 = pass.run({"localcli", "network", "ip", "interface", "ipv4", "get"});
    std::string ipv6 = pass.run({"localcli", "network", "ip", "interface", "ipv6", "address", "list"});
    std::string route = isVMwareESXi_5 == 1 ? pass.run({"esxcfg-route", "-l"})
                                            : pass.run({"localcli", "network", "ip", "route", "ipv4", "list"});
    std::string nics = pass.run({"localcli", "network", "nic", "list"});
    if (!pass.whole())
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
    SourcePass pass("Fibre Channel");
    std::string out = pass.run({"localcli", "storage", "core", "adapter", "list"});
    if (!pass.whole())
        return;
    write_or_log(fcFile, lines_containing(out, "fc"));
    finish(FCdone, marker_failed_syslog);
}

void get_sas_data()
{
    SourcePass pass("SAS");
    std::string paths;
    if (!ESXi60U0WA)
        paths = pass.run({"localcli", "storage", "core", "path", "list"});
    std::string adapters = pass.run({"localcli", "storage", "core", "adapter", "list"});
    if (!pass.whole())
        return;
    if (!ESXi60U0WA)
        write_or_log(sasFile, paths);
    write_or_log(sas2File, lines_containing(adapters, "mpt"));
    finish(SASdone);
}

void get_ent_data()
{
    SourcePass pass("entity");
    std::string out = pass.run({"localcli", "--formatter=xml", "system", "snmp", "get"});
    if (kesta::work_file_trusted("/tmp/entity.text") && kesta::file_exists("/store/ipv6test.txt")) {
        std::string extra;
        if (kesta::read_work_file("/store/ipv6test.txt", extra) == kesta::WorkFile::ok)
            out += extra;
    } else {
        out += pass.run({"python", std::string(kKestaDir) + "/intf-mgmt.py"});
    }
    out += pass.run({"localcli", "system", "version", "get"});
    if (!pass.whole())
        return;
    write_or_log(entFile, out);
    finish(ENTdone);
}

namespace {

// One listing into one work file, then the marker.
void produce_listing(const char *source, const std::vector<std::string> &argv, const char *file,
                     const char *marker)
{
    SourcePass pass(source);
    std::string out = pass.run(argv);
    if (!pass.whole())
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

void kesta_dc_reset_schedule(std::time_t now)
{
    for (const Source &s : kSources)
        *s.next = 0;
    timeToCheckBBStatic = 0;
    timeToRefreshUSBLog = now + 120;
}

// One producer runs per tick, so that the long-running commands are spread
// out. A source that is due while its marker is still there is only
// postponed, and that costs no tick: were it to, unconsumed sources retried
// every 5 or 10 seconds would come due faster than one a second and the
// sources below them (file systems, running software, the static-data
// request) would never run on a host nobody polls.
int kesta_dc_tick(std::time_t now)
{
    int prio = 0;
    int postponed = 0;
    for (const Source &s : kSources) {
        ++prio;
        if (now < *s.next)
            continue;
        *s.next = now + s.period;
        if (file_exists(s.marker) ||
            (ESXi60U0WA && s.needs_under_wa && !file_exists(s.needs_under_wa))) {
            *s.next = now + s.retry;
            if (postponed == 0)
                postponed = prio;
            continue;
        }
        s.produce();
        return prio;
    }
    ++prio;
    if (now < timeToCheckBBStatic)
        return postponed;
    timeToCheckBBStatic = now + 60;
    if (file_exists(bbstr)) {
        if (file_exists(KESTAdone)) {
            timeToCheckBBStatic = now + 10;
            return postponed != 0 ? postponed : prio;
        }
        bb_get_static_data();
    }
    return prio;
}

void kesta_get_data()
{
    kesta_keep_version_listing();
    get_esxi60_update_version();
    get_hdist_data();
    get_usb_dev();
    kesta_dc_reset_schedule(kesta::clock_now());
    get_usage();
    bb_get_static_data();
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
