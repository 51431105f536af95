// Shared by the data library's tests: every logger line of a test program
// goes to memory instead of the host's syslog, and a test can look at the
// lines it caused.
#pragma once

#include "LoggerCapture.h"
#include "TesselonPhysicalPath.h"

#include <gtest/gtest.h>

#include <functional>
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

inline TesselonPhysicalPath path(const char *port, unsigned int box,
                                 TesselonPhysicalPathStatusEnum status = PATH_STATUS_ACTIVE)
{
    TesselonPhysicalPath p;
    p.setPort(port);
    p.setBoxNumber(box);
    p.setStatus(status);
    return p;
}

// One change to a record and the change mask it must give.
template <class Record>
struct MaskCase {
    const char *what;
    std::function<void(Record &)> change;
    unsigned int bits;
};

// Each case changes a copy of last[1] and compares it with `last`: the mask
// must be the case's, the index 1 when it matched and untouched when not.
template <class Record>
void expectMasks(const std::vector<Record> &last, const std::vector<MaskCase<Record>> &cases)
{
    ASSERT_GE(last.size(), 2u);
    constexpr unsigned int untouched = 42;
    for (const MaskCase<Record> &c : cases) {
        Record current = last[1];
        c.change(current);
        unsigned int index = untouched;
        EXPECT_EQ(current.compare(last, index), c.bits) << c.what;
        EXPECT_EQ(index, c.bits == 0x1 ? untouched : 1u) << c.what;
    }
    unsigned int index = untouched;
    EXPECT_EQ(last[0].compare({}, index), 0x1u) << "empty last vector";
    EXPECT_EQ(index, untouched);
}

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
