// The processor's IPMI service over the channel (service 1, command 0): an
// IPMI request after the channel header, answered with the request's
// sequence number, NetFn + 1, the command, a completion code and the
// response data. It knows the OEM NVRAM access command (NetFn 0x36,
// command 2) over a store of variables; every request is logged.
//
// Control (first word "ipmi"):
//   ipmi set NAME HEX          stores a variable's value (HEX bytes)
//   ipmi get NAME              "ok HEX", or "ok none" when it is not stored
//   ipmi reply ok|silent|wrong-seq|wrong-netfn|wrong-cmd
//                              how requests are answered: wrong-seq uses the
//                              previous request's sequence number
//   ipmi cc N                  the completion code of every reply (0)
//   ipmi read-status N         the status of NVRAM reads (0); the value is
//                              left out unless it is 0
//   ipmi write-status N        the status of NVRAM writes (0); the value is
//                              not stored unless it is 0
//   ipmi truncate N|off        replies carry at most N bytes of data
// Start-up: --rxhvm6=HEX stores the reverse-mode flag.
#include "sim.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace mpsim {
namespace {

constexpr uint16_t kIpmiSvc = 1;
constexpr uint16_t kIpmiCmd = 0;
constexpr std::size_t kRequestHead = 10;  // channel header, NetFn/LUN, command
constexpr uint8_t kNetfnNvram = 0x36, kCmdNvram = 2;
constexpr uint8_t kRead = 4, kWrite = 5;
constexpr uint8_t kNoSuchVariable = 0x01;
constexpr uint8_t kInvalidCommand = 0xC1;
constexpr uint16_t kFreeSpace = 0x0400;
constexpr int kSeqMax = 64;



uint16_t le16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

class IpmiService : public Service {
public:
    explicit IpmiService(const Config &cfg)
    {
        auto it = cfg.find("rxhvm6");
        std::vector<uint8_t> v;
        if (it != cfg.end() && parse_hex(it->second, v))
            store_["RXHVM6"] = v;
    }

    const char *name() const override { return "ipmi"; }

    bool on_packet(Sim &sim, Device &dev, const uint8_t *pkt, std::size_t len) override
    {
        if (len < sizeof(pkt_hdr))
            return false;
        pkt_hdr h;
        std::memcpy(&h, pkt, sizeof h);
        if (h.svc != kIpmiSvc || h.cmd != kIpmiCmd)
            return false;
        std::string who = "ipmi dev=" + std::to_string(dev.n);
        if (len < kRequestHead) {
            sim.log_line(who + " short len=" + std::to_string(len));
            return true;
        }
        uint8_t netfn = pkt[8] >> 2, lun = pkt[8] & 3, cmd = pkt[9];
        const uint8_t *data = pkt + kRequestHead;
        std::size_t n = len - kRequestHead;
        char line[96];
        std::snprintf(line, sizeof line, " seq=%u netfn=0x%02x lun=%u cmd=0x%02x len=%zu data=", h.seq, netfn, lun,
                      cmd, len);
        sim.log_line(who + line + hex(data, n));

        if (reply_ == "silent")
            return true;
        std::vector<uint8_t> out;
        uint8_t cc = cc_;
        if (netfn == kNetfnNvram && cmd == kCmdNvram)
            out = nvram(sim, data, n);
        else
            cc = kInvalidCommand;
        if (truncate_ >= 0 && out.size() > static_cast<std::size_t>(truncate_))
            out.resize(static_cast<std::size_t>(truncate_));

        uint16_t seq = h.seq;
        if (reply_ == "wrong-seq")
            seq = seq <= 1 ? kSeqMax : static_cast<uint16_t>(seq - 1);
        uint8_t reply_netfn = static_cast<uint8_t>(netfn + (reply_ == "wrong-netfn" ? 2 : 1));
        uint8_t reply_cmd = static_cast<uint8_t>(cmd + (reply_ == "wrong-cmd" ? 1 : 0));
        std::vector<uint8_t> r(kRequestHead + 1 + out.size());
        pkt_hdr rh{static_cast<uint16_t>(r.size()), seq, kIpmiCmd, kIpmiSvc};
        std::memcpy(r.data(), &rh, sizeof rh);
        r[8] = static_cast<uint8_t>(reply_netfn << 2 | lun);
        r[9] = reply_cmd;
        r[10] = cc;
        if (!out.empty())
            std::memcpy(r.data() + 11, out.data(), out.size());
        sim.send(dev, r.data(), r.size());
        return true;
    }

    bool control(Sim &, const std::vector<std::string> &w, std::string &reply) override
    {
        if (w.size() == 4 && w[1] == "set") {
            std::vector<uint8_t> v;
            if (!parse_hex(w[3], v)) {
                reply = "err bad hex";
                return true;
            }
            store_[w[2]] = v;
        } else if (w.size() == 3 && w[1] == "get") {
            auto it = store_.find(w[2]);
            reply = "ok " + (it == store_.end() ? std::string("none") : hex(it->second.data(), it->second.size()));
            return true;
        } else if (w.size() == 3 && w[1] == "reply") {
            reply_ = w[2];
        } else if (w.size() == 3 && (w[1] == "cc" || w[1] == "read-status" || w[1] == "write-status")) {
            auto v = static_cast<uint8_t>(std::strtoul(w[2].c_str(), nullptr, 0));
            (w[1] == "cc" ? cc_ : w[1] == "read-status" ? read_status_ : write_status_) = v;
        } else if (w.size() == 3 && w[1] == "truncate") {
            truncate_ = w[2] == "off" ? -1 : std::atoi(w[2].c_str());
        } else {
            return false;
        }
        reply = "ok";
        return true;
    }

private:
    // The NVRAM access: subtype, size, name, zero byte, value.
    std::vector<uint8_t> nvram(Sim &sim, const uint8_t *d, std::size_t n)
    {
        if (n < 4)
            return {};
        uint8_t sub = d[0];
        uint16_t size = le16(d + 1);
        const uint8_t *end = static_cast<const uint8_t *>(std::memchr(d + 3, 0, n - 3));
        if (end == nullptr)
            return {sub, kNoSuchVariable, 0, 0};
        std::string var(reinterpret_cast<const char *>(d + 3), static_cast<std::size_t>(end - (d + 3)));
        const uint8_t *value = end + 1;
        std::size_t value_held = static_cast<std::size_t>(d + n - value);
        if (sub == kRead) {
            auto it = store_.find(var);
            uint8_t status = read_status_ != 0 ? read_status_ : it == store_.end() ? kNoSuchVariable : 0;
            std::vector<uint8_t> r{sub, status, 0, 0};
            if (status == 0) {
                const std::vector<uint8_t> &v = it->second;
                r[2] = static_cast<uint8_t>(v.size() & 0xFF);
                r[3] = static_cast<uint8_t>(v.size() >> 8);
                r.insert(r.end(), v.begin(), v.end());
            }
            sim.log_line("nvram read " + var + " size=" + std::to_string(size) + " status=" + std::to_string(status) +
                         (status == 0 ? " value=" + hex(it->second.data(), it->second.size()) : ""));
            return r;
        }
        if (sub == kWrite) {
            std::vector<uint8_t> v(value, value + std::min<std::size_t>(size, value_held));
            uint8_t status = write_status_;
            if (status == 0)
                store_[var] = v;
            sim.log_line("nvram write " + var + " value=" + hex(v.data(), v.size()) +
                         (status == 0 ? " stored" : " refused status=" + std::to_string(status)));
            return {sub, status, 0, 0, static_cast<uint8_t>(kFreeSpace & 0xFF), static_cast<uint8_t>(kFreeSpace >> 8)};
        }
        return {sub, kNoSuchVariable, 0, 0};
    }

    std::map<std::string, std::vector<uint8_t>> store_;
    std::string reply_ = "ok";
    uint8_t cc_ = 0;
    uint8_t read_status_ = 0;
    uint8_t write_status_ = 0;
    int truncate_ = -1;
};

}  // namespace

std::unique_ptr<Service> make_ipmi_service(const Config &cfg)
{
    return std::make_unique<IpmiService>(cfg);
}

}  // namespace mpsim
