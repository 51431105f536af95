#include "PCIMRI.h"

#include <charconv>
#include <fstream>
#include <string_view>

#include "kesta_paths.h"

namespace {

constexpr char kFixture[] = "/fixture/pcimri/functions";

// A whole-field integer: decimal, or hexadecimal after "0x"; may be negative.
bool to_int(std::string_view text, int &out)
{
    bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.remove_prefix(1);
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return false;
    v = negative ? -v : v;
    if (v < -0x80000000LL || v > 0xFFFFFFFFLL)
        return false;
    out = static_cast<int>(v);
    return true;
}

bool to_ints(std::string_view text, int (&out)[5])
{
    for (int i = 0; i < 5; ++i) {
        std::size_t comma = text.find(',');
        if ((comma == std::string_view::npos) != (i == 4))
            return false;
        if (!to_int(text.substr(0, comma), out[i]))
            return false;
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return true;
}

}  // namespace

bool PCIMRI::parseLine(std::string_view rest, PCIMRIDevice &dev, SlotAnswer &answer)
{
    for (;;) {
        std::size_t b = rest.find_first_not_of(" \t");
        if (b == std::string_view::npos)
            return true;
        rest.remove_prefix(b);
        if (rest.substr(0, 5) == "name=") {
            dev.name = std::string(rest.substr(5));
            return true;
        }
        std::size_t e = rest.find_first_of(" \t");
        std::string_view field = rest.substr(0, e);
        rest = e == std::string_view::npos ? std::string_view() : rest.substr(e);
        std::size_t eq = field.find('=');
        if (eq == std::string_view::npos)
            return false;
        std::string_view key = field.substr(0, eq), value = field.substr(eq + 1);
        if (key == "nic") {
            dev.nicName = std::string(value);
            continue;
        }
        if (key == "slot") {
            answer.slotKnown = value != "fail";
            if (answer.slotKnown && !to_int(value, answer.slot))
                return false;
            continue;
        }
        if (key == "sk") {
            answer.skKnown = value != "fail";
            if (answer.skKnown && !to_ints(value, answer.sk))
                return false;
            continue;
        }
        int v = 0;
        if (!to_int(value, v))
            return false;
        if (key == "bus")
            dev.bus = v;
        else if (key == "dev")
            dev.device = v;
        else if (key == "func")
            dev.function = v;
        else if (key == "vendor")
            dev.vendorId = static_cast<unsigned int>(v);
        else if (key == "device")
            dev.deviceId = static_cast<unsigned int>(v);
        else
            return false;
    }
}

PCIMRI::PCIMRI(Logger &logger) : logger_(logger)
{
    logger_.appendLogSource(":");
    logger_.appendLogSource("PCIMRI");
    std::ifstream in(kesta::path(kFixture));
    if (!in) {
        logger_.info("no PCI function list at %s", kFixture);
        return;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        PCIMRIDevice dev;
        SlotAnswer answer;
        if (!parseLine(line, dev, answer)) {
            logger_.info("%s line %d not understood, skipped", kFixture, number);
            continue;
        }
        pciDevices.push_back(dev);
        answers_.push_back(answer);
    }
}

PCIMRI::~PCIMRI() = default;

PCIMRI::SlotAnswer const *PCIMRI::find(int bus, int device, int function) const
{
    for (std::size_t i = 0; i < pciDevices.size() && i < answers_.size(); ++i) {
        PCIMRIDevice const &d = pciDevices[i];
        if (d.bus == bus && d.device == device && d.function == function)
            return &answers_[i];
    }
    return nullptr;
}

int PCIMRI::getPCIDeviceSlotNum(int bus, int device, int function, int &slot)
{
    SlotAnswer const *a = find(bus, device, function);
    if (a == nullptr || !a->slotKnown)
        return 1;
    slot = a->slot;
    return 0;
}

int PCIMRI::getPCIDeviceSlotInfoforSK(int bus, int device, int function, int &enclosure, int &blade,
                                      int &rootComplex, int &rootPort, int &slot)
{
    SlotAnswer const *a = find(bus, device, function);
    if (a == nullptr || !a->skKnown)
        return 1;
    enclosure = a->sk[0];
    blade = a->sk[1];
    rootComplex = a->sk[2];
    rootPort = a->sk[3];
    slot = a->sk[4];
    return 0;
}
