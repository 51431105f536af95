// The driver and service lists of the health log's static records,
// gathered in the collector process from ESXi command output.
#include "bb_kesta.h"

#include "kesta_command.h"
#include "kesta_dc.h"
#include "kesta_globals.h"
#include "kesta_paths.h"
#include "pci.h"
#include "utils.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kNameMax = 80;

// The lines of one command's output, without their line ends. Every
// command of a list runs in the list's collector pass (standard error
// discarded, ended when the collector is to stop), from an argument vector:
// names taken from other commands' output never pass through a shell.
std::vector<std::string> output_lines(kesta::CollectorPass &pass, const std::vector<std::string> &argv)
{
    const std::string out = pass.run(argv);
    std::vector<std::string> lines;
    for (std::string_view l : kesta::text_lines(out, std::string_view::npos))
        lines.emplace_back(l);
    return lines;
}

// A list whose listing failed, was cut off or cannot be read is no list:
// the request is answered with the last list that read well, or, before
// any did, with no list file (the feeder then goes on without that group),
// never with an empty or partial one, which would tell the management
// processor the host has none.
void write_list(kesta::CollectorPass &pass, const char *file, const std::string &list,
                std::optional<std::string> &last_good)
{
    if (pass.ok())
        last_good = list;
    if (!last_good)
        return;
    if (!kesta::write_work_file(file, *last_good))
        LOG("%s: dest file creation failed\n", file);
}

std::optional<std::string> g_last_driver_list, g_last_service_list;

// The first blank-separated word of a line, at most `max` characters.
std::string first_word(const std::string &line, std::size_t max)
{
    std::size_t b = line.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    std::size_t e = line.find_first_of(" \t", b);
    return line.substr(b, std::min(e == std::string::npos ? line.size() - b : e - b, max));
}

std::vector<std::string> words_of(const std::string &line)
{
    std::vector<std::string> w;
    std::size_t i = 0;
    while ((i = line.find_first_not_of(" \t", i)) != std::string::npos) {
        std::size_t e = line.find_first_of(" \t", i);
        w.push_back(line.substr(i, e == std::string::npos ? std::string::npos : e - i));
        if (e == std::string::npos)
            break;
        i = e;
    }
    return w;
}

}  // namespace

std::string trim(std::string str)
{
    const char *blanks = " \t\r\n";
    std::size_t b = str.find_first_not_of(blanks);
    if (b == std::string::npos)
        return {};
    std::size_t e = str.find_last_not_of(blanks);
    return str.substr(b, e - b + 1);
}

std::string fileTimeStamp(const char *filename)
{
    if (filename == nullptr)
        return {};
    std::string name = trim(filename);
    if (name.empty())
        return {};
    struct stat st {};
    if (::stat(kesta::path(name).c_str(), &st) != 0)
        return {};
    // As "stat -c %y" prints it: local time, nanoseconds and the offset.
    struct tm tmv {};
    if (::localtime_r(&st.st_mtim.tv_sec, &tmv) == nullptr)
        return {};
    char date[64], zone[16];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &tmv);
    std::strftime(zone, sizeof zone, "%z", &tmv);
    char out[128];
    std::snprintf(out, sizeof out, "%s.%09ld %s", date, static_cast<long>(st.st_mtim.tv_nsec), zone);
    return out;
}

void BB_GET_DRIVER_DATA()
{
    LOG("BB_GET_DRIVER_DATA()::Enter\n");
    kesta::remove_file(bbDriver_file);
    kesta::CollectorPass pass("health-log driver list");
    std::vector<std::string> names;
    {
        std::vector<std::string> lines = output_lines(pass, {"localcli", "system", "module", "list"});
        for (std::size_t i = 1; i < lines.size(); ++i) {
            std::string n = first_word(lines[i], kNameMax);
            // The listing's column rule under its header is no module.
            if (!n.empty() && n.find_first_not_of('-') != std::string::npos)
                names.push_back(n);
        }
    }
    std::string out = std::to_string(names.size()) + "\r\n";

    PCIDevice *raw = nullptr;
    unsigned pci_count = 0;
    if (getPciDeviceInfo(&raw, &pci_count, 0) != 0)
        pci_count = 0;
    std::unique_ptr<PCIDevice, decltype(&std::free)> pci(raw, &std::free);

    for (const std::string &name : names) {
        std::string file, stamp, version;
        bool have_file = false;
        for (std::string line : output_lines(pass, {"localcli", "system", "module", "get", "-m", name})) {
            line = trim(line);
            if (line.rfind("Module File:", 0) == 0) {
                file = line.substr(12);
                stamp = fileTimeStamp(file.c_str());
                have_file = true;
            } else if (line.find("Version:") != std::string::npos && line.size() >= 8) {
                version = line.substr(8);
            }
        }
        if (!have_file)
            continue;
        std::string vendor = "VMware";
        sw_table sw;
        std::memset(&sw, 0, sizeof sw);
        if (get_sw_entry(name.c_str(), &sw) == 1)
            vendor.assign(sw.vendor, strnlen(sw.vendor, sizeof sw.vendor));
        std::string where;
        for (unsigned i = 0; pci && i < pci_count; ++i) {
            const PCIDevice &d = pci.get()[i];
            if (name != std::string(d.driverName, strnlen(d.driverName, sizeof d.driverName)))
                continue;
            char loc[32];
            std::snprintf(loc, sizeof loc, "%04x:%02x:%02x:%02x", d.segmentNum, d.busNum, d.deviceNum,
                          d.functionNum);
            if (!where.empty())
                where += ' ';
            where += loc;
        }
        out += name + " | " + file + " | " + stamp + " | " + version + " | " + vendor + " | " + where +
               "\r\n";
    }
    write_list(pass, bbDriver_file, out, g_last_driver_list);
    LOG("BB_GET_DRIVER_DATA()::Exit\n");
}

void BB_GET_SERVICE_DATA()
{
    LOG("BB_GET_SERVICE_DATA()::Enter\n");
    kesta::remove_file(bbService_file);
    std::vector<std::string> argv;
    if (isVMwareClassic)
        argv = {"ps", "-ea"};
    else if (isVMwareESXi_5 == 4)
        argv = {"ps", "-Ccu"};
    else
        argv = {"ps", "-C"};
    kesta::CollectorPass pass("health-log service list");
    std::vector<std::string> lines = output_lines(pass, argv);
    if (pass.failing())
        LOG("BB_GET_SERVICE_DATA: system cmd failed\n");
    struct Item {
        std::string Name, File, Timestamp;
    };
    std::vector<Item> items;
    int skip = isVMwareClassic ? 1 : 2;
    for (const std::string &line : lines) {
        if (skip > 0) {
            --skip;
            continue;
        }
        auto w = words_of(line);
        if (w.size() < 4)
            continue;  // not a process line: no command to look up
        std::string name = isVMwareClassic ? w[3] : w[2];
        name = name.substr(0, kNameMax);
        const std::string &command = w[3];
        std::string stamp;
        if (command.find('/') != std::string::npos) {
            stamp = fileTimeStamp(command.c_str());
        } else {
            for (const char *dir : {"/sbin/", "/bin/", "/etc/", "/etc/init.d/"}) {
                stamp = fileTimeStamp((dir + command).c_str());
                if (!stamp.empty())
                    break;
            }
        }
        items.push_back({name, command, stamp});
    }
    std::string out = std::to_string(items.size()) + "\r\n";
    for (const Item &i : items)
        out += i.Name + " " + i.File + " " + i.Timestamp + "\r\n";
    write_list(pass, bbService_file, out, g_last_service_list);
    LOG("BB_GET_SERVICE_DATA()::Exit\n");
}
