// What the library's tests share: an empty fixture host, the logger's lines
// captured, and the fixture files of the NIC management library, the PCI
// inventory, the physical-location library and the drivers' device
// controls.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "LoggerCapture.h"
#include "fixture_host.h"
#include "nic_devctl.h"
#include "nicdev_fixture.h"

namespace ethmri_test {

class LogLines {
public:
    LogLines()
    {
        nrxlog::setSink([this](nrxlog::Record const &r) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(r);
        });
    }
    ~LogLines() { nrxlog::clearSink(); }
    LogLines(LogLines const &) = delete;
    LogLines &operator=(LogLines const &) = delete;

    bool has(std::string const &message) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(), [&](nrxlog::Record const &r) { return r.message == message; });
    }
    bool has_prefix(std::string const &prefix) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](nrxlog::Record const &r) { return r.message.compare(0, prefix.size(), prefix) == 0; });
    }
    std::vector<nrxlog::Record> all() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<nrxlog::Record> lines_;
};

// A host of our own making: nothing but the files a test writes.
struct Host {
    kesta::testing::FixtureHost host{""};
    FixtureNicDevCtl devctl;

    NicDevCtl *previous = &nic_devctl();

    Host() { set_nic_devctl(&devctl); }
    ~Host() { set_nic_devctl(previous); }
    Host(Host const &) = delete;
    Host &operator=(Host const &) = delete;

    void nic_list(std::string const &text) const { host.write("/fixture/nicmgmt/niclist", text); }
    void nic(std::string const &name, std::string const &conf) const
    {
        host.write("/fixture/nicmgmt/" + name + ".conf", conf);
    }
    void pci(std::string const &functions) const { host.write("/fixture/pcimri/functions", functions); }
    void stormkite(bool yes) const { host.write("/fixture/physloc/physloc.conf", yes ? "stormkite yes\n" : "stormkite no\n"); }
    // A legacy driver: its device node and its device-control answers.
    void driver(std::string const &name, std::string const &conf) const
    {
        host.write("/dev/" + name, "");
        host.write("/fixture/nicdev/" + name + ".conf", conf);
    }
};

}  // namespace ethmri_test
