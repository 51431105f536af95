#include "kesta_pci_gate.h"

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

}  // namespace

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
