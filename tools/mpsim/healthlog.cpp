// The processor's health log (service 17): class and feeder handle
// allocation, descriptors and records kept as JSON lines in a record log
// that tests read, switches for a log that is unsupported, disabled or
// cleared, and chosen replies (an error code, a short reply, no reply) for
// the next requests of one kind.
//
// Control commands (first word "dhx"):
//   dhx supported 0|1        answer the support query (1: supported)
//   dhx disabled sw|hw|file|none  the log's disable switches (file: the
//                            file-disable word, which disables no records)
//   dhx cleared              set the "cleared" status bit until it is read
//   dhx invalidate           forget every feeder handle (replies code 5)
//   dhx fail OP CODE [N [K]] after K more requests of OP (default 0), the
//                            next N (default 1) answer CODE
//   dhx short OP LEN [N]     the next N replies to OP are LEN bytes long
//   dhx mute OP [N]          the next N requests of OP get no reply
//   dhx reset SECONDS        forget class and handles, then a device reset
//   dhx count OP             "ok N": requests of OP so far
// OP is one of alloc register unregister details descriptor log status
// supported info.
#include "sim.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace mpsim {
namespace {

constexpr uint16_t kSvc = 17;
// Size of a full reply and the value its header states; a planned short length is capped to it.
constexpr std::size_t kPacket = 1008;

// A field that would run past the packet reads as 0, so a truncated request is still handled and
// recorded, with zeros where its fields were cut off.
uint32_t get32(const uint8_t *p, std::size_t len, std::size_t off)
{
    if (off + 4 > len)
        return 0;
    uint32_t v;
    // Copied rather than cast because the offset need not be aligned; the value is in the
    // machine's own byte order.
    std::memcpy(&v, p + off, 4);
    return v;
}

// The text ends at the first NUL, after `max` bytes or at the end of the packet, whichever comes
// first, so a field that fills its space without a terminator is read whole.
std::string text_at(const uint8_t *p, std::size_t len, std::size_t off, std::size_t max)
{
    std::string s;
    for (std::size_t i = off; i < len && i < off + max && p[i] != 0; ++i)
        s += static_cast<char>(p[i]);
    return s;
}

std::string json_text(const std::string &s)
{
    std::string o = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            o += '\\';
            o += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", c);
            o += b;
        } else {
            o += static_cast<char>(c);
        }
    }
    return o + "\"";
}

// Bytes of binary data before the strings of each record code.
std::size_t binary_size(uint32_t code)
{
    switch (code) {
    case 3: return 14;
    case 5: case 6: case 7: case 16: case 18: case 19: case 20: return 2;
    case 8: return 40;
    case 9: return 8;
    case 10: return 1;
    case 11: return 20;
    case 12: return 32;
    case 15: return 6;
    default: return 0;
    }
}

// What a handle stands for. `code` comes later, from a details request, and decides how the
// feeder's next log records are split into binary data and strings.
struct Feeder {
    std::string name;
    uint32_t cls = 0, flags = 0, size = 0, count = 0, code = 0;
};

// Faults armed for one op by control() and used up by on_packet(). The three kinds count down
// separately, so a request can fail and also have its reply cut short.
struct Plan {
    int fail_code = 0, fail_left = 0, fail_skip = 0;
    std::size_t short_len = 0;
    int short_left = 0;
    int mute_left = 0;
};

// Each request passes through two stages: a branch chosen by type and subtype updates the state
// and sets the result, then a common tail counts the op, applies its plan, records it and replies.
// Classes, handles and plans are shared by all devices, so a handle registered on one is valid on
// another.
class HealthLog : public Service {
public:
    explicit HealthLog(const Config &cfg)
    {
        auto it = cfg.find("dhx-log");
        if (it != cfg.end())
            log_fd_ = ::open(it->second.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        it = cfg.find("dhx-supported");
        // Supported unless the configuration says exactly "0"; a missing key counts as yes.
        supported_ = it == cfg.end() || it->second != "0";
    }
    ~HealthLog() override
    {
        if (log_fd_ >= 0)
            ::close(log_fd_);
    }

    const char *name() const override { return "dhx"; }

    bool on_packet(Sim &sim, Device &dev, const uint8_t *p, std::size_t len) override
    {
        if (len < sizeof(pkt_hdr))
            return false;
        pkt_hdr h;
        std::memcpy(&h, p, sizeof h);
        if (h.svc != kSvc)
            return false;
        uint32_t type = get32(p, len, 8);
        uint32_t sub = get32(p, len, 12);
        std::string op;
        std::string fields;
        int32_t rc = 0;
        int32_t word = 0;
        // Filled in by the info request alone; for the others these words go out as zeros.
        BB_Info info{};
        char b[256];

        if (type == 2 && sub == 13) {
            op = "alloc";
            std::string n = text_at(p, len, 20, 32);
            auto c = classes_.find(n);
            // A name keeps its class when asked for again: the first name gets 33, a second one
            // 34, and the first still 33. The class travels in the result code, not in `word`.
            if (c == classes_.end())
                c = classes_.emplace(n, next_class_++).first;
            rc = c->second;
            fields = ",\"name\":" + json_text(n) + ",\"class\":" + std::to_string(rc);
        } else if (type == 2 && sub == 1) {
            op = "register";
            Feeder f;
            f.name = text_at(p, len, 16, 32);
            f.cls = get32(p, len, 48);
            f.flags = get32(p, len, 52);
            f.size = get32(p, len, 56);
            f.count = get32(p, len, 60);
            // The handle goes back in the second reply word, while the result code stays 0 for
            // success.
            word = next_handle_++;
            feeders_[word] = f;
            std::snprintf(b, sizeof b, ",\"class\":%u,\"flags\":%u,\"size\":%u,\"count\":%u,\"handle\":%d",
                          f.cls, f.flags, f.size, f.count, word);
            fields = ",\"name\":" + json_text(f.name) + b;
        } else if (type == 2 && sub == 2) {
            op = "unregister";
            int32_t hd = static_cast<int32_t>(get32(p, len, 16));
            // erase() returns how many entries it removed, so a handle that is unknown or already
            // unregistered answers 5.
            rc = feeders_.erase(hd) ? 0 : 5;
            fields = ",\"handle\":" + std::to_string(hd);
        } else if (type == 2 && sub == 3) {
            op = "details";
            int32_t hd = static_cast<int32_t>(get32(p, len, 16));
            uint32_t mask = get32(p, len, 20), code = get32(p, len, 28);
            auto f = feeders_.find(hd);
            if (f == feeders_.end())
                rc = 5;
            else if (mask & 2)
                f->second.code = code;
            std::snprintf(b, sizeof b, ",\"handle\":%d,\"mask\":%u,\"code\":%u", hd, mask, code);
            fields = b;
        } else if (type == 2 && sub == 4) {
            op = "descriptor";
            int32_t hd = static_cast<int32_t>(get32(p, len, 16));
            uint32_t sel = get32(p, len, 20), size = get32(p, len, 24);
            rc = feeders_.count(hd) ? 0 : 5;
            // The descriptor is 96 bytes from offset 28, so a packet under 124 bytes is recorded
            // without these fields; the result code depends on the handle alone.
            const uint8_t *d = len >= 28 + 96 ? p + 28 : nullptr;
            std::snprintf(b, sizeof b, ",\"handle\":%d,\"selection\":%u,\"size\":%u", hd, sel, size);
            fields = b;
            if (d != nullptr) {
                std::snprintf(b, sizeof b,
                              ",\"flags\":%u,\"class\":%u,\"code\":%u,\"field\":%u,\"sevtype\":%u,"
                              "\"format\":%u,\"visibility\":%u",
                              d[0], d[1], d[2], d[3], d[4], d[5], d[6]);
                fields += b;
                fields += ",\"text\":" + json_text(text_at(d, 96, 8, 88));
            }
        } else if (type == 2 && (sub == 6 || sub == 7 || sub == 9 || sub == 11)) {
            op = "log";
            int32_t hd = static_cast<int32_t>(get32(p, len, 16));
            uint32_t size = get32(p, len, 20);
            auto f = feeders_.find(hd);
            // The record carries no code of its own here: it is taken from the feeder's last
            // details request, or 0 for an unknown handle, whose data is still recorded beside the
            // result 5.
            uint32_t code = f == feeders_.end() ? 0 : f->second.code;
            rc = f == feeders_.end() ? 5 : 0;
            std::size_t have = len > 32 ? len - 32 : 0;
            // The claimed size is clipped to what arrived: a size of 200 in a packet of 132 bytes
            // gives 100 bytes of data, while the "size" field still shows 200.
            std::size_t n = std::min<std::size_t>(size, have);
            std::snprintf(b, sizeof b, ",\"subtype\":%u,\"handle\":%d,\"code\":%u,\"size\":%u", sub, hd,
                          code, size);
            fields = b;
            fields += ",\"data\":\"" + hex(p + 32, n) + "\"";
            // Under code 13 all the data counts as binary, so the string list stays empty.
            std::size_t bin = code == 13 ? n : std::min(binary_size(code), n);
            fields += ",\"strings\":[";
            bool firsts = true;
            // NUL-terminated strings follow one another until an empty one or the end of the data.
            // With no binary part, "ab", NUL, "cd", NUL, NUL yields strings at 0 and 3, then stops
            // at 6.
            for (std::size_t i = bin; i < n && p[32 + i] != 0;) {
                std::string s = text_at(p + 32, n, i, n);
                fields += (firsts ? "" : ",") + json_text(s);
                firsts = false;
                i += s.size() + 1;
            }
            fields += "]";
        } else if (type == 3 && sub == 11) {
            op = "status";
            word = cleared_ ? 0x8000 : 0;
            // The bit is used up by this request even if a plan then mutes or shortens its reply.
            cleared_ = false;
            fields = ",\"handle\":" + std::to_string(static_cast<int32_t>(get32(p, len, 16))) +
                     ",\"bytes\":" + std::to_string(word);
        } else if (type == 3 && sub == 13) {
            op = "supported";
            // Here 1 means yes, unlike the requests where a result of 0 means success.
            rc = supported_ ? 1 : 0;
        } else if (type == 3 && sub == 7) {
            op = "info";
            info.sw = sw_disable_;
            info.hw = hw_disable_;
            info.file = file_disable_;
            fields = ",\"sw\":" + std::to_string(info.sw) + ",\"hw\":" + std::to_string(info.hw);
        } else {
            op = "other";
            std::snprintf(b, sizeof b, ",\"type\":%u,\"subtype\":%u", type, sub);
            fields = b;
        }
        ++counts_[op];

        Plan &plan = plans_[op];
        bool mute = false;
        std::size_t reply_len = kPacket;
        // Skipped requests use up `fail_skip` first: "fail log 5 2 1" lets one log request
        // through, answers 5 to the next two, then returns to normal. The branch above has already
        // run, so a failed register still creates its feeder.
        if (plan.fail_left > 0 && plan.fail_skip > 0) {
            --plan.fail_skip;
        } else if (plan.fail_left > 0) {
            --plan.fail_left;
            rc = plan.fail_code;
        }
        if (plan.short_left > 0) {
            --plan.short_left;
            reply_len = plan.short_len;
        }
        if (plan.mute_left > 0) {
            --plan.mute_left;
            mute = true;
        }

        std::snprintf(b, sizeof b, "{\"op\":\"%s\",\"seq\":%u,\"pktsz\":%u,\"len\":%zu,\"rc\":%d", op.c_str(),
                      h.seq, h.pktsz, len, rc);
        // Recorded before the mute check, so tests can see requests that get no reply, with the
        // result code as changed by the plan.
        record(b + fields + "}");
        if (mute)
            return true;

        uint8_t r[kPacket] = {};
        // The sequence number is echoed, and the stated size remains 1008 even when fewer bytes
        // are sent.
        pkt_hdr rh{static_cast<uint16_t>(kPacket), h.seq, static_cast<uint16_t>(h.cmd | kesta::kReplyBit),
                   kSvc};
        std::memcpy(r, &rh, sizeof rh);
        std::memcpy(r + 8, &rc, 4);
        std::memcpy(r + 12, &word, 4);
        std::memcpy(r + 28, &info.sw, 4);
        std::memcpy(r + 32, &info.hw, 4);
        std::memcpy(r + 40, &info.file, 4);
        sim.send(dev, r, std::min(reply_len, kPacket));
        return true;
    }

    bool control(Sim &sim, const std::vector<std::string> &w, std::string &reply) override
    {
        // A missing word gives the default; base 0 also accepts hex such as 0x10.
        auto num = [&](std::size_t i, long dflt) {
            return i < w.size() ? std::strtol(w[i].c_str(), nullptr, 0) : dflt;
        };
        if (w.size() == 3 && w[1] == "supported") {
            supported_ = w[2] != "0";
        } else if (w.size() == 3 && w[1] == "disabled") {
            // Each switch is set from the same word, so choosing one turns the other two off, and
            // "none" turns off all three.
            sw_disable_ = w[2] == "sw";
            hw_disable_ = w[2] == "hw";
            file_disable_ = w[2] == "file";
        } else if (w.size() == 2 && w[1] == "cleared") {
            cleared_ = true;
        } else if (w.size() == 2 && w[1] == "invalidate") {
            feeders_.clear();
        } else if (w.size() >= 4 && w[1] == "fail") {
            plans_[w[2]].fail_code = static_cast<int>(num(3, 0));
            plans_[w[2]].fail_left = static_cast<int>(num(4, 1));
            plans_[w[2]].fail_skip = static_cast<int>(num(5, 0));
        } else if (w.size() >= 4 && w[1] == "short") {
            plans_[w[2]].short_len = static_cast<std::size_t>(num(3, 0));
            plans_[w[2]].short_left = static_cast<int>(num(4, 1));
        } else if (w.size() >= 3 && w[1] == "mute") {
            plans_[w[2]].mute_left = static_cast<int>(num(3, 1));
        } else if (w.size() == 3 && w[1] == "reset") {
            // The number counters are not rewound, so names and feeders registered after the reset
            // get new numbers and old handles answer 5. Plans, counts and switches survive.
            feeders_.clear();
            classes_.clear();
            record("{\"op\":\"reset\"}");
            sim.reset(std::strtod(w[2].c_str(), nullptr));
        } else if (w.size() == 3 && w[1] == "count") {
            // Returns here so that the plain "ok" below does not overwrite the count; an op not
            // yet seen gives 0.
            reply = "ok " + std::to_string(counts_[w[2]]);
            return true;
        } else {
            return false;
        }
        reply = "ok";
        return true;
    }

private:
    struct BB_Info {
        uint32_t sw = 0, hw = 0, file = 0;
    };

    void record(const std::string &line)
    {
        if (log_fd_ < 0)
            return;
        // The newline joins the line first so that both go out in a single appending write.
        std::string l = line + "\n";
        (void)!::write(log_fd_, l.data(), l.size());
    }

    // Stays -1 when no log is configured or it cannot be opened; requests are then answered but
    // not recorded.
    int log_fd_ = -1;
    bool supported_ = true;
    uint32_t sw_disable_ = 0, hw_disable_ = 0, file_disable_ = 0;
    bool cleared_ = false;
    std::map<std::string, int> classes_;
    int next_class_ = 33;
    std::map<int32_t, Feeder> feeders_;
    // Only counts up, so a forgotten handle is not given to another feeder.
    int32_t next_handle_ = 0x100;
    std::map<std::string, Plan> plans_;
    std::map<std::string, int> counts_;
};

}  // namespace

std::unique_ptr<Service> make_healthlog_service(const Config &cfg)
{
    return std::make_unique<HealthLog>(cfg);
}

}  // namespace mpsim
