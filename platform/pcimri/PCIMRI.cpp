/*
 * Reads the fixture's function lines once, in the constructor, and answers the slot queries from
 * memory afterwards. parseLine turns a line into a device and its slot answers, which go to the
 * same index of two parallel vectors. Both queries use find to get from a bus, device and function
 * to the answer, and return 1 without touching their outputs when there is none.
 */
#include "PCIMRI.h"

#include <cstdint>

#include "standin_text.h"

namespace {

constexpr char kFixture[] = "/fixture/pcimri/functions";

bool to_int(std::string const &word, int &out)
{
    std::int64_t v = 0;
    // The range check comes before the narrowing cast: 0x80000000 is 2147483648, one above
    // INT32_MAX, and is refused.
    if (!standin_text::parse_i64(word, v) || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

bool to_id(std::string const &word, unsigned int &out)
{
    std::uint64_t v = 0;
    if (!standin_text::parse_u64(word, v, UINT32_MAX))
        return false;
    out = static_cast<unsigned int>(v);
    return true;
}

}  // namespace

// May leave dev and answer partly filled when it returns false, so the caller must drop both.
bool PCIMRI::parseLine(std::string_view line, PCIMRIDevice &dev, SlotAnswer &answer)
{
    std::vector<std::string> w = standin_text::words(line);
    if (w.size() < 8 || w[0] != "function" || !to_int(w[1], dev.bus) || !to_int(w[2], dev.device) ||
        !to_int(w[3], dev.function) || !to_id(w[4], dev.vendorId) || !to_id(w[5], dev.deviceId))
        return false;
    dev.nicName = w[6] == "-" ? std::string() : w[6];
    dev.name = w[7];
    // The optional answers may come in either order; a keyword without its full set of values
    // rejects the whole line.
    for (std::size_t i = 8; i < w.size();) {
        if (w[i] == "slot" && i + 1 < w.size()) {
            answer.slotKnown = w[i + 1] != "fail";
            if (answer.slotKnown && !to_int(w[i + 1], answer.slot))
                return false;
            i += 2;
        } else if (w[i] == "sk" && i + 1 < w.size() && w[i + 1] == "fail") {
            // Tested ahead of the five-number form, which would otherwise try to read "fail" as a
            // number when enough words follow.
            answer.skKnown = false;
            i += 2;
        } else if (w[i] == "sk" && i + 5 < w.size()) {
            for (int k = 0; k < 5; ++k)
                if (!to_int(w[i + 1 + k], answer.sk[k]))
                    return false;
            answer.skKnown = true;
            i += 6;
        } else {
            return false;
        }
    }
    return true;
}

PCIMRI::PCIMRI(Logger &logger) : logger_(logger)
{
    logger_.appendLogSource(":");
    logger_.appendLogSource("PCIMRI");
    std::vector<standin_text::Line> lines;
    if (!standin_text::read_lines(kFixture, lines)) {
        // A missing file is not an error: the list stays empty and every slot query returns 1.
        logger_.info("no PCI function list at %s", kFixture);
        return;
    }
    for (standin_text::Line const &line : lines) {
        PCIMRIDevice dev;
        SlotAnswer answer;
        if (!parseLine(line.text, dev, answer)) {
            logger_.info("%s line %d not understood, skipped", kFixture, line.number);
            continue;
        }
        // The two pushes belong together, since find pairs the vectors by index.
        pciDevices.push_back(dev);
        answers_.push_back(answer);
    }
}

PCIMRI::~PCIMRI() = default;

// If a function is listed twice, the first line's answer is returned.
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
