// Test support: the host's log socket (/dev/log under the fixture root)
// bound by the test, so it reads the syslog lines the code writes.
#pragma once

#include "fixture_host.h"

#include <string>

namespace kesta::testing {

class SyslogCapture {
public:
    explicit SyslogCapture(const FixtureHost &host);
    ~SyslogCapture();
    SyslogCapture(const SyslogCapture &) = delete;
    SyslogCapture &operator=(const SyslogCapture &) = delete;

    // The next line written, without waiting; empty when none.
    std::string next();

private:
    int fd_ = -1;
};

}  // namespace kesta::testing
