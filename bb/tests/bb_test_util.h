// Shared by the health-log tests: a fixture host with the simulated
// processor, the session state put back to a fresh feeder's, and a reader
// of the processor's record log (one flat JSON object a line).
#pragma once

#include "bb_kesta.h"
#include "bb_vmware.h"
#include "fixture_host.h"
#include "kesta_globals.h"
#include "mpsim_process.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace bbtest {

// One record of the log: the raw line and its fields.
struct Rec {
    std::string line;

    // The text after "key": up to the next comma or brace (numbers), or the
    // quoted text (strings, without escapes).
    std::string raw(const std::string &key) const
    {
        std::string k = "\"" + key + "\":";
        std::size_t p = line.find(k);
        if (p == std::string::npos)
            return {};
        p += k.size();
        if (line[p] == '"') {
            std::size_t e = line.find('"', p + 1);
            return line.substr(p + 1, e - p - 1);
        }
        std::size_t e = line.find_first_of(",}", p);
        return line.substr(p, e - p);
    }
    long num(const std::string &key) const
    {
        std::string r = raw(key);
        return r.empty() ? -999999 : std::stol(r);
    }
    std::string op() const { return raw("op"); }
    // The "strings" array of a log record.
    std::vector<std::string> strings() const
    {
        std::vector<std::string> out;
        std::size_t p = line.find("\"strings\":[");
        if (p == std::string::npos)
            return out;
        p += 11;
        while (p < line.size() && line[p] == '"') {
            std::string s;
            for (++p; p < line.size() && line[p] != '"'; ++p) {
                if (line[p] == '\\' && p + 1 < line.size())
                    ++p;
                s += line[p];
            }
            out.push_back(s);
            p += 1;
            if (p < line.size() && line[p] == ',')
                ++p;
        }
        return out;
    }
};

inline std::vector<Rec> read_log(const std::string &path)
{
    std::vector<Rec> out;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);)
        out.push_back({l});
    return out;
}

inline std::vector<Rec> only(const std::vector<Rec> &all, const std::string &op)
{
    std::vector<Rec> out;
    for (const Rec &r : all)
        if (r.op() == op)
            out.push_back(r);
    return out;
}

// A fresh feeder's session state and a closed channel.
inline void fresh_session()
{
    if (bb_fd != -1)
        close_bb(0);
    s_sequence = 0;
    BB_INIT_DEBUG_GLOBALS(0);
    s_DescriptorsUploaded = false;
    Lumo_RESET = 0;
    Lumo_reset = 0;
    timeToRefresh = 0;
    timeToPollDHXstatus = 0;
    kesta_running = 1;
}

// A fixture host with the simulated processor keeping its record log.
class SimHost {
public:
    explicit SimHost(const std::string &host = "default", std::vector<std::string> args = {})
        : host_(host), log_(host_.at("/dhx.jsonl"))
    {
        args.push_back("--dhx-log=" + log_);
        sim_ = std::make_unique<kesta::testing::MpsimProcess>(args);
        fresh_session();
    }
    ~SimHost() { fresh_session(); }
    SimHost(const SimHost &) = delete;
    SimHost &operator=(const SimHost &) = delete;

    kesta::testing::FixtureHost &host() { return host_; }
    std::string ctl(const std::string &c) { return sim_->ctl(c); }
    std::vector<Rec> records() const { return read_log(log_); }
    std::vector<Rec> records(const std::string &op) const { return only(records(), op); }
    std::vector<std::string> packets() const { return sim_->log_lines(); }
    // Records logged (code set then data) for `code`.
    std::vector<Rec> logged(long code) const
    {
        std::vector<Rec> out;
        for (const Rec &r : records("log"))
            if (r.num("code") == code)
                out.push_back(r);
        return out;
    }

private:
    kesta::testing::FixtureHost host_;
    std::string log_;
    std::unique_ptr<kesta::testing::MpsimProcess> sim_;
};

}  // namespace bbtest
