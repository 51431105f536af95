// Shared by the data library's tests: every logger line of a test program
// goes to memory instead of the host's syslog, and a test can look at the
// lines it caused.
#pragma once

#include "LoggerCapture.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace mra_test {

class LogLines {
public:
    LogLines()
    {
        nrxlog::setSink([this](nrxlog::Record const &r) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(r);
        });
    }
    ~LogLines()
    {
        nrxlog::setSink([](nrxlog::Record const &) {});
    }
    LogLines(LogLines const &) = delete;
    LogLines &operator=(LogLines const &) = delete;

    // "source|message" of every line so far.
    std::vector<std::string> texts()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> out;
        for (nrxlog::Record const &r : lines_)
            out.push_back(r.source + "|" + r.message);
        return out;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<nrxlog::Record> lines_;
};

// Lines nobody looks at are dropped.
class QuietLog : public ::testing::Environment {
public:
    void SetUp() override
    {
        nrxlog::setSink([](nrxlog::Record const &) {});
    }
    void TearDown() override { nrxlog::clearSink(); }
};

inline ::testing::Environment *const quiet_log = ::testing::AddGlobalTestEnvironment(new QuietLog);

}  // namespace mra_test
