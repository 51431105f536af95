// Master connections the host has left but that stay open a while: the
// master goes on seeing the old session beside the host's next one, as a
// master does that has not yet noticed a quick reconnect (nor read the
// host's Close, which the relay keeps from it while armed). One-shot:
// armed, it keeps only the next connection handed to it.
#pragma once

#include "sim.h"

#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace mpsim {

class MasterLinger {
public:
    MasterLinger() = default;
    ~MasterLinger()
    {
        for (const Held &h : held_)
            ::close(h.fd);
    }
    MasterLinger(const MasterLinger &) = delete;
    MasterLinger &operator=(const MasterLinger &) = delete;

    void arm(double seconds) { seconds_ = seconds; }
    bool armed() const { return seconds_ > 0; }

    // Keeps `fd` open when armed (and disarms); false when it is the
    // caller's to close.
    bool take(int fd)
    {
        if (seconds_ <= 0)
            return false;
        held_.push_back({fd, now_seconds() + seconds_});
        seconds_ = 0;
        return true;
    }

    // Discards what the master sends on held connections and closes the
    // ones whose time is up.
    void tick(Sim &sim)
    {
        double now = now_seconds();
        for (std::size_t i = 0; i < held_.size();) {
            char buf[4096];
            while (::recv(held_[i].fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
            }
            if (now < held_[i].until) {
                ++i;
                continue;
            }
            ::close(held_[i].fd);
            held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
            sim.log_line("agentx lingering master closed");
        }
    }

private:
    struct Held {
        int fd;
        double until;
    };
    std::vector<Held> held_;
    double seconds_ = 0;
};

}  // namespace mpsim
