// The processor's reverse service: a host that registers for notifications
// with 0x0193 packets (op 1 hello, 3 connect, 2 goodbye) is answered with
// 4084-byte 0x8193 replies (sequence number, error code, `more` flag, the
// registered-OID list left empty), and is then sent AgentX Notify-PDUs as
// 0x0194 packets on request. A hang-up and a reset are the core's "drop"
// and "reset".
//
// Control (first word "rev"):
//   rev hello ok|silent|errcode N|seq3|more
//                              how the next hellos are answered: ok one reply
//                              numbered 0; errcode a reply numbered 0 with
//                              error code N; seq3 one reply numbered 3 (error
//                              code 0, `more` 0); more a reply numbered 0
//                              with `more` 1, then one numbered 1 with `more`
//                              0; silent none. Connects and goodbyes are
//                              answered with one reply numbered 0.
//   rev notify UPTIME TRAPOID [KIND:OID=VALUE ...]
//                              a Notify to the registered host: sysUpTime.0
//                              (TimeTicks UPTIME), snmpTrapOID.0 (TRAPOID),
//                              then the bindings; KIND int, c32, gauge, tt,
//                              ip (dotted), oid (dotted), c64, null, str and
//                              opaque (VALUE in hexadecimal)
//   rev raw HEX                these bytes as the PDU of one 0x0194 packet
// The log has one line per registration packet ("rev dev=N hello svc=S",
// "... connect session=X", "... goodbye") and per Notify sent.
#include "sim.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace mpsim {
namespace {

constexpr uint16_t kRegister = 0x0193, kRegisterReply = 0x8193, kNotify = 0x0194;
constexpr std::size_t kReplySize = 4084;
constexpr uint16_t kOpHello = 1, kOpBye = 2, kOpConnect = 3;
constexpr uint8_t kNotifyPdu = 12;

using Bytes = std::vector<uint8_t>;

void put16(Bytes &b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes &b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool parse_oid(const std::string &text, std::vector<uint32_t> &out)
{
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        char *end = nullptr;
        unsigned long v = std::strtoul(text.c_str() + i, &end, 10);
        if (end == text.c_str() + i || v > 0xFFFFFFFFul)
            return false;
        out.push_back(static_cast<uint32_t>(v));
        i = static_cast<std::size_t>(end - text.c_str());
        if (i < text.size() && text[i] != '.')
            return false;
        ++i;
    }
    return !out.empty();
}

// An object identifier in AgentX form, with the 1.3.6.1.X prefix folded in
// where it applies, as a master agent writes it.
void put_oid(Bytes &b, const std::vector<uint32_t> &oid)
{
    std::size_t skip = 0;
    uint8_t prefix = 0;
    if (oid.size() > 5 && oid[0] == 1 && oid[1] == 3 && oid[2] == 6 && oid[3] == 1 && oid[4] > 0 && oid[4] < 256) {
        prefix = static_cast<uint8_t>(oid[4]);
        skip = 5;
    }
    b.push_back(static_cast<uint8_t>(oid.size() - skip));
    b.push_back(prefix);
    b.push_back(0);
    b.push_back(0);
    for (std::size_t i = skip; i < oid.size(); ++i)
        put32(b, oid[i]);
}

void put_octets(Bytes &b, const Bytes &v)
{
    put32(b, static_cast<uint32_t>(v.size()));
    b.insert(b.end(), v.begin(), v.end());
    while (b.size() % 4 != 0)
        b.push_back(0);
}

// One binding "KIND:OID=VALUE"; false when it does not parse.
bool put_binding(Bytes &b, const std::string &spec)
{
    std::size_t colon = spec.find(':'), eq = spec.find('=');
    if (colon == std::string::npos)
        return false;
    std::string kind = spec.substr(0, colon);
    std::string name = spec.substr(colon + 1, eq == std::string::npos ? std::string::npos : eq - colon - 1);
    std::string value = eq == std::string::npos ? "" : spec.substr(eq + 1);
    std::vector<uint32_t> oid;
    if (!parse_oid(name, oid))
        return false;
    struct Kind {
        const char *name;
        uint16_t type;
    };
    static const Kind kinds[] = {{"int", 2},   {"str", 4},    {"null", 5},     {"oid", 6}, {"ip", 64},
                                 {"c32", 65},  {"gauge", 66}, {"tt", 67},      {"opaque", 68},
                                 {"c64", 70}};
    const Kind *k = nullptr;
    for (const Kind &c : kinds)
        if (kind == c.name)
            k = &c;
    if (k == nullptr)
        return false;
    put16(b, k->type);
    put16(b, 0);
    put_oid(b, oid);
    switch (k->type) {
    case 2:
    case 65:
    case 66:
    case 67:
        put32(b, static_cast<uint32_t>(std::strtoll(value.c_str(), nullptr, 10)));
        return true;
    case 4:
    case 68: {
        Bytes v;
        if (!parse_hex(value, v))
            return false;
        put_octets(b, v);
        return true;
    }
    case 64: {
        std::vector<uint32_t> q;
        if (!parse_oid(value, q) || q.size() != 4)
            return false;
        Bytes v;
        for (uint32_t x : q)
            v.push_back(static_cast<uint8_t>(x));
        put_octets(b, v);
        return true;
    }
    case 6: {
        std::vector<uint32_t> v;
        if (!parse_oid(value, v))
            return false;
        put_oid(b, v);
        return true;
    }
    case 70: {
        unsigned long long v = std::strtoull(value.c_str(), nullptr, 10);
        put32(b, static_cast<uint32_t>(v));  // the host's order, low half first
        put32(b, static_cast<uint32_t>(v >> 32));
        return true;
    }
    default:
        return true;
    }
}

class ReverseService : public Service {
public:
    const char *name() const override { return "rev"; }

    bool on_packet(Sim &sim, Device &dev, const uint8_t *pkt, std::size_t len) override
    {
        if (len < sizeof(pkt_hdr))
            return false;
        pkt_hdr h;
        std::memcpy(&h, pkt, sizeof h);
        if (h.cmd != kRegister)
            return false;
        uint16_t op = 0;
        uint32_t session = 0;
        if (len >= 16) {
            std::memcpy(&op, pkt + 8, 2);
            std::memcpy(&session, pkt + 12, 4);
        }
        std::string who = "rev dev=" + std::to_string(dev.n);
        svc_ = h.svc;
        switch (op) {
        case kOpHello:
            sim.log_line(who + " hello svc=" + std::to_string(h.svc));
            dev_ = dev.n;
            answer_hello(sim, dev);
            break;
        case kOpConnect:
            sim.log_line(who + " connect session=" + std::to_string(session));
            reply(sim, dev, 0, 0, 0);
            break;
        case kOpBye:
            sim.log_line(who + " goodbye");
            if (dev_ == dev.n)
                dev_ = -1;
            reply(sim, dev, 0, 0, 0);
            break;
        default:
            sim.log_line(who + " op=" + std::to_string(op));
            break;
        }
        return true;
    }

    void on_client_gone(Sim &, Device &dev) override
    {
        if (dev_ == dev.n)
            dev_ = -1;
    }

    bool control(Sim &sim, const std::vector<std::string> &w, std::string &out) override
    {
        if (w.size() >= 3 && w[1] == "hello") {
            hello_ = w[2];
            hello_err_ = w.size() > 3 ? static_cast<uint32_t>(std::strtoul(w[3].c_str(), nullptr, 0)) : 1;
            out = "ok";
            return true;
        }
        Device *dev = dev_ < 0 ? nullptr : sim.device(dev_);
        if ((w.size() >= 2 && (w[1] == "notify" || w[1] == "raw")) && (dev == nullptr || dev->client_fd < 0)) {
            out = "err no host registered";
            return true;
        }
        if (w.size() == 3 && w[1] == "raw") {
            Bytes p;
            if (!parse_hex(w[2], p) || p.empty()) {
                out = "err bad hex";
                return true;
            }
            send_pdu(sim, *dev, p);
            out = "ok";
            return true;
        }
        if (w.size() >= 4 && w[1] == "notify") {
            Bytes body;
            if (!put_binding(body, "tt:1.3.6.1.2.1.1.3.0=" + w[2]) ||
                !put_binding(body, "oid:1.3.6.1.6.3.1.1.4.1.0=" + w[3])) {
                out = "err bad uptime or trap oid";
                return true;
            }
            for (std::size_t i = 4; i < w.size(); ++i)
                if (!put_binding(body, w[i])) {
                    out = "err bad binding " + w[i];
                    return true;
                }
            Bytes pdu = {1, kNotifyPdu, 0, 0};
            put32(pdu, 7);           // session
            put32(pdu, ++transaction_);
            put32(pdu, transaction_);  // packet id
            put32(pdu, static_cast<uint32_t>(body.size()));
            pdu.insert(pdu.end(), body.begin(), body.end());
            send_pdu(sim, *dev, pdu);
            out = "ok";
            return true;
        }
        return false;
    }

private:
    void reply(Sim &sim, Device &dev, uint16_t seq, uint32_t err, uint16_t more)
    {
        Bytes p(kReplySize, 0);
        pkt_hdr h{static_cast<uint16_t>(kReplySize), seq, kRegisterReply, svc_};
        std::memcpy(p.data(), &h, sizeof h);
        std::memcpy(p.data() + 8, &err, 4);
        uint16_t idx = seq;
        std::memcpy(p.data() + 12, &idx, 2);
        std::memcpy(p.data() + 14, &more, 2);
        sim.send(dev, p.data(), p.size());
    }

    void answer_hello(Sim &sim, Device &dev)
    {
        if (hello_ == "silent")
            return;
        if (hello_ == "errcode") {
            reply(sim, dev, 0, hello_err_, 0);
        } else if (hello_ == "seq3") {
            reply(sim, dev, 3, 0, 0);
        } else if (hello_ == "more") {
            reply(sim, dev, 0, 0, 1);
            reply(sim, dev, 1, 0, 0);
        } else {
            reply(sim, dev, 0, 0, 0);
        }
    }

    void send_pdu(Sim &sim, Device &dev, const Bytes &pdu)
    {
        Bytes p(16, 0);
        pkt_hdr h{static_cast<uint16_t>(16 + pdu.size()), ++seq_, kNotify, svc_};
        std::memcpy(p.data(), &h, sizeof h);
        uint32_t len = static_cast<uint32_t>(pdu.size());
        std::memcpy(p.data() + 12, &len, 4);
        p.insert(p.end(), pdu.begin(), pdu.end());
        sim.log_line("rev dev=" + std::to_string(dev.n) + " notify len=" + std::to_string(pdu.size()));
        sim.send(dev, p.data(), p.size());
    }

    int dev_ = -1;  // the registered host's device
    uint16_t svc_ = 13;
    uint16_t seq_ = 0;
    uint32_t transaction_ = 0;
    std::string hello_ = "ok";
    uint32_t hello_err_ = 1;
};

}  // namespace

std::unique_ptr<Service> make_reverse_service(const Config &)
{
    return std::make_unique<ReverseService>();
}

}  // namespace mpsim
