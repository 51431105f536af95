// The health-log feeder process: its start, its loop and the records it
// sends, fed from the collector's usage sample and lists.
#include "bb_kesta.h"

#include "bb_vmware.h"
#include "distro.h"
#include "kesta_clock.h"
#include "kesta_dc.h"
#include "kesta_globals.h"
#include "kesta_paths.h"
#include "kesta_workfile.h"
#include "utils.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <vector>

int CartelCount = 0, WorldCount = 0, loadAvg1 = 0, loadAvg5 = 0, loadAvg15 = 0;
int totalMBytes = 0, freeMBytes = 0, kernelMBytes = 0, nonKernelMBytes = 0, cosMBytes = 0,
    krsvdMBytes = 0, kursvdMBytes = 0;
int totalCPUs = 0, totalCores = 0;
int cpuUsed[BB_MAX_CPUS], cpuUtil[BB_MAX_CPUS], coreUtil[BB_MAX_CPUS];

std::time_t timeToRefresh = 0;
std::time_t timeToPollDHXstatus = 0;
int Lumo_reset = 0;
bool bb_debug_log = false;

namespace {

constexpr int kRecordPeriod = 60;
constexpr int kDisabledPeriod = 3600;
constexpr int kUnsupportedPeriod = 3600;

const char kMakerVendor[] = "Corvane Mirelle Enterprise";

// Waits, a second at a time, until `marker` exists; false when the
// feeder is to stop first, or after `max_seconds` when given.
bool wait_for(const char *marker, const char *each_check = nullptr, int max_seconds = -1)
{
    for (int waited = 0; !isFile(marker); ++waited) {
        if (!kesta_keep_running() || (max_seconds >= 0 && waited >= max_seconds))
            return false;
        if (each_check != nullptr)
            LOG("%s", each_check);
        kesta::clock_sleep(1);
    }
    return true;
}

// The collector samples the host's usage every 60 s, and a sample whose
// commands fail or hang is none: its pass ends at the collector's command
// limit of 120 s without a marker. A sample not there after both is not
// coming this round; the feeder goes on without it, and its usage records
// wait for the next sample.
constexpr int kSampleWait = 180;
constexpr int kNoSample = 2;

// The lines of a text, without their line ends.
std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view l = text.substr(0, nl);
        if (!l.empty() && l.back() == '\r')
            l.remove_suffix(1);
        lines.push_back(l);
        if (nl == std::string_view::npos)
            break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

// Blank-separated words of a line.
std::vector<std::string_view> split_words(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r')
            ++j;
        if (j > i)
            words.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// The number after the first word of "<word> <number>"; false when the
// line does not have one.
bool value_after_word(std::string_view line, int &out)
{
    auto w = split_words(line);
    if (w.size() < 2)
        return false;
    int v = 0;
    auto [p, ec] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), v);
    if (ec != std::errc())
        return false;
    out = v;
    return true;
}

// A count from the sample, held to what the arrays take.
int bounded_count(int n)
{
    return std::clamp(n, 0, BB_MAX_CPUS);
}

void parse_usage(std::string_view text)
{
    auto lines = split_lines(text);
    std::size_t at = 0;
    auto next = [&](int &out) {
        if (at < lines.size())
            value_after_word(lines[at++], out);
    };
    int *scalars[] = {&CartelCount, &WorldCount,   &loadAvg1,        &loadAvg5,  &loadAvg15,
                      &totalMBytes, &freeMBytes,   &kernelMBytes,    &nonKernelMBytes,
                      &cosMBytes,   &krsvdMBytes,  &kursvdMBytes};
    for (int *s : scalars)
        next(*s);
    int listed = 0;
    next(listed);
    // The sample may list more CPUs than the arrays hold: every listed line
    // is passed over, only the first BB_MAX_CPUS are kept.
    listed = std::max(listed, 0);
    totalCPUs = bounded_count(listed);
    LOG("Total CPUs: %d\n", totalCPUs);
    auto read_array = [&](int *arr, int count, int keep) {
        for (int i = 0; i < count && at < lines.size(); ++i) {
            int v = 0;
            value_after_word(lines[at++], v);
            if (i < keep)
                arr[i] = v;
        }
    };
    read_array(cpuUsed, listed, totalCPUs);
    if (at < lines.size())
        ++at;  // the CPU count once more
    read_array(cpuUtil, listed, totalCPUs);
    int cores = 0;
    if (at < lines.size() && value_after_word(lines[at++], cores))
        totalCores = bounded_count(cores);
    read_array(coreUtil, std::max(cores, 0), totalCores);
}

uint32_t u32(int v) { return static_cast<uint32_t>(v); }
uint64_t widened(int v) { return static_cast<uint64_t>(static_cast<int64_t>(v)); }

// At most size-1 characters of `s` into a fixed buffer.
std::string cut(std::string_view s, std::size_t size)
{
    return std::string(s.substr(0, size - 1));
}

bool is_maker_service(const std::string &name)
{
    for (const char *m : {"nrx", "brovad", "kestad", "kesta-"})
        if (name.find(m) != std::string::npos)
            return true;
    return false;
}

// The flags of entry i of n in a first/last sequence.
uint16_t sequence_flags(std::size_t i, std::size_t n)
{
    uint16_t f = 0;
    if (i == 0)
        f |= BB_SOFTWARE_FIRST;
    if (i + 1 == n)
        f |= BB_SOFTWARE_LAST;
    return f;
}

// One of the collector's lists: the count line and the item lines, and the
// flags every item's record carries (first and last when the list holds
// one item).
struct List {
    std::string text;
    std::vector<std::string_view> lines;  // the items, from the second line
    int count = 0;
    uint16_t flags = BB_DRIVER_FIRST;
};

// Reads a list; false when it is not there (or not the collector's). The
// list is removed once read.
bool take_list(const char *file, List &list)
{
    kesta::WorkFile r = kesta::read_work_file(file, list.text);
    if (r != kesta::WorkFile::missing)
        kesta::remove_file(file);
    if (r != kesta::WorkFile::ok)
        return false;
    list.lines = split_lines(list.text);
    if (!list.lines.empty()) {
        value_after_word(std::string("n ") + std::string(list.lines[0]), list.count);
        list.lines.erase(list.lines.begin());
    }
    if (list.count == 1)
        list.flags = BB_DRIVER_FIRST | BB_DRIVER_LAST;
    return true;
}

}  // namespace

void LOG(const char *format, ...)
{
    if (!bb_debug_log || format == nullptr)
        return;
    char buf[2048];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    if (n < 0)
        return;
    std::size_t len = std::min(static_cast<std::size_t>(n), sizeof buf - 1);
    // Appended as a work file: a FIFO, a link or another user's file at the
    // name is replaced, never waited on or written; a line that cannot be
    // written is dropped.
    (void)kesta::append_work_file(dhxDebugLog, std::string_view(buf, len));
}

bool isFile(const std::string &target)
{
    int fd = ::open(kesta::path(target).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool createFile(const std::string &target)
{
    kesta::touch_marker(target);
    return isFile(target);
}

void bb_wait()
{
    wait_for(BBdone_file, nullptr, kSampleWait);
}

void BB_HANDLE_LUMO_RESET()
{
    Lumo_reset = 1;
    LOG("bb_kesta:: Halvex detected Lumo reset.\n");
}

void BB_INIT_DEBUG_GLOBALS(int reset)
{
    LOG("bb_kesta::BB_INIT_DEBUG_GLOBALS::Enter%s\n", reset ? " (reset)" : "");
    loadAvg1 = loadAvg5 = loadAvg15 = 0;
    totalMBytes = freeMBytes = kernelMBytes = nonKernelMBytes = cosMBytes = 0;
    krsvdMBytes = kursvdMBytes = 0;
    totalCPUs = totalCores = 0;
    std::memset(cpuUsed, 0, sizeof cpuUsed);
    std::memset(cpuUtil, 0, sizeof cpuUtil);
    std::memset(coreUtil, 0, sizeof coreUtil);
    s_kesta_bb_class = -1;
    s_MainFeeder.Handle = -1;
    s_ProcessorUsageFeeder.Handle = -1;
    if (reset)
        BB_HANDLE_LUMO_RESET();
    LOG("bb_kesta::BB_INIT_DEBUG_GLOBALS::Exit\n");
}

void BB_INIT_DEBUG()
{
    kesta::remove_file(dhxDebugLog);
    bb_debug_log = kesta::work_file_trusted(dhxDebugSwitch);
    BB_INIT_DEBUG_GLOBALS(0);
}

int get_usage_data()
{
    LOG("get_usage_data()::Enter\n");
    if (!wait_for(BBdone_file, nullptr, kSampleWait)) {
        LOG("get_usage_data(): no usage sample\n");
        return kesta_keep_running() ? kNoSample : 0;
    }
    LOG("get_usage_data(): Found BBdone file!\n");
    std::string text;
    switch (kesta::read_work_file(bbUsage_file, text)) {
    case kesta::WorkFile::ok:
        parse_usage(text);
        kesta::remove_file(bbUsage_file);
        break;
    case kesta::WorkFile::unreadable:
        LOG("get_usage_data(): Failed opening file %s\n", bbUsage_file);
        kesta::remove_file(BBdone_file);
        return 1;
    case kesta::WorkFile::missing:
    case kesta::WorkFile::untrusted:
        break;  // the figures keep their last values
    }
    kesta::remove_file(BBdone_file);
    LOG("get_usage_data()::Exit\n");
    return 0;
}

void BB_LOG_OS_BOOT()
{
    LOG("BB_LOG_OS_BOOT()::Enter\n");
    if (!isFile(dhxBootMarker)) {
        LogRecord(BB_CODE_KESTA_OS_BOOT, nullptr, 0, nullptr);
        createFile(dhxBootMarker);  // also when sending failed: once per boot
    }
    LOG("BB_LOG_OS_BOOT()::Exit\n");
}

void BB_LOG_OS_SHUTDOWN()
{
    LOG("BB_LOG_OS_SHUTDOWN()::Enter\n");
    LogRecord(BB_CODE_KESTA_OS_SHUTDOWN, nullptr, 0, nullptr);
    LOG("BB_LOG_OS_SHUTDOWN()::Exit\n");
}

int BB_LOG_OS_INFORMATION()
{
    LOG("BB_LOG_OS_INFORMATION()::Enter\n");
    distro_id_t d;
    std::memset(&d, 0, sizeof d);
    getDistro(&d);
    BB_KESTA_OsInfoData data{};
    data.Type = BB_OS_VMWARE;
    data.Vendor = BB_VENDOR_VMWARE;
    data.Bits = 64;
    data.Version[0] = static_cast<uint16_t>(d.Version);
    data.Version[1] = static_cast<uint16_t>(d.SubVersion);
    data.Version[2] = static_cast<uint16_t>(d.BuildNumber);
    data.Version[3] = 0;
    data.ServicePack = static_cast<uint16_t>(d.ServicePack);
    std::string vendor(d.Vendor, strnlen(d.Vendor, sizeof d.Vendor));
    std::string version(d.VersionString, strnlen(d.VersionString, sizeof d.VersionString));
    const char *strings[] = {vendor.c_str(), version.c_str(), nullptr};
    bool ok = LogRecord(BB_CODE_KESTA_OS_INFORMATION, &data, sizeof data, strings);
    LOG("LogRecord for OS::%s\n", ok ? "success" : "failed");
    LOG("BB_LOG_OS_INFORMATION()::Exit\n");
    return ok ? 1 : 0;
}

int BB_LOG_DRIVER()
{
    LOG("BB_LOG_DRIVER()::Enter\n");
    List list;
    if (!take_list(bbDriver_file, list)) {
        LOG("BB_LOG_DRIVER: file open failed\n");
        return 1;
    }
    LOG("  --- driver_count is %d\n", list.count);
    bool any = false;
    for (std::string_view line : list.lines) {
        if (line.empty())
            continue;
        // name | file | timestamp | version | vendor | PCI locations, each
        // taken as it stands
        std::string f[6];
        static constexpr std::size_t sizes[6] = {128, 256, 128, 128, 128, 512};
        std::string_view rest = line;
        for (int k = 0; k < 6; ++k) {
            std::size_t bar = k < 5 ? rest.find('|') : std::string_view::npos;
            f[k] = cut(rest.substr(0, bar), sizes[k]);
            if (bar == std::string_view::npos)
                break;
            rest.remove_prefix(bar + 1);
        }
        BB_KESTA_DriverData data{list.flags};
        const char *strings[] = {f[0].c_str(), f[1].c_str(), f[3].c_str(), f[2].c_str(),
                                 f[4].c_str(), f[5].c_str(), nullptr};
        if (LogRecord(BB_CODE_KESTA_DRIVER, &data, sizeof data, strings))
            any = true;
    }
    LOG("LogRecord for Driver::%s", any ? "true" : "false");
    LOG("BB_LOG_DRIVER()::Exit\n");
    return any ? 1 : 0;
}

int BB_LOG_SERVICE()
{
    LOG("BB_LOG_SERVICE()::Enter\n");
    List list;
    if (!take_list(bbService_file, list)) {
        LOG("BB_LOG_SERVICE: failed\n");
        return 1;
    }
    LOG("  --- service count is %d\n", list.count);
    bool any = false;
    for (std::string_view line : list.lines) {
        auto w = split_words(line);
        if (w.size() < 2)
            continue;
        std::string name = cut(w[0], 128), command = cut(w[1], 128);
        std::string stamp;
        if (w.size() >= 3)
            stamp = cut(w[2], 128);
        if (w.size() >= 4)
            stamp += " " + cut(w[3], 128);
        const char *vendor = is_maker_service(name) ? kMakerVendor : "VMware";
        BB_KESTA_ServiceData data{list.flags};
        const char *strings[] = {name.c_str(), command.c_str(), "N/A", stamp.c_str(), vendor, nullptr};
        if (LogRecord(BB_CODE_KESTA_SERVICE, &data, sizeof data, strings))
            any = true;
    }
    LOG("LogRecord for Service::%s", any ? "true" : "false");
    LOG("BB_LOG_SERVICE()::Exit\n");
    return any ? 1 : 0;
}

int BB_LOG_SOFTWARE()
{
    LOG("BB_LOG_SOFTWARE()::Enter\n");
    struct Item {
        std::string Vendor, Program, Version, Timestamp;
    };
    std::vector<Item> items;
    if (lock_swtbl_mutex() != 0)
        return -1;
    int count = 0;
    const sw_table *t = get_software_installed_table(&count);
    for (int i = 0; t != nullptr && i < count; ++i) {
        auto text = [](const char *s, std::size_t n) { return std::string(s, strnlen(s, n)); };
        items.push_back({text(t[i].vendor, sizeof t[i].vendor), text(t[i].name, sizeof t[i].name),
                         text(t[i].version, sizeof t[i].version),
                         text(t[i].installdate, sizeof t[i].installdate)});
        LOG("--Software Item #%d:-\n", i);
        LOG("%s\n%s\n%s\n%s\n", items.back().Vendor.c_str(), items.back().Program.c_str(),
            items.back().Version.c_str(), items.back().Timestamp.c_str());
    }
    unlock_swtbl_mutex();
    bool any = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        BB_KESTA_SoftwareData data{sequence_flags(i, items.size())};
        const char *strings[] = {items[i].Vendor.c_str(), items[i].Program.c_str(),
                                 items[i].Version.c_str(), items[i].Timestamp.c_str(), nullptr};
        if (LogRecord(BB_CODE_KESTA_SOFTWARE, &data, sizeof data, strings))
            any = true;
    }
    LOG("LogRecord for Software::%s", any ? "true" : "false");
    LOG("BB_LOG_SOFTWARE()::Exit\n");
    return any ? 1 : 0;
}

void BB_LOG_OS_USAGE()
{
    BB_KESTA_OsUsageData d{u32(CartelCount), u32(WorldCount), {u32(loadAvg1), u32(loadAvg5), u32(loadAvg15)}};
    LogRecord(BB_CODE_KESTA_OS_USAGE, &d, sizeof d, nullptr);
}

void BB_LOG_MEMORY_USAGE()
{
    BB_KESTA_MemoryUsageData d{widened(kernelMBytes) + widened(nonKernelMBytes) + widened(cosMBytes),
                               widened(freeMBytes), widened(kernelMBytes), widened(nonKernelMBytes)};
    LogRecord(BB_CODE_KESTA_MEMORY_USAGE, &d, sizeof d, nullptr);
}

void BB_LOG_PROCESSOR_USAGE()
{
    if (totalCPUs <= 0)
        return;
    int n = std::min(totalCPUs, BB_MAX_CPUS);
    std::vector<BB_KESTA_ProcessorUsageData> d(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        d[static_cast<std::size_t>(i)] = {u32(cpuUsed[i]), u32(cpuUtil[i])};
    LogRecord(BB_CODE_KESTA_PROCESSOR_USAGE, d.data(),
              static_cast<int>(d.size() * sizeof(BB_KESTA_ProcessorUsageData)), nullptr);
}

void BB_LOG_HOST_NAME()
{
    char host[256] = {}, domain[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    std::string fqdn = host;
    if (::getdomainname(domain, sizeof domain - 1) == 0 && domain[0] != '\0' && domain[0] != '(' &&
        domain[0] != 'A')
        fqdn += std::string(".") + domain;
    const char *strings[] = {host, fqdn.c_str(), nullptr};
    LogRecord(BB_CODE_KESTA_HOST_NAME, nullptr, 0, strings);
}

void BB_LOG_OS_EVENT(int Severity, int LogType, int RepeatCount, int Id, const char *Source,
                     const char *Message)
{
    BB_KESTA_OsEventData d{static_cast<uint8_t>(Severity), static_cast<uint8_t>(LogType),
                           static_cast<uint16_t>(RepeatCount), u32(Id)};
    const char *strings[] = {Source != nullptr ? Source : "", Message != nullptr ? Message : "", nullptr};
    LogRecord(BB_CODE_KESTA_OS_EVENT, &d, sizeof d, strings);
}

void BB_LOG_OS_CRASH() { LOG("BB_LOG_OS_CRASH()\n"); }
void BB_LOG_NIC_INFO() { LOG("BB_LOG_NIC_INFO()\n"); }
void BB_LOG_NIC_LINK(int Interface, int Flags)
{
    LOG("BB_LOG_NIC_LINK(): Interface %d Flags %d\n", Interface, Flags);
}

void BB_LOG_DYNAMIC()
{
    if (kesta::clock_now() < timeToRefresh)
        return;
    const int sampled = get_usage_data();
    // A stop ends the wait for a sample: no usage records then, straight
    // on to the shutdown.
    if (!kesta_keep_running())
        return;
    // No sample came: no usage records this round, rather than records of
    // figures nobody measured now.
    if (sampled == kNoSample) {
        timeToRefresh = kesta::clock_now() + kRecordPeriod;
        return;
    }
    BB_LOG_OS_USAGE();
    BB_LOG_MEMORY_USAGE();
    BB_LOG_PROCESSOR_USAGE();
    timeToRefresh = kesta::clock_now() + kRecordPeriod;
}

int bb_log_static_data()
{
    LOG("bb_log_static_data()::Enter\n");
    if (!createFile(bbstatic_file))
        LOG("bb_get_static_data:: Failed to create [%s].\n", bbstatic_file);
    if (!wait_for(KESTAdone_file, "bb_log_static_data::Waiting for KESTAdone\n"))
        return 0;
    // In order, stopping at the first group that was not logged.
    int ok = BB_LOG_OS_INFORMATION() == 1 && BB_LOG_SERVICE() == 1 && BB_LOG_DRIVER() == 1 &&
             BB_LOG_SOFTWARE() == 1;
    LOG("bb_log_static_data()::Exit\n");
    return ok;
}

void bb_check_dhx_status()
{
    std::time_t now = kesta::clock_now();
    if (now < timeToPollDHXstatus)
        return;
    timeToPollDHXstatus = now + kRecordPeriod;
    int cleared = BB_GET_DHX_STATUS();
    if (!cleared && !Lumo_reset)
        return;
    // A cleared log lost the descriptors with the records: both go again.
    setLumoReset(1);
    // The reset is taken before the pass: one that the channel reports
    // while the records go out (a record of this pass may have been lost
    // with it) stays noted for the next check.
    bool was_reset = Lumo_reset != 0;
    Lumo_reset = 0;
    int ok = bb_log_static_data();
    kesta::remove_file(KESTAdone_file);
    if (ok && was_reset) {
        LOG("bb_check_dhx_status():: Static data logging Successful! reset Lumo_reset::%d\n", 0);
    } else if (!ok) {
        if (was_reset)
            Lumo_reset = 1;
        LOG("Log DHX static data failed\n");
    }
}

int bb_feeder_run()
{
    BB_INIT_DEBUG();
    bb_wait();
    if (!kesta_keep_running()) {
        kesta::remove_file(BBdone_file);
        return 0;
    }

    int status = 0;
    int rc = bb_supported(&status);
    LOG("bb_main_daemon::bb_supported:rc %d\n", rc);
    if (rc == 0) {
        LOG("bb_main_daemon::BLACKBOX IS *NOT* SUPPORTED, NO DHX data will be sent Lumo....\n");
        dhx_syslog("Halvex System is not supported on this server.\n");
        while (kesta_sleep_running(kUnsupportedPeriod)) {
        }
        kesta::remove_file(BBdone_file);
        return 0;
    }
    dhx_syslog("Halvex System Logger is running...\n");
    LOG("bb_main_daemon::BLACKBOX IS SUPPORTED\n");

    while (kesta_keep_running() && (rc = BB_GET_DHX_DISABLED()) == BB_RC_DISABLED) {
        LOG("bb_main_daemon::bb_disabled:rc %d\n", rc);
        LOG("%s::bb_main_daemon::bb_disabled SLEEP::%d\n", _getTime(), kDisabledPeriod);
        kesta_sleep_running(kDisabledPeriod);
    }
    if (!kesta_keep_running()) {
        kesta::remove_file(BBdone_file);
        return 0;
    }

    // The support query's answer closed the channel as any non-zero reply
    // does; that is no processor reset, and the static records and every
    // descriptor go out next anyway.
    Lumo_reset = 0;
    if (isFile(BBdone_file))
        get_usage_data();
    BB_LOG_OS_BOOT();
    LOG("bb_main_daemon::bb_log_static_data::ret_status::%d\n", bb_log_static_data());
    kesta::remove_file(KESTAdone_file);
    BB_LOG_DYNAMIC();
    kesta::remove_file(BBdone_file);

    int interval = kRecordPeriod;
    for (;;) {
        if (!kesta_keep_running()) {
            LOG("DHX Main Daemon:  Detected kesta not running.  Shutting down....\n");
            BB_LOG_OS_SHUTDOWN();
            _BB_SHUTDOWN();
            close_bb(0);
            kesta::remove_file(BBdone_file);
            return 0;
        }
        LOG("%s::bb_main_daemon::DHX SLEEP loop::sleepInterval::%d\n", _getTime(), interval);
        if (!kesta_sleep_running(interval))
            continue;
        if (BB_GET_DHX_DISABLED() == BB_RC_DISABLED) {
            LOG("%s::bb_main_daemon::DHX DISABLED::sleepInterval::%d\n", _getTime(), kDisabledPeriod);
            interval = kDisabledPeriod;
            continue;
        }
        bb_check_dhx_status();
        interval = kRecordPeriod;
        BB_LOG_DYNAMIC();
        kesta::remove_file(BBdone_file);
    }
}

pid_t bb_main_daemon()
{
    if (!kesta_running)
        return -1;
    pid_t agent = ::getpid();
    pid_t pid = ::fork();
    if (pid != 0)
        return pid < 0 ? -1 : pid;
    kesta_watch_agent(agent);
    ::setsid();
    std::exit(bb_feeder_run());
}
