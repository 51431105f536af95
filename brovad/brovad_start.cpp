#include "brovad_start.h"

#include "brovad_channel.h"
#include "brovad_ipmi.h"

#include "kesta_clock.h"
#include "kesta_command.h"
#include "kesta_paths.h"
#include "kesta_pci_gate.h"
#include "kesta_workfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

char brova_rev_file[256];
char stop_brova_rev[256];
const char *HW_PCILIST2 = "/tmp/pcihwlist.txt";

namespace {

constexpr char kKestaDir[] = "/opt/kesta";
constexpr char brovaRevFile[] = "brova_rev.text";
constexpr char stopbrovaRevFile[] = "stop_brova_rev.text";
constexpr char kAgentxDir[] = "/var/agentx";
constexpr int kFlagTries = 3;

// The processor function brovad serves; another subsystem vendor on the
// first such function is the other agent's server.
constexpr kesta::PciFunctionIds kLumo5{0x103c, 0x3307, 0x1590, 0x00e4};

[[noreturn]] void not_supported()
{
    brovalog(LOG_INFO, "BROVA is not supported on this system.\n");
    std::puts("BROVA is not supported on this system.");
    std::exit(0);
}

void require_supported()
{
    if (!system_is_supported())
        not_supported();
}

bool exists(const std::string &p)
{
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

}  // namespace

void brovad_create_file(const char *fixed)
{
    if (kesta::append_work_file(fixed, ""))
        debuglog("Successful creating [%s].\n", fixed);
    else
        debuglog("Failed to create [%s].\n", fixed);
}

void brovad_reverse_option()
{
    kesta::remove_file(stop_brova_rev);
    // The host's IPv4 interfaces, for the traps' agent address; a failing
    // command shows later as a missing address. A listing the runner cut
    // off is not the host's: the last one stays.
    kesta::CommandOptions o;
    o.discard_stderr = true;
    kesta::CommandResult r = kesta::run_command({"/sbin/localcli", "network", "ip", "interface", "ipv4", "get"}, o);
    char fixed[256];
    std::snprintf(fixed, sizeof fixed, "%s/%s", kKestaDir, "ipv4.txt");
    if (r.cut())
        brovalog(LOG_INFO, "The IPv4 interface listing was cut off; [%s] stays as it was\n", fixed);
    else
        (void)kesta::write_work_file(fixed, r.out);
    reverse_mode = 1;
    ::prctl(PR_SET_NAME, "brovad_rev", 0, 0, 0);
}

void brovad_paths_init()
{
    std::snprintf(brova_rev_file, sizeof brova_rev_file, "%s/%s", kKestaDir, brovaRevFile);
    std::snprintf(stop_brova_rev, sizeof stop_brova_rev, "%s/%s", kKestaDir, stopbrovaRevFile);
}

int system_is_supported()
{
    // A failed listing is not kept: this command says not supported, the
    // next one lists again.
    kesta::PciListing listing = kesta::pci_listing(
        HW_PCILIST2, 60000, [](const char *line) { brovalog(LOG_INFO, "system_is_supported(): %s\n", line); });
    if (listing.ran)
        debuglog("system_is_supported(): return from localcli hardware pci list command is [%d]\n", listing.status);
    return kesta::scan_pci_listing(listing.text, kLumo5, true) == kesta::PciListingScan::found ? 1 : 0;
}

int brova_rev_running()
{
    return exists(kesta::path(brova_rev_file)) ? 1 : 0;
}

void brovad_check_command()
{
    require_supported();
    int flag = getRevModeConfig();
    int running = brova_rev_running();
    std::puts(flag ? "BROVA Reverse Mode is Enabled." : "BROVA Reverse Mode is Disabled.");
    std::puts(running ? "BROVA Reverse Proxy Service is running." : "BROVA Reverse Proxy Service is not running.");
    std::exit(flag);
}

void brovad_disable_command()
{
    require_supported();
    brovalog(LOG_INFO, "esxcli: Disable and stop BROVA Reverse Proxy Service.\n");
    int flag = getRevModeConfig();
    std::puts(brova_rev_running() ? "Stopping BROVA Reverse Proxy Service..."
                                  : "BROVA Reverse Proxy Service is Not Running.");
    // The marker is no proof that nothing runs: the listener takes it away
    // for its pause after the agent left, and the loop on the channel keeps
    // relaying meanwhile. The stop file is written whatever the marker says,
    // so that every reverse-mode process still there ends; the next start
    // removes it.
    brovad_create_file(stop_brova_rev);
    kesta::remove_file(brova_rev_file);
    if (flag == 0) {
        std::puts("BROVA Reverse Mode is already disabled.");
        std::exit(0);
    }
    std::puts("Disabling BROVA Reverse Mode...");
    for (int i = 0; i < kFlagTries; ++i) {
        setRevModeConfig(0);
        kesta::clock_sleep(1);
        if (getRevModeConfig() == 0)
            break;
    }
    std::exit(0);
}

void brovad_enable_command()
{
    require_supported();
    brovalog(LOG_INFO, "esxcli: Enable and start BROVA Reverse Proxy Service.\n");
    int flag = getRevModeConfig();
    int running = brova_rev_running();
    if (flag != 0) {
        std::puts("BROVA Reverse Mode is already enabled.");
        if (running) {
            std::puts("BROVA Reverse Proxy Service is already running.");
            std::exit(0);
        }
        return;
    }
    for (int i = 0; i < kFlagTries; ++i) {
        setRevModeConfig(1);
        kesta::clock_sleep(1);
        if (getRevModeConfig() != 0)
            return;
    }
    std::puts("Unable to enable BROVA Reverse Mode.  Please try again later.");
    std::exit(0);
}

void ensure_agentx_dir()
{
    std::string dir = kesta::path(kAgentxDir);
    if (exists(dir))
        return;
    char target[4096] = {};
    ssize_t n = ::readlink(dir.c_str(), target, sizeof target - 1);
    if (n <= 0) {
        (void)::mkdir(dir.c_str(), 0700);
        return;
    }
    target[n] = '\0';
    // A dangling link: its target is made, where the link points.
    std::string t = target;
    if (t[0] != '/')
        t = dir.substr(0, dir.rfind('/') + 1) + t;
    if (!exists(t))
        (void)::mkdir(t.c_str(), 0700);
}

void brovad_daemonize(bool announce)
{
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = ::fork();
    if (pid < 0) {
        brovalog(LOG_ERR, "first fork failed (errno %d) in netsnmp_daemonize()\n", errno);
        std::exit(1);
    }
    if (pid > 0) {
        if (announce) {
            std::puts("BROVA Reverse Mode is Enabled.");
            std::puts("Starting BROVA Reverse Proxy Service...");
        }
        std::exit(0);
    }
    ::setsid();
    pid = ::fork();
    if (pid < 0) {
        brovalog(LOG_ERR, "second fork failed (errno %d) in netsnmp_daemonize()\n", errno);
        std::exit(0);
    }
    if (pid > 0)
        std::exit(0);
    // The process's own working folder and standard streams, not host
    // data: the real "/" and "/dev/null".
    if (::chdir("/") != 0) {
        brovalog(LOG_ERR, "chdir to '/' failed (errno %d) in daemonize()\n", errno);
        std::exit(1);
    }
    ::close(0);
    ::close(1);
    ::close(2);
    int fd = ::open("/dev/null", O_RDWR);
    if (::dup(fd) < 0) {
        brovalog(LOG_ERR, "dupe of stdin to stdout failed (errno %d) in daemonize()\n", errno);
        std::exit(1);
    }
    if (::dup(fd) < 0) {
        brovalog(LOG_ERR, "dupe of stdin to stderr failed (errno %d) in daemonize()\n", errno);
        std::exit(1);
    }
}
