// ipmiaddr: prints the memory address of the IPMI block-transfer interface
// that serves this partition of the multi-partition server platform. The
// partition's lowest blade number comes from the socket designations of its
// populated processors ("enclosure/blade/socket"); each blade's interface
// sits at a fixed stride from the platform's base address. The exit status
// tells whether it could.
#include "Logger.h"
#include "SmBios.h"
#include "pmx_models.h"

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

enum Result {
    GET_BT_ADDRESS_SUCCESS = 0,
    SMBIOS_SCAN_ERROR = -1,
    NOT_ON_PMX_ERROR = -2,
    BAD_MIN_SLOT_ERROR = -3,
    BAD_ADDRESS_ERROR = -4,
};

constexpr std::uint64_t kBtBase = 0xFE062110000ull;
constexpr std::uint64_t kBtStride = 0x80000000ull;
constexpr int kMaxBlade = 7;
constexpr int kNoBlade = kMaxBlade + 1;

bool on_pmx(const std::string &sku)
{
    for (const char *model : kPmxModelSkus)
        if (sku == model)
            return true;
    return false;
}

// One "%d" conversion: blanks, an optional sign, at least one digit.
// nullopt when there is no number or it does not fit an int.
std::optional<int> read_int(const char *&p)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return std::nullopt;
    std::int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > 2147483648ll)
            return std::nullopt;
    }
    v = negative ? -v : v;
    if (v > 2147483647ll)
        return std::nullopt;
    return static_cast<int>(v);
}

// The middle number of a designation of the form "%d/%d/%d" (all three
// present; what follows the third is not looked at).
std::optional<int> blade_of(const std::string &designation)
{
    const char *p = designation.c_str();
    auto first = read_int(p);
    if (!first || *p++ != '/')
        return std::nullopt;
    auto middle = read_int(p);
    if (!middle || *p++ != '/')
        return std::nullopt;
    if (!read_int(p))
        return std::nullopt;
    return middle;
}

int run()
{
    Logger logger("ipmi_addr");
    SmBios smbios(logger);
    if (smbios.scan() != SmBios::scanPass)
        return SMBIOS_SCAN_ERROR;
    DmiSystem *system = smbios.getDmiSystem();
    if (system == nullptr)
        return BAD_ADDRESS_ERROR;
    if (!on_pmx(system->skuNumber))
        return NOT_ON_PMX_ERROR;

    std::vector<DmiProcessor *> processors;
    smbios.getProcessors(processors);
    std::int64_t min_blade = kNoBlade;
    for (const DmiProcessor *cpu : processors) {
        if (!cpu->socketPopulated)
            continue;
        if (auto blade = blade_of(cpu->socketDesignation))
            min_blade = std::min<std::int64_t>(min_blade, std::int64_t{*blade} - 1);
    }
    if (min_blade < 0 || min_blade > kMaxBlade)
        return BAD_MIN_SLOT_ERROR;

    const std::uint64_t address = kBtBase + static_cast<std::uint64_t>(min_blade) * kBtStride;
    const std::ios_base::fmtflags flags = std::cout.flags();
    const char fill = std::cout.fill();
    std::cout << "0x" << std::hex << std::nouppercase << std::setfill('0') << std::setw(14)
              << address << std::endl;
    std::cout.flags(flags);
    std::cout.fill(fill);
    return GET_BT_ADDRESS_SUCCESS;
}

}  // namespace

int main() { return run(); }
