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
    if (!kesta::textdesc::tokenize(line, tokens, error))
        return false;
    words.clear();
    for (const auto &t : tokens)
        words.push_back(t.quoted ? "\"" + t.text : t.text);
    return true;
}

bool number(const std::string &w, long &out)
{
    if (w.empty() || w[0] == '"')
        return false;
    errno = 0;
    char *end = nullptr;
    out = std::strtol(w.c_str(), &end, 0);
    return errno == 0 && end != nullptr && *end == '\0';
}

bool text(const std::string &w, std::string &out)
{
    if (w.empty() || w[0] != '"')
        return false;
    out = w.substr(1);
    return true;
}

bool address(const std::string &w, Address &out)
{
    if (w.size() != 16)
        return false;
    for (int i = 0; i < 8; ++i) {
        char pair[3] = {w[2 * i], w[2 * i + 1], '\0'};
        char *end = nullptr;
        long v = std::strtol(pair, &end, 16);
        if (end != pair + 2)
            return false;
        out[i] = static_cast<uint8_t>(v);
    }
    return true;
}

void put_field(std::array<uint8_t, 116> &d, std::size_t at, std::size_t width, const std::string &t)
{
    for (std::size_t i = 0; i < width; ++i)
        d[at + i] = i < t.size() ? static_cast<uint8_t>(t[i]) : ' ';
}

class Parser {
public:
    Parser(Topology &t, std::string &e) : topo_(t), error_(e) {}

    bool line(int n, const std::string &raw)
    {
        std::vector<std::string> w;
        std::string why;
        why_.clear();
        if (!split(raw, w, why))
            return fail(n, why);
        if (w.empty())
            return true;
        const bool indented = raw[0] == ' ' || raw[0] == '\t';
        bool ok = indented ? attribute(w) : block(w);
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
        hba_ = nullptr;
        dev_ = nullptr;
        long v = 0;
        if (w[0] == "hba") {
            if (w.size() != 3 || (w[1] != "mptctl_sas" && w[1] != "mpt2ctl") || !number(w[2], v))
                return false;
            topo_.hbas.emplace_back();
            hba_ = &topo_.hbas.back();
            hba_->device = w[1];
            hba_->controller = static_cast<uint32_t>(v);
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
        for (std::size_t i = 2; i < w.size(); ++i) {
            if (w[i] == "sata" && kind == Kind::Disk)
                d.sata = true;
            else if (w[i] == "fanout" && kind == Kind::Expander)
                d.fanout = true;
            else
                return false;
        }
        d.inquiry[0] = kind == Kind::Tape ? 0x01 : kind == Kind::Enclosure ? 0x0D : 0x00;
        d.inquiry[2] = 0x06;
        d.inquiry[3] = 0x02;
        d.inquiry[4] = static_cast<uint8_t>(d.inquiry.size() - 5);
        auto [it, fresh] = topo_.devices.emplace(a, d);
        if (!fresh) {
            why_ = "address " + w[1] + " described twice";
            return false;
        }
        dev_ = &it->second;
        return true;
    }

    bool phy_line(const std::vector<std::string> &w, std::map<int, Phy> &phys)
    {
        long v = 0;
        if (w.size() < 2 || !number(w[1], v) || v < 0 || v > 255)
            return false;
        Phy p;
        p.id = static_cast<int>(v);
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
        phys[p.id] = p;
        return true;
    }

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
        faults[w[1]] = f;
        return true;
    }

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

    bool attribute(const std::vector<std::string> &w)
    {
        if (hba_ != nullptr)
            return hba_attribute(w);
        if (dev_ != nullptr)
            return device_attribute(w);
        why_ = "an indented line outside any block";
        return false;
    }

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
            std::size_t dash = w[1].find('-');
            if (dash == std::string::npos ? !number(w[1], lo)
                                          : !number(w[1].substr(0, dash), lo) || !number(w[1].substr(dash + 1), hi))
                return false;
            if (dash == std::string::npos)
                hi = lo;
            for (long p = lo; p <= hi && p < 32; ++p)
                h.connectors[static_cast<int>(p)] = t;
            return true;
        }
        if (k == "phy")
            return phy_line(w, h.phys);
        if (k == "fail")
            return fault_line(w, h.faults);
        return false;
    }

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
            d.inquiry[static_cast<std::size_t>(at)] = static_cast<uint8_t>(v);
            return true;
        }
        if (k == "serial" && w.size() == 2 && text(w[1], t)) {
            d.serial = t;
            return true;
        }
        if (k == "page" && w.size() >= 2 && number(w[1], v) && v >= 0 && v <= 255) {
            std::array<uint8_t, 116> p{};
            p[0] = d.inquiry[0];
            p[1] = static_cast<uint8_t>(v);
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
            d.pages[static_cast<int>(v)] = p;
            return true;
        }
        if (k == "fail")
            return fault_line(w, d.faults);
        return false;
    }

    Topology &topo_;
    std::string &error_;
    std::string why_;
    Hba *hba_ = nullptr;
    Device *dev_ = nullptr;
};

}  // namespace

const Hba *Topology::hba(const std::string &dev, uint32_t controller) const
{
    for (const Hba &h : hbas)
        if (h.device == dev && h.controller == controller)
            return &h;
    return nullptr;
}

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

bool parse(const std::string &text, Topology &out, std::string &error)
{
    out = Topology{};
    Parser p(out, error);
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        if (!p.line(++n, line))
            return false;
    return true;
}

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
