#include "kesta_pci_gate.h"

#include "kesta_command.h"
#include "kesta_workfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace kesta {
namespace {

// How one id line of the listing compares with the id wanted.
enum class Id { absent, other, match };

Id read_id(const char *line, const char *label, const char *format, unsigned want)
{
    if (std::strstr(line, label) == nullptr)
        return Id::absent;
    unsigned v = 0;
    return std::sscanf(line, format, &v) == 1 && v == want ? Id::match : Id::other;
}

// The listing's lines as fgets into 1024 bytes hands them out.
class Lines {
public:
    explicit Lines(std::string_view text) : rest_(text) {}

    bool next(std::string &line)
    {
        if (rest_.empty())
            return false;
        std::size_t n = rest_.find('\n');
        n = n == std::string_view::npos ? rest_.size() : n + 1;
        if (n > kLongest)
            n = kLongest;
        line.assign(rest_.substr(0, n));
        rest_.remove_prefix(n);
        return true;
    }

private:
    static constexpr std::size_t kLongest = 1023;
    std::string_view rest_;
};

// Why `text` is no listing to keep; nullptr when it is one. The record
// label holds no newline, so a listing names a function when its text holds
// the label anywhere.
const char *unusable(std::string_view text)
{
    if (text.find('\0') != std::string_view::npos)
        return "holds NUL bytes";
    if (text.find(kPciRecordLabel) == std::string_view::npos)
        return "names no PCI function";
    return nullptr;
}

}  // namespace

PciListing pci_listing(std::string_view fixed, int timeout_ms, void (*log)(const char *line))
{
    PciListing got;
    if (work_file_trusted(fixed) && read_work_file(fixed, got.text) == WorkFile::ok &&
        unusable(got.text) == nullptr)
        return got;
    got.text.clear();

    CommandOptions o;
    o.discard_stderr = true;
    o.timeout_ms = timeout_ms;
    CommandResult r = run_command({"/sbin/localcli", "hardware", "pci", "list"}, o);
    got.ran = true;
    got.status = r.status;
    const char *unread = r.ok() ? unusable(r.out) : nullptr;
    const std::string fault = unread != nullptr ? unread : r.failure();
    char line[256];
    if (!fault.empty()) {
        const std::string name(fixed);
        std::snprintf(line, sizeof line, "the PCI listing %s; %s is not made from it", fault.c_str(), name.c_str());
        log(line);
        return got;
    }
    if (!write_work_file(fixed, r.out)) {
        const int err = errno;
        const std::string name(fixed);
        std::snprintf(line, sizeof line, "the PCI listing could not be kept in %s (errno %d)", name.c_str(), err);
        log(line);
        got.status = -1;
    }
    got.text = std::move(r.out);
    return got;
}

PciListingScan scan_pci_listing(std::string_view listing, const PciFunctionIds &ids,
                                bool first_device_decides)
{
    struct Want {
        const char *label, *format;
        unsigned value;
    } const chain[] = {
        {"Device ID:", "   Device ID: 0x%x", ids.device},
        {"SubVendor ID:", "   SubVendor ID: 0x%x", ids.subvendor},
        {"SubDevice ID:", "   SubDevice ID: 0x%x", ids.subdevice},
    };
    constexpr std::size_t kSubVendor = 1;
    Lines lines(listing);
    std::string line;
    bool have = lines.next(line);
    while (have) {
        if (read_id(line.c_str(), "Vendor ID:", "   Vendor ID: 0x%x", ids.vendor) != Id::match) {
            have = lines.next(line);
            continue;
        }
        // The processor's function: its next three lines must name it; a
        // line that does not is scanned again from the top.
        std::size_t matched = 0;
        while (matched < std::size(chain)) {
            have = lines.next(line);
            if (!have)
                break;
            Id r = read_id(line.c_str(), chain[matched].label, chain[matched].format, chain[matched].value);
            if (r != Id::match) {
                if (matched == kSubVendor && r == Id::other && first_device_decides)
                    return PciListingScan::other_subvendor;
                break;
            }
            ++matched;
        }
        if (matched == std::size(chain))
            return PciListingScan::found;
    }
    return PciListingScan::absent;
}

}  // namespace kesta
