// The provider's extrinsic methods as a CIM client calls them: the status
// reports other providers make and the roll-up the computer system shows,
// the test-event queue and its argument checks, and method names the
// provider does not have.
#include "baseserver_host.h"

#include <gtest/gtest.h>

namespace {

using bstest::BaseServerHost;
using bstest::csPathText;
using bstest::fullData;
using bstest::Properties;

std::string const provider = "NRXBaseServer";
// The text ends in a space because the status word follows directly: worse + "Error" is the
// computer system's own description when the roll-up is Error. An OK roll-up uses plain "OK"
// without this sentence.
std::string const worse = "One or more of the subsystems that make up this computer system have "
                          "an Operational status value of ";

// The roll-up properties of a computer-system instance.
Properties rollUp(Properties const &cs)
{
    // An absent property is recorded as "(missing)" instead of being skipped, so a comparison with
    // want() fails and names the property.
    Properties out;
    for (char const *name : {"OperationalStatus", "OperationalStatusClassNames",
                             "StatusDescriptions", "HealthState", "Status",
                             "TimeOfLastStateChange"}) {
        auto found = cs.find(name);
        out[name] = found == cs.end() ? "(missing)" : found->second;
    }
    return out;
}

// Statuses, class names and descriptions are passed with their braces, exactly as the host prints
// arrays. The change time is fixed at the epoch, so these tests expect that value both before and
// after reports arrive.
Properties want(char const *statuses, char const *classNames, std::string const &descriptions,
                int health, char const *status)
{
    return {{"OperationalStatus", std::string("uint16[] = ") + statuses},
            {"OperationalStatusClassNames", std::string("string[] = ") + classNames},
            {"StatusDescriptions", "string[] = " + descriptions},
            {"HealthState", "uint16 = " + std::to_string(health)},
            {"Status", std::string("string = \"") + status + "\""},
            {"TimeOfLastStateChange", "datetime = 19700101000000.000000+000"}};
}

// The status carries its CIM type in front, as in "uint16:6", which lets a case choose the type as
// well as the number.
struct Report {
    char const *className;
    char const *status;  // the argument's value, "Status=<this>"
};

// The three arrays run in parallel. Element 0 is the computer system's folded status and the rest
// are the reported values, unchanged, in class-name order. A single report of 10 shows as {3,10}:
// Degraded for the system, Stopped for the class.
TEST(BaseServerPostStatus, ComputerSystemShowsTheRollUpOfTheReports)
{
    // Folding yields 6 if any report is in the error group (5, 6, 7, 13, 14, 16), otherwise 3 if
    // any is in the degraded group (3, 4, 10, 11), otherwise 2. HealthState follows as 20, 10 or
    // 5, but it is 0 while nothing has been reported.
    struct Case {
        char const *name;
        // Reports are sent in the order listed. Listing a class twice tests replacement, and
        // listing B before A tests that arrival order does not show in the arrays.
        std::vector<Report> reports;
        // Class names sort with upper case first, so "A" with 3 comes before "a" with 6 and the
        // statuses read {6,3,6}. The leading 6 is the fold, not a report.
        Properties shown;
    } const cases[] = {
        {"no report yet", {},
         want("{2}", "{\"NRX_ComputerSystem\"}", "{\"OK\"}", 0, "OK")},
        {"key order, not report order", {{"B", "uint16:2"}, {"A", "uint16:6"}},
         want("{6,6,2}", "{\"NRX_ComputerSystem\",\"A\",\"B\"}",
              "{\"" + worse + "Error\",\"Error\",\"OK\"}", 20, "Error")},
        {"degraded", {{"A", "uint16:3"}},
         want("{3,3}", "{\"NRX_ComputerSystem\",\"A\"}",
              "{\"" + worse + "Degraded\",\"Degraded\"}", 10, "Degraded")},
        {"completed counts as OK", {{"A", "uint16:17"}},
         want("{2,17}", "{\"NRX_ComputerSystem\",\"A\"}", "{\"OK\",\"Complete\"}", 5, "OK")},
        {"non-recoverable folds to error", {{"A", "uint16:7"}},
         want("{6,7}", "{\"NRX_ComputerSystem\",\"A\"}",
              "{\"" + worse + "Error\",\"Non-recoverable error\"}", 20, "Error")},
        {"stopped folds to degraded", {{"A", "uint16:10"}},
         want("{3,10}", "{\"NRX_ComputerSystem\",\"A\"}",
              "{\"" + worse + "Degraded\",\"Stopped\"}", 10, "Degraded")},
        // Every value of the Error and Degraded classes, each alone.
        {"predicted failure is an error", {{"A", "uint16:5"}},
         want("{6,5}", "{\"NRX_ComputerSystem\",\"A\"}",
              "{\"" + worse + "Error\",\"Predicted failure\"}", 20, "Error")},
        {"lost communication is an error", {{"A", "uint16:13"}},
         want("{6,13}", "{\"NRX_ComputerSystem\",\"A\"}",
              "{\"" + worse + "Error\",\"Lost communication\"}", 20, "Error")},
        {"aborted is an error", {{"A", "uint16:14"}},
         want("{6,14}", "{\"NRX_ComputerSystem\",\"A\"}",
              "{\"" + worse + "Error\",\"Aborted\"}", 20, "Error")},
        {"supporting entity in error is an error", {{"A", "uint16:16"}},
         want("{6,16}", "{\"NRX_ComputerSystem\",\"A\"}",
              "{\"" + worse + "Error\",\"Supporting entity in error\"}", 20, "Error")},
        {"stressed is degraded", {{"A", "uint16:4"}},
         want("{3,4}", "{\"NRX_ComputerSystem\",\"A\"}",
              "{\"" + worse + "Degraded\",\"Stressed\"}", 10, "Degraded")},
        {"in service is degraded", {{"A", "uint16:11"}},
         want("{3,11}", "{\"NRX_ComputerSystem\",\"A\"}",
              "{\"" + worse + "Degraded\",\"In service\"}", 10, "Degraded")},
        // An error outweighs a degraded report in either order of the keys.
        {"error over degraded", {{"A", "uint16:14"}, {"B", "uint16:11"}},
         want("{6,14,11}", "{\"NRX_ComputerSystem\",\"A\",\"B\"}",
              "{\"" + worse + "Error\",\"Aborted\",\"In service\"}", 20, "Error")},
        {"degraded then error", {{"A", "uint16:4"}, {"B", "uint16:5"}},
         want("{6,4,5}", "{\"NRX_ComputerSystem\",\"A\",\"B\"}",
              "{\"" + worse + "Error\",\"Stressed\",\"Predicted failure\"}", 20, "Error")},
        {"the other values leave it OK",
         {{"A", "uint16:1"}, {"B", "uint16:8"}, {"C", "uint16:9"}, {"D", "uint16:15"},
          {"E", "uint16:18"}, {"F", "uint16:19"}},
         want("{2,1,8,9,15,18,19}",
              "{\"NRX_ComputerSystem\",\"A\",\"B\",\"C\",\"D\",\"E\",\"F\"}",
              "{\"OK\",\"Other\",\"Starting\",\"Stopping\",\"Dormant\",\"Power mode\","
              "\"Unknown\"}",
              5, "OK")},
        {"unknown values leave it OK", {{"A", "uint16:0"}, {"B", "uint16:12"}, {"C", "uint16:99"}},
         want("{2,0,12,99}", "{\"NRX_ComputerSystem\",\"A\",\"B\",\"C\"}",
              "{\"OK\",\"Unknown\",\"No contact\",\"Unknown\"}", 5, "OK")},
        {"a newer report replaces", {{"A", "uint16:6"}, {"A", "uint16:2"}},
         want("{2,2}", "{\"NRX_ComputerSystem\",\"A\"}", "{\"OK\",\"OK\"}", 5, "OK")},
        {"class names keep their case", {{"a", "uint16:6"}, {"A", "uint16:3"}},
         want("{6,3,6}", "{\"NRX_ComputerSystem\",\"A\",\"a\"}",
              "{\"" + worse + "Error\",\"Degraded\",\"Error\"}", 20, "Error")},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        // Reports stay in the provider between calls, so each case needs a fresh host. Otherwise
        // the classes of earlier cases would turn up in its arrays.
        BaseServerHost h;
        h.data(fullData);
        ASSERT_TRUE(h.load());
        for (auto const &r : c.reports) {
            cimhost::Reply done = h.invoke(
                "PostStatus", {std::string("ClassName=string:") + r.className,
                               std::string("Status=") + r.status});
            EXPECT_EQ(done.rc, CMPI_RC_OK) << done.message;
            // The method's return value is 0 on success, separate from the CMPI return code
            // checked above it.
            EXPECT_EQ(done.lines(), std::vector<std::string>{"value 0"});
        }
        EXPECT_EQ(rollUp(h.computerSystem()), c.shown);
        // The roll-up is read a second time by object path, since enumerating and getting an
        // instance must show the same values.
        cimhost::Reply got = h.get(csPathText());
        // This stops the test before element 0 of an empty reply is read.
        ASSERT_EQ(got.lines().size(), 1u);
        EXPECT_EQ(rollUp(bstest::propertiesOf(got.lines()[0])), c.shown);
    }
}

TEST(BaseServerPostStatus, EachReportIsLoggedWithTheGroupInKeyOrder)
{
    BaseServerHost h;
    h.data(fullData);
    ASSERT_TRUE(h.load());
    EXPECT_EQ(h.invoke("PostStatus", {"ClassName=string:B", "Status=uint16:2"}).rc, CMPI_RC_OK);
    EXPECT_EQ(h.invoke("PostStatus", {"ClassName=string:A", "Status=uint16:6"}).rc, CMPI_RC_OK);
    // The line shows the status as the plain number that was received, not as its description or
    // folded value.
    EXPECT_TRUE(h.log.has(provider, "Received status update from B -> 2"));
    EXPECT_TRUE(h.log.has(provider, "Received status update from A -> 6"));
    // Each pair in the group line is followed by a space, the last one too, so the trailing blank
    // belongs to the expected text.
    EXPECT_TRUE(h.log.has(provider, "Group status now (B, 2) "));
    // A arrived second but is listed first. B's earlier report is still there, which shows that
    // the group accumulates across calls.
    EXPECT_TRUE(h.log.has(provider, "Group status now (A, 6) (B, 2) "));

    // Only the computer system carries the roll-up.
    Properties os = h.only("root/qvq:NRX_OperatingSystem");
    EXPECT_EQ(os.count("OperationalStatusClassNames"), 0u);
    // The report of 6 from A has not touched the operating system's own status.
    EXPECT_EQ(os["OperationalStatus"], "uint16[] = {2}");
}

// ClassName is fetched before Status, so a call lacking both is refused over ClassName. The client
// receives just the argument's name as the message, while the log holds the longer text.
TEST(BaseServerPostStatus, MissingOrMistypedArgumentsAreRefused)
{
    struct Case {
        // The last case sends 65542, which is 65536 + 6. Cut to 16 bits it would become 6 and be
        // recorded as an Error, so the wider type must be refused.
        std::vector<std::string> args;
        char const *message;
        char const *logged;  // the start of the error line
    } const cases[] = {
        {{}, "ClassName", "Error fetching ClassName arg: "},
        {{"Status=uint16:2"}, "ClassName", "Error fetching ClassName arg: "},
        {{"ClassName=uint16:2", "Status=uint16:2"}, "ClassName", "Error fetching ClassName arg: "},
        {{"ClassName=string:A"}, "Status", "Error fetching Status arg: "},
        {{"ClassName=string:A", "Status=string:2"}, "Status", "Error fetching Status arg: "},
        // A wider number is not cut down to 16 bits.
        {{"ClassName=string:A", "Status=uint32:65542"}, "Status", "Error fetching Status arg: "},
    };
    BaseServerHost h;
    h.data(fullData);
    ASSERT_TRUE(h.load());
    for (auto const &c : cases) {
        SCOPED_TRACE(c.message + std::string(" ") + std::to_string(c.args.size()));
        // One host serves the whole table, so the log is emptied to keep an earlier case's error
        // line from satisfying this one.
        h.log.clear();
        cimhost::Reply r = h.invoke("PostStatus", c.args);
        EXPECT_EQ(r.rc, CMPI_RC_ERR_INVALID_PARAMETER);
        EXPECT_EQ(r.message, c.message);
        std::vector<std::string> lines = h.log.from(provider);
        bool logged = false;
        // rfind with position 0 matches only at the start of the line. The text after the prefix
        // is left open.
        for (auto const &l : lines)
            logged = logged || l.rfind(c.logged, 0) == 0;
        EXPECT_TRUE(logged);
    }
    // Nothing was recorded.
    EXPECT_EQ(h.computerSystem()["OperationalStatus"], "uint16[] = {2}");
}

// Another provider reports through the framework's upcall, which the CIM
// server routes to this provider's method.
TEST(BaseServerPostStatus, TheFrameworkUpcallOfAnotherProviderIsCounted)
{
    BaseServerHost h;
    h.data(fullData);
    ASSERT_TRUE(h.load());
    // The test provider has to be loaded as well, because the next call goes to an object of its
    // class and not to the computer system.
    ASSERT_TRUE(h.loadTestProvider());
    std::string const thing =
        "root/qvq:NRX_TestThing.CreationClassName=\"NRX_TestThing\",Name=\"a\"";
    // The arguments are those of the test provider's own method. The class name and level given
    // here must come out of the upcall as the name and status of a report.
    cimhost::Reply r = h.invoke("PostGroupStatus",
                                {"ClassName=string:NRX_TestGroup", "Level=uint16:6"}, thing);
    EXPECT_EQ(r.rc, CMPI_RC_OK) << r.message;
    // The group appears in the roll-up under the name passed in, just as if PostStatus had been
    // invoked directly.
    EXPECT_EQ(rollUp(h.computerSystem()),
              want("{6,6}", "{\"NRX_ComputerSystem\",\"NRX_TestGroup\"}",
                   "{\"" + worse + "Error\",\"Error\"}", 20, "Error"));
    EXPECT_TRUE(h.log.has(provider, "Received status update from NRX_TestGroup -> 6"));
}

// Exactly one argument is required, named EventID or TestIndicationID, of type uint32 and within
// range. The values 100 and 104 are the nearest ones refused on either side of 101 to 103.
TEST(BaseServerSendTestIndication, ArgumentChecks)
{
    struct Case {
        // A wrong count is noticed before the arguments themselves matter: the two-argument case
        // holds two acceptable values and is still refused.
        std::vector<std::string> args;
        char const *message;  // "" for none
    } const cases[] = {
        {{}, ""},
        {{"EventID=uint32:102", "TestIndicationID=uint32:102"}, ""},
        {{"EventID=uint32:100"}, "Invalid value for EventID parameter in SendTestEvent()"},
        {{"EventID=uint32:104"}, "Invalid value for EventID parameter in SendTestEvent()"},
        {{"EventID=uint32:4294967295"}, "Invalid value for EventID parameter in SendTestEvent()"},
        {{"EventID=uint16:102"}, "Invalid type for EventID parameter in SendTestEvent()"},
        {{"EventID=string:102"}, "Invalid type for EventID parameter in SendTestEvent()"},
        {{"TestIndicationID=uint32:99"}, "Invalid value for EventID parameter in SendTestEvent()"},
        {{"TestIndicationID=sint32:101"},
         "Invalid type for TestIndicationID parameter in SendTestEvent()"},
        {{"EventId2=uint32:101"}, "TestIndicationID parameter not found in SendTestEvent()"},
    };
    BaseServerHost h;
    h.data(fullData);
    ASSERT_TRUE(h.load());
    for (auto const &c : cases) {
        SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args[0]);
        h.log.clear();
        cimhost::Reply r = h.invoke("SendTestIndication", c.args);
        EXPECT_EQ(r.rc, CMPI_RC_ERR_INVALID_PARAMETER);
        EXPECT_EQ(r.message, c.message);
        // With a wrong number of arguments the client's message is empty and only the log tells
        // the reason. In the other cases the client and the log get the same text.
        std::string logged = *c.message ? c.message
                                        : "Incorrect number of arguments in SendTestEvent()";
        EXPECT_TRUE(h.log.has(provider, logged));
    }
}

// Either argument name fills the queue. The second call uses 103, a valid number, and still
// returns 3 because the first event is waiting. That is a return value of the method, not a CMPI
// error.
TEST(BaseServerSendTestIndication, OneEventIsQueuedAtATime)
{
    for (char const *first : {"EventID=uint32:102", "TestIndicationID=uint32:101"}) {
        SCOPED_TRACE(first);
        // The queued event would outlive the iteration, so the second argument name needs a host
        // whose queue is empty.
        BaseServerHost h;
        h.data(fullData);
        ASSERT_TRUE(h.load());
        cimhost::Reply queued = h.invoke("SendTestIndication", {first});
        EXPECT_EQ(queued.rc, CMPI_RC_OK) << queued.message;
        ASSERT_EQ(queued.items.size(), 1u);
        // lines() prints only the value, so the type of the return value is checked separately on
        // the raw data.
        EXPECT_EQ(queued.items[0].data().type, CMPI_uint32);
        EXPECT_EQ(queued.lines(), std::vector<std::string>{"value 0"});
        EXPECT_EQ(h.invoke("SendTestIndication", {"EventID=uint32:103"}).lines(),
                  std::vector<std::string>{"value 3"});
    }
}

// "PerformWorkNow" begins with a name the provider does have, so the whole name must match and not
// just its start. The empty name must be refused as well.
TEST(BaseServerMethods, OtherMethodNamesAreNotFound)
{
    BaseServerHost h;
    h.data(fullData);
    ASSERT_TRUE(h.load());
    for (char const *method : {"Identify", "PerformWorkNow", ""}) {
        SCOPED_TRACE(method);
        cimhost::Reply r = h.invoke(method);
        EXPECT_EQ(r.rc, CMPI_RC_ERR_METHOD_NOT_FOUND);
        EXPECT_EQ(r.message, "");
    }
    // The names compare as CIM names, on any path the provider is asked on.
    cimhost::Reply work = h.invoke("performwork", {}, bstest::osPathText("TestVisor"));
    EXPECT_EQ(work.rc, CMPI_RC_OK);
    ASSERT_EQ(work.items.size(), 1u);
    EXPECT_EQ(work.items[0].data().type, CMPI_uint32);
    EXPECT_EQ(work.lines(), std::vector<std::string>{"value 0"});
}

}  // namespace
