// zksim: drives the controller simulator and the event broker stand-in of a
// process that loads them (the CIM server with the storage provider, or a
// test program), through the control folder under KESTA_ROOT.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kesta_paths.h"
#include "standin_text.h"
#include "zk_eventbroker_standin.h"
#include "zksim.h"
#include "zksim_control.h"

namespace {

// The commands listed here are matched by name in main(), so a new one has to be added in both
// places.
const char kUsage[] =
    "usage: zksim <command> [arguments]   (under KESTA_ROOT)\n"
    "  scenario <file>            install a scenario file (checked first)\n"
    "  show                       print the scenario in force\n"
    "  check <file>               check a scenario file\n"
    "  edit <statement>...        append statements to the scenario (checked with it)\n"
    "  fault <command> <key> <effect> [once|always]   add a fault; prints its id\n"
    "  faults [clear]             print the faults, or remove them all\n"
    "  event <controller>|- [<field> <value>]...      queue an event; a controller\n"
    "                             name fills in its node and LUN address\n"
    "  marker timeout|no-more|null                    queue a marker or a null answer\n"
    "  wait-entries <count> [<seconds>]               wait until get_event has been\n"
    "                             entered <count> times (default 10 seconds)\n"
    "  log [clear]                print the stand-ins' log, or empty it\n";

int usage()
{
    // Status 2 means a wrong command line, while fail() gives 1 for a command that could not be
    // carried out.
    std::fputs(kUsage, stderr);
    return 2;
}

int fail(const std::string &why)
{
    std::fprintf(stderr, "zksim: %s\n", why.c_str());
    return 1;
}

bool read_file(const std::string &real, std::string &out)
{
    // Takes a path ready to open: callers resolve control files with kesta::path first, but files
    // named on the command line are used as given. When the open fails, out keeps its old content.
    std::ifstream in(real, std::ios::binary);
    if (!in)
        return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

bool ensure_folder()
{
    return standin_text::make_dirs(zksim::kControlFolder);
}

// The scenario file's text (empty when there is none).
std::string scenario_text()
{
    // A failed read is ignored on purpose of the result: text simply stays empty, so edit can
    // start a scenario from nothing and show prints nothing.
    std::string text;
    read_file(kesta::path(zksim::kScenarioFile), text);
    return text;
}

bool check(const std::string &text, zksim::Scenario &out, std::string &error)
{
    return out.apply(text, error);
}

// A scenario file read and checked; 0, or the exit status after the reason.
int load_checked(const std::string &file, std::string &text, zksim::Scenario &s)
{
    std::string error;
    if (!read_file(file, text))
        return fail("cannot read " + file);
    if (!check(text, s, error))
        return fail(file + ": " + error);
    return 0;
}

int cmd_scenario(const std::vector<std::string> &a)
{
    if (a.size() != 1)
        return usage();
    std::string text;
    zksim::Scenario s;
    // A nonzero status means the reason has already been printed, so it is passed on without
    // another message.
    if (int status = load_checked(a[0], text, s))
        return status;
    // Written only after the check has passed, so a bad file leaves the installed scenario as it
    // was. The text goes in as it was read, not regenerated from the parsed form.
    if (!ensure_folder() || !standin_text::write_file(zksim::kScenarioFile, text))
        return fail("cannot write " + kesta::path(zksim::kScenarioFile));
    return 0;
}

int cmd_check(const std::vector<std::string> &a)
{
    if (a.size() != 1)
        return usage();
    std::string text;
    zksim::Scenario s;
    if (int status = load_checked(a[0], text, s))
        return status;
    std::printf("%zu controllers\n", s.controllers.size());
    return 0;
}

int cmd_edit(const std::vector<std::string> &a)
{
    if (a.empty())
        return usage();
    std::string text = scenario_text();
    // Without this line end, the first new statement would run on from an unfinished last line of
    // the file.
    if (!text.empty() && text.back() != '\n')
        text += "\n";
    for (const auto &statement : a) {
        // Each argument becomes exactly one line; an embedded line break would smuggle in a second
        // statement.
        if (statement.find('\n') != std::string::npos)
            return fail("one statement per argument");
        text += statement + "\n";
    }
    // Old and new statements are checked together in a fresh Scenario, and nothing is written
    // unless the whole text holds. One bad statement therefore rejects all those given with it.
    zksim::Scenario s;
    std::string error;
    if (!check(text, s, error))
        return fail("the scenario would not hold: " + error);
    if (!ensure_folder() || !standin_text::write_file(zksim::kScenarioFile, text))
        return fail("cannot write " + kesta::path(zksim::kScenarioFile));
    return 0;
}

int cmd_fault(const std::vector<std::string> &a)
{
    if (a.size() < 3 || a.size() > 4)
        return usage();
    if (!ensure_folder())
        return fail("cannot write " + kesta::path(zksim::kControlFolder));
    // An id of 0 stands for failure and is tested before the line is parsed, so that its own
    // message is reported.
    std::uint64_t id = zksim::next_id();
    // The arguments are put into the form of a line of the faults file, so parse_fault checks
    // them: with id 7 the line begins "fault 7" and the given words follow.
    std::string line = "fault " + std::to_string(id);
    for (const auto &w : a)
        line += " " + w;
    zksim::Fault f;
    std::string error;
    if (id == 0 || !zksim::parse_fault(line, f, error))
        return fail(id == 0 ? "cannot number the fault" : error);
    std::string text;
    // The file is rewritten whole with the new fault last. A missing file leaves text empty, and
    // the fault becomes its first line.
    read_file(kesta::path(zksim::kFaultsFile), text);
    if (!text.empty() && text.back() != '\n')
        text += "\n";
    // What is stored is the parsed fault's own rendering, not the words as typed.
    text += f.line() + "\n";
    if (!standin_text::write_file(zksim::kFaultsFile, text))
        return fail("cannot write " + kesta::path(zksim::kFaultsFile));
    // The id goes to standard output alone, so a script can capture it.
    std::printf("%llu\n", static_cast<unsigned long long>(id));
    return 0;
}

int cmd_faults(const std::vector<std::string> &a)
{
    // Clearing leaves an empty file in place instead of deleting it.
    if (a.size() == 1 && a[0] == "clear")
        return standin_text::write_file(zksim::kFaultsFile, "") ? 0 : fail("cannot write the faults");
    if (!a.empty())
        return usage();
    std::string text;
    read_file(kesta::path(zksim::kFaultsFile), text);
    std::fputs(text.c_str(), stdout);
    return 0;
}

int cmd_event(const std::vector<std::string> &a)
{
    // After the controller, fields and values must pair up: one name and two words make three
    // arguments and pass, one name and one word do not.
    if (a.empty() || (a.size() - 1) % 2 != 0)
        return usage();
    std::string line = "event";
    if (a[0] != "-") {
        zksim::Scenario s;
        std::string error;
        // The scenario is read and applied afresh for the lookup, so the name has to exist in the
        // file as it is now.
        if (!check(scenario_text(), s, error))
            return fail("the scenario does not hold: " + error);
        const zksim::Controller *c = s.find(a[0]);
        if (c == nullptr)
            return fail("no controller " + a[0] + " in the scenario");
        // Eight bytes at two digits each, plus the final NUL, make 17. Each round writes its own
        // NUL, which the next overwrites; the last, written from offset 14, leaves it at 16.
        char lun[17];
        for (int i = 0; i < 8; ++i)
            std::snprintf(lun + 2 * i, 3, "%02x", c->lun[i]);
        line += " node " + standin_text::quote(c->node) + " lun " + lun;
    }
    // Names and values are both quoted, so a value with blanks stays one word. They come after the
    // node and LUN filled in above.
    for (std::size_t i = 1; i < a.size(); ++i)
        line += " " + standin_text::quote(a[i]);
    std::string error;
    // When the folder cannot be made, the queue call is skipped and error is still empty, which is
    // why a fallback message is needed.
    if (!ensure_folder() || !zkbroker_standin::queue_for_other_process(line, error))
        return fail(error.empty() ? "cannot write the control folder" : error);
    return 0;
}

int cmd_marker(const std::vector<std::string> &a)
{
    if (a.size() != 1)
        return usage();
    std::string error;
    // The word is handed over unchecked here; a refusal comes back from the queue call with its
    // reason in error.
    if (!ensure_folder() || !zkbroker_standin::queue_for_other_process(a[0], error))
        return fail(error.empty() ? "cannot write the control folder" : error);
    return 0;
}

int cmd_wait_entries(const std::vector<std::string> &a)
{
    std::uint64_t count = 0, seconds = 10;
    if (a.empty() || a.size() > 2 || !standin_text::parse_u64(a[0], count) ||
        (a.size() == 2 && !standin_text::parse_u64(a[1], seconds, 3600)))
        return usage();
    // The steady clock keeps the wait's length independent of changes to the system time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        std::string text;
        // Reset on each round, so a file that does not exist yet counts as zero entries, and a
        // wait for 0 succeeds at once.
        std::uint64_t seen = 0;
        if (read_file(kesta::path(zksim::kEntriesFile), text)) {
            // Trailing blanks and line ends are cut so that only the number is parsed: "12" and a
            // line end become "12".
            while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
                text.pop_back();
            standin_text::parse_u64(text, seen);
        }
        // The count is tested before the deadline, so even a wait of 0 seconds looks once. More
        // entries than asked for also succeed.
        if (seen >= count)
            return 0;
        if (std::chrono::steady_clock::now() >= deadline)
            return fail("get_event entered " + std::to_string(seen) + " times, not " + std::to_string(count));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int cmd_log(const std::vector<std::string> &a)
{
    if (a.size() == 1 && a[0] == "clear")
        return standin_text::write_file(zksim::kLogFile, "") ? 0 : fail("cannot write the log");
    if (!a.empty())
        return usage();
    for (const auto &line : zksim::read_log_file())
        std::printf("%s\n", line.c_str());
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    std::string command = argv[1];
    // With no arguments after the command, both ends of the range are equal and the list is empty.
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "scenario")
        return cmd_scenario(args);
    if (command == "show") {
        // Printed as stored, without a check, so a scenario that no longer holds can still be
        // looked at.
        std::fputs(scenario_text().c_str(), stdout);
        return 0;
    }
    if (command == "check")
        return cmd_check(args);
    if (command == "edit")
        return cmd_edit(args);
    if (command == "fault")
        return cmd_fault(args);
    if (command == "faults")
        return cmd_faults(args);
    if (command == "event")
        return cmd_event(args);
    if (command == "marker")
        return cmd_marker(args);
    if (command == "wait-entries")
        return cmd_wait_entries(args);
    if (command == "log")
        return cmd_log(args);
    return usage();
}
