// Inside the controller simulator (not for its users): the one state object
// every BMIC call locks, and how a call names its controller.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "vmkmgmt.h"
#include "zksim.h"
#include "zksim_control.h"

namespace zksim::detail {

// The management API of the native driver that init_nqvzk opens.
inline constexpr char kNativeApi[] = "nqvzkMgmt";

struct Transport {
    bool native = false;
    int fd = -1;
    const std::uint8_t *lun = nullptr;
    vmk_MgmtUserHandle handle = nullptr;
    int slot = -1;
};

struct Target {
    const Controller *controller = nullptr;  // null: nothing answers
    std::string transport;                   // "node" or "handle <n>"
};

class Sim {
public:
    static Sim &get();

    std::mutex mutex;  // every member below is used under it

    // The scenario in force; a reference valid until the next call.
    const Scenario &scenario();
    void install(const Scenario &s);
    void use_fixture();
    void reset();

    // The controller a call reaches.
    Target resolve(const Transport &t);
    std::optional<Fault> fault(const std::string &command, const std::string &key);
    FaultSet &faults() { return faults_; }

    void log_line(const std::string &line);
    const std::vector<std::string> &log_lines() const { return log_; }
    void clear_log() { log_.clear(); }
    Counts &counts() { return counts_; }

private:
    std::unique_ptr<Scenario> installed_;
    std::unique_ptr<Scenario> fromFile_;
    FileStamp fileStamp_;
    FaultSet faults_;
    std::vector<std::string> log_;
    Counts counts_;
};

}  // namespace zksim::detail
