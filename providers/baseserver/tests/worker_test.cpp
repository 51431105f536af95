// The provider's worker as the CIM server drives it through "PerformWork":
// the events it raises once indications are on, the indications as they are
// delivered and the traps as the management processor's stand-in received
// them, the switch files, the periodic event (due to the second), the boot
// event of the multi-partition platform, and cleanup's event.
#include "KraCliStandin.h"
#include "baseserver_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>

namespace {

// A day of the provider's clock passes in 8.64 seconds.
int const fastClock = ::setenv("KESTA_TIME_SCALE", "10000", 1);

using bstest::BaseServerHost;
using bstest::fullData;
using bstest::host;
using bstest::Properties;
using bstest::testTrapRecord;

// The log is searched by source. The worker's own lines come under the provider's name, and those
// about sending an event under the sender's longer one, so a search under the wrong name finds
// nothing.
std::string const provider = "NRXBaseServer";
std::string const sender = "NRXBaseServer:NRX_BaseServerIndication";
char const *const trapsFile = "/var/lib/nrx-standin/mpmra-traps.txt";
// An event without a trap has "-1" first and then NULLs, whereas oidsOf pads with empty strings.
// The two forms must not be mixed up, since the properties are compared as text.
std::string const noTrapOids = "string[] = {\"-1\",NULL,NULL,NULL}";

std::string oidsOf(int trap)
{
    // For example, oidsOf(11003) gives 1.3.6.1.4.1.232.0.11003 followed by three empty strings.
    return "string[] = {\"1.3.6.1.4.1.232.0." + std::to_string(trap) + "\",\"\",\"\",\"\"}";
}

// A host with computer-system data and a management processor.
void prepare(BaseServerHost &h, std::string const &extraData = "",
             std::string const &mp = "HostNameResult=0\n")
{
    // The extra lines are simply appended, so each must end with a newline of its own.
    h.data(fullData + extraData);
    // A host without this file behaves as one without a management processor, and its traps fail.
    // A caller's text for mp replaces the default line and is not added to it.
    h.fixture.write("/var/lib/nrx-standin/mpmra.txt", mp);
}

std::string running(Properties const &indication)
{
    std::string id = indication.at("IndicationIdentifier");  // "string = "NRX:<class>:<n>""
    size_t colon = id.rfind(':');
    // Takes what stands between the last colon and the closing quote. For the 17 characters of
    // string = "A:B:42" the last colon is at index 13, so 17 - 13 - 2 = 2 characters are taken
    // from index 14, giving 42.
    return id.substr(colon + 1, id.size() - colon - 2);
}

TEST(BaseServerWorker, NothingIsSentUntilIndicationsAreOn)
{
    BaseServerHost h;
    // This shutdown cause would raise event 200 if indications were on, so the empty delivery
    // below covers an event from the data as well as the queued test event.
    prepare(h, "ShutdownCause=1\n");
    ASSERT_TRUE(h.load());
    // The request is accepted with 0 even while indications are off; the event is only queued.
    EXPECT_EQ(h.invoke("SendTestIndication", {"EventID=uint32:102"}).lines(),
              std::vector<std::string>{"value 0"});
    cimhost::Reply work = h.performWork();
    EXPECT_EQ(work.rc, CMPI_RC_OK);
    EXPECT_EQ(work.lines(), std::vector<std::string>{"value 0"});
    EXPECT_TRUE(h.delivered().empty());
    EXPECT_EQ(h.traps(), "");
    // The run still built the instances.
    EXPECT_EQ(h.log.count(provider, "_cmpiManagedInstanceFactory"), 1u);
    EXPECT_TRUE(h.log.has(provider, "::_backgroundWorker"));
    // With indications off the run does not even create a sender, while the background worker
    // itself was entered.
    EXPECT_FALSE(h.log.has(provider, "Creating BaseServerIndication object"));
}

// The line the blade enclosure manager receives for an alert of this
// provider, on the stand-in's BMC, with the firmware version
// "U30 v2.10" and no network addresses.
std::string managerLine(std::string const &provider, std::string const &eventText)
{
    // The expected line holds the kernel release of the machine the test runs on, so it is asked
    // for here and not written as a constant.
    utsname uts{};
    // An ASSERT would not compile here, because it returns without a value and this function
    // returns a string.
    EXPECT_EQ(uname(&uts), 0);
    // The parameter named provider hides the constant of that name: it is the event row's
    // provider, such as QV_Test, and not the log source. The blank in the firmware version "U30
    // v2.10" must arrive as an underscore, giving U30_v2.10.
    return "--PNAM " + provider + " --EID " + eventText + " --PVER 03.12.50 --OSTYP 39 --OSVER " +
           uts.release + " --EVTTYP 2 --IMD 5 --SGUID " + kracli_standin::Settings{}.systemGuid +
           " --SFWVER U30_v2.10 --SNAM " + host();
}

TEST(BaseServerWorker, FirstActiveRunSendsStartThenTheQueuedTestEvent)
{
    // The recorded calls are compared as a complete list further down, so calls left by an earlier
    // test would break that comparison.
    kracli_standin::reset();
    BaseServerHost h;
    prepare(h, "BiosVersion=U30 v2.10\n");
    ASSERT_TRUE(h.load());
    // Queued before indications are switched on, to show that the event waits and then follows the
    // start event in the first active run.
    EXPECT_EQ(h.invoke("SendTestIndication", {"EventID=uint32:102"}).lines(),
              std::vector<std::string>{"value 0"});
    EXPECT_EQ(h.server().enableIndications().rc, CMPI_RC_OK);
    EXPECT_EQ(h.performWork().lines(), std::vector<std::string>{"value 0"});

    auto d = h.delivered();
    // A fatal check, because d[0] and d[1] are used below and must exist.
    ASSERT_EQ(h.deliveredEvents(), (std::vector<int>{1, 102}));
    for (auto const &one : d) {
        EXPECT_EQ(one.nameSpace, "root/qvq");
        EXPECT_EQ(one.className, "NRX_BaseServerIndication");
        EXPECT_EQ(one.properties.at("AlertingManagedElement"), "string = \"\"");
        EXPECT_EQ(one.properties.at("AlertingElementFormat"), "uint16 = 2");
        EXPECT_EQ(one.properties.at("SystemCreationClassName"), "string = \"NRX_ComputerSystem\"");
    }
    Properties const &started = d[0].properties;
    // The start event has no trap, which shows in two places: the OID list in its no-trap form and
    // the missing TrapID.
    EXPECT_EQ(started.at("IndicationOIDs"), noTrapOids);
    EXPECT_EQ(started.at("Summary"), "string = \"WBEM Providers started \"");
    EXPECT_EQ(started.at("Description"), "string = \"QV Management WBEM Providers have started.\"");
    EXPECT_EQ(started.count("TrapID"), 0u);

    Properties const &test = d[1].properties;
    // The number in the summary must be the one at the end of the same indication's identifier. It
    // is read from the indication, so the test does not depend on where the numbering starts.
    EXPECT_EQ(test.at("Summary"), "string = \"Test Event Id: " + running(test) + "\"");
    EXPECT_EQ(test.at("Description"), "string = \"This is a Warning Test Event. \"");
    EXPECT_EQ(test.at("PerceivedSeverity"), "uint16 = 3");
    EXPECT_EQ(test.at("TrapID"), "sint32 = 11003");
    EXPECT_EQ(test.at("sysName"), "string = \"" + host() + "\"");
    EXPECT_EQ(test.at("vqxHoTrapFlags"), "sint32 = 12");
    EXPECT_EQ(test.at("vqxHoGenericData"), "string = \"QV Test Trap\"");
    EXPECT_EQ(test.at("IndicationOIDs"), oidsOf(11003));
    // Only event 102 leaves a trap record; the start event adds nothing to it.
    EXPECT_EQ(h.traps(), testTrapRecord(12));

    // The sender's own lines for the test event, in order.
    std::vector<std::string> lines = h.log.from(sender);
    // One creation and one destruction line around both events mean that a single sender serves
    // the whole run. The trap's lines come after "Sending indication 102", and the start event has
    // none.
    std::vector<std::string> const wanted = {
        "cxtor", "Creating BaseServer Indication DB", "Send base server indication: 1",
        "Sending indication 1", "Send base server indication: 102", "Sending indication 102",
        "calling sentSnmpTrapPassThrough pass the trap 11003 to Lumo",
        "Sent snmp trap to Lumo 11003", "dxtor"};
    // Other lines of the sender are passed over, but a wanted line is kept each time it occurs. A
    // second "cxtor" or a repeated send would therefore make the lists differ, as would a change
    // of order.
    std::vector<std::string> seen;
    for (auto const &l : lines)
        if (std::find(wanted.begin(), wanted.end(), l) != wanted.end())
            seen.push_back(l);
    EXPECT_EQ(seen, wanted);
    // Both alerts went to the enclosure manager, each with its row's
    // provider and event text; its answers were logged.
    kracli_standin::Calls const manager = kracli_standin::calls();
    // The manager gets the event text of the row and not the event's number: event 102 goes out as
    // "2" under QV_Test.
    EXPECT_EQ(manager.commands, (std::vector<std::string>{managerLine("QV_WBEM", "1"),
                                                          managerLine("QV_Test", "2")}));
    EXPECT_EQ(manager.header, "MPEventGen");
    EXPECT_EQ(h.log.count(sender, "mp_event_gen return value = 0"), 2u);

    // Nothing is repeated.
    EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
    // Both counts stay as they were after a second run: the start event belongs to the first
    // active run, and the queue was emptied by it.
    EXPECT_EQ(h.delivered().size(), 2u);
    EXPECT_EQ(h.traps(), testTrapRecord(12));
}

TEST(BaseServerWorker, EachTestEventHasItsTrapFlags)
{
    struct Case {
        int event;
        int flags;
        char const *description;
    } const cases[] = {
        {101, 8, "This is an Informational Test Event. "},
        {102, 12, "This is a Warning Test Event. "},
        {103, 16, "This is a Critical Test Event. "},
    };
    // One host serves all three rows, so deliveries and trap records pile up and the expected
    // values must grow with them.
    BaseServerHost h;
    prepare(h);
    ASSERT_TRUE(h.load());
    EXPECT_EQ(h.server().enableIndications().rc, CMPI_RC_OK);
    std::string traps;
    // The first row then expects 2 deliveries, the second 3 and the third 4.
    size_t count = 1;  // the start event of the first run
    for (auto const &c : cases) {
        SCOPED_TRACE(c.event);
        EXPECT_EQ(h.invoke("SendTestIndication", {"EventID=uint32:" + std::to_string(c.event)})
                      .lines(),
                  std::vector<std::string>{"value 0"});
        EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
        auto d = h.delivered();
        // Must be fatal, since back() below is only this row's event if exactly one was added.
        ASSERT_EQ(d.size(), ++count);
        EXPECT_EQ(bstest::eventOf(d.back().properties), c.event);
        EXPECT_EQ(d.back().properties.at("Description"),
                  std::string("string = \"") + c.description + "\"");
        EXPECT_EQ(d.back().properties.at("vqxHoTrapFlags"),
                  "sint32 = " + std::to_string(c.flags));
        // The trap record is appended to, never replaced, so after the second row it holds the
        // record with flags 8 followed by the one with flags 12.
        traps += testTrapRecord(c.flags);
        EXPECT_EQ(h.traps(), traps);
    }
}

TEST(BaseServerWorker, ActivatingAFilterSwitchesOnAndOnlyDisablingSwitchesOff)
{
    BaseServerHost h;
    prepare(h);
    ASSERT_TRUE(h.load());
    // Activating a filter is enough here; enableIndications is not called before the first run.
    EXPECT_EQ(h.activateFilter().rc, CMPI_RC_OK);
    EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
    EXPECT_EQ(h.deliveredEvents(), (std::vector<int>{1}));

    // Removing the filter leaves indications on, so the test event 101 queued next is still
    // delivered.
    EXPECT_EQ(h.deactivateFilter().rc, CMPI_RC_OK);
    h.invoke("SendTestIndication", {"EventID=uint32:101"});
    EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
    EXPECT_EQ(h.deliveredEvents(), (std::vector<int>{1, 101}));

    EXPECT_EQ(h.server().disableIndications().rc, CMPI_RC_OK);
    h.invoke("SendTestIndication", {"EventID=uint32:103"});
    // This run must neither send event 103 nor drop it, as the last step expects it to be still in
    // the queue.
    EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
    EXPECT_EQ(h.deliveredEvents(), (std::vector<int>{1, 101}));

    // Switched on again: the queued event goes, the start event does not.
    EXPECT_EQ(h.server().enableIndications().rc, CMPI_RC_OK);
    // The start event is tied to the provider's first active run and not to each switching on, so
    // 1 appears just once in the list.
    EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
    EXPECT_EQ(h.deliveredEvents(), (std::vector<int>{1, 101, 103}));
}

TEST(BaseServerWorker, ShutdownCauseIsReportedOnce)
{
    struct Case {
        // Causes 1 and 2 raise an event with a trap, 3 and 4 an event without one, and 7 raises
        // nothing beyond the start event.
        char const *cause;
        int event;  // 0: none
        int trap;   // 0: none
    } const cases[] = {
        {"1", 200, 6025}, {"2", 201, 6026}, {"3", 203, 0}, {"4", 204, 0}, {"7", 0, 0},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.cause);
        BaseServerHost h;
        prepare(h, std::string("ShutdownCause=") + c.cause + "\n");
        ASSERT_TRUE(h.load());
        EXPECT_EQ(h.server().enableIndications().rc, CMPI_RC_OK);
        EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
        // The second run reads the same data again and must add nothing, which is what makes the
        // report a single one.
        EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
        // Built from the row: cause 2 gives {1, 201}, cause 7 just {1}.
        std::vector<int> want{1};
        if (c.event)
            want.push_back(c.event);
        ASSERT_EQ(h.deliveredEvents(), want);
        // For cause 7 this is the start event, which fits the branch without a trap below.
        Properties const last = h.delivered().back().properties;
        if (c.trap) {
            EXPECT_EQ(last.at("TrapID"), "sint32 = " + std::to_string(c.trap));
            EXPECT_EQ(last.at("vqxHoTrapFlags"), "sint32 = 8");
            EXPECT_EQ(last.at("sysName"), "string = \"" + host() + "\"");
            EXPECT_EQ(last.count("vqxHoGenericData"), 0u);
            EXPECT_EQ(last.at("IndicationOIDs"), oidsOf(c.trap));
            // The record lists two values, the host name with its length and the flags as a 4-byte
            // 8. There is no generic text in it, in line with the missing vqxHoGenericData.
            EXPECT_EQ(h.traps(), "trap " + std::to_string(c.trap) +
                                     " result 0\n  4 1.3.6.1.2.1.1.5 (8) length " +
                                     std::to_string(host().size()) + " \"" + host() +
                                     "\"\n  2 1.3.6.1.4.1.232.11.2.11.1 (11) length 4 8\n");
        } else {
            EXPECT_EQ(last.at("IndicationOIDs"), noTrapOids);
            EXPECT_EQ(last.count("TrapID"), 0u);
            EXPECT_EQ(h.traps(), "");
        }
    }
}

TEST(BaseServerWorker, PostErrorsAreReportedOnceWithTheirCodesAndTexts)
{
    struct Case {
        char const *name;
        char const *data;
        // The three arrays run in parallel, with two entries for each POST code: first the code,
        // of type 3, then its text, of type 1. The codes 3 and 17 with two texts thus give four
        // entries. The values are strings even for the codes.
        char const *names;   // null: no Variable arrays
        char const *types;
        char const *values;
    } const cases[] = {
        {"two codes, two texts",
         "PostErrOccurred=1\nPostErrorCodes=3,17\nPostErrorMessages=Memory error|Fan missing\n",
         "{\"POST Error Code\",\"POST Error String\",\"POST Error Code\",\"POST Error String\"}",
         "{3,1,3,1}", "{\"3\",\"Memory error\",\"17\",\"Fan missing\"}"},
        // A code without its text gets an empty one.
        {"fewer texts than codes",
         "PostErrOccurred=1\nPostErrorCodes=3,17\nPostErrorMessages=Memory error\n",
         "{\"POST Error Code\",\"POST Error String\",\"POST Error Code\",\"POST Error String\"}",
         "{3,1,3,1}", "{\"3\",\"Memory error\",\"17\",\"\"}"},
        {"no codes", "PostErrOccurred=1\n", nullptr, nullptr, nullptr},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        BaseServerHost h;
        prepare(h, c.data);
        ASSERT_TRUE(h.load());
        EXPECT_EQ(h.server().enableIndications().rc, CMPI_RC_OK);
        EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
        EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
        // Fatal because the event at index 1 is read next. The second run above must not have
        // added another 202.
        ASSERT_EQ(h.deliveredEvents(), (std::vector<int>{1, 202}));
        Properties const post = h.delivered()[1].properties;
        if (c.names) {
            EXPECT_EQ(post.at("VariableNames"), std::string("string[] = ") + c.names);
            EXPECT_EQ(post.at("VariableTypes"), std::string("uint16[] = ") + c.types);
            EXPECT_EQ(post.at("VariableValues"), std::string("string[] = ") + c.values);
        } else {
            // Without codes the event is still sent, with its trap, but the arrays are absent and
            // not merely empty.
            EXPECT_EQ(post.count("VariableNames"), 0u);
            EXPECT_EQ(post.count("VariableValues"), 0u);
        }
        EXPECT_EQ(post.at("TrapID"), "sint32 = 6027");
        EXPECT_EQ(post.at("IndicationOIDs"), oidsOf(6027));
        // A search for the text at position 0 only, so this tests how the record starts and leaves
        // the rest of it open.
        EXPECT_EQ(h.traps().rfind("trap 6027 result 0\n", 0), 0u);
        // The start event carries no POST variables.
        EXPECT_EQ(h.delivered()[0].properties.count("VariableNames"), 0u);
    }
}

TEST(BaseServerWorker, AFailedTrapOrDeliveryIsLoggedAndTheRunGoesOn)
{
    {
        SCOPED_TRACE("processor refuses the trap");
        BaseServerHost h;
        // This text replaces the default host name line, so the processor is there but answers the
        // trap with 1.
        prepare(h, "", "TrapResult=1\n");
        ASSERT_TRUE(h.load());
        h.server().enableIndications();
        h.invoke("SendTestIndication", {"EventID=uint32:102"});
        EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
        // The indication is delivered although its trap was refused; the two ways out do not
        // depend on each other.
        EXPECT_EQ(h.deliveredEvents(), (std::vector<int>{1, 102}));
        EXPECT_TRUE(h.log.has(sender, "Failed sending snmp trap to Lumo 11003"));
        EXPECT_EQ(h.traps(), testTrapRecord(12, 1));
    }
    {
        SCOPED_TRACE("no management processor");
        BaseServerHost h;
        // Only the data is written here, not through prepare, so the management processor's file
        // is missing. The sender logs the same failure as for a refused trap.
        h.data(fullData);
        ASSERT_TRUE(h.load());
        h.server().enableIndications();
        h.invoke("SendTestIndication", {"EventID=uint32:101"});
        EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
        EXPECT_EQ(h.deliveredEvents(), (std::vector<int>{1, 101}));
        EXPECT_TRUE(h.log.has(sender, "Failed sending snmp trap to Lumo 11003"));
    }
    {
        SCOPED_TRACE("CIM server refuses the indications");
        BaseServerHost h;
        // Cause 2 gives the run a second event, 201 with trap 6026, next to the start event. That
        // is why two refusals are expected below.
        prepare(h, "ShutdownCause=2\n");
        ASSERT_TRUE(h.load());
        // Has to be set before the run, as the events are tried only once.
        h.server().failUpcalls("NRX_BaseServerIndication", CMPI_RC_ERR_FAILED, "queue full");
        std::string const refused = "indication send failure: CMPI_RC_ERR_FAILED (1): queue full";
        h.server().enableIndications();
        cimhost::Reply work = h.performWork();
        // The caller of "PerformWork" does not learn of the refused deliveries; they show only in
        // the sender's log.
        EXPECT_EQ(work.rc, CMPI_RC_OK);
        EXPECT_EQ(work.lines(), std::vector<std::string>{"value 0"});
        EXPECT_TRUE(h.delivered().empty());
        EXPECT_EQ(h.log.count(sender, refused), 2u);
        // The trap went out before the delivery failed, and neither event
        // is tried again.
        EXPECT_EQ(h.traps().rfind("trap 6026 result 0\n", 0), 0u);
        EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
        // Still two after another run: an event counts as sent once it was tried, even if the CIM
        // server refused it.
        EXPECT_EQ(h.log.count(sender, refused), 2u);
    }
}

// The switch files count only when root owns them.
TEST(BaseServerWorker, SwitchFilesAddHeartbeatsAndATestEvent)
{
    // The files written below belong to the user running the test, so without root the provider
    // would ignore them and the test would fail for no fault of its own.
    if (geteuid() != 0)
        GTEST_SKIP() << "the switch files must be owned by root";
    BaseServerHost h;
    prepare(h);
    h.fixture.write("/tmp/NRX.heartbeats", "");
    ASSERT_TRUE(h.load());
    h.server().enableIndications();
    // Created after loading, unlike the heartbeat file: a running provider looks for it during its
    // run.
    h.fixture.write("/tmp/NRX.test", "");
    EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
    // Within one run the order is start event, heartbeat, test event.
    EXPECT_EQ(h.deliveredEvents(), (std::vector<int>{1, 100, 101}));
    // The test file is used up by the run that acts on it, while the heartbeat file stays and
    // works for each run. The next run therefore adds only another 100.
    EXPECT_FALSE(h.fixture.exists("/tmp/NRX.test"));
    EXPECT_TRUE(h.fixture.exists("/tmp/NRX.heartbeats"));
    // The one trap comes from event 101; heartbeats have none, so the record is unchanged after
    // the second run as well.
    EXPECT_EQ(h.traps(), testTrapRecord(8));

    EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
    EXPECT_EQ(h.deliveredEvents(), (std::vector<int>{1, 100, 101, 100}));
    Properties const beat = h.delivered().back().properties;
    EXPECT_EQ(beat.at("Summary"),
              "string = \"Base Server Heart Beat indication Id:" + running(beat) + "\"");
    EXPECT_EQ(beat.at("IndicationOIDs"), noTrapOids);
    EXPECT_EQ(h.traps(), testTrapRecord(8));
}

// The provider loaded with a periodic event every day and indications on.
bool loadWithDailyEvent(BaseServerHost &h)
{
    prepare(h);
    // Must be in place before loading, because a later change is not noticed without the switch
    // file /tmp/NRX.EVConf.
    h.fixture.write("/var/lib/nrx-standin/evfilters.txt", "IntervalDays=1\n");
    // Handed back as a result, so that the calling test can stop with its own ASSERT.
    if (!h.load())
        return false;
    h.server().enableIndications();
    return true;
}

TEST(BaseServerWorker, PeriodicEventEveryConfiguredDays)
{
    BaseServerHost h;
    ASSERT_TRUE(loadWithDailyEvent(h));
    EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
    // The periodic event is the informational test event 101. It goes out in the first active run
    // without waiting for a day to pass.
    EXPECT_EQ(h.deliveredEvents(), (std::vector<int>{1, 101}));
    EXPECT_TRUE(h.log.has(provider, " EVvalInSec is 86400"));
    EXPECT_TRUE(h.log.has(provider, "Indication is sent for the first time"));
    // Runs at once after the first, well inside the 8.64 seconds that make a day here, so nothing
    // is due.
    EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
    EXPECT_EQ(h.deliveredEvents(), (std::vector<int>{1, 101}));

    // A day later by the provider's clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(8700));
    // The 8700 ms slept count as 87000 seconds at the scale of 10000, which is past the interval
    // of 86400.
    EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
    EXPECT_EQ(h.deliveredEvents(), (std::vector<int>{1, 101, 101}));
    EXPECT_TRUE(h.log.has(provider, " (diff_t >= EVvalInSec) is TRUE, indication is sent"));
    EXPECT_EQ(h.traps(), testTrapRecord(8) + testTrapRecord(8));
    // The interval starts afresh with each send, so a run right after the second event adds no
    // third.
    EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
    EXPECT_EQ(h.deliveredEvents().size(), 3u);
}

// Due once at least the interval has passed, to the second: on a clock
// that moves one step a reading, the run after the first send sees the step
// as the time passed.
TEST(BaseServerWorker, PeriodicEventDueExactlyAtItsInterval)
{
    // The steps lie on both sides of the limit: 86399 seconds are one too few, 86400 are just
    // enough.
    struct Case {
        char const *step;
        std::vector<int> events;
    } const cases[] = {
        {"86399", {1, 101}},
        {"86400", {1, 101, 101}},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.step);
        // Read by the fresh plug-in copy's clock at its first reading.
        struct StepClock {
            explicit StepClock(char const *step) { ::setenv("KESTA_TIME_STEP", step, 1); }
            // Done in a destructor so that the variable is also removed when an ASSERT leaves the
            // test early; otherwise later tests would load with a stepping clock.
            ~StepClock() { ::unsetenv("KESTA_TIME_STEP"); }
        } const stepping(c.step);
        BaseServerHost h;
        ASSERT_TRUE(loadWithDailyEvent(h));
        EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
        // The first run sends the periodic event in either case; this one decides whether the step
        // was long enough for another.
        EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
        EXPECT_EQ(h.deliveredEvents(), c.events);
        EXPECT_TRUE(h.log.has(provider, std::string("Diff time is ") + c.step));
    }
}

TEST(BaseServerWorker, ANewDayCountIsTakenWhenRootAsksForIt)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the switch file must be owned by root";
    BaseServerHost h;
    prepare(h);
    // Zero days means that there is no periodic event at all, so the first run sends only the
    // start event.
    h.fixture.write("/var/lib/nrx-standin/evfilters.txt", "IntervalDays=0\n");
    ASSERT_TRUE(h.load());
    h.server().enableIndications();
    EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
    EXPECT_EQ(h.deliveredEvents(), (std::vector<int>{1}));
    EXPECT_TRUE(h.log.has(provider, "TimeInterval is NOT configured \n"));

    // Changed without the switch file: not seen.
    h.fixture.write("/var/lib/nrx-standin/evfilters.txt", "IntervalDays=2\n");
    EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
    EXPECT_EQ(h.deliveredEvents(), (std::vector<int>{1}));

    h.fixture.write("/tmp/NRX.EVConf", "");
    EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
    // Once an interval is taken up, the event is sent straight away, as for a provider loaded with
    // one. Two days then make 2 * 86400 = 172800 seconds.
    EXPECT_EQ(h.deliveredEvents(), (std::vector<int>{1, 101}));
    // The request is used up by the run, so a further change needs the file to be created again,
    // as is done below.
    EXPECT_FALSE(h.fixture.exists("/tmp/NRX.EVConf"));
    EXPECT_TRUE(h.log.has(provider, "File /tmp/NRX.EVConf is found"));
    EXPECT_TRUE(h.log.has(provider, " _EVval in day is 2"));
    EXPECT_TRUE(h.log.has(provider, " EVvalInSec is 172800"));

    // A failed read switches the periodic event off.
    h.fixture.write("/var/lib/nrx-standin/evfilters.txt", "IntervalDays=2\nIntervalResult=5\n");
    h.fixture.write("/tmp/NRX.EVConf", "");
    // The file still says two days, but the result 5 makes the read fail. The interval becomes 0
    // and the earlier value is not kept.
    EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
    EXPECT_TRUE(h.log.has(provider, "getTimeIntervalEV() failed, rtn is 5"));
    EXPECT_TRUE(h.log.has(provider, " _EVval in day is 0"));
    EXPECT_EQ(h.deliveredEvents(), (std::vector<int>{1, 101}));
}

// On the multi-partition platform the first run reports the hypervisor's
// boot, once per boot: the marker file keeps a later provider from
// reporting it again.
TEST(BaseServerWorker, BootEventOfTheMultiPartitionPlatform)
{
    std::string const marker = "/opt/nrx/os-start-up.txt";
    std::string const markerText =
        "OS boot completed Indication is sent.\n This file is used for sending boot up "
        "indication. Do not delete this file manually. \n";
    struct Case {
        // The first row's time is 01:30 at an offset of 60 minutes, so the event carries 00:30 at
        // offset 0. A missing or unreadable time becomes the start of 1970, and the event is sent
        // all the same.
        char const *name;
        char const *bootTime;  // null: no hypervisor instance
        char const *eventTime;
    } const cases[] = {
        {"boot time from the hypervisor", "20240301013000.000000+060",
         "datetime = 20240301003000.000000+000"},
        {"no boot time", nullptr, "datetime = 19700101000000.000000+000"},
        {"boot time unreadable", "yesterday", "datetime = 19700101000000.000000+000"},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        BaseServerHost h;
        prepare(h);
        // This line is what makes the host count as the multi-partition platform.
        h.fixture.write("/fixture/physloc/physloc.conf", "stormkite yes\n");
        // Creates the directory for the marker; the provider does not create it, as the next test
        // shows.
        h.fixture.write("/opt/nrx/.keep", "");
        if (c.bootTime)
            h.hypervisor("main", "TestVisor 7.0.3", c.bootTime);
        ASSERT_TRUE(h.load());
        h.server().enableIndications();
        EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
        // The boot event comes before the start event, unlike the other events, which follow it.
        ASSERT_EQ(h.deliveredEvents(), (std::vector<int>{4, 1}));
        Properties const boot = h.delivered()[0].properties;
        EXPECT_EQ(boot.at("EventTime"), c.eventTime);
        EXPECT_EQ(boot.at("IndicationOIDs"), noTrapOids);
        EXPECT_EQ(boot.at("Summary"), "string = \"OS boot completed\"");
        EXPECT_TRUE(h.log.has(provider, "IN KITE Section"));
        std::string const bootText = c.bootTime ? c.bootTime : "";
        // The marker ends with the boot time as the hypervisor gave it, not the converted one.
        // Even "yesterday" is written unchanged, and without a hypervisor nothing follows the
        // fixed text.
        EXPECT_EQ(h.fixture.read(marker), markerText + bootText);
        EXPECT_TRUE(h.log.has(provider, "write operation sucessfull,BootUpTime: " + bootText +
                                            " File name: " + marker));
        EXPECT_EQ(h.fixture.read("/var/lib/nrx-standin/computersystem-calls.txt"),
                  "update_os_status\n");
        EXPECT_EQ(h.traps(), "");

        // The next provider on this host finds the marker.
        ASSERT_TRUE(h.load());
        // Indications are switched on anew for the freshly loaded provider, and its deliveries are
        // counted from the beginning, hence {1} and not {4, 1, 1}.
        h.server().enableIndications();
        EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
        EXPECT_EQ(h.deliveredEvents(), (std::vector<int>{1}));
        // Still a single line, so the second provider left the status update out along with the
        // event.
        EXPECT_EQ(h.fixture.read("/var/lib/nrx-standin/computersystem-calls.txt"),
                  "update_os_status\n");
    }
}

TEST(BaseServerWorker, AMarkerThatCannotBeWrittenLetsTheNextProviderReportAgain)
{
    BaseServerHost h;
    prepare(h);
    h.fixture.write("/fixture/physloc/physloc.conf", "stormkite yes\n");
    ASSERT_TRUE(h.load());  // no /opt/nrx on this host
    h.server().enableIndications();
    EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
    // The event does not wait for the marker: it is delivered although the file could not be
    // opened.
    EXPECT_EQ(h.deliveredEvents(), (std::vector<int>{4, 1}));
    EXPECT_TRUE(h.log.has(provider, "Error opening File /opt/nrx/os-start-up.txt"));

    ASSERT_TRUE(h.load());
    h.server().enableIndications();
    EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
    // Only the marker tells a later provider that the boot was reported. Without it the full list
    // {4, 1} comes again.
    EXPECT_EQ(h.deliveredEvents(), (std::vector<int>{4, 1}));
}

TEST(BaseServerCleanup, TerminatingWhileActiveAsksForEventTwoWhichHasNoRow)
{
    {
        SCOPED_TRACE("active");
        BaseServerHost h;
        prepare(h);
        ASSERT_TRUE(h.load());
        h.server().enableIndications();
        EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
        h.server().cleanup(false);  // asks only whether it may unload
        // Asking must have no effect on the sender, or a server that merely checks would set off
        // the closing event.
        EXPECT_FALSE(h.log.has(sender, "No DB record for EventID: 2"));
        EXPECT_EQ(h.server().cleanup(true).rc, CMPI_RC_OK);
        // The sender is asked for event 2 but finds no record for it, so the request ends in this
        // log line and the delivered list stays at {1}.
        EXPECT_TRUE(h.log.has(sender, "No DB record for EventID: 2"));
        EXPECT_EQ(h.deliveredEvents(), (std::vector<int>{1}));
    }
    {
        SCOPED_TRACE("not active");
        BaseServerHost h;
        prepare(h);
        ASSERT_TRUE(h.load());
        h.server().enableIndications();
        EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
        // Switched off after an active run, so what counts is the state at the time of cleanup and
        // not whether events were ever sent.
        h.server().disableIndications();
        EXPECT_EQ(h.server().cleanup(true).rc, CMPI_RC_OK);
        EXPECT_FALSE(h.log.has(sender, "No DB record for EventID: 2"));
    }
}

}  // namespace
