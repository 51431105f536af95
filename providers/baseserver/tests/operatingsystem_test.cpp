// NRX_OperatingSystem and its two associations with the computer system as
// a CIM client sees them: the hypervisor's caption and boot time through
// the CIM server, the data library's values, and the association ends.
#include "baseserver_host.h"

#include "CmpiCpp.h"
#include "NRXUtil.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using bstest::BaseServerHost;
using bstest::csPathText;
using bstest::fullData;
using bstest::host;
using bstest::osPathText;
using bstest::Properties;

// Quotes inside the text are not escaped, so this suits only values that contain none.
std::string quoted(std::string const &text) { return "\"" + text + "\""; }

// Takes LocalDateTime out and checks that it is the time of the call.
void expectLocalTimeNow(Properties &p)
{
    // The property changes with the clock, so it is removed from the caller's map. What remains
    // can then be compared as a whole with fixed values.
    std::string v = p["LocalDateTime"];
    p.erase("LocalDateTime");
    // ASSERT leaves only this helper, not the test that called it, so the caller goes on with its
    // own checks after a failure here.
    ASSERT_EQ(v.rfind("datetime = ", 0), 0u) << v;
    unsigned long long usec = 0;
    // Starting from true means the check below passes only if the parser itself recognised a point
    // in time and not an interval.
    bool interval = true;
    // The offset 11 is the length of "datetime = ", which the assertion above has just confirmed.
    ASSERT_TRUE(cimhost::parseDateTime(v.substr(11), usec, interval)) << v;
    EXPECT_FALSE(interval);
    // Both sides become signed before the subtraction. Unsigned operands would wrap to a huge
    // number if the served time were slightly behind.
    long long diff = static_cast<long long>(usec / 1000000) - static_cast<long long>(time(nullptr));
    // The limit allows for a slow run but not for a wrong UTC offset: a shift of one full hour
    // gives about 3600 seconds and fails.
    EXPECT_LT(diff < 0 ? -diff : diff, 3600) << v;
}

TEST(BaseServerOperatingSystem, CaptionAndBootTimeFromTheHypervisor)
{
    BaseServerHost h;
    // The library's caption and boot time are supplied on purpose, so the test shows that the
    // hypervisor's values replace them.
    h.data(fullData + "HostOSCaption=Data caption\nLastBootUpTime=1700000000\n");
    // The spare boot bank is registered first, with a different caption and an older boot time.
    // Taking simply the first instance would therefore be noticed.
    h.hypervisor("alt", "TestVisor 6.7.0 (Alt Boot Bank)", "20200101000000.000000+000");
    // The offset +060 is in minutes, so 01:30 local time is served below as 00:30 UTC with offset
    // +000.
    h.hypervisor("main", "TestVisor 7.0.3 build-1000", "20240301013000.000000+060");
    ASSERT_TRUE(h.load());
    EXPECT_EQ(h.enumNames("root/qvq:NRX_OperatingSystem").lines(),
              std::vector<std::string>{"path " + osPathText("TestVisor")});
    Properties p = h.only("root/qvq:NRX_OperatingSystem");
    expectLocalTimeNow(p);
    Properties const want = {
        {"Caption", "string = \"TestVisor 7.0.3 build-1000\""},
        {"CreationClassName", "string = \"NRX_OperatingSystem\""},
        {"CSCreationClassName", "string = \"NRX_ComputerSystem\""},
        {"CSName", "string = " + quoted(host())},
        {"Description", "string = \"Test hypervisor\""},
        {"ElementName", "string = \"TestVisor\""},
        {"EnabledState", "uint16 = 2"},
        {"HealthState", "uint16 = 5"},
        {"LastBootUpTime", "datetime = 20240301003000.000000+000"},
        {"Name", "string = \"TestVisor\""},
        {"OperationalStatus", "uint16[] = {2}"},
        {"OSType", "uint16 = 39"},
        {"OtherTypeDescription", "string = \"bare metal\""},
        {"PrimaryStatus", "uint16 = 1"},
        {"RequestedState", "uint16 = 0"},
        {"Status", "string = \"OK\""},
        {"StatusDescriptions", "string[] = {\"Operating System is operating properly\"}"},
        {"Version", "string = \"7.0.3\""},
    };
    // Comparing the complete map also catches properties that should not be there.
    EXPECT_EQ(p, want);
    EXPECT_TRUE(h.log.has("NRXBaseServer", "VMware Caption: TestVisor 7.0.3 build-1000, Last Boot "
                                           "Up Time: 20240301013000.000000+060"));
    // Names and an instance have both been requested by now, yet a single upcall is expected, and
    // it goes to another namespace than the provider's own.
    std::vector<std::string> asked;
    for (auto const &u : h.server().upcalls())
        asked.push_back(u.kind + " " + u.path);
    EXPECT_EQ(asked, std::vector<std::string>{
                         "enumInstances root/cimv2:VMware_HypervisorSoftwareIdentity"});
}

// The data's type 1 becomes 39 and 2 becomes 36. An unknown number such as 7, or text that is no
// number, becomes 0 without failing the request.
TEST(BaseServerOperatingSystem, NameAndTypeFromTheData)
{
    struct Case {
        char const *data;
        char const *pathName;
        char const *osType;
        // Without a HostOSName the path still needs its key and uses "undefined", but the instance
        // then has neither Name nor ElementName.
        bool named;
    } const cases[] = {
        {"HostOSName=TestVisor\nOSType=1\n", "TestVisor", "uint16 = 39", true},
        {"HostOSName=TestVisor\nOSType=2\n", "TestVisor", "uint16 = 36", true},
        {"HostOSName=TestVisor\nOSType=7\n", "TestVisor", "uint16 = 0", true},
        {"HostOSName=TestVisor\nOSType=first\n", "TestVisor", "uint16 = 0", true},
        {"OSType=2\n", "undefined", "uint16 = 36", false},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.data);
        BaseServerHost h;
        h.data(c.data);
        ASSERT_TRUE(h.load());
        EXPECT_EQ(h.enumNames("root/qvq:NRX_OperatingSystem").lines(),
                  std::vector<std::string>{"path " + osPathText(c.pathName)});
        Properties p = h.only("root/qvq:NRX_OperatingSystem");
        EXPECT_EQ(p["OSType"], c.osType);
        EXPECT_EQ(p.count("Name"), c.named ? 1u : 0u);
        EXPECT_EQ(p.count("ElementName"), c.named ? 1u : 0u);
        // Neither the data nor a hypervisor instance supplies these, so they must be left out and
        // not served empty.
        for (char const *absent : {"Caption", "LastBootUpTime", "Description", "Version",
                                   "OtherTypeDescription"})
            EXPECT_EQ(p.count(absent), 0u) << absent;
    }
}

// A boot time before 1970 names no CIM datetime: the property is left out
// with a warning, and the instance is still served. The epoch itself is a
// boot time like any other.
TEST(BaseServerOperatingSystem, ABootTimeIsServedFromTheEpochOn)
{
    struct Case {
        char const *seconds;
        // The null pointer selects the absence check below. An empty string could not be told from
        // an expected value.
        char const *served;  // null: left out
        size_t warnings;
    } const cases[] = {
        {"-5", nullptr, 1},
        {"0", "datetime = 19700101000000.000000+000", 0},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.seconds);
        BaseServerHost h;
        h.data(fullData + "LastBootUpTime=" + c.seconds + "\n");
        ASSERT_TRUE(h.load());
        Properties p = h.only("root/qvq:NRX_OperatingSystem");
        if (c.served)
            EXPECT_EQ(p["LastBootUpTime"], c.served);
        else
            EXPECT_EQ(p.count("LastBootUpTime"), 0u);
        // Another time property is still present, so only the refused one was dropped.
        EXPECT_EQ(p.count("LocalDateTime"), 1u);
        // The count is taken for the exact text with this case's seconds. For "0" it must be zero,
        // since the epoch is accepted without a warning.
        EXPECT_EQ(h.log.count("NRXBaseServer:NRX_OperatingSystem",
                              std::string("LastBootUpTime left out: ") + c.seconds +
                                  " seconds is before 1970"),
                  c.warnings);
    }
}

// When the hypervisor's own data cannot be had, the data library's caption
// and boot time stay, and requests still answer.
TEST(BaseServerOperatingSystem, WithoutUsableHypervisorDataTheLibraryValuesStay)
{
    struct Case {
        char const *name;
        // Each row gives the three arguments of h.hypervisor(): an identifier, the caption and the
        // boot time.
        std::vector<std::vector<std::string>> hypervisors;
        // This case registers an instance that would be usable, so only the failing upcall can
        // explain why the library's caption is served.
        bool failUpcall;
        char const *caption;
        char const *warning;  // prefix of the one warning, or null
    } const cases[] = {
        {"no hypervisor instance", {}, false, "Data caption", nullptr},
        {"only the spare boot bank",
         {{"alt", "TestVisor 6.7.0 (Alt Boot Bank)", "20200101000000.000000+000"}},
         false, "Data caption", nullptr},
        {"upcall fails",
         {{"main", "TestVisor 7.0.3", "20240301013000.000000+060"}},
         true, "Data caption", nullptr},
        {"boot time unreadable",
         {{"main", "TestVisor 7.0.3", "yesterday"}},
         false, "TestVisor 7.0.3", "hypervisor boot time \"yesterday\" not read: "},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        BaseServerHost h;
        h.data(fullData + "HostOSCaption=Data caption\nLastBootUpTime=1700000000\n");
        for (auto const &hv : c.hypervisors)
            h.hypervisor(hv[0], hv[1], hv[2]);
        ASSERT_TRUE(h.load());
        // The failure is set up after load() and before the first request, so the provider itself
        // loads normally.
        if (c.failUpcall)
            h.server().failUpcalls("VMware_HypervisorSoftwareIdentity", CMPI_RC_ERR_FAILED,
                                   "no such class");
        Properties p = h.only("root/qvq:NRX_OperatingSystem");
        EXPECT_EQ(p["Caption"], "string = " + quoted(c.caption));
        // 1700000000 seconds is 22:13:20 UTC on 14 November 2023. It is expected even where the
        // hypervisor's caption was taken, because an unreadable boot time does not discard the
        // caption that came with it.
        EXPECT_EQ(p["LastBootUpTime"], "datetime = 20231114221320.000000+000");
        std::vector<std::string> warnings;
        // Other lines from the provider are expected here, so only those that begin like the
        // boot-time warning are collected.
        for (auto const &m : h.log.from("NRXBaseServer"))
            if (m.rfind("hypervisor boot time", 0) == 0)
                warnings.push_back(m);
        if (c.warning) {
            // The size must be certain before element 0 is read.
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0].rfind(c.warning, 0), 0u) << warnings[0];
        } else {
            EXPECT_TRUE(warnings.empty());
        }
        // A request for another class must still be answered after the hypervisor lookup gave
        // nothing usable.
        EXPECT_EQ(h.computerSystem().count("Name"), 1u);
    }
}

// ------------------------------------------------------------ associations

std::string runningOS()
{
    // The operating system is the Antecedent and the computer system the Dependent. The quotes
    // inside the nested paths stay unescaped, since this is compared with the host's printed text.
    return "//" + host() + "/root/qvq:NRX_RunningOS.Antecedent=\"" + osPathText("TestVisor") +
           "\",Dependent=\"" + csPathText() + "\"";
}

std::string installedOS()
{
    // Here the computer system is the group and the operating system the part, so the ends stand
    // in the opposite order to runningOS().
    return "//" + host() + "/root/qvq:NRX_InstalledOS.GroupComponent=\"" + csPathText() +
           "\",PartComponent=\"" + osPathText("TestVisor") + "\"";
}

TEST(BaseServerOperatingSystem, BothAssociationsJoinItToTheComputerSystem)
{
    BaseServerHost h;
    h.data(fullData);
    ASSERT_TRUE(h.load());
    std::vector<std::string> const os{"path " + osPathText("TestVisor")};
    std::vector<std::string> const cs{"path " + csPathText()};
    // Each association is followed from both ends, and each end must return only the opposite one.
    EXPECT_EQ(h.associatorNames(csPathText(), "NRX_RunningOS").lines(), os);
    EXPECT_EQ(h.associatorNames(csPathText(), "NRX_InstalledOS").lines(), os);
    EXPECT_EQ(h.associatorNames(osPathText("TestVisor"), "NRX_RunningOS").lines(), cs);
    EXPECT_EQ(h.associatorNames(osPathText("TestVisor"), "NRX_InstalledOS").lines(), cs);
    // Neither end: nothing, and no upcall for a far end.
    std::string chassis = CmpiCpp::CmpiObjectPath(NRX::NRXUtil::getChassisPath()).str();
    // The chassis is an object neither association refers to. The expected answer is success with
    // no items, not an error.
    cimhost::Reply none = h.associatorNames(chassis, "NRX_RunningOS");
    EXPECT_EQ(none.rc, CMPI_RC_OK);
    EXPECT_TRUE(none.items.empty());

    // A null association class applies no filter, so both associations are returned by one call.
    cimhost::Reply refs = h.referenceNames(osPathText("TestVisor"), nullptr);
    EXPECT_EQ(refs.lines(), (std::vector<std::string>{"path " + installedOS(),
                                                      "path " + runningOS()}));
    // The keys in their fixed order.
    std::vector<std::vector<std::string>> keys;
    // The printed path cannot show the key order: installedOS() has GroupComponent first, while
    // the keys themselves are expected with PartComponent first. They are therefore read from the
    // raw items.
    for (auto const &item : refs.items)
        keys.push_back(bstest::classAndKeys(item));
    // Sorting removes any dependence on which association is returned first. The order of the keys
    // within each entry is not touched and remains under test.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::vector<std::string>>{
                        {"NRX_InstalledOS", "PartComponent", "GroupComponent"},
                        {"NRX_RunningOS", "Antecedent", "Dependent"}}));

    // The two ends are served as reference properties as well as keys, and the instance must carry
    // nothing beyond them.
    EXPECT_EQ(h.enumInstances("root/qvq:NRX_RunningOS").lines(),
              std::vector<std::string>{"instance " + runningOS() +
                                       "\n  Antecedent [ref] = \"" + osPathText("TestVisor") +
                                       "\"\n  Dependent [ref] = \"" + csPathText() + "\""});
    EXPECT_EQ(h.enumInstances("root/qvq:NRX_InstalledOS").lines(),
              std::vector<std::string>{"instance " + installedOS() +
                                       "\n  GroupComponent [ref] = \"" + csPathText() +
                                       "\"\n  PartComponent [ref] = \"" +
                                       osPathText("TestVisor") + "\""});
}

}  // namespace
