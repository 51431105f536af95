// AgentX between each channel device and a real master agent's socket:
// HELLO opens a stream connection to the master, GOODBYE closes it, the
// AgentX bytes of the host's packets go to the master as they are (a packet
// may hold several PDUs or part of one; the padding after them is checked
// and logged), PDUs from the master are cut from the stream by the AgentX
// header's length and wrapped as 0x8094 (Response) or 0x0094 (anything
// else). Packets come on service 0 (the agent's transport) or 13 (the proxy
// daemon); replies carry the service of the connection's HELLO. Also
// injects processor log messages, bad and raw packets, and can answer HELLO
// stale, failing, with sequence 5, with an error code or not at all, or
// ignore service 13 altogether.
#include "sim.h"
#include "agentx_linger.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace mpsim {
namespace {

constexpr uint16_t kHello = 0x0093, kHelloReply = 0x8093, kAgentx = 0x0094,
                   kAgentxResp = 0x8094, kLog = 0x0095, kLogAck = 0x8095;
constexpr uint16_t kProxySvc = 13;
constexpr std::size_t kAgentxHeader = 20;
constexpr uint32_t kMaxHostPayload = 1 << 20;
constexpr uint8_t kOpen = 1, kClose = 2, kRegister = 3;
constexpr uint8_t kNetworkByteOrder = 0x10;

uint32_t get32(const uint8_t *p, bool big)
{
    return big ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
               : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
}
uint16_t get16(const uint8_t *p, bool big)
{
    return big ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}

struct Link {
    int master = -1;
    std::string from_master;
    uint16_t seq = 0;                   // last sequence number sent to the host
    std::set<uint32_t> open_packets;    // packet ids of the host's Open PDUs
    uint16_t host_seq = 0;              // sequence of the host's last packet
    uint16_t svc = 0;                   // service of the connection's HELLO
    std::string from_host;              // host bytes not yet a whole PDU
    int cut_at = 0;                     // Register PDUs until the armed bad packet; 0: none
};


class AgentxRelay : public Service {
public:
    explicit AgentxRelay(const Config &cfg)
    {
        auto it = cfg.find("agentx");
        if (it != cfg.end())
            master_path_ = it->second;
    }

    const char *name() const override { return "agentx"; }

    bool on_packet(Sim &sim, Device &dev, const uint8_t *pkt, std::size_t len) override
    {
        if (len < sizeof(pkt_hdr))
            return false;
        pkt_hdr h;
        std::memcpy(&h, pkt, sizeof h);
        if (h.svc != 0 && h.svc != kProxySvc)
            return false;
        if (h.svc == kProxySvc && ignore_proxy_svc_) {
            sim.log_line("agentx dev=" + std::to_string(dev.n) + " ignored svc=" + std::to_string(h.svc) +
                         " cmd=" + hex_cmd(h.cmd));
            return true;
        }
        Link &l = links_[dev.n];
        switch (h.cmd) {
        case kHello:
            if (len >= 12)
                on_hello(sim, dev, l, get16(pkt + 8, false), get16(pkt + 10, false), h.svc);
            return true;
        case kAgentx:
        case kAgentxResp:
            l.host_seq = h.seq;
            if (len >= 16)
                from_host_packet(sim, dev, l, pkt, len);
            return true;
        case kLogAck:
            sim.log_line("ack dev=" + std::to_string(dev.n) + " seq=" + std::to_string(h.seq) +
                         (h.seq == uint16_t(l.host_seq + 1) ? " in-order" : " out-of-order") +
                         " len=" + std::to_string(len));
            l.host_seq = h.seq;
            return true;
        default:
            return false;
        }
    }

    void on_client_gone(Sim &sim, Device &dev) override
    {
        Link &l = links_[dev.n];
        close_master(sim, dev, l);
        links_.erase(dev.n);
    }

    void add_poll_fds(std::vector<pollfd> &fds) override
    {
        for (auto &[n, l] : links_)
            if (l.master >= 0)
                fds.push_back({l.master, POLLIN, 0});
    }

    void on_poll(Sim &sim, const std::vector<pollfd> &fds) override
    {
        for (const pollfd &p : fds) {
            if (p.revents == 0)
                continue;
            for (auto &[n, l] : links_) {
                if (l.master != p.fd)
                    continue;
                Device *dev = sim.device(n);
                if (dev != nullptr)
                    from_master(sim, *dev, l);
                break;
            }
        }
    }

    bool control(Sim &sim, const std::vector<std::string> &w, std::string &reply) override
    {
        // agentx hello ok|silent|stale N|fail N|short|errcode N|seq5
        //                                         how the next HELLOs are answered:
        //                                         stale sends a reply of sequence 7
        //                                         and error code N (default 1)
        //                                         before the good one; short one of
        //                                         8 bytes; errcode and seq5 connect
        //                                         the master
        // agentx svc13 ignore|answer              drops packets of service 13 (or not)
        // agentx raw DEV HEX                      sends these bytes as one packet
        // agentx log DEV TEXT...                  injects a log message (0x0095)
        // agentx bad DEV unknown|short|lying|errcode|unsolicited-bye
        // agentx bad-at-register N KIND           in the next session the host opens (on
        //                                         any device), its Nth Register PDU is
        //                                         met by a bad packet KIND, sent before
        //                                         the Register goes on to the master
        // agentx drop-master DEV                  closes the master connection
        // agentx hold 0|1                         keeps (1) the master's PDUs from the host
        // agentx linger SECONDS                   the next master connection to close stays
        //                                         open that long, unrelayed, and a Close
        //                                         from the host meanwhile is kept from it
        if (w.size() == 3 && w[1] == "linger") {
            linger_.arm(std::strtod(w[2].c_str(), nullptr));
            reply = "ok";
            return true;
        }
        if (w.size() == 3 && w[1] == "hold") {
            hold_ = w[2] == "1";
            reply = "ok";
            return true;
        }
        if (w.size() == 3 && w[1] == "svc13") {
            ignore_proxy_svc_ = w[2] == "ignore";
            reply = "ok";
            return true;
        }
        if (w.size() == 4 && w[1] == "bad-at-register") {
            int n = std::atoi(w[2].c_str());
            if (n <= 0 || !bad_kind(w[3])) {
                reply = "err bad-at-register N KIND";
                return true;
            }
            cut_next_ = n;
            cut_kind_ = w[3];
            reply = "ok";
            return true;
        }
        if (w.size() >= 3 && w[1] == "hello") {
            hello_mode_ = w[2];
            hello_err_ = w.size() > 3 ? static_cast<uint32_t>(std::strtoul(w[3].c_str(), nullptr, 0)) : 1;
            reply = "ok";
            return true;
        }
        Device *dev = w.size() >= 3 ? sim.device(std::atoi(w[2].c_str())) : nullptr;
        if (dev == nullptr || dev->client_fd < 0) {
            reply = "err device not held";
            return w.size() >= 2 && (w[1] == "log" || w[1] == "bad" || w[1] == "drop-master" || w[1] == "raw");
        }
        Link &l = links_[dev->n];
        if (w[1] == "raw" && w.size() == 4) {
            std::vector<uint8_t> p;
            if (!parse_hex(w[3], p) || p.empty()) {
                reply = "err bad hex";
                return true;
            }
            sim.send(*dev, p.data(), p.size());
            reply = "ok";
            return true;
        }
        if (w[1] == "log" && w.size() >= 4) {
            std::string text;
            for (std::size_t i = 3; i < w.size(); ++i)
                text += (i > 3 ? " " : "") + w[i];
            std::vector<uint8_t> p(16 + text.size() + 8, 'Z');  // bytes beyond the text
            pkt_hdr h{static_cast<uint16_t>(p.size()), ++l.seq, kLog, 0};
            std::memcpy(p.data(), &h, sizeof h);
            uint16_t size = static_cast<uint16_t>(text.size());
            std::memcpy(p.data() + 8, &size, 2);
            std::memset(p.data() + 10, 0, 6);
            std::memcpy(p.data() + 16, text.data(), text.size());
            sim.send(*dev, p.data(), p.size());
            reply = "ok";
            return true;
        }
        if (w[1] == "bad" && w.size() == 4) {
            reply = send_bad(sim, *dev, l, w[3]) ? "ok" : "err unknown kind";
            return true;
        }
        if (w[1] == "drop-master") {
            close_master(sim, *dev, l);
            reply = "ok";
            return true;
        }
        return false;
    }

    void tick(Sim &sim) override { linger_.tick(sim); }

private:
    static bool bad_kind(const std::string &kind)
    {
        return kind == "unknown" || kind == "short" || kind == "lying" || kind == "errcode" ||
               kind == "unsolicited-bye";
    }

    // One bad packet of `kind` to the host; false for an unknown kind.
    bool send_bad(Sim &sim, Device &dev, Link &l, const std::string &kind)
    {
        if (!bad_kind(kind))
            return false;
        std::vector<uint8_t> p(32, 0);
        pkt_hdr h{32, ++l.seq, kAgentx, 0};
        if (kind == "unknown") {
            h.cmd = 0x0777;
        } else if (kind == "short") {
            p.resize(6);
        } else if (kind == "lying") {
            uint32_t big = 5000;
            std::memcpy(p.data() + 12, &big, 4);
        } else if (kind == "errcode") {
            h.cmd = kAgentxResp;
            uint32_t err = 5, plen = 16;
            std::memcpy(p.data() + 8, &err, 4);
            std::memcpy(p.data() + 12, &plen, 4);
        } else {  // unsolicited-bye
            h = {12, 0, kHelloReply, 0};
            p.resize(12);
        }
        std::memcpy(p.data(), &h, std::min(p.size(), sizeof h));
        sim.send(dev, p.data(), p.size());
        return true;
    }

    void reply_hello(Sim &sim, Device &dev, const Link &l, uint16_t seq, uint32_t err)
    {
        uint8_t p[12] = {};
        pkt_hdr h{12, seq, kHelloReply, l.svc};
        std::memcpy(p, &h, sizeof h);
        std::memcpy(p + 8, &err, 4);
        sim.send(dev, p, sizeof p);
    }

    void on_hello(Sim &sim, Device &dev, Link &l, uint16_t op, uint16_t flags, uint16_t svc)
    {
        l.svc = svc;
        std::string who = "agentx dev=" + std::to_string(dev.n);
        std::string fields = " svc=" + std::to_string(svc) + " flags=" + std::to_string(flags);
        if (op == 2) {  // GOODBYE
            sim.log_line(who + " goodbye" + fields);
            close_master(sim, dev, l);
            reply_hello(sim, dev, l, 0, 0);
            return;
        }
        sim.log_line(who + " hello" + fields);
        if (hello_mode_ == "silent")
            return;
        if (hello_mode_ == "fail") {
            reply_hello(sim, dev, l, 0, hello_err_);
            return;
        }
        close_master(sim, dev, l);
        // Without a master configured the greeting is all there is.
        if (!master_path_.empty() && !connect_master(l)) {
            sim.log_line(who + " master unreachable");
            reply_hello(sim, dev, l, 0, ECONNREFUSED);
            return;
        }
        if (hello_mode_ == "short") {
            pkt_hdr h{8, 0, kHelloReply, 0};
            sim.send(dev, &h, sizeof h);
            return;
        }
        // An old reply, which the host must throw away: were it taken, its
        // error code would fail the handshake.
        if (hello_mode_ == "stale")
            reply_hello(sim, dev, l, 7, hello_err_);
        if (hello_mode_ == "seq5") {
            for (int i = 0; i < 3; ++i)
                reply_hello(sim, dev, l, 5, 0);
            return;
        }
        reply_hello(sim, dev, l, 0, hello_mode_ == "errcode" ? hello_err_ : 0);
    }

    bool connect_master(Link &l)
    {
        sockaddr_un sa{};
        if (master_path_.empty() || master_path_.size() >= sizeof sa.sun_path)
            return false;
        sa.sun_family = AF_UNIX;
        std::memcpy(sa.sun_path, master_path_.c_str(), master_path_.size() + 1);
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
            ::close(fd);
            return false;
        }
        l.master = fd;
        l.from_master.clear();
        l.from_host.clear();
        return true;
    }

    void close_master(Sim &sim, Device &dev, Link &l)
    {
        if (l.master < 0)
            return;
        bool lingers = linger_.take(l.master);
        if (!lingers)
            ::close(l.master);
        l.master = -1;
        l.from_master.clear();
        sim.log_line("agentx dev=" + std::to_string(dev.n) + (lingers ? " master lingers" : " master closed"));
    }

    // One AgentX packet of the host: its head and padding checked, its bytes
    // on to the master.
    void from_host_packet(Sim &sim, Device &dev, Link &l, const uint8_t *pkt, std::size_t len)
    {
        std::size_t claimed = get32(pkt + 12, false);
        std::size_t n = std::min<std::size_t>(claimed, len - 16);
        const char *pad = "none";
        if (claimed > len - 16) {
            pad = "short";
        } else if (16 + claimed < len) {
            pad = std::all_of(pkt + 16 + claimed, pkt + len, [](uint8_t b) { return b == 0; }) ? "zero" : "dirty";
        }
        // (After the PDU lines, so that a PDU's line follows its packet's.)
        to_master(sim, dev, l, pkt + 16, n);
        sim.log_line("agentx dev=" + std::to_string(dev.n) + " in len=" + std::to_string(len) +
                     " req=" + std::to_string(claimed) + " rsvd=" + std::to_string(get32(pkt + 8, false)) +
                     " pad=" + pad);
    }

    void to_master(Sim &sim, Device &dev, Link &l, const uint8_t *bytes, std::size_t len)
    {
        // The PDUs as the host's stream holds them, whole, for the log.
        l.from_host.append(reinterpret_cast<const char *>(bytes), len);
        while (l.from_host.size() >= kAgentxHeader) {
            auto *pdu = reinterpret_cast<const uint8_t *>(l.from_host.data());
            bool big = pdu[2] & kNetworkByteOrder;
            uint32_t payload = get32(pdu + 16, big);
            if (payload > kMaxHostPayload) {
                sim.log_line("agentx dev=" + std::to_string(dev.n) + " host bad-length=" + std::to_string(payload));
                l.from_host.clear();
                break;
            }
            std::size_t total = kAgentxHeader + payload;
            if (l.from_host.size() < total)
                break;
            uint32_t packet = get32(pdu + 12, big);
            std::string line = "agentx dev=" + std::to_string(dev.n) + " host type=" + std::to_string(pdu[1]) +
                               " packet=" + std::to_string(packet) + " len=" + std::to_string(total);
            if (pdu[1] == kClose && total > kAgentxHeader)
                line += " reason=" + std::to_string(pdu[kAgentxHeader]);
            sim.log_line(line);
            if (pdu[1] == kOpen) {
                l.open_packets.insert(packet);
                l.cut_at = std::exchange(cut_next_, 0);
            }
            if (pdu[1] == kRegister && l.cut_at > 0 && --l.cut_at == 0) {
                sim.log_line("agentx dev=" + std::to_string(dev.n) + " registration met by " + cut_kind_);
                send_bad(sim, dev, l, cut_kind_);
            }
            l.from_host.erase(0, total);
        }
        if (l.master < 0)
            return;
        // A master that has not yet noticed the host leaving has not read
        // its Close either.
        if (linger_.armed() && len > kAgentxHeader && bytes[1] == kClose &&
            kAgentxHeader + get32(bytes + 16, bytes[2] & kNetworkByteOrder) == len) {
            sim.log_line("agentx dev=" + std::to_string(dev.n) + " close kept from the lingering master");
            return;
        }
        if (::send(l.master, bytes, len, MSG_NOSIGNAL) != static_cast<ssize_t>(len))
            close_master(sim, dev, l);
    }

    void from_master(Sim &sim, Device &dev, Link &l)
    {
        char buf[8192];
        ssize_t n = ::recv(l.master, buf, sizeof buf, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n <= 0) {
            // The master went away: tell the host its connection is closed.
            close_master(sim, dev, l);
            reply_hello(sim, dev, l, 0, 0);
            return;
        }
        l.from_master.append(buf, static_cast<std::size_t>(n));
        while (l.from_master.size() >= kAgentxHeader) {
            auto *p = reinterpret_cast<const uint8_t *>(l.from_master.data());
            bool big = p[2] & kNetworkByteOrder;
            std::size_t total = kAgentxHeader + get32(p + 16, big);
            if (l.from_master.size() < total)
                break;
            uint8_t type = p[1];
            uint32_t packet = get32(p + 12, big);
            std::string line = "agentx dev=" + std::to_string(dev.n) + " master type=" +
                               std::to_string(type) + " packet=" + std::to_string(packet) +
                               " len=" + std::to_string(total);
            if (type == 18 && total >= kAgentxHeader + 8) {
                uint16_t err = get16(p + kAgentxHeader + 6, big);
                line += " error=" + std::to_string(err);
                if (l.open_packets.erase(packet) && err == 0)
                    line += " session-open";
            }
            if (hold_)
                line += " held";
            sim.log_line(line);
            if (hold_) {
                l.from_master.erase(0, total);
                continue;
            }
            std::vector<uint8_t> pkt(16 + total);
            pkt_hdr h{static_cast<uint16_t>(pkt.size()), ++l.seq, type == 18 ? kAgentxResp : kAgentx, l.svc};
            std::memcpy(pkt.data(), &h, sizeof h);
            uint32_t zero = 0, plen = static_cast<uint32_t>(total);
            std::memcpy(pkt.data() + 8, &zero, 4);
            std::memcpy(pkt.data() + 12, &plen, 4);
            std::memcpy(pkt.data() + 16, p, total);
            sim.send(dev, pkt.data(), pkt.size());
            l.from_master.erase(0, total);
        }
    }

    std::string master_path_;
    std::map<int, Link> links_;
    std::string hello_mode_ = "ok";
    uint32_t hello_err_ = 1;
    bool hold_ = false;
    bool ignore_proxy_svc_ = false;
    int cut_next_ = 0;  // what bad-at-register armed for the next session; 0: nothing
    std::string cut_kind_;
    MasterLinger linger_;
};

}  // namespace

std::unique_ptr<Service> make_agentx_service(const Config &cfg)
{
    return std::make_unique<AgentxRelay>(cfg);
}

}  // namespace mpsim
