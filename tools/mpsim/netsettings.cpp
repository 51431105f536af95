// The processor's network settings: answers 0x0032 (IPv4) and 0x0120
// (IPv6) from the configuration.
#include "mp_request.h"
#include "sim.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>

namespace mpsim {
namespace {

// Answers the two settings requests from values held in memory. The constructor fills them from
// the configuration, and control commands replace them while the simulator runs. Packet handling
// only reads these fields, so a change shows in the next reply and never in one already sent. The
// silent flags leave requests unanswered without altering the stored values.
class NetSettings : public Service {
public:
    explicit NetSettings(const Config &cfg)
    {
        set_ipv4(value(cfg, "ipv4", "172.16.1.10"));
        set_ipv6(value(cfg, "ipv6", "fe80::210:18ff:fe00:1"));
        ipv6_options_ = std::strtoul(value(cfg, "ipv6-options", "3").c_str(), nullptr, 0);
        ipv6_errcode_ = std::strtoul(value(cfg, "ipv6-errcode", "0").c_str(), nullptr, 0);
        silent_ = value(cfg, "netsettings-silent", "0") == "1";
    }

    const char *name() const override { return "net"; }

    bool on_packet(Sim &sim, Device &dev, const uint8_t *pkt, std::size_t len) override
    {
        // The length check must come before the copy, which would otherwise read past a short
        // packet.
        if (len < sizeof(pkt_hdr))
            return false;
        pkt_hdr h;
        std::memcpy(&h, pkt, sizeof h);
        if (h.svc != 0 || (h.cmd != MP_CMD_IPV4_SETTINGS && h.cmd != MP_CMD_IPV6_SETTINGS))
            return false;
        // Returning true without sending still claims the packet, so the host sees a request that
        // gets no answer; returning false would mean it is not this service's packet.
        if (silent_ || (silent6_ && h.cmd == MP_CMD_IPV6_SETTINGS))
            return true;
        if (h.cmd == MP_CMD_IPV4_SETTINGS) {
            pkt_8032 r{};
            // Zero-initialised, so fields not set below go out as 0; the request's sequence number
            // is echoed in the header.
            r.hdr = {sizeof r, h.seq, static_cast<uint16_t>(h.cmd | kesta::kReplyBit), 0};
            r.mtu = 1500;
            for (int i = 0; i < 4; ++i)  // last octet first
                r.ip_addr[i] = ipv4_[3 - i];
            std::strcpy(r.host_name_tolm, "lumo-sim");
            sim.send(dev, &r, sizeof r);
        } else {
            pkt_8120 r{};
            r.hdr = {sizeof r, h.seq, static_cast<uint16_t>(h.cmd | kesta::kReplyBit), 0};
            r.errcode = ipv6_errcode_;
            r.ipv6_options = ipv6_options_;
            // Every entry starts as unused, so with no IPv6 address the reply is still sent, with
            // no entry in state 0.
            for (v6addr &a : r.address)
                a.state = 1;  // unused entries
            if (have_ipv6_) {
                std::memcpy(r.address[0].addr, ipv6_, 16);
                r.address[0].prefix = 64;
                r.address[0].state = 0;
            }
            sim.send(dev, &r, sizeof r);
        }
        return true;
    }

    bool control(Sim &, const std::vector<std::string> &w, std::string &reply) override
    {
        // net ipv4 A.B.C.D | net ipv6 ADDR|none | net ipv6-options N |
        // net ipv6-errcode N | net silent 0|1 | net silent-ipv6 0|1
        if (w.size() != 3)
            return false;
        // Stays true for the numeric and flag settings, which accept any text: base 0 reads "0x10"
        // as 16, and a word that is no number gives 0.
        bool ok = true;
        if (w[1] == "ipv4")
            ok = set_ipv4(w[2]);
        else if (w[1] == "ipv6")
            ok = set_ipv6(w[2]);
        else if (w[1] == "ipv6-options")
            ipv6_options_ = std::strtoul(w[2].c_str(), nullptr, 0);
        else if (w[1] == "ipv6-errcode")
            ipv6_errcode_ = std::strtoul(w[2].c_str(), nullptr, 0);
        else if (w[1] == "silent")
            silent_ = w[2] == "1";
        else if (w[1] == "silent-ipv6")
            silent6_ = w[2] == "1";
        else
            return false;
        reply = ok ? "ok" : "err bad address";
        return true;
    }

private:
    static std::string value(const Config &cfg, const char *key, const char *dflt)
    {
        auto it = cfg.find(key);
        return it == cfg.end() ? dflt : it->second;
    }
    bool set_ipv4(const std::string &s)
    {
        return ::inet_pton(AF_INET, s.c_str(), ipv4_) == 1;
    }
    bool set_ipv6(const std::string &s)
    {
        if (s == "none") {
            have_ipv6_ = false;
            return true;
        }
        // A malformed address also clears the flag, so the earlier address is no longer reported
        // after the error.
        have_ipv6_ = ::inet_pton(AF_INET6, s.c_str(), ipv6_) == 1;
        return have_ipv6_;
    }

    uint8_t ipv4_[4] = {};
    uint8_t ipv6_[16] = {};
    bool have_ipv6_ = false;
    uint32_t ipv6_options_ = 3;
    uint32_t ipv6_errcode_ = 0;
    bool silent_ = false;
    bool silent6_ = false;
};

}  // namespace

std::unique_ptr<Service> make_netsettings_service(const Config &cfg)
{
    return std::make_unique<NetSettings>(cfg);
}

}  // namespace mpsim
