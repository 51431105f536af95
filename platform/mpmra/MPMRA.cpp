/*
 * Plays the management processor with files: settings are read from one, and what the processor is
 * handed is written to the others. The factory reads the settings once, for the object it returns,
 * while the trap call reads them anew each time, so a changed TrapResult applies to the next trap.
 * A trap is turned into text, appended to the traps file and then passed to the sink, if one is
 * installed. That sink is shared between threads under sinkMutex.
 */
#include "MPMRA.h"
#include "MPMRAStandin.h"

#include "mra_fixture.h"
#include "standin_text.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

namespace {

char const *const settingsPath = "/var/lib/nrx-standin/mpmra.txt";
char const *const hostNamePath = "/var/lib/nrx-standin/mpmra-hostname.txt";
char const *const trapsPath = "/var/lib/nrx-standin/mpmra-traps.txt";

// A numeric setting; `fallback` when it is missing or not a number.
int setting(std::map<std::string, std::string> const &values, char const *key, int fallback)
{
    long long n = 0;
    // The bounds keep `n` within int, so the cast cannot change it.
    return nrx_standin::numberValue(values, key, INT_MIN, INT_MAX, n) == 0 ? static_cast<int>(n)
                                                                            : fallback;
}

class FixtureMP : public MPMRA {
public:
    explicit FixtureMP(std::map<std::string, std::string> values) : values_(std::move(values)) {}

    int setHostName(std::string const &hostName) override
    {
        standin_text::write_file(hostNamePath, hostName + "\n");
        return setting(values_, "HostNameResult", 0);
    }

private:
    std::map<std::string, std::string> values_;
};

std::string hex(unsigned value, char const *format)
{
    // Callers pass single bytes, so the longest text is four characters such as \x1f, plus the
    // NUL.
    char buf[8];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// One record as the traps file shows it.
std::string recordLine(varbind const &v)
{
    // An octet string "ab" under OID 1.3.6 gives: 4 1.3.6 (3) length 2 "ab", after a two-space
    // indent.
    std::string line = "  " + std::to_string(v.type) + " ";
    bool clean = true;
    // The length is whatever the caller set and may exceed the array; the cap keeps the loops
    // inside it, while the length as given is still printed.
    std::uint32_t oidShown = std::min<std::uint32_t>(v.oidLength, varbindMaxOid);
    for (std::uint32_t i = 0; i < oidShown; ++i)
        line += (i ? "." : "") + std::to_string(v.oid[i]);
    for (std::size_t i = oidShown; i < varbindMaxOid; ++i)
        clean = clean && v.oid[i] == 0;
    line += " (" + std::to_string(v.oidLength) + ")";
    if (v.oidLength > varbindMaxOid)
        line += " over " + std::to_string(varbindMaxOid);
    line += " length " + std::to_string(v.valueLength) + " ";

    std::size_t counted = std::min<std::size_t>(v.valueLength, varbindValueSize);
    if (v.type == varbindOctetString) {
        line += "\"";
        for (std::size_t i = 0; i < counted; ++i) {
            unsigned char c = v.value[i];
            // Quotes and backslashes are escaped too, so a quote in the value cannot be taken for
            // the closing one.
            if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\')
                line += static_cast<char>(c);
            else
                line += hex(c, "\\x%02x");
        }
        line += "\"";
    } else if (v.type == varbindInteger) {
        std::int32_t n = 0;
        std::memcpy(&n, v.value, sizeof n);
        line += std::to_string(n);
        // The integer takes four bytes whatever valueLength says. With a length of 1, the zero
        // check starts at byte 4, so the upper bytes of a negative number are not reported as
        // stray.
        counted = std::max(counted, sizeof n);
    } else {
        for (std::size_t i = 0; i < varbindValueSize; ++i)
            line += hex(v.value[i], "%02x");
        // Every byte has been shown, so the zero check below has nothing left to look at.
        counted = varbindValueSize;
    }
    for (std::size_t i = counted; i < varbindValueSize; ++i)
        clean = clean && v.value[i] == 0;
    if (v.valueLength > varbindValueSize)
        line += " over " + std::to_string(varbindValueSize);
    if (!clean)
        line += " not zero-filled";
    return line + "\n";
}

std::mutex sinkMutex;
std::shared_ptr<mpmra_standin::TrapSink> currentSink;

// The sink is called outside the lock, so it may pass traps itself.
void toSink(mpmra_standin::PassedTrap const &trap)
{
    // This copy keeps the sink alive through the call even if another thread replaces or clears it
    // meanwhile.
    std::shared_ptr<mpmra_standin::TrapSink> sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex);
        sink = currentSink;
    }
    // The pointer is null when no sink is installed; the second test covers an installed but empty
    // one.
    if (sink && *sink)
        (*sink)(trap);
}

}  // namespace

namespace mpmra_standin {

void setTrapSink(TrapSink sink)
{
    std::lock_guard<std::mutex> lock(sinkMutex);
    // A new object is made rather than the old one assigned to, so a call in progress keeps the
    // sink it took.
    currentSink = std::make_shared<TrapSink>(std::move(sink));
}

void clearTrapSink()
{
    std::lock_guard<std::mutex> lock(sinkMutex);
    currentSink.reset();
}

}  // namespace mpmra_standin

MPMRA::~MPMRA() = default;

MPMRA *mpMRAFactory(Logger &)
{
    std::map<std::string, std::string> values;
    if (!nrx_standin::readKeyValues(settingsPath, values))
        return nullptr;
    return new FixtureMP(std::move(values));
}

MPMRASMIF::MPMRASMIF(Logger &logger) : logger_(logger) {}

MPMRASMIF::~MPMRASMIF() = default;

int MPMRASMIF::sentSnmpTrapPassThrough(unsigned int const &trapNumber,
                                       std::vector<varbind> const &vars)
{
    std::map<std::string, std::string> values;
    // A settings file without TrapResult gives 0; no readable file gives 1.
    int result = nrx_standin::readKeyValues(settingsPath, values) ? setting(values, "TrapResult", 0)
                                                                  : 1;
    std::string record =
        "trap " + std::to_string(trapNumber) + " result " + std::to_string(result) + "\n";
    for (varbind const &v : vars)
        record += recordLine(v);
    // A failed append is only logged: the sink still gets the trap and the result stays the same.
    if (!standin_text::append_file(trapsPath, record))
        logger_.warn("trap %u not recorded in %s", trapNumber, trapsPath);
    toSink({trapNumber, vars, result});
    return result;
}
