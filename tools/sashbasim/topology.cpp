/*
 * Turns a topology description into a Topology one line at a time and offers lookups on the
 * result. Each line is split into words; an unindented one opens a block, which creates its object
 * inside the Topology and leaves a pointer to it, and the indented lines after it write through
 * that pointer. Order therefore matters: a block comes before its attributes, an hba before its
 * raid sets, and a repeated attribute usually replaces the earlier value. The first line that
 * cannot be read ends the parse with its number in the error.
 */
#include "topology.h"

#include "textdesc.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace sashbasim {
namespace {

// The line's words; a quoted text is marked by a leading quote.
bool split(const std::string &line, std::vector<std::string> &words, std::string &error)
{
    std::vector<kesta::textdesc::Token> tokens;
    // The tokenizer reports its own reason in error, which the caller passes on with the line
    // number.
    if (!kesta::textdesc::tokenize(line, tokens, error))
        return false;
    words.clear();
    // The quote kept in front lets number() and text() tell 12 from "12" later, when only plain
    // strings are left.
    for (const auto &t : tokens)
        words.push_back(t.quoted ? "\"" + t.text : t.text);
    return true;
}

// Reads a whole word as a number, with base 0 so that the prefix decides: 31 and 0x1F both give
// 31. Ranges are left to the callers, and out may be changed even when the result is false.
bool number(const std::string &w, long &out)
{
    if (w.empty() || w[0] == '"')
        return false;
    // strtol reports overflow only through errno and does not reset it on success, so an old error
    // would otherwise reject a good number.
    errno = 0;
    char *end = nullptr;
    out = std::strtol(w.c_str(), &end, 0);
    // Stopping before the end of the word means trailing characters, so 12ab is refused rather
    // than read as 12.
    return errno == 0 && end != nullptr && *end == '\0';
}

// Accepts only words that split() marked as quoted, and drops the mark. An empty quoted text
// arrives as the mark alone and gives an empty string, which counts as success.
bool text(const std::string &w, std::string &out)
{
    if (w.empty() || w[0] != '"')
        return false;
    out = w.substr(1);
    return true;
}

// Reads 16 hex digits without a 0x prefix, two per byte and first byte first: 5006... starts with
// the bytes 0x50, 0x06. Some bytes of out may already be written when it fails.
bool address(const std::string &w, Address &out)
{
    if (w.size() != 16)
        return false;
    for (int i = 0; i < 8; ++i) {
        char pair[3] = {w[2 * i], w[2 * i + 1], '\0'};
        char *end = nullptr;
        long v = std::strtol(pair, &end, 16);
        // Both characters must be used up; a pair such as 5g stops after one digit and fails.
        if (end != pair + 2)
            return false;
        out[i] = static_cast<uint8_t>(v);
    }
    return true;
}

// Fills a fixed-width text field the way INQUIRY data holds it: left-aligned, padded with spaces,
// cut at width without a terminator. ABC in a width of 8 becomes ABC and five spaces. The caller
// keeps at + width within the 116 bytes.
void put_field(std::array<uint8_t, 116> &d, std::size_t at, std::size_t width, const std::string &t)
{
    for (std::size_t i = 0; i < width; ++i)
        d[at + i] = i < t.size() ? static_cast<uint8_t>(t[i]) : ' ';
}

// Keeps the state that lasts from one line to the next, mainly which block is open. It holds
// references to the caller's topology and error text, so both must outlive it.
class Parser {
public:
    Parser(Topology &t, std::string &e) : topo_(t), error_(e) {}

    bool line(int n, const std::string &raw)
    {
        std::vector<std::string> w;
        std::string why;
        // A reason left from an earlier line must not be reported for this one.
        why_.clear();
        if (!split(raw, w, why))
            return fail(n, why);
        // Blank lines return before block() is reached, so they do not close the open block.
        if (w.empty())
            return true;
        // Indentation is read from the raw line because the words no longer carry it. At least one
        // word was found, so raw has a first character.
        const bool indented = raw[0] == ' ' || raw[0] == '\t';
        bool ok = indented ? attribute(w) : block(w);
        // Handlers set why_ only where they have something specific to say; otherwise the message
        // quotes the line.
        return ok ? true : fail(n, why_.empty() ? "cannot read \"" + raw + "\"" : why_);
    }

private:
    bool fail(int n, const std::string &why)
    {
        error_ = "line " + std::to_string(n) + ": " + why;
        return false;
    }

    bool block(const std::vector<std::string> &w)
    {
        // Every block line closes the previous block first. This keeps at most one pointer set,
        // and it drops pointers into the hbas and raids vectors before an emplace_back below can
        // move their elements.
        hba_ = nullptr;
        dev_ = nullptr;
        raid_ = nullptr;
        sg_ = nullptr;
        long v = 0;
        if (w[0] == "hba") {
            if (w.size() != 3 || (w[1] != "mptctl_sas" && w[1] != "mpt2ctl") || !number(w[2], v))
                return false;
            topo_.hbas.emplace_back();
            hba_ = &topo_.hbas.back();
            hba_->device = w[1];
            hba_->controller = static_cast<uint32_t>(v);
            // The default host number is the position in the description, taken after the append:
            // the first hba gets 0, the second 1. A host line can replace it later.
            hba_->host = static_cast<int>(topo_.hbas.size() - 1);
            return true;
        }
        if (w[0] == "raid") {
            if (w.size() != 2 || !number(w[1], v) || v < 0 || v > 255 || topo_.hbas.empty()) {
                why_ = "a raid set belongs to an hba described before it";
                return false;
            }
            // The set goes to the last hba even when disks or other blocks stand between them,
            // since only the order of the hba lines counts.
            topo_.hbas.back().raids.emplace_back();
            raid_ = &topo_.hbas.back().raids.back();
            raid_->index = static_cast<int>(v);
            return true;
        }
        if (w[0] == "sg") {
            // Holds the sg number followed by host, channel, target and lun. For "sg 3 0 0 5 0
            // type 1" there are eight words: key 3, target 5, and type 1 from the last word.
            long n[5] = {};
            if (w.size() != 6 && !(w.size() == 8 && w[6] == "type"))
                return false;
            for (int i = 0; i < 5; ++i)
                if (!number(w[1 + i], n[i]) || n[i] < 0)
                    return false;
            if (n[0] > 255)
                return false;
            Sg g;
            g.host = static_cast<int>(n[1]);
            g.channel = static_cast<int>(n[2]);
            g.target = static_cast<int>(n[3]);
            g.lun = static_cast<int>(n[4]);
            if (w.size() == 8) {
                if (!number(w[7], v))
                    return false;
                g.type = static_cast<int>(v);
            }
            // emplace leaves an existing entry alone and reports it through fresh, so a duplicate
            // becomes an error instead of an overwrite. Map entries do not move, so the pointer
            // kept below survives later insertions.
            auto [it, fresh] = topo_.sgs.emplace(static_cast<int>(n[0]), g);
            if (!fresh) {
                why_ = "sg " + w[1] + " described twice";
                return false;
            }
            sg_ = &it->second;
            return true;
        }
        Kind kind;
        if (w[0] == "expander")
            kind = Kind::Expander;
        else if (w[0] == "disk")
            kind = Kind::Disk;
        else if (w[0] == "tape")
            kind = Kind::Tape;
        else if (w[0] == "enclosure")
            kind = Kind::Enclosure;
        else
            return false;
        Address a{};
        if (w.size() < 2 || !address(w[1], a))
            return false;
        Device d;
        d.kind = kind;
        d.address = a;
        // A flag counts only for its own kind: ssd after a tape's address, for example, fails the
        // line.
        for (std::size_t i = 2; i < w.size(); ++i) {
            if (w[i] == "sata" && kind == Kind::Disk)
                d.sata = true;
            else if (w[i] == "ssd" && kind == Kind::Disk)
                d.ssd = true;
            else if (w[i] == "fanout" && kind == Kind::Expander)
                d.fanout = true;
            else
                return false;
        }
        // Byte 0 is the SCSI peripheral device type, so it follows the kind; an expander shares
        // the disk's 0x00. These are starting values that an inquiry-byte line may replace.
        d.inquiry[0] = kind == Kind::Tape ? 0x01 : kind == Kind::Enclosure ? 0x0D : 0x00;
        d.inquiry[2] = 0x06;
        d.inquiry[3] = 0x02;
        // The additional length counts the bytes after byte 4 itself: 116 - 5 = 111.
        d.inquiry[4] = static_cast<uint8_t>(d.inquiry.size() - 5);
        // All kinds share one map keyed by address, so a disk and an expander with the same
        // address also count as a duplicate.
        auto [it, fresh] = topo_.devices.emplace(a, d);
        if (!fresh) {
            why_ = "address " + w[1] + " described twice";
            return false;
        }
        dev_ = &it->second;
        return true;
    }

    // Reads a phy line for both an hba and an expander, which differ only in the map passed in;
    // every option is accepted for either.
    bool phy_line(const std::vector<std::string> &w, std::map<int, Phy> &phys)
    {
        long v = 0;
        if (w.size() < 2 || !number(w[1], v) || v < 0 || v > 255)
            return false;
        Phy p;
        p.id = static_cast<int>(v);
        // Each option with a value steps i once more to skip it. In "phy 3 -> ADDRESS port 2" the
        // arrow is word 2 and port word 4. The named numbers sit in two branches because
        // device_type and target are optionals while port, rate and own_type are plain ints, and
        // one conditional expression can only select between members of the same type. The id is
        // stored before the loop because v is reused here.
        for (std::size_t i = 2; i < w.size(); ++i) {
            Address a{};
            if (w[i] == "->" && i + 1 < w.size() && address(w[i + 1], a)) {
                p.attached = a;
                ++i;
            } else if (w[i] == "virtual") {
                p.virtual_phy = true;
            } else if (i + 1 < w.size() && number(w[i + 1], v) && (w[i] == "device-type" || w[i] == "target")) {
                (w[i] == "target" ? p.target : p.device_type) = static_cast<int>(v);
                ++i;
            } else if (i + 1 < w.size() && number(w[i + 1], v) &&
                       (w[i] == "port" || w[i] == "rate" || w[i] == "own-type")) {
                (w[i] == "port" ? p.port : w[i] == "rate" ? p.rate : p.own_type) = static_cast<int>(v);
                ++i;
            } else {
                return false;
            }
        }
        // A second line for the same phy replaces the first as a whole; options given only in the
        // first are lost.
        phys[p.id] = p;
        return true;
    }

    // Stores one fault under the command's name, which is taken as written. The line has exactly
    // four words: fail, command, kind, value.
    bool fault_line(const std::vector<std::string> &w, Faults &faults)
    {
        static const char *kinds[] = {"errno", "rc", "connection", "status", "result", "bytes", "noise"};
        if (w.size() != 4)
            return false;
        bool known = false;
        for (const char *k : kinds)
            known = known || w[2] == k;
        Fault f;
        f.kind = w[2];
        if (!known)
            return false;
        // Error numbers are given by name so that the description does not depend on the
        // platform's values. For this kind a plain number is refused, as is a name outside the
        // table.
        if (f.kind == "errno") {
            static const std::map<std::string, long> names = {
                {"EIO", EIO}, {"ENODEV", ENODEV}, {"EINVAL", EINVAL}, {"ENOTTY", ENOTTY}, {"EFAULT", EFAULT}};
            auto it = names.find(w[3]);
            if (it == names.end())
                return false;
            f.value = it->second;
        } else if (!number(w[3], f.value)) {
            return false;
        }
        // One fault is kept per command in each block; a later line for the same command replaces
        // it.
        faults[w[1]] = f;
        return true;
    }

    // Reads four 16-bit values starting at word from, and requires that they end the line.
    // "firmware 1 2 3 4" has from 1 and five words; the driver line has two texts first, hence
    // from 3 and seven words.
    bool revisions(const std::vector<std::string> &w, std::size_t from, uint16_t (&out)[4])
    {
        if (w.size() != from + 4)
            return false;
        for (int i = 0; i < 4; ++i) {
            long v = 0;
            if (!number(w[from + i], v) || v < 0 || v > 0xFFFF)
                return false;
            out[i] = static_cast<uint16_t>(v);
        }
        return true;
    }

    // Hands the line to the handler of the open block. Since block() leaves at most one pointer
    // set, the order of these tests does not affect the result.
    bool attribute(const std::vector<std::string> &w)
    {
        if (hba_ != nullptr)
            return hba_attribute(w);
        if (dev_ != nullptr)
            return device_attribute(w);
        if (raid_ != nullptr)
            return raid_attribute(w);
        if (sg_ != nullptr)
            return w[0] == "fail" && fault_line(w, sg_->faults);
        why_ = "an indented line outside any block";
        return false;
    }

    // Most tests here join the keyword with the line's shape, so a known keyword with a wrong word
    // count or a bad number falls through to the final false, just as an unknown one does.
    bool hba_attribute(const std::vector<std::string> &w)
    {
        Hba &h = *hba_;
        const std::string &k = w[0];
        long v = 0;
        std::string t;
        if (k == "address")
            return w.size() == 2 && address(w[1], h.address);
        if (k == "board" && w.size() == 2 && number(w[1], v)) {
            h.board = static_cast<uint32_t>(v);
            return true;
        }
        if (k == "firmware")
            return revisions(w, 1, h.firmware);
        if (k == "bios")
            return revisions(w, 1, h.bios);
        if (k == "serial")
            return w.size() == 2 && text(w[1], h.serial);
        if (k == "pci" && w.size() == 4) {
            for (int i = 0; i < 3; ++i) {
                if (!number(w[1 + i], v) || v < 0 || v > 255)
                    return false;
                h.pci[i] = static_cast<uint8_t>(v);
            }
            return true;
        }
        if (k == "bus-type" && w.size() == 2 && number(w[1], v)) {
            h.bus_type = static_cast<uint8_t>(v);
            return true;
        }
        if (k == "slot-number" && w.size() == 2 && number(w[1], v)) {
            h.slot_number = static_cast<uint16_t>(v);
            return true;
        }
        if (k == "status" && w.size() == 2 && number(w[1], v)) {
            h.status = static_cast<uint32_t>(v);
            return true;
        }
        if (k == "driver")
            return w.size() == 7 && text(w[1], h.driver_name) && text(w[2], h.driver_desc) &&
                   revisions(w, 3, h.driver_version);
        if (k == "connector" && w.size() == 3 && text(w[2], t)) {
            long lo = 0, hi = 0;
            // Splits a range at its dash: 0-3 gives lo 0 and hi 3, while 5 has no dash and sets
            // both to 5. A word starting or ending with a dash leaves an empty half, which
            // number() refuses, so lo cannot be negative.
            std::size_t dash = w[1].find('-');
            if (dash == std::string::npos ? !number(w[1], lo)
                                          : !number(w[1].substr(0, dash), lo) || !number(w[1].substr(dash + 1), hi))
                return false;
            if (dash == std::string::npos)
                hi = lo;
            // Names are kept for phys 0 to 31 only, which also bounds the loop for a huge upper
            // end: 30-40 sets just 30 and 31. A later connector line overwrites the phys it
            // covers.
            for (long p = lo; p <= hi && p < 32; ++p)
                h.connectors[static_cast<int>(p)] = t;
            return true;
        }
        if (k == "phy")
            return phy_line(w, h.phys);
        if (k == "host" && w.size() == 2 && number(w[1], v) && v >= 0) {
            h.host = static_cast<int>(v);
            return true;
        }
        // Both fields are optionals, so an explicit 0 stays distinct from a value that was not
        // given.
        if ((k == "raid-max-drives" || k == "raid-sets") && w.size() == 2 && number(w[1], v) && v >= 0) {
            (k == "raid-sets" ? h.raid_sets : h.raid_max_drives) = static_cast<uint32_t>(v);
            return true;
        }
        if (k == "fail")
            return fault_line(w, h.faults);
        return false;
    }

    // Fills the open RAID set. Single-number settings are handled together first; drive and fail
    // lines have their own forms.
    bool raid_attribute(const std::vector<std::string> &w)
    {
        RaidSet &r = *raid_;
        const std::string &k = w[0];
        long v = 0;
        if (w.size() == 2 && number(w[1], v)) {
            if (k == "type")
                r.type = static_cast<int>(v);
            else if (k == "status")
                r.status = static_cast<int>(v);
            else if (k == "information")
                r.information = static_cast<int>(v);
            else if (k == "capacity")
                r.capacity = static_cast<uint32_t>(v);
            else if (k == "stripe")
                r.stripe = static_cast<uint32_t>(v);
            else if (k == "scsi")
                r.scsi_target = static_cast<int>(v);
            else
                return false;
            return true;
        }
        if (k == "drive" && w.size() >= 2) {
            RaidDrive d;
            if (!address(w[1], d.address))
                return false;
            // Options come in name and value pairs, so i moves by two and a name without a value
            // fails. Texts that are not given stay unset in the drive, which differs from an empty
            // text.
            for (std::size_t i = 2; i < w.size(); i += 2) {
                if (i + 1 >= w.size())
                    return false;
                std::string t;
                if ((w[i] == "status" || w[i] == "usage") && number(w[i + 1], v))
                    (w[i] == "status" ? d.status : d.usage) = static_cast<int>(v);
                else if ((w[i] == "model" || w[i] == "firmware" || w[i] == "serial") && text(w[i + 1], t))
                    (w[i] == "model" ? d.model : w[i] == "firmware" ? d.firmware : d.serial) = t;
                else
                    return false;
            }
            // Drives are appended in the order described, and only once the entire line has been
            // read.
            r.drives.push_back(d);
            return true;
        }
        if (k == "fail")
            return fault_line(w, r.faults);
        return false;
    }

    // Translates a status word to its number, or takes a number from 0 to 15, the range of the
    // four-bit status code in an SES element. "critical" and 2 give the same result.
    static bool element_code(const std::string &w, int &out)
    {
        static const std::map<std::string, int> names = {
            {"unsupported", 0}, {"ok", 1}, {"critical", 2}, {"noncritical", 3}, {"unrecoverable", 4},
            {"not-installed", 5}, {"unknown", 6}, {"not-available", 7}};
        auto it = names.find(w);
        long v = 0;
        if (it != names.end())
            out = it->second;
        else if (number(w, v) && v >= 0 && v <= 15)
            out = static_cast<int>(v);
        else
            return false;
        return true;
    }

    bool enclosure_attribute(const std::vector<std::string> &w)
    {
        Device &d = *dev_;
        const std::string &k = w[0];
        long v = 0;
        std::string t;
        // Type 0x17, the array-device slots, is refused here because the slot lines below create
        // that entry themselves. At least one code is required, for the overall element: "element
        // 4 ok ok critical" stores 1, 1, 2, meaning overall 1 and two elements with 1 and 2.
        if (k == "element" && w.size() >= 3 && number(w[1], v) && v >= 0 && v <= 255 && v != 0x17) {
            ElementType e;
            e.type = static_cast<int>(v);
            for (std::size_t i = 2; i < w.size(); ++i) {
                int c = 0;
                if (!element_code(w[i], c))
                    return false;
                e.codes.push_back(c);
            }
            d.elements.push_back(e);
            return true;
        }
        if (k == "slot" && w.size() >= 2 && number(w[1], v) && v >= 0 && v <= 255) {
            Slot slot;
            // The slot's number is saved now because the slot-number option reads into v again.
            const int n = static_cast<int>(v);
            for (std::size_t i = 2; i < w.size(); ++i) {
                Address a{};
                int c = 0;
                if (w[i] == "->" && i + 1 < w.size() && address(w[i + 1], a)) {
                    slot.device = a;
                    ++i;
                } else if (w[i] == "status" && i + 1 < w.size() && element_code(w[i + 1], c)) {
                    slot.status = c;
                    ++i;
                } else if (w[i] == "slot-number" && i + 1 < w.size() && number(w[i + 1], v)) {
                    slot.slot_number = static_cast<int>(v);
                    ++i;
                } else if (w[i] == "no-index") {
                    slot.index_present = false;
                } else {
                    return false;
                }
            }
            // The first slot line places type 0x17 after the element types described so far, which
            // fixes its position in the page order. Its codes stay empty because the states are
            // kept in d.slots; later slot lines find the entry and add no second one.
            bool listed = false;
            for (const ElementType &e : d.elements)
                listed = listed || e.type == 0x17;
            if (!listed)
                d.elements.push_back(ElementType{0x17, {}});
            // Describing the same slot again replaces it completely.
            d.slots[n] = slot;
            return true;
        }
        if (k == "management" && w.size() == 3) {
            std::string a, b;
            if (!text(w[1], a) || !text(w[2], b))
                return false;
            std::array<uint8_t, 116> p{};
            p[0] = d.inquiry[0];
            p[1] = 0x85;
            // The page length covers two parts of 28 bytes, each four bytes followed by a 24-byte
            // text: 2 * 28 = 56. Counting from the four-byte page header, the texts start at 8 and
            // 36.
            p[3] = 56;
            // Unlike the INQUIRY fields, these texts are padded with zeros. Longer ones are cut at
            // 24 bytes, and a text of exactly 24 has no zero after it.
            for (std::size_t i = 0; i < 24; ++i) {
                p[8 + i] = i < a.size() ? static_cast<uint8_t>(a[i]) : 0;
                p[36 + i] = i < b.size() ? static_cast<uint8_t>(b[i]) : 0;
            }
            d.pages[0x85] = p;
            return true;
        }
        return false;
    }

    // Handles what only disks have. Settings with one non-negative number come first; a word such
    // as enabled or absent is no number and so reaches the later tests.
    bool disk_attribute(const std::vector<std::string> &w)
    {
        Device &d = *dev_;
        const std::string &k = w[0];
        long v = 0, v2 = 0;
        std::string t;
        if (w.size() == 2 && number(w[1], v) && v >= 0) {
            if (k == "last-lba")
                d.last_lba = static_cast<uint64_t>(std::strtoull(w[1].c_str(), nullptr, 0));
            else if (k == "block-size")
                d.block_size = static_cast<uint32_t>(v);
            else if (k == "rpm")
                d.rpm = static_cast<int>(v);
            else if (k == "bay")
                d.bay = static_cast<int>(v);
            else if (k == "i2c-handle")
                d.i2c_handle = static_cast<int>(v);
            else if (k == "scsi")
                d.scsi_target = static_cast<int>(v);
            else
                return false;
            return true;
        }
        // The longer form also sets the path; the two-word scsi line above leaves scsi_path as it
        // was.
        if (k == "scsi" && w.size() == 4 && w[2] == "path" && number(w[1], v) && number(w[3], v2)) {
            d.scsi_target = static_cast<int>(v);
            d.scsi_path = static_cast<int>(v2);
            return true;
        }
        if (k == "smart" && w.size() == 2 && (w[1] == "enabled" || w[1] == "disabled")) {
            d.smart_enabled = w[1] == "enabled";
            return true;
        }
        if (k == "smart-sense" && w.size() == 3 && number(w[1], v) && number(w[2], v2)) {
            d.smart_asc = static_cast<uint8_t>(v);
            d.smart_ascq = static_cast<uint8_t>(v2);
            return true;
        }
        if (k == "defects" && w.size() == 3 && number(w[1], v) && number(w[2], v2)) {
            d.defect_format = static_cast<int>(v);
            d.defect_length = static_cast<int>(v2);
            return true;
        }
        if (k == "workload" && w.size() >= 3 && number(w[1], v) && number(w[2], v2)) {
            // Starts from the defaults, so a repeated workload line drops the earlier smart flag
            // and version unless it gives them again.
            Workload wl;
            wl.hours = static_cast<uint16_t>(v);
            wl.endurance = static_cast<uint16_t>(v2);
            for (std::size_t i = 3; i < w.size(); ++i) {
                if (w[i] == "smart")
                    wl.smart = true;
                else if (w[i] == "version" && i + 1 < w.size() && text(w[i + 1], wl.version))
                    ++i;
                else
                    return false;
            }
            d.workload = wl;
            return true;
        }
        if (k == "carrier" && w.size() == 2 && w[1] == "absent") {
            // An absent carrier is still a stored value with present false, which readers can tell
            // from a disk that has no carrier line at all.
            d.carrier = Carrier{false, 0, 0, 0};
            return true;
        }
        if (k == "carrier" && w.size() == 4) {
            long n[3] = {};
            for (int i = 0; i < 3; ++i)
                if (!number(w[1 + i], n[i]))
                    return false;
            d.carrier = Carrier{true, static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2])};
            return true;
        }
        return false;
    }

    // Tries the expander's phy lines, then the attributes shared by all kinds, and last the
    // handler for disks or enclosures. A tape has only the shared ones.
    bool device_attribute(const std::vector<std::string> &w)
    {
        Device &d = *dev_;
        const std::string &k = w[0];
        long v = 0;
        std::string t;
        if (d.kind == Kind::Expander && k == "phy")
            return phy_line(w, d.phys);
        if (d.kind == Kind::Expander && k == "phys" && w.size() == 2 && number(w[1], v)) {
            d.phy_count = static_cast<int>(v);
            return true;
        }
        if (k == "vendor" && w.size() == 2 && text(w[1], t)) {
            // Vendor, product and revision occupy bytes 8 to 15, 16 to 31 and 32 to 35, as in
            // standard INQUIRY data. An expander's texts go into the same array.
            put_field(d.inquiry, 8, 8, t);
            return true;
        }
        if (k == "product" && w.size() == 2 && text(w[1], t)) {
            put_field(d.inquiry, 16, 16, t);
            return true;
        }
        if (k == "revision" && w.size() == 2 && text(w[1], t)) {
            put_field(d.inquiry, 32, 4, t);
            return true;
        }
        if (k == "inquiry-byte" && w.size() == 3) {
            long at = 0;
            if (!number(w[1], at) || at < 0 || at >= 116 || !number(w[2], v))
                return false;
            // Writes any single byte, including those set by block() or the text attributes, so
            // whichever line comes last wins.
            d.inquiry[static_cast<std::size_t>(at)] = static_cast<uint8_t>(v);
            return true;
        }
        if (k == "serial" && w.size() == 2 && text(w[1], t)) {
            d.serial = t;
            return true;
        }
        if (k == "page" && w.size() >= 2 && number(w[1], v) && v >= 0 && v <= 255) {
            std::array<uint8_t, 116> p{};
            // Copies the device type as it stands now; an inquiry-byte line that changes byte 0
            // affects only pages described after it.
            p[0] = d.inquiry[0];
            p[1] = static_cast<uint8_t>(v);
            // Counts the bytes after the four-byte page header: 116 - 4 = 112.
            p[3] = static_cast<uint8_t>(p.size() - 4);
            for (std::size_t i = 2; i < w.size(); i += 2) {
                if (i + 1 >= w.size() || !text(w[i + 1], t))
                    return false;
                if (w[i] == "vendor")
                    put_field(p, 8, 8, t);
                else if (w[i] == "product")
                    put_field(p, 16, 16, t);
                else if (w[i] == "revision")
                    put_field(p, 32, 4, t);
                else
                    return false;
            }
            // Replaces an earlier page with the same number, including 0x85 from an enclosure's
            // management line.
            d.pages[static_cast<int>(v)] = p;
            return true;
        }
        if (k == "fail")
            return fault_line(w, d.faults);
        if (d.kind == Kind::Disk)
            return disk_attribute(w);
        if (d.kind == Kind::Enclosure)
            return enclosure_attribute(w);
        return false;
    }

    Topology &topo_;
    std::string &error_;
    // The specific reason for rejecting the current line; empty means that line() uses its general
    // message.
    std::string why_;
    // The open block: at most one of these four is set, and none before the first block. They
    // point into topo_, which owns the objects.
    Hba *hba_ = nullptr;
    Device *dev_ = nullptr;
    RaidSet *raid_ = nullptr;
    Sg *sg_ = nullptr;
};

}  // namespace

// Returns the first hba matching both device name and controller number, or null. Repeated pairs
// are not refused during parsing, so the earlier one hides the later. The pointer is valid only
// while hbas stays unchanged.
const Hba *Topology::hba(const std::string &dev, uint32_t controller) const
{
    for (const Hba &h : hbas)
        if (h.device == dev && h.controller == controller)
            return &h;
    return nullptr;
}

// Finds devices of any kind by address and gives null for an unknown one. An hba's own address is
// not entered in this map, which is why is_hba() searches separately.
const Device *Topology::device(const Address &a) const
{
    auto it = devices.find(a);
    return it == devices.end() ? nullptr : &it->second;
}

bool Topology::is_hba(const Address &a) const
{
    for (const Hba &h : hbas)
        if (h.address == a)
            return true;
    return false;
}

// Starts from an empty topology, so nothing from an earlier parse remains, and an empty text
// succeeds. After a failure out holds whatever was read up to that point; error is written only on
// failure.
bool parse(const std::string &text, Topology &out, std::string &error)
{
    out = Topology{};
    Parser p(out, error);
    std::istringstream in(text);
    std::string line;
    int n = 0;
    // Lines count from 1, with blank ones included, so the reported number matches a text
    // editor's.
    while (std::getline(in, line))
        if (!p.line(++n, line))
            return false;
    return true;
}

// The reverse of address(): 16 lowercase digits, high half of each byte first, so 0x5A becomes 5a.
std::string hex(const Address &a)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : a) {
        s += digits[b >> 4];
        s += digits[b & 0x0F];
    }
    return s;
}

}  // namespace sashbasim
