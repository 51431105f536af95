/*
 * Answers questions about 8-byte location records from a fixture file and keeps count of service
 * openings and closings. Each query that depends on the fixture calls load(), which reads and
 * parses the whole file again, so an edit takes effect on the next call and no parsed state is
 * kept. The text and list builders work from the record alone and turn to the fixture just to see
 * whether a length mismatch is wanted. The one lasting state is the set of counters behind the
 * mutex, which init and close change and the physloc_standin functions read or reset.
 */
#include "NRXPhysloc.h"
#include "NRXPhyslocStandin.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>

#include "kesta_paths.h"
#include "standin_text.h"

// Doubles as the starting value in parse_location, so bytes a statement does not set stay zero.
extern const physloc_t BMC_physloc_NULL = {{0, 0, 0, 0, 0, 0, 0, 0}};

namespace {

constexpr char kFixture[] = "/fixture/physloc/physloc.conf";
constexpr char kFolder[] = "/fixture/physloc";
constexpr char kCallLog[] = "/fixture/physloc/calls.log";

// Compared with the low four bits of byte 0 only, as type_of masks the flags away first.
constexpr std::uint8_t kTypeSlot = 5;
constexpr std::uint8_t kTypeExternal = 0;
constexpr std::uint8_t kTypeEmbedded = 8;

// Codes of the location lists.
constexpr std::uint16_t kCodeSlot = 2;
constexpr std::uint16_t kCodeHwLocation = 4;
constexpr std::uint16_t kCodeText = 5;

// Guards the three counters below. init and close also hold it while they append to the call log,
// so log lines keep the order in which the calls were counted.
std::mutex mutex;
std::map<int, int> inits;
std::map<int, int> closes;
// One total over all caller values, unlike the two maps.
int unbalanced = 0;

std::uint8_t type_of(const physloc_t &l) { return l.bytes[0] & 0x0F; }
// Compares all eight bytes, not just the type: an external location also has type 0 but carries a
// flag bit, so 10 00 .. 00 is not null.
bool is_null(const physloc_t &l) { return std::memcmp(l.bytes, BMC_physloc_NULL.bytes, 8) == 0; }

// Expects the caller to hold the mutex.
void record_call(const char *what, int who)
{
    struct stat st;
    // The folder's presence switches the log on; without it the call is still counted but leaves
    // no file.
    if (::stat(kesta::path(kFolder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    // Opened in append mode and closed again on return, so a reader sees the line as soon as init
    // or close is done.
    std::ofstream out(kesta::path(kCallLog), std::ios::app);
    out << what << ' ' << who << '\n';
}

// A <location> of the fixture, starting at words[at]; nullopt when malformed.
std::optional<physloc_t> parse_location(const std::vector<std::string> &w, std::size_t at)
{
    if (at >= w.size())
        return std::nullopt;
    physloc_t l = BMC_physloc_NULL;
    const std::string &kind = w[at];
    // Index just past the last word the kind uses. It is checked against the word count at the
    // end, so "slot 3 4" is malformed rather than read as slot 3.
    std::size_t expected = at + 1;
    if (kind == "slot") {
        std::uint64_t n = 0;
        if (at + 1 >= w.size() || !standin_text::parse_u64(w[at + 1], n, 255))
            return std::nullopt;
        l.bytes[0] = kTypeSlot;
        l.bytes[2] = static_cast<std::uint8_t>(n);
        expected = at + 2;
    } else if (kind == "embedded") {
        l.bytes[0] = kTypeEmbedded;
    } else if (kind == "external") {
        // The flag bit 0x10 keeps this record apart from the null one, since the type itself is 0.
        l.bytes[0] = 0x10 | kTypeExternal;
    } else if (kind == "null") {
    } else if (kind == "bytes") {
        // The kind and its eight bytes take nine words; with at = 2 the statement needs at least
        // 11 words.
        if (at + 9 > w.size())
            return std::nullopt;
        for (std::size_t i = 0; i < 8; ++i) {
            std::uint64_t b = 0;
            if (!standin_text::parse_hex(w[at + 1 + i], b, 255))
                return std::nullopt;
            l.bytes[i] = static_cast<std::uint8_t>(b);
        }
        expected = at + 9;
    } else {
        return std::nullopt;
    }
    if (w.size() != expected)
        return std::nullopt;
    return l;
}

// "<segment>:<bus>:<device>.<function>" in hexadecimal.
bool parse_tuple(const std::string &word, int &seg, int &bus, int &dev, int &fn)
{
    // A missing separator carries npos on through the later searches, so the single test of dot
    // covers all three.
    std::size_t c1 = word.find(':');
    std::size_t c2 = c1 == std::string::npos ? c1 : word.find(':', c1 + 1);
    std::size_t dot = c2 == std::string::npos ? c2 : word.find('.', c2 + 1);
    if (dot == std::string::npos)
        return false;
    std::uint64_t v[4];
    // The limits are the PCI widths: 16 bits of segment, 8 of bus, 5 of device and 3 of function.
    // The outputs are assigned only after all four parts parse, so a bad tuple leaves them as they
    // were.
    if (!standin_text::parse_hex(std::string_view(word).substr(0, c1), v[0], 0xFFFF) ||
        !standin_text::parse_hex(std::string_view(word).substr(c1 + 1, c2 - c1 - 1), v[1], 0xFF) ||
        !standin_text::parse_hex(std::string_view(word).substr(c2 + 1, dot - c2 - 1), v[2], 0x1F) ||
        !standin_text::parse_hex(std::string_view(word).substr(dot + 1), v[3], 7))
        return false;
    seg = static_cast<int>(v[0]);
    bus = static_cast<int>(v[1]);
    dev = static_cast<int>(v[2]);
    fn = static_cast<int>(v[3]);
    return true;
}

struct Fixture {
    struct Pci {
        int seg, bus, dev, fn;
        physloc_t location;
    };
    std::vector<Pci> pci;
    bool stormkite = false;
    std::vector<physloc_t> mismatchRecord;
    std::vector<physloc_t> mismatchText;
};

// Malformed lines are skipped and told on standard error once per read, so
// a fixture typo shows in the test output instead of as a silent null.
Fixture load()
{
    // With no readable fixture the defaults are the answer: no devices, stormkite false and no
    // mismatches.
    Fixture f;
    std::vector<standin_text::Line> lines;
    if (!standin_text::read_lines(kFixture, lines))
        return f;
    for (const auto &line : lines) {
        std::vector<std::string> w = standin_text::words(line.text);
        // Stays false unless a branch accepts the whole statement, so unknown keywords and bad
        // arguments share one report at the end of the loop.
        bool ok = false;
        if (w[0] == "pci" && w.size() >= 3) {
            Fixture::Pci p{};
            auto l = parse_location(w, 2);
            if (parse_tuple(w[1], p.seg, p.bus, p.dev, p.fn) && l) {
                p.location = *l;
                f.pci.push_back(p);
                ok = true;
            }
        } else if (w[0] == "stormkite" && w.size() == 2 && (w[1] == "yes" || w[1] == "no")) {
            // A later stormkite line overrides an earlier one.
            f.stormkite = w[1] == "yes";
            ok = true;
        } else if (w[0] == "mismatch" && w.size() >= 3 && (w[1] == "record" || w[1] == "text")) {
            if (auto l = parse_location(w, 2)) {
                (w[1] == "record" ? f.mismatchRecord : f.mismatchText).push_back(*l);
                ok = true;
            }
        }
        if (!ok)
            std::fprintf(stderr, "physloc stand-in: %s line %d not understood: %s\n", kFixture,
                         line.number, line.text.c_str());
    }
    return f;
}

bool listed(const std::vector<physloc_t> &list, const physloc_t &l)
{
    for (const auto &x : list)
        if (std::memcmp(x.bytes, l.bytes, 8) == 0)
            return true;
    return false;
}

std::string text_form(const physloc_t &l)
{
    char buf[24];
    BMC_physloc_to_str(l, buf, sizeof buf);
    return buf;
}

bool parse_text_form(const std::string &text, physloc_t &out)
{
    // Eight pairs of digits and seven colons make 23 characters. Checking this first keeps the
    // indexing below in range.
    if (text.size() != 23)
        return false;
    // Byte i sits at i * 3 with its colon two further on: byte 2 is read from characters 6 and 7,
    // and character 8 must be a colon. A failure may leave the first bytes of out already written,
    // so out counts only when the result is true.
    for (std::size_t i = 0; i < 8; ++i) {
        if (i < 7 && text[i * 3 + 2] != ':')
            return false;
        std::uint64_t b = 0;
        if (!standin_text::parse_hex(std::string_view(text).substr(i * 3, 2), b, 255))
            return false;
        out.bytes[i] = static_cast<std::uint8_t>(b);
    }
    return true;
}

// Appends a text and its code in pairs, which keeps the lists in step; the callers break that on
// purpose by dropping the last code. Slot 3 adds "3" with code 2, then "Slot 3" with code 4. The
// slot byte is listed whatever the type, so an embedded location gives "0" first.
void fill_lists(const physloc_t &l, std::vector<std::string> &texts, std::vector<std::uint16_t> &codes,
                bool withText)
{
    texts.push_back(std::to_string(l.bytes[2]));
    codes.push_back(kCodeSlot);
    texts.push_back(NRX::NRXPhysloc::physlocToHWLocation(l));
    codes.push_back(kCodeHwLocation);
    if (withText) {
        texts.push_back(text_form(l));
        codes.push_back(kCodeText);
    }
}

}  // namespace

int BMC_physloc_to_str(const physloc_t &l, char *buf, std::size_t size)
{
    if (buf == nullptr || size == 0)
        return -1;
    char text[24];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", l.bytes[0], l.bytes[1],
                  l.bytes[2], l.bytes[3], l.bytes[4], l.bytes[5], l.bytes[6], l.bytes[7]);
    // Caps the room at 24, the whole text with its terminator. For size 10 the room is 10, n drops
    // from 23 to 9, and the terminator goes into buf[9]. Bytes after the terminator are not
    // touched.
    std::size_t room = size < sizeof text ? size : sizeof text;
    std::size_t n = std::strlen(text);
    if (n > room - 1)
        n = room - 1;
    std::memcpy(buf, text, n);
    buf[n] = '\0';
    return static_cast<int>(n);
}

namespace NRX {

int NRXPhysloc::init(int who)
{
    std::lock_guard<std::mutex> lock(mutex);
    ++inits[who];
    record_call("init", who);
    return 0;
}

int NRXPhysloc::close(int who)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Logged before the balance check, so a refused close appears in the log too.
    record_call("close", who);
    // Indexing creates a zero entry for an unseen caller, so a close with no init compares 0 with
    // 0 and is refused. A refused close does not raise closes[who], which therefore never exceeds
    // inits[who].
    if (closes[who] >= inits[who]) {
        ++unbalanced;
        return -1;
    }
    ++closes[who];
    return 0;
}

bool NRXPhysloc::isStormkite() { return load().stormkite; }

physloc_t NRXPhysloc::getPhyslocFromPCITuple(int domain, int bus, int device, int function)
{
    // The first matching line wins when a tuple is listed twice. The range loop keeps the
    // temporary Fixture alive while it runs, and the location is returned by value.
    for (const auto &p : load().pci)
        if (p.seg == domain && p.bus == bus && p.dev == device && p.fn == function)
            return p.location;
    return BMC_physloc_NULL;
}

std::string NRXPhysloc::physlocToHWLocation(const physloc_t &l)
{
    // Must come before the switch: the null record has type 0 and would otherwise read "Port 0".
    if (is_null(l))
        return "Location Unknown";
    switch (type_of(l)) {
    case kTypeSlot:
        return "Slot " + std::to_string(l.bytes[2]);
    case kTypeExternal:
        return "Port " + std::to_string(l.bytes[2]);
    case kTypeEmbedded:
        return "Embedded";
    default:
        return "Location Type " + std::to_string(type_of(l));
    }
}

std::string NRXPhysloc::physlocToUniqueID(const std::string &prefix, const physloc_t &l, int index)
{
    // Sixteen digits and a terminator. Each step writes two digits and a terminator that the next
    // step overwrites; the last one lands in hex[16].
    char hex[17];
    for (std::size_t i = 0; i < 8; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", l.bytes[i]);
    // For a slot the index is ignored, so one slot record gives the same ID under any index.
    std::string last = type_of(l) == kTypeSlot ? std::to_string(l.bytes[2]) : std::to_string(index);
    return prefix + ":" + hex + ":" + last;
}

int NRXPhysloc::createLocationInfoVectors(const physloc_t &l, std::vector<std::string> &texts,
                                          std::vector<std::uint16_t> &codes, bool withText)
{
    fill_lists(l, texts, codes, withText);
    if (listed(load().mismatchRecord, l)) {
        // Drops only the last code, leaving texts one longer than codes. With withText set, that
        // is the code of the text form.
        codes.pop_back();
        return 1;
    }
    return 0;
}

int NRXPhysloc::createLocationInfoVectors(const std::string &text, std::vector<std::string> &texts,
                                          std::vector<std::uint16_t> &codes)
{
    physloc_t l = BMC_physloc_NULL;
    if (!parse_text_form(text, l)) {
        // The unreadable text is still appended, without a code, so the lists differ in length
        // here as well.
        texts.push_back(text);
        return 1;
    }
    fill_lists(l, texts, codes, false);
    if (listed(load().mismatchText, l)) {
        codes.pop_back();
        return 1;
    }
    return 0;
}

}  // namespace NRX

namespace physloc_standin {

int init_count(int who)
{
    // Looks up with find, so asking about an unknown caller adds no entry.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = inits.find(who);
    return it == inits.end() ? 0 : it->second;
}

int close_count(int who)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto it = closes.find(who);
    return it == closes.end() ? 0 : it->second;
}

int unbalanced_closes()
{
    std::lock_guard<std::mutex> lock(mutex);
    return unbalanced;
}

// Clears the counters only; the call log on disk stays.
void reset()
{
    std::lock_guard<std::mutex> lock(mutex);
    inits.clear();
    closes.clear();
    unbalanced = 0;
}

}  // namespace physloc_standin
