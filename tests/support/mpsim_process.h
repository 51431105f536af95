// Test support: a simulated management processor (tools/mpsim) running
// under the current KESTA_ROOT for the lifetime of the object.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace kesta::testing {

class MpsimProcess {
public:
    // Starts mpsim with `args` (each "--name=value") and waits until its
    // devices exist. The packet log is log_path(), the control socket
    // control_path().
    explicit MpsimProcess(const std::vector<std::string> &args = {});
    ~MpsimProcess();
    MpsimProcess(const MpsimProcess &) = delete;
    MpsimProcess &operator=(const MpsimProcess &) = delete;

    bool running() const { return pid_ > 0; }
    // Sends one control command; the reply line without its newline.
    std::string ctl(const std::string &command) const;
    const std::string &log_path() const { return log_; }
    const std::string &control_path() const { return control_; }
    // The packet log's lines so far.
    std::vector<std::string> log_lines() const;

private:
    pid_t pid_ = -1;
    std::string dir_;
    std::string log_;
    std::string control_;
};

}  // namespace kesta::testing
