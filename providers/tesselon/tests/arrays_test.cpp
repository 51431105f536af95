// The array system and the storage collection over a controller of the
// simulator: the array system's roll-up over the controller's last-seen
// snapshots, its instance, the collection's roll-up and instance, and the
// association of the array system with the computer system.
//
// The default fixture host: controller A with one RAID 5 volume, five
// drives in box 1 and its enclosure.
#include "LoggerCapture.h"
#include "NRXUtil.h"
#include "NRX_ZKArraySystem.h"
#include "NRX_ZKComputerSystemArraySystem.h"
#include "NRX_ZKStorageSpecificCollection.h"
#include "class_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string const ns = "root/qvq";

// What the roll-up reads: the controller's operational status and the
// statuses of its logical drives, enclosure fans and physical drives.
struct Snapshot {
    int controller = 1;  // OK
    // The lists do not share one OK value: a logical drive is OK at 2, and 1 rolls up as unknown,
    // while controllers and physical drives are OK at 1.
    std::vector<int> logicals = {2};
    std::vector<int> fans = {FAN_OK};
    // One entry stands for one drive, so the default shows two drives whatever the fixture host
    // holds.
    std::vector<int> physicals = {1, 1};
};

// Keeps one real logical drive, enclosure and physical drive as templates. A test passes a
// Snapshot to show(), which copies the templates once per wanted status and stores them as the
// controller's last-seen state, then calls manageDynamic() to roll that state up.
class Arrays : public class_test::ClassTest {
protected:
    Arrays()
    {
        a->setLastZKData(data);
        logical = a->getAllLogicalDisks().at(0);
        enclosure = a->getAllEnclosures().at(0);
        physical = a->getAllPhysicalDisks().at(0);
    }
    // Only replaces what the controller last saw; an array system keeps its old status until its
    // next manageDynamic(). All four parts are set on each call, so nothing is left over from an
    // earlier snapshot.
    void show(Snapshot const &s)
    {
        // Works on a copy, so the status set here does not stay in data, while a location or
        // serial number that a test put into data beforehand is carried along.
        TesselonControllerData d = data;
        // The cast lets a case pass a number outside the known statuses, such as 9, to reach the
        // fallback.
        d.setControllerOperationalStatus(static_cast<controllerOperationalStatusEnum>(s.controller));
        a->setLastZKData(d);
        std::vector<TesselonLogicalDisk> logicals;
        for (int status : s.logicals) {
            logicals.push_back(logical);
            logicals.back().setStatus(static_cast<TesselonLogicalDiskStatusEnum>(status));
        }
        // Stored even when the list is empty; that is how the "nothing listed" case gets a
        // controller without drives.
        a->setLastLogicalDisks(logicals);
        std::vector<TesselonEnclosure> enclosures;
        for (int fan : s.fans) {
            enclosures.push_back(enclosure);
            enclosures.back().setFanStatus(static_cast<EnclosureFanStatusTypeEnum>(fan));
        }
        a->setLastAllEnclosures(enclosures);
        std::vector<TesselonPhysicalDisk> physicals;
        for (int status : s.physicals) {
            physicals.push_back(physical);
            physicals.back().setStatus(static_cast<TesselonPhysicalDiskStatusEnum>(status));
        }
        a->setLastAllPhysicalDisks(physicals);
    }

    TesselonLogicalDisk logical;
    TesselonEnclosure enclosure;
    TesselonPhysicalDisk physical;
};

// Each case starts from a new array system (status 2) and rolls up its
// snapshots in turn; the status, text and log lines are those after the
// last roll-up.
TEST_F(Arrays, ArraySystemRollUp)
{
    auto snap = [](int controller, std::vector<int> logicals, std::vector<int> fans,
                   std::vector<int> physicals) {
        Snapshot s;
        s.controller = controller;
        s.logicals = std::move(logicals);
        s.fans = std::move(fans);
        s.physicals = std::move(physicals);
        return s;
    };
    // The default snapshot, with two OK physical drives where most rows below pass one.
    Snapshot const ok;
    // A row appends the two numbers, so changed + "2 New 3" is the full line for a move from OK to
    // degraded.
    std::string const changed = ":NRX_ZKArraySystem Array System status changed. Old: ";
    // The rows fix the precedence: failure (6) beats problem (3), which beats unknown (0), which
    // beats OK (2), so it is not numeric order. With controller 0, logical drive 4, a degraded fan
    // and physical drive 2, the controller gives 6 and the three later problems leave both status
    // and text alone.
    struct Case {
        char const *what;
        // Two entries make a case about change. In "unchanged status keeps its old text" the
        // controller failure gives 6 and the logical drive failure then gives 6 again, so nothing
        // is logged and the text still names the controller.
        std::vector<Snapshot> rollUps;
        // When true, the roll-up logs that indications are enabled, and a status change adds a
        // "Send" line after the change line.
        bool indications;
        int status;
        char const *text;
        std::vector<std::string> changes;  // the lines after "manageDynamic()"
    } const cases[] = {
        {"all OK", {ok}, false, 2, "Array is operating properly", {}},
        {"controller degraded", {snap(2, {2}, {FAN_OK}, {1})}, false, 3,
         "Controller Non-Failure Problem", {changed + "2 New 3"}},
        {"controller removed", {snap(4, {2}, {FAN_OK}, {1})}, false, 2,
         "Array is operating properly", {}},
        {"controller unknown", {snap(0, {2}, {FAN_OK}, {1})}, false, 6, "Controller Failure",
         {changed + "2 New 6"}},
        {"controller error", {snap(3, {2}, {FAN_OK}, {1})}, false, 6, "Controller Failure",
         {changed + "2 New 6"}},
        {"controller status out of the list", {snap(9, {2}, {FAN_OK}, {1})}, false, 6,
         "Controller Failure", {changed + "2 New 6"}},
        {"logical drive failed", {snap(1, {2, 3}, {FAN_OK}, {1})}, true, 6,
         "Logical Drive Failure",
         {changed + "2 New 6", ":NRX_ZKArraySystem Send Array System Status changed indication"}},
        {"logical drive status 4", {snap(1, {4}, {FAN_OK}, {1})}, false, 3,
         "Logical Drive Non-Failure Problem", {changed + "2 New 3"}},
        {"logical drive extended state", {snap(1, {0x8005}, {FAN_OK}, {1})}, false, 3,
         "Logical Drive Non-Failure Problem", {changed + "2 New 3"}},
        {"logical drive other", {snap(1, {1}, {FAN_OK}, {1})}, false, 0, "Array status is Unknown",
         {changed + "2 New 0"}},
        {"unknown logical drive, then a degraded fan", {snap(1, {1}, {FAN_DEGRADED}, {1})}, false,
         3, "Storage Enclosure Non-Failure Problem", {changed + "2 New 3"}},
        {"a problem does not replace a failure", {snap(0, {4}, {FAN_DEGRADED}, {2})}, false, 6,
         "Controller Failure", {changed + "2 New 6"}},
        {"the last failure names it", {snap(0, {3}, {FAN_FAILED}, {1})}, false, 6,
         "Storage Enclosure Failure", {changed + "2 New 6"}},
        {"unknown does not replace a problem", {snap(2, {1}, {FAN_OK}, {1})}, false, 3,
         "Controller Non-Failure Problem", {changed + "2 New 3"}},
        {"rebuilding physical drive", {snap(1, {2}, {FAN_OK}, {1, 32773})}, false, 2,
         "Array is operating properly", {}},
        {"predictive failure", {snap(1, {2}, {FAN_OK}, {1, 2})}, false, 3,
         "Physical Drive Non-Failure Problem", {changed + "2 New 3"}},
        {"physical drive error is never a failure", {snap(1, {2}, {FAN_OK}, {3})}, false, 3,
         "Physical Drive Non-Failure Problem", {changed + "2 New 3"}},
        {"nothing listed", {snap(1, {}, {}, {})}, false, 2, "Array is operating properly", {}},
        {"unchanged status keeps its old text",
         {snap(0, {2}, {FAN_OK}, {1}), snap(1, {3}, {FAN_OK}, {1})}, false, 6,
         "Controller Failure", {}},
        {"a recovery", {snap(1, {3}, {FAN_OK}, {1}), snap(1, {2}, {FAN_OK}, {2})}, true, 3,
         "Physical Drive Non-Failure Problem",
         {changed + "6 New 3", ":NRX_ZKArraySystem Send Array System Status changed indication"}},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        // The controller is shared by all cases but the array system is not, so the old status in
        // a case's first change line is always 2.
        NRX::NRX_ZKArraySystem system(provider, ns, 1, a.get());
        for (Snapshot const &s : c.rollUps) {
            show(s);
            // Cleared before each roll-up, so only the lines of the last one remain to be
            // compared.
            lines.clear();
            system.manageDynamic(c.indications, CmpiCpp::CmpiContext());
        }
        EXPECT_EQ(system.getStatus(), c.status);
        EXPECT_EQ(system.getStatusText(), c.text);
        // This line is expected even when the status did not change.
        std::vector<std::string> expected = {":NRX_ZKArraySystem manageDynamic()"};
        if (c.indications)
            expected.push_back(":NRX_ZKArraySystem indications enabled");
        expected.insert(expected.end(), c.changes.begin(), c.changes.end());
        EXPECT_EQ(lines, expected);
    }
}

TEST_F(Arrays, ArraySystemInstance)
{
    struct Case {
        char const *what;
        // The first byte selects the wording and the third can supply the number: 0x05 with 3
        // gives "Slot 3", 0x10 with 7 gives "External Port 7". The 0x03 row falls back to naming
        // the type itself.
        physloc_t location;
        int controller;
        std::vector<int> logicals;
        // Expected values are in text form, with braces around an array. Health follows the
        // status: 2 gives 5, 3 gives 10, 6 gives 20 and 0 gives 0.
        char const *elementName, *health, *status, *text;
    } const cases[] = {
        {"PCI slot 3", {{0x05, 0, 3, 0, 0, 0, 0, 0}}, 1, {2}, "Tesselon in Slot 3", "5", "{2}",
         "{Array is operating properly}"},
        {"type 0 with other bytes", {{0x10, 0, 7, 0, 0, 0, 0, 0}}, 2, {2},
         "Tesselon External Port 7", "10", "{3}", "{Controller Non-Failure Problem}"},
        {"embedded", {{0x08, 0, 0, 0, 0, 0, 0, 0}}, 3, {2}, "Tesselon Embedded", "20", "{6}",
         "{Controller Failure}"},
        {"unknown status", {{0x03, 0, 0, 0, 0, 0, 0, 0}}, 1, {1}, "Tesselon Location Type 3", "0",
         "{0}", "{Array status is Unknown}"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        // Location and serial number must be in data before show(), which copies data into the
        // controller's snapshot.
        data.setPhysloc(c.location);
        // The blanks inside and around the number are there to be dropped: the name must come out
        // as "ZKS0042".
        data.setControllerSerialNumber(" ZKS 0042 ");
        Snapshot s;
        s.controller = c.controller;
        s.logicals = c.logicals;
        show(s);
        NRX::NRX_ZKArraySystem system(provider, ns, 1, a.get());
        // Without this roll-up the new array system would still report status 2, and the rows that
        // expect 3, 6 or 0 would fail.
        system.manageDynamic(false, CmpiCpp::CmpiContext());
        CmpiCpp::CmpiInstance const i = system.getInstance();
        std::vector<std::string> names;
        for (unsigned int n = 0; n < i.getPropertyCount(); ++n)
            names.push_back(i.getPropertyAt(n).first.str());
        // Compares the whole list, so an added, missing or reordered property fails here even if
        // its value is right.
        EXPECT_EQ(names, (std::vector<std::string>{
                             "CreationClassName", "ElementName", "Name", "NameFormat",
                             "OtherIdentifyingInfo", "IdentifyingDescriptions", "HealthState",
                             "OperationalStatus", "StatusDescriptions", "EnabledDefault",
                             "EnabledState", "RequestedState", "Dedicated"}));
        EXPECT_EQ(text(i, "CreationClassName"), "NRX_ZKArraySystem");
        EXPECT_EQ(text(i, "ElementName"), c.elementName);
        EXPECT_EQ(text(i, "Name"), "ZKS0042");
        EXPECT_EQ(text(i, "NameFormat"), "Other");
        EXPECT_EQ(text(i, "OtherIdentifyingInfo"), "{ZKS0042}");
        EXPECT_EQ(text(i, "IdentifyingDescriptions"), "{Other Vendor Specific Name}");
        EXPECT_EQ(text(i, "HealthState"), c.health);
        EXPECT_EQ(text(i, "OperationalStatus"), c.status);
        EXPECT_EQ(text(i, "StatusDescriptions"), c.text);
        // From here to Dedicated the values are the same in each row, independent of the
        // controller's state.
        EXPECT_EQ(text(i, "EnabledDefault"), "2");
        EXPECT_EQ(text(i, "EnabledState"), "5");
        EXPECT_EQ(text(i, "RequestedState"), "12");
        EXPECT_EQ(text(i, "Dedicated"), "{3,15}");
        // The text form does not show the integer type, so the type is checked separately, for the
        // array through its elements.
        EXPECT_EQ(i.getProperty("HealthState").getType(), CMPI_uint16);
        EXPECT_EQ(i.getProperty("OperationalStatus").getArray().getType(), CMPI_uint16);
        // The path must carry the same cleaned name as the instance, since clients use it as the
        // key.
        CmpiCpp::CmpiObjectPath const path = system.getPath();
        EXPECT_EQ(path.getKey("Name").str(), "ZKS0042");
        EXPECT_EQ(path.getKey("CreationClassName").str(), "NRX_ZKArraySystem");
        EXPECT_EQ(path.getHost().str(), NRX::NRXUtil::getHostName());
    }
}

// Each case rolls up the array systems' stored statuses in turn from a new
// collection.
TEST_F(Arrays, CollectionRollUp)
{
    std::string const degraded =
        "One or more of the Array Controllers are not OK but not failed, one or more of the "
        "Storage Enclosures are not OK but not failed, one or more of the physical drives are not "
        "OK or one or more of the logical drives are not OK but not failed";
    // Physical drives are absent from this text but present in the degraded one, in line with the
    // array system, where a physical drive error gives 3 and never 6.
    std::string const failed =
        "One or more of the Array Controllers have failed, one or more of the Storage Enclosures "
        "have failed, one or more of the logical drives have failed";
    std::string const src = ":NRX_ZKStorageSpecificCollection ";
    struct Case {
        char const *what;
        // An inner list is one roll-up and may be empty, which counts as OK. An unknown system (0)
        // weighs the same as a failed one, so {6} followed by {0, 2} stays at 6 and logs no
        // change.
        std::vector<std::vector<int>> rollUps;  // the array systems' statuses of each roll-up
        bool indications;
        int status;
        std::string description;
        // The first departure from OK is worded "bad" and later ones "change, Old: ... New: ...".
        // An OK roll-up does not use up the first wording: {2} then {3} still logs "bad, 3", while
        // {3} then {2} logs the old and new values.
        std::vector<std::string> changes;  // the lines of the last roll-up after its first
    } const cases[] = {
        {"no array system", {{}}, false, 2, "Storage Arrays are operating properly", {}},
        {"unknown counts as failed", {{0}}, false, 6, failed,
         {src + "Controller Operational Status bad, 6"}},
        {"2 and 3", {{2, 3}}, false, 3, degraded, {src + "Controller Operational Status bad, 3"}},
        {"3 and 6", {{3, 6}}, false, 6, failed, {src + "Controller Operational Status bad, 6"}},
        {"6 and 3", {{6, 3}}, false, 6, failed, {src + "Controller Operational Status bad, 6"}},
        {"OK first keeps the first change to come", {{2}, {2}}, false, 2,
         "Storage Arrays are operating properly", {}},
        {"first change after an OK roll-up", {{2}, {3}}, true, 3, degraded,
         {src + "Controller Operational Status bad, 3",
          src + "Send Controller Operational Status bad, 3"}},
        {"a later change", {{3}, {2}}, true, 2, "Storage Arrays are operating properly",
         {src + "Controller Operational Status change, Old: 3 New: 2",
          src + "Send Controller Operational Status change, Old: 3 New: 2"}},
        {"unchanged logs nothing", {{6}, {0, 2}}, false, 6, failed, {}},
    };
    // Reaches the wanted status through a real roll-up: controller 2 gives 3, controller 3 gives
    // 6, logical drive 1 gives 0, and the default snapshot gives 2. Another number would also
    // produce 2 and fail the check below.
    auto systemAt = [&](int status) {
        Snapshot s;
        if (status == 3)
            s.controller = 2;
        else if (status == 6)
            s.controller = 3;
        else if (status == 0)
            s.logicals = {1};
        show(s);
        // The systems of a list share one controller, and each keeps the status from its own
        // roll-up. For {6, 3} the controller ends up showing 3, yet the collection must answer 6,
        // so it has to use the stored statuses.
        auto system = std::make_unique<NRX::NRX_ZKArraySystem>(provider, ns, 1, a.get());
        system->manageDynamic(false, CmpiCpp::CmpiContext());
        EXPECT_EQ(system->getStatus(), status);
        return system;
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        NRX::NRX_ZKStorageSpecificCollection collection(provider, ns);
        for (std::vector<int> const &statuses : c.rollUps) {
            // Owns the systems for one roll-up only, since the collection gets raw pointers. They
            // are destroyed before getInstance() below, which therefore must not reach back to
            // them.
            std::vector<std::unique_ptr<NRX::NRX_ZKArraySystem>> owned;
            std::vector<NRX::NRX_ZKArraySystem *> systems;
            for (int status : statuses) {
                owned.push_back(systemAt(status));
                systems.push_back(owned.back().get());
            }
            // Drops the lines that systemAt() caused, leaving those of the collection.
            lines.clear();
            collection.manageDynamic(c.indications, CmpiCpp::CmpiContext(), systems);
        }
        std::vector<std::string> expected = {src + "manageDynamic()"};
        if (c.indications)
            expected.push_back(src + "indications enabled");
        expected.insert(expected.end(), c.changes.begin(), c.changes.end());
        EXPECT_EQ(lines, expected);
        CmpiCpp::CmpiInstance const i = collection.getInstance();
        EXPECT_EQ(text(i, "InstanceID"), "NRX_ZKStorageSpecificCollection-1");
        EXPECT_EQ(text(i, "Caption"), "Storage Array Consolidated Status");
        EXPECT_EQ(text(i, "Description"), "Storage Array Consolidated Status");
        EXPECT_EQ(text(i, "ElementName"), "Storage Array Consolidated Status");
        EXPECT_EQ(text(i, "GroupOperationalStatus"), "{" + std::to_string(c.status) + "}");
        EXPECT_EQ(text(i, "GroupStatusDescriptions"), "{" + c.description + "}");
        // With the six values checked above, this rules out an extra property.
        EXPECT_EQ(i.getPropertyCount(), 6u);
    }
}

// A refused blink answers 2; an argument that cannot be taken answers 17
// after its warning, without a blink.
TEST_F(Arrays, ArraySystemIdentifyRefusedOrWithoutDuration)
{
    NRX::NRX_ZKArraySystem system(provider, ns, 1, a.get());
    CmpiCpp::CmpiArgs args = CmpiCpp::CmpiArgs::adopt(cimhost::newArgs());
    // Forgets earlier simulator commands, so the empty log below speaks for Identify alone.
    zksim::clear_log();
    EXPECT_EQ(system.Identify("Identify", args), 17u);
    EXPECT_EQ(zksim::log(), std::vector<std::string>{});
    EXPECT_EQ(lines, (std::vector<std::string>{
                         ":NRX_ZKArraySystem :invokeMethod Identify, failed to extract Duration arg"}));
    // The same argument object now holds a duration. The 30 passed here reaches the blink command
    // as 300.
    args.addArg("Duration", CmpiCpp::CmpiData(30u));
    // Set after the first call, so the answer 17 owes nothing to the fault.
    zksim::add_fault("blink", "A", "result=-1");
    EXPECT_EQ(system.Identify("Identify", args), 2u);
    // A running blink is stopped before the new one is asked for, and the refused command covers
    // all five drives of the fixture.
    EXPECT_EQ(zksim::log(),
              (std::vector<std::string>{"stop_blinking node A",
                                        "blink node A set 0,1,2,3,4 duration 300 fault result=-1"}));
}

// The computer-system end is the association's own copy; the array-system
// end is asked afresh, so a new serial number shows at once.
TEST_F(Arrays, ComputerSystemArraySystemEnds)
{
    data.setControllerSerialNumber("ZKS1");
    a->setLastZKData(data);
    NRX::NRX_ZKArraySystem system(provider, ns, 1, a.get());
    auto computer = std::make_unique<CmpiCpp::CmpiObjectPath>(NRX::NRXUtil::getComputerSystemPath());
    // Taken while the original still exists, to have something to compare with once it is gone.
    CmpiCpp::CmpiObjectPath const computerCopy = *computer;
    auto link = std::make_unique<NRX::NRX_ZKComputerSystemArraySystem>(provider, ns, *computer,
                                                                        &system);
    computer.reset();  // the caller's path is the caller's
    // Given one end, the association answers with the other; both directions are checked.
    EXPECT_EQ(link->getAssociatedPath(system.getPath()).str(), computerCopy.str());
    EXPECT_EQ(link->getAssociatedPath(computerCopy).str(), system.getPath().str());
    data.setControllerSerialNumber("ZKS2");
    // Changing data alone has no effect on the controller; the new serial number counts once it is
    // stored as last seen.
    a->setLastZKData(data);
    CmpiCpp::CmpiObjectPath const path = link->getPath();
    EXPECT_EQ(path.getKey("PartComponent").getObjectPath().getKey("Name").str(), "ZKS2");
    EXPECT_EQ(path.getKey("GroupComponent").getObjectPath().str(), computerCopy.str());
    CmpiCpp::CmpiObjectPath other = system.getPath();
    // Differs from the current array-system path in the name only, so a match on class and host is
    // not enough.
    other.addKey("Name", "ZKS1");  // the old name
    EXPECT_TRUE(link->getAssociatedPath(other).empty());
    // The association goes first while the array system, a local object, lives on; it must not
    // delete the pointer it was given.
    link.reset();
    EXPECT_EQ(system.getPath().getKey("Name").str(), "ZKS2");  // the end is left alone
}

}  // namespace
