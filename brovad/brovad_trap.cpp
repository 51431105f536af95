/*
 * Turns AgentX notifications into SNMPv1 traps for the host's own trap receivers.
 * host_snmp_enabled() has to run first: it fills the globals that the relay later reads, and until
 * it has found SNMP enabled, send_trap_to_host() drops what it is given. From then on each Notify
 * is walked binding by binding into a NotifyTrap, and sendSNMPTrap() builds one PDU from that and
 * sends it to the loaded targets in turn. The result handed back to the caller tells of a reset
 * notification, not of delivery.
 */
#include "brovad_trap.h"

#include "brovad_channel.h"

#include "address.h"
#include "pdu.h"
#include "session.h"
#include "smi.h"
#include "target.h"

#include "kesta_paths.h"
#include "kesta_syslog.h"
#include "kesta_workfile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string_view>
#include <syslog.h>

int snmp_enabled = 0;
std::vector<TrapTarget> trapTargets;
int numDest = 0;
char host_ipaddr[32];

namespace {

constexpr char kSnmpXml[] = "/etc/vmware/snmp.xml";
constexpr char kKestaDir[] = "/opt/kesta";
constexpr char brovaipv4File[] = "ipv4.txt";

constexpr char INTERNET_OID[] = "1.3.6.1";
constexpr char sysUpTime[] = "1.3.6.1.2.1.1.3";
constexpr char snmpTrapOID[] = "1.3.6.1.6.3.1.1.4.1";
constexpr char snmpTrapCommunity[] = "1.3.6.1.6.3.18.1.4";
constexpr char kResetMark[] = "6061";

constexpr int kMaxTargets = 3;
constexpr std::size_t kXmlLine = 4095;
constexpr std::size_t kTargetText = 2047;
constexpr std::size_t kAddressText = 31;
constexpr std::size_t kIpv4Line = 1023;
constexpr std::size_t kNameText = 255;
constexpr std::size_t kHexText = 255;

// AgentX value types (RFC 2741).
enum VbType : uint16_t {
    VB_INTEGER = 2,
    VB_OCTET_STRING = 4,
    VB_NULL = 5,
    VB_OID = 6,
    VB_IPADDRESS = 64,
    VB_COUNTER32 = 65,
    VB_GAUGE32 = 66,
    VB_TIMETICKS = 67,
    VB_OPAQUE = 68,
    VB_COUNTER64 = 70,
    VB_NOSUCHOBJECT = 128,
    VB_NOSUCHINSTANCE = 129,
    VB_ENDOFMIBVIEW = 130,
};

constexpr std::size_t kPduHeader = sizeof(pdu_hdr);

// Reads a Notify-PDU front to back; every read fails closed at `end`.
class Cursor {
public:
    Cursor(const uint8_t *buf, std::size_t end) : buf_(buf), end_(end) {}

    std::size_t pos() const { return pos_; }
    // Subtracting keeps a huge n from wrapping the sum, and pos_ cannot pass end_ because bytes()
    // moves it only after this test. With end_ 40 and pos_ 36, 4 bytes fit and 5 do not.
    bool fits(std::size_t n) const { return n <= end_ - pos_; }
    bool u8(uint8_t &v) { return take(&v, 1); }
    bool u16(uint16_t &v) { return take(&v, 2); }
    bool u32(uint32_t &v) { return take(&v, 4); }
    const uint8_t *bytes(std::size_t n)
    {
        if (!fits(n))
            return nullptr;
        const uint8_t *p = buf_ + pos_;
        pos_ += n;
        return p;
    }
    bool skip(std::size_t n) { return bytes(n) != nullptr; }

private:
    bool take(void *v, std::size_t n)
    {
        // The copy goes through memcpy because a field may lie at an unaligned address. The value
        // keeps the byte order it has in the buffer; on failure v is left as it was.
        const uint8_t *p = bytes(n);
        if (p != nullptr)
            std::memcpy(v, p, n);
        return p != nullptr;
    }

    const uint8_t *buf_;
    std::size_t end_;
    std::size_t pos_ = 0;
};

// An object identifier as the PDU carries it (count and prefix read by the
// caller): "1.3.6.1.<prefix>" and the sub-identifiers, or the
// sub-identifiers alone when the prefix is 0. False when it does not fit
// the PDU or the text.
bool read_oid_text(Cursor &c, uint8_t n_subid, uint8_t prefix, std::string &out)
{
    out.clear();
    // Prefix 4 with the sub-identifiers 1 and 232 gives "1.3.6.1.4.1.232". No prefix and no
    // sub-identifiers give an empty text, which is still a success.
    if (prefix != 0)
        out = std::string(INTERNET_OID) + "." + std::to_string(prefix);
    for (uint8_t i = 0; i < n_subid; ++i) {
        uint32_t sub;
        if (!c.u32(sub))
            return false;
        if (!out.empty())
            out += '.';
        out += std::to_string(sub);
    }
    // The length is tested only after the last sub-identifier, so a text that is too long leaves
    // the cursor behind the identifier. walk_notify() ends the walk on either kind of failure.
    return out.size() <= kNameText;
}

bool contains(const std::string &text, const char *part) { return text.find(part) != std::string::npos; }

std::string hex_text(const uint8_t *p, std::size_t n)
{
    std::string out;
    char two[3];
    // Stops at 254 digits, that is 127 bytes, so a longer value is shown in part. Only the debug
    // log uses this text; the relayed value is not shortened by it.
    for (std::size_t i = 0; i < n && out.size() + 2 <= kHexText; ++i) {
        std::snprintf(two, sizeof two, "%02x", p[i]);
        out += two;
    }
    return out;
}

// One target entry, "address@port/community" with what follows the "@"
// up to the next ";"; false when it cannot be used.
bool parse_target(std::string_view address, std::string_view rest, TrapTarget &t)
{
    if (address.empty() || address.size() > kAddressText) {
        // A string_view has no ending zero byte, so the precision bounds what is printed, here to
        // at most 64 characters.
        brovalog(LOG_ERR, "snmpEnabled(): trap target address [%.*s] not used.\n",
                 static_cast<int>(std::min<std::size_t>(address.size(), 64)), address.data());
        return false;
    }
    t.address.assign(address);
    // Without a "/" the whole rest is the port. "162/public" gives port 162 and community
    // "public"; "162/" and "162" both leave the community at its default.
    std::string_view port = rest.substr(0, rest.find('/'));
    if (rest.find('/') != std::string_view::npos && rest.size() > rest.find('/') + 1)
        t.community.assign(rest.substr(rest.find('/') + 1));
    // An entry without a port, such as "a@/x", is good and keeps the default port of TrapTarget.
    if (port.empty())
        return true;
    unsigned v = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), v);
    // The end pointer must reach the end of the text, so "162x" is refused although its digits
    // parse; 0 and 70000 fail the range test.
    if (ec != std::errc() || end != port.data() + port.size() || v == 0 || v > 65535) {
        brovalog(LOG_ERR, "snmpEnabled(): trap target [%s] has no valid port; not used.\n", t.address.c_str());
        return false;
    }
    t.port = static_cast<unsigned short>(v);
    return true;
}

// The lines of the configuration, each cut at kXmlLine characters.
std::vector<std::string> config_lines(const std::string &text, std::size_t limit)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Characters past the limit are dropped, not carried over to a next line, so a tag that lies
    // beyond it is not found. The IPv4 listing is split here too, with its own limit.
    for (std::string l; std::getline(in, l);)
        lines.push_back(l.substr(0, limit));
    return lines;
}

void send_trap(vuredev::Pdu &pdu, vuredev::CTarget &target, const char *address, const std::string &trapOid)
{
    int status = 0;
    // The constructor reports through status, which has to be checked before the session is used.
    // The session lives for this one send and ends with the function.
    vuredev::Snmp session(status, 0);
    if (status != 0) {
        log("Unable to construct VureDev session, failed to send traps\n");
        return;
    }
    // This goes to syslog whatever debug_mode says, unlike the log() calls around it.
    kesta::syslog_send(program_invocation_short_name, LOG_USER, LOG_INFO,
                       "brovad_rev: Sending trap [" + trapOid + "] to dest [" + address + "] ...\n");
    status = session.trap(pdu, target);
    log("snmp.trap() returns status [%d]\n", status);
    // The line above tells of every try; one that sent nothing says so
    // beside it, at the same level, so the log never claims a lost trap.
    if (status != vuredev::VD_SUCCESS)
        kesta::syslog_send(program_invocation_short_name, LOG_USER, LOG_INFO,
                           "brovad_rev: Trap [" + trapOid + "] to dest [" + address + "] not sent: " +
                               vuredev::Snmp::error_msg(status) + "\n");
}

}  // namespace

void log(const char *format, ...)
{
    if (!debug_mode)
        return;
    // Longer messages are cut to 511 characters by vsnprintf, which still ends them with a zero
    // byte.
    char text[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    kesta::syslog_send("brovad_rev", LOG_USER, LOG_INFO, text);
}

void get_vbtype_str(int type, char *typeStr)
{
    const char *name = "";
    switch (type) {
    case VB_INTEGER: name = "INTEGER"; break;
    case VB_OCTET_STRING: name = "OCTET_STRING"; break;
    case VB_OID: name = "OID"; break;
    case VB_IPADDRESS: name = "IPADDRESS"; break;
    case VB_COUNTER32: name = "COUNTER32"; break;
    case VB_GAUGE32: name = "GAUGE32"; break;
    case VB_TIMETICKS: name = "TIMETICKS"; break;
    case VB_OPAQUE: name = "OPAQUE"; break;
    case VB_COUNTER64: name = "COUNTER64"; break;
    default: break;
    }
    std::memset(typeStr, 0, 64);
    std::snprintf(typeStr, 64, "%s", name);
}

int snmpEnabled()
{
    log("snmpEnabled() start\n");
    std::string text;
    numDest = 0;
    // Goes to 1 only at the very end, so a missing file or a configuration without the enable tag
    // leaves the relay switched off.
    snmp_enabled = 0;
    // The configuration is the host's own; no owner is asked of it.
    FILE *f = std::fopen(kesta::path(kSnmpXml).c_str(), "r");
    if (f == nullptr)
        return 0;
    char chunk[4096];
    // Reading stops once about 4 MiB are held, which bounds the memory a huge file can take; a
    // chunk read after that point is discarded.
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && text.size() < (4u << 20);)
        text.append(chunk, n);
    std::fclose(f);
    std::vector<std::string> lines = config_lines(text, kXmlLine);

    bool enabled = std::any_of(lines.begin(), lines.end(),
                               [](const std::string &l) { return contains(l, "<enable>true"); });
    if (!enabled)
        return 0;

    for (const std::string &line : lines) {
        // Both tags must stand on the same line, with the closing one after the opening one;
        // otherwise the line adds no targets.
        std::size_t open = line.find("<targets>");
        if (open == std::string::npos)
            continue;
        open += std::strlen("<targets>");
        std::size_t close = line.find("</targets>", open);
        if (close == std::string::npos)
            continue;
        std::string list = line.substr(open, std::min(close - open, kTargetText));
        std::size_t at_pos = 0;
        // For "a@162/public;b@163/x" the first pass has pos 0, the "@" at 1 and the ";" at 12, so
        // the address is "a" and the rest is the 10 characters "162/public". The next pass starts
        // at 13.
        for (std::size_t pos = 0; (at_pos = list.find('@', pos)) != std::string::npos;) {
            std::size_t semi = list.find(';', at_pos);
            // Counted before parsing, so an entry that parse_target() refuses still uses up one of
            // the three places. A fourth entry raises the count to 4 and ends the loop over this
            // list.
            ++numDest;
            if (numDest <= kMaxTargets) {
                TrapTarget t;
                std::string_view rest(list);
                rest = rest.substr(at_pos + 1, semi == std::string::npos ? std::string::npos : semi - at_pos - 1);
                if (parse_target(std::string_view(list).substr(pos, at_pos - pos), rest, t))
                    trapTargets.push_back(t);
            }
            if (semi == std::string::npos || numDest > kMaxTargets)
                break;
            pos = semi + 1;
        }
    }
    snmp_enabled = 1;
    return 1;
}

void get_host_ipaddress()
{
    std::memset(host_ipaddr, 0, sizeof host_ipaddr);
    char fixed[256];
    std::snprintf(fixed, sizeof fixed, "%s/%s", kKestaDir, brovaipv4File);
    std::string text;
    switch (kesta::read_work_file(fixed, text)) {
    case kesta::WorkFile::missing:
        log("[%s] DID NOT FIND. \n", fixed);
        return;
    case kesta::WorkFile::ok:
        log("[%s] FOUND. \n", fixed);
        break;
    default:
        log("[%s] FOUND. \n", fixed);
        log("get_host_ipaddress(): Unable to open %s\n", fixed);
        return;
    }
    std::vector<std::string> lines = config_lines(text, kIpv4Line);
    // The first two lines of the listing are never taken for interfaces; a shorter listing leaves
    // host_ipaddr empty.
    for (std::size_t i = 2; i < lines.size(); ++i) {
        std::istringstream words(lines[i]);
        std::string name, address;
        if (!(words >> name >> address))
            continue;
        // Only the first 19 characters of the name are searched. "vmk10" does not match, since its
        // 1 stands between "vmk" and the 0.
        if (!contains(name.substr(0, 19), "vmk0"))
            continue;
        // 31 characters and the ending zero byte fill the 32-byte buffer exactly.
        std::snprintf(host_ipaddr, sizeof host_ipaddr, "%.31s", address.c_str());
        log("get_host_ipaddress(): Found vmk0! IPaddress is [%s]\n", host_ipaddr);
        return;
    }
}

int host_snmp_enabled()
{
    int enabled = snmpEnabled();
    if (enabled == 1)
        get_host_ipaddress();
    return enabled;
}

int walk_notify(const uint8_t *buf, std::size_t len, NotifyTrap &out)
{
    // Clears whatever the caller's object held, so even a PDU shorter than its header gives an
    // empty trap and not an earlier one.
    out = NotifyTrap{};
    if (len < kPduHeader)
        return 0;
    pdu_hdr h;
    // Copied out because buf need not be aligned for the header structure.
    std::memcpy(&h, buf, sizeof h);
    // What the header claims and what was received: the smaller bounds it.
    std::size_t end = std::min<std::size_t>(len, kPduHeader + std::size_t{h.payload_length});
    Cursor c(buf, end);
    // Cannot fail: len was checked against the header size and the payload length only adds to it,
    // so end is at least kPduHeader.
    c.skip(kPduHeader);
    int n = 0;
    char type_name[64];
    // A pass that does not return has consumed at least the 8 fixed bytes of a binding, so the
    // loop comes to an end even when the PDU holds nothing useful.
    while (c.pos() < end) {
        std::size_t start = c.pos();
        ++n;
        uint16_t type = 0, reserved16 = 0;
        uint8_t n_subid = 0, prefix = 0, include = 0, reserved8 = 0;
        std::string name;
        // The order of these reads is the order of the fields in the PDU, and the first that fails
        // stops the rest. The reserved and include bytes are read only to move the cursor past
        // them.
        if (!c.u16(type) || !c.u16(reserved16) || !c.u8(n_subid) || !c.u8(prefix) || !c.u8(include) ||
            !c.u8(reserved8) || !read_oid_text(c, n_subid, prefix, name)) {
            brovalog(LOG_ERR, "send_trap_to_host(): binding %d cannot be read; the rest is dropped.\n", n);
            return n - 1;
        }
        get_vbtype_str(type, type_name);
        // A case whose value does not fit sets this to false and leaves the switch; the check
        // below the switch then ends the walk. A plain break with it still true only means that
        // the binding is not relayed.
        bool fits = true;
        switch (type) {
        case VB_INTEGER:
        case VB_COUNTER32:
        case VB_GAUGE32:
        case VB_TIMETICKS: {
            uint32_t v = 0;
            if (!(fits = c.u32(v)))
                break;
            log("vb[%d] OID: [%s] [%s] [0x%x] vblen [%d] vbtype [%d]\n", n, name.c_str(), type_name, v,
                static_cast<int>(c.pos() - start), type);
            // The search is for a part of the name, so an instance suffix such as ".0" does not
            // matter. The value becomes the trap's time stamp and is not relayed as a binding; a
            // later one replaces it.
            if (contains(name, sysUpTime)) {
                out.uptime = v;
                break;
            }
            vuredev::Vb vb;
            vb.set_oid(vuredev::Oid(name.c_str()));
            if (type == VB_TIMETICKS)
                vb.set_value(vuredev::TimeTicks(v));
            else
                vb.set_value(static_cast<int32_t>(v));
            out.vbs.push_back(vb);
            break;
        }
        case VB_OCTET_STRING:
        case VB_IPADDRESS:
        case VB_OPAQUE: {
            uint32_t l = 0;
            const uint8_t *bytes = nullptr;
            std::size_t padded = 0;
            if (!(fits = c.u32(l)))
                break;
            // Values are padded to a multiple of four: a length of 5 takes 8 bytes, a length of 8
            // takes 8, and 0 takes none. Widening l before the addition keeps a length near the
            // 32-bit limit from wrapping where size_t has 64 bits.
            padded = (std::size_t{l} + 3) / 4 * 4;
            // This must come before the bytes are used: it also proves that l itself lies within
            // the PDU, and the loop and the copies below rely on that.
            if (!(fits = c.fits(padded)))
                break;
            bytes = c.bytes(padded);
            std::string text;
            if (type == VB_IPADDRESS) {
                for (uint32_t i = 0; i < l; ++i)
                    text += std::to_string(bytes[i]) + (i + 1 < l ? "." : "");
            } else {
                text.assign(reinterpret_cast<const char *>(bytes), l);
            }
            log("vb[%d] OID: [%s] [%s] [%s] vblen [%d]\n", n, name.c_str(), type_name,
                type == VB_IPADDRESS ? text.c_str() : text.substr(0, text.find('\0')).c_str(),
                static_cast<int>(c.pos() - start));
            log("OctetString in Hex [%s]\n", hex_text(bytes, l).c_str());
            // The community in the Notify is logged but not relayed; sendSNMPTrap() uses the one
            // configured for each target.
            if (contains(name, snmpTrapCommunity))
                break;
            vuredev::Vb vb;
            vb.set_oid(vuredev::Oid(name.c_str()));
            if (type == VB_IPADDRESS) {
                vuredev::IpAddress ip(text.c_str());
                // An address that does not parse costs only this binding. The cursor is already
                // past the value, so the walk goes on with the next one.
                if (!ip.valid()) {
                    brovalog(LOG_ERR, "send_trap_to_host(): binding %d: [%s] is no IPv4 address; not relayed.\n",
                             n, text.c_str());
                    break;
                }
                vb.set_value(ip);
            } else {
                // Every byte of the value, zero bytes included.
                vb.set_value(vuredev::OctetStr(bytes, l));
            }
            out.vbs.push_back(vb);
            break;
        }
        case VB_OID: {
            uint8_t m = 0, value_prefix = 0, value_include = 0, value_reserved = 0;
            std::string value;
            if (!(fits = c.u8(m) && c.u8(value_prefix) && c.u8(value_include) && c.u8(value_reserved) &&
                         read_oid_text(c, m, value_prefix, value)))
                break;
            log("vb[%d] OID: [%s] [%s] [%s] vblen [%d]\n", n, name.c_str(), type_name, value.c_str(),
                static_cast<int>(c.pos() - start));
            // This value becomes the identity of the trap and is not relayed as a binding;
            // send_trap_to_host() also searches it for the reset mark.
            if (contains(name, snmpTrapOID)) {
                out.trap_oid = value;
                break;
            }
            vuredev::Vb vb;
            vb.set_oid(vuredev::Oid(name.c_str()));
            vb.set_value(vuredev::Oid(value.c_str()));
            out.vbs.push_back(vb);
            break;
        }
        case VB_COUNTER64:
            // SNMPv1 has no 64-bit counter, so the 8 bytes are stepped over and nothing is
            // relayed, though the binding still counts as walked.
            fits = c.skip(8);
            break;
        case VB_NULL:
        case VB_NOSUCHOBJECT:
        case VB_NOSUCHINSTANCE:
        case VB_ENDOFMIBVIEW:
            // These types carry no value bytes, so the cursor already stands at the next binding.
            break;
        default:
            brovalog(LOG_ERR, "send_trap_to_host(): binding %d of unknown type %d; the rest is dropped.\n", n, type);
            // Without a known type the length of the value is unknown too, so the start of the
            // next binding cannot be found.
            return n - 1;
        }
        if (!fits) {
            brovalog(LOG_ERR, "send_trap_to_host(): binding %d does not fit the Notify; the rest is dropped.\n", n);
            return n - 1;
        }
        log("Total bytes processed [%d/%d]. vblen [0x%x]\n", static_cast<int>(c.pos() - kPduHeader),
            static_cast<int>(end - kPduHeader), static_cast<unsigned>(c.pos() - start));
    }
    return n;
}

int send_trap_to_host(const uint8_t *buf, std::size_t len)
{
    log("rev mode: send_trap_to_host\n");
    if (snmp_enabled == 0) {
        log("send_trap_to_host(): Host SNMP Disabled. Cannot send trap thru Host.\n");
        return 0;
    }
    log("send_trap_to_host(): Host SNMP Enabled. Continuing to send trap thru Host.\n");
    NotifyTrap trap;
    // The count is not used: when the walk breaks off early, the trap still goes out with what was
    // gathered until then.
    walk_notify(buf, len, trap);
    log("brovad_rev: trapOid is [%s].\n", trap.trap_oid.c_str());
    // Settled before sending, so the caller learns of a reset whether or not a trap reaches its
    // target.
    int ret = contains(trap.trap_oid, kResetMark) ? 1 : 0;
    if (ret == 1)
        log("brovad_rev: Found 6061 string in trapOid indicating Lumo reset.  Set ret to [%d]\n", ret);
    else
        log("brovad_rev: No Lumo reset string in trapOid.  Set ret to [%d]\n", ret);
    sendSNMPTrap(trap.trap_oid, trap.uptime, trap.vbs);
    log("brovad_rev: Returning ret [%d]\n", ret);
    return ret;
}

int sendSNMPTrap(const std::string &trapOid, uint32_t uptime, const std::vector<vuredev::Vb> &vbs)
{
    vuredev::Pdu pdu;
    pdu.set_notify_id(vuredev::Oid(trapOid.c_str()));
    pdu.set_notify_timestamp(vuredev::TimeTicks(uptime));
    for (const vuredev::Vb &vb : vbs)
        pdu += vb;  // a full PDU (25 bindings) takes no more
    vuredev::CTarget target;
    target.set_version(vuredev::version1);
    if (trapTargets.empty()) {
        log("brovad_rev: no trap destinations defined!\n");
        // The result is 1 here too, so it cannot be read as proof that a trap was sent.
        return 1;
    }
    for (const TrapTarget &t : trapTargets) {
        // The port is always spelled out, so address "a" with the default port gives "a/162".
        std::string where = t.address + "/" + std::to_string(t.port);
        vuredev::GenAddress address(where.c_str());
        // One target object serves the whole loop; the address and both communities are set anew
        // on each pass so that none is left over from the previous receiver. The PDU is built once
        // and shared by all sends.
        target.set_address(address);
        target.set_readcommunity(t.community.c_str());
        target.set_writecommunity(t.community.c_str());
        send_trap(pdu, target, t.address.c_str(), trapOid);
    }
    return 1;
}
