// The controller change monitor over controllers of the simulator, with
// the test CIM server taking its indications and the management processor's
// stand-in its traps: the first-status check, the controller-data pass and
// the disk-vector pass, the thirteen lists each call hands the worker, and
// the tables that choose an alert from a status.
//
// The default fixture host: controller A (slot 3) with a RAID 5 volume on
// drives 0-2, spare 3, drive 4 unassigned, one cage; controller B (slot 1,
// native) with two cages, RAID 50 on drives 0-5 with spare 6, RAID 1 on 8
// and 9, drive 7 over two paths, drive 9 an SSD with a wear gauge.
#include "LoggerCapture.h"
#include "MPMRAStandin.h"
#include "NRXUtil.h"
#include "NRX_ZKArrayController.h"
#include "TesselonChangeMonitorParts.h"
#include "cimhost.h"
#include "controller_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using controller_test::kLunA;
using controller_test::kLunB;
using controller_test::kNodeA;
using controller_test::kNodeB;
using controller_test::startA;
using controller_test::startB;
using NRX::TesselonChangeLists;
using NRX::NRX_ZKArrayController;

// Runs the change monitor, manageDynamic() of a controller object, over simulated controllers and
// compares the indications it sends, the traps it passes on and the lines it logs. A test edits
// the scenario, takes a controller from seen() whose snapshots already match it, builds a monitor
// and uses up its first-status check where that is not the subject. Then change() refreshes the
// controller, clear() forgets earlier output, and the next manageDynamic() shows what that change
// alone causes. The alert tables at the end are tested directly, without a controller.
std::string const source = "NRXTesselon:NRX_ZKArrayController";

// One delivered indication, by the properties the monitor decides.
struct Sent {
    // All six are text, and "" stands for a property that is missing or null. A row with "" for
    // the previous status thus says that the indication carries none.
    std::string cls, event, element, failure, previous, current;
    // Compares the six fields in turn, so an expected indication has to spell out even the ones it
    // leaves empty.
    bool operator==(Sent const &) const = default;
};

// Lets googletest print the fields when a comparison fails. It stands in the namespace of Sent so
// that the lookup by argument type finds it.
std::ostream &operator<<(std::ostream &os, Sent const &s)
{
    return os << "{" << s.cls << " " << s.event << " " << s.element << " " << s.failure << " "
              << s.previous << " " << s.current << "}";
}

CmpiCpp::CmpiData property(CmpiCpp::CmpiInstance const &instance, char const *name)
{
    for (unsigned int i = 0; i < instance.getPropertyCount(); ++i) {
        auto p = instance.getPropertyAt(i);
        if (p.first == CmpiCpp::CmpiName(name))
            return p.second;
    }
    // A property that is not there comes back as default data, which the two readers below treat
    // as null.
    return CmpiCpp::CmpiData();
}

std::string text(CmpiCpp::CmpiInstance const &instance, char const *name)
{
    // A missing property and a null one both become "", so that the callers need no check of their
    // own.
    CmpiCpp::CmpiData const value = property(instance, name);
    return value.isNull() ? "" : value.str();
}

// The value of one of the indication's variables.
std::string variable(CmpiCpp::CmpiInstance const &instance, char const *name)
{
    // Names and values are parallel arrays: the value of a variable stands at the index where its
    // name does.
    CmpiCpp::CmpiData const names = property(instance, "VariableNames");
    CmpiCpp::CmpiData const values = property(instance, "VariableValues");
    // Checked before the arrays are opened, so an indication without variables reads as "" instead
    // of failing the test helper.
    if (names.isNull() || values.isNull() || !names.isArray())
        return "";
    // The loop is bounded by the names, so the values must be at least as many.
    for (unsigned int i = 0; i < names.getArray().getSize(); ++i)
        if (names.getArray().getElementAt(i).str() == name)
            return values.getArray().getElementAt(i).str();
    return "";
}

class Monitor : public controller_test::ControllerTest {
protected:
    // The members are initialized in the order they are declared: the server, then the raw context
    // it makes, then the wrapper around it. Moving the declarations would break this.
    Monitor() : rawCtx_(server.newContext()), ctx(rawCtx_)
    {
        // The provider code sends its indications through this broker, so they arrive at the test
        // server, where sent() reads them.
        NRX::NRXUtil::setBroker(CmpiCpp::CmpiBroker(server.broker()));
        host_.write("/var/lib/nrx-standin/mpmra.txt", "TrapResult=0\n");
        // Keeps the messages of the controller class and drops the others. The sink writes under
        // the same mutex the readers take.
        nrxlog::setSink([this](nrxlog::Record const &r) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (r.source == source)
                log_.push_back(r.message);
        });
        mpmra_standin::setTrapSink([this](mpmra_standin::PassedTrap const &t) {
            std::lock_guard<std::mutex> lock(mutex_);
            traps_.push_back(t.number);
        });
    }
    ~Monitor() override
    {
        // The sinks hold this fixture's address and the broker refers to its server, so both are
        // detached before the members are destroyed. The raw context is released by hand through
        // its own function table.
        mpmra_standin::clearTrapSink();
        nrxlog::clearSink();
        NRX::NRXUtil::setBroker(CmpiCpp::CmpiBroker());
        rawCtx_->ft->release(rawCtx_);
    }

    void edit(std::string const &statements)
    {
        // Starts from the scenario in force, so statements add to what earlier edits left. A table
        // test has to reset the simulator before each row for that reason.
        zksim::Scenario s = zksim::current_scenario();
        std::string error;
        // A failed ASSERT leaves this function but not the test that called it. The scenario is
        // then not installed.
        ASSERT_TRUE(s.apply(statements, error)) << error;
        zksim::install(s);
    }

    // A controller handed out and seen once, with indications off, by a
    // monitor of its own: the snapshots then hold what the controller
    // reads now and the consumed counts are its counts, as after the
    // provider's start. What that pass sent is forgotten.
    std::unique_ptr<TesselonController> seen(TesselonControllerData const &start)
    {
        std::unique_ptr<TesselonController> c = handOut(start);
        // A controller handed out again reads only what its refresh
        // copies; a rescan reads it whole.
        TesselonControllerAddress const address = start.get_controller_address();
        // Counting an event makes the next refresh a rescan, so it has to come before refresh().
        monitor_.count_significant_event(address.get_device_node(),
                                         address.get_lunaddress());
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
        EXPECT_EQ(refresh(*c), 0);
        // The consumed counts stay with the controller, the first-status check with the monitor
        // object. Using a separate object here brings the counts up to date and leaves the test's
        // own monitor with its check unused.
        NRX_ZKArrayController primer(provider, "root/qvq", 1, c.get());
        TesselonChangeLists lists;
        primer.manageDynamic(false, ctx, lists);
        // Some alerts go out even with indications off, so this pass can leave output behind.
        clear();
        return c;
    }

    // The scenario edited and the controller refreshed as a rescan.
    void change(TesselonController &c, char const *node, uint8_t const (&lun)[8],
                std::string const &statements)
    {
        // The order matters: the scenario first, then the event that asks for a rescan, then the
        // refresh that reads the new scenario. Empty statements still raise the count, which one
        // test relies on.
        edit(statements);
        monitor_.count_significant_event(node, lun);
        ASSERT_EQ(refresh(c), 0);
    }

    // This name and the class name joined by a colon make up the source that the log sink filters
    // on.
    Logger provider{"NRXTesselon"};

    std::vector<Sent> sent()
    {
        std::vector<Sent> out;
        auto all = server.deliveredInstances();
        // The server keeps everything it was given. Starting at the mark set by clear() leaves out
        // what came before.
        for (size_t i = deliveredBefore_; i < all.size(); ++i) {
            CmpiCpp::CmpiInstance inst(all[i].data().value.inst);
            // The fields are read out as strings here, so the result does not depend on the
            // instances afterwards.
            out.push_back({inst.getClassName().str(), text(inst, "EventID"),
                           text(inst, "AlertingManagedElement"),
                           variable(inst, "FailureDescription"),
                           text(inst, "DeviceOperationalStatusPrevious"),
                           text(inst, "DeviceOperationalStatus")});
        }
        return out;
    }
    std::vector<unsigned int> traps()
    {
        // Returns a copy made under the lock, so a test can compare it while the sink goes on
        // writing.
        std::lock_guard<std::mutex> lock(mutex_);
        return traps_;
    }
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return log_;
    }
    // The lines that start with one of the prefixes, in order.
    std::vector<std::string> lines(std::vector<std::string> const &prefixes)
    {
        std::vector<std::string> out;
        for (std::string const &l : lines())
            for (std::string const &p : prefixes)
                if (l.rfind(p, 0) == 0) {
                    // A line is taken once even if it starts with two of the prefixes; without the
                    // break it would be listed twice.
                    out.push_back(l);
                    break;
                }
        return out;
    }
    void clear()
    {
        // Indications are not erased but skipped: the mark moves to the end of what has been
        // delivered so far. The lines and traps are this fixture's own and are emptied.
        deliveredBefore_ = server.deliveredInstances().size();
        std::lock_guard<std::mutex> lock(mutex_);
        log_.clear();
        traps_.clear();
    }

    // Declared before the context because the context is made from it, and so also destroyed after
    // the context wrapper.
    cimhost::Server server;
    CMPIContext *rawCtx_;
    CmpiCpp::CmpiContext ctx;
    std::string const host = NRX::NRXUtil::getHostName();

private:
    // Index of the first indication that sent() returns.
    size_t deliveredBefore_ = 0;
    // Guards the two lists below, which the sinks fill. The mark above is used by the test's own
    // calls and is not covered.
    std::mutex mutex_;
    std::vector<std::string> log_;
    std::vector<unsigned int> traps_;
};

// Serial numbers of a list's components, joined by ",".
template <class T>
std::string serials(std::vector<T> const &items)
{
    // Keeps the list's order, so comparing the result checks the order as well as the members. An
    // empty list gives "".
    std::string out;
    for (T const &item : items)
        out += (out.empty() ? "" : ",") + item.getSerialNumber();
    return out;
}

// ---- the first-status check --------------------------------------------------------

// A's controller in bad state: its cache temporarily disabled, its two
// batteries not fully charged; logical drives 0 and 1 failed, drive 3 worn
// out (the controller reads no wear gauge, the drive reports one), the
// cage's fan failed. The library always reads the controller's own status
// as OK, so the test sets Error in the last-seen data the check reads.
constexpr char badA[] = "controller A\n"
                        "set ic.extended_flags 0x00002000\n"
                        "set pws.cache_flags 0x2\n"
                        "set pws.backup_power_kind 2\n"
                        "set pws.battery_count 2\n"
                        "set pws.charged_battery_mask 1\n"
                        "box 1\nset sbp.present_flags 0x01\nset sbp.fault_flags 0x01\n"
                        "pd 3\nset ipd.drive_flags 0x0400\nset ipd.percent_endurance_used 0x80\n"
                        "ld 0\nset status.status 1\n"
                        "ld 1 raid raid0 data 4\nset status.status 1\n";

TEST_F(Monitor, FirstCallReportsEveryComponentInBadStateOnce)
{
    // Edited before the controller is first seen, so the bad states are already in the snapshots.
    // Nothing counts as changed, and what is sent comes from the first-status check alone.
    edit(badA);
    std::unique_ptr<TesselonController> a = seen(startA());
    TesselonControllerData last;
    a->getLastZKData(last);
    last.setControllerStatus(CONTROLLER_STATUS_ERROR);
    // The check reads the last-seen data, so the altered copy has to be put back before
    // manageDynamic() runs.
    a->setLastZKData(last);

    std::string const system = "SystemName=\"ZKS1A0B00117\"";
    auto volume = [&](char const *id) {
        return "//" + host +
               "/root/qvq:NRX_ZKStorageVolume.CreationClassName=\"NRX_ZKStorageVolume\","
               "DeviceID=\"" + id + "\",SystemCreationClassName=\"NRX_ZKArraySystem\"," +
               system;
    };
    std::string const controllerPath =
        "//" + host + "/root/qvq:NRX_ZKArrayController.CreationClassName=\"NRX_ZKArrayController\"," +
        "Name=\"ZKS1A0B00117\"";
    std::string const processorPath =
        "//" + host + "/root/qvq:NRX_ZKStorageEnclosureProcessor.CreationClassName="
                      "\"NRX_ZKStorageEnclosureProcessor\",Name=\"1-1\"";
    std::string const diskPath = "//" + host +
                                 "/root/qvq:NRX_ZKDiskDrive.CreationClassName=\"NRX_ZKDiskDrive\","
                                 "DeviceID=\"ZKSIMZS300SAS-ZKSAP3\",SystemCreationClassName="
                                 "\"NRX_ZKArraySystem\"," + system;

    // A new object whose first-status check is still to come, over a controller whose counts are
    // already consumed.
    NRX_ZKArrayController monitor(provider, "root/qvq", 1, a.get());
    TesselonChangeLists lists;
    monitor.manageDynamic(true, ctx, lists);
    // The order is fixed: the controller with its cache and battery, then enclosures, logical
    // disks and physical disks. Event numbers of the parts carry a hundred for their kind, while
    // the log line has the bare number: the enclosure's 306 is logged as "Send Indication 6", a
    // volume's 102 as 2 and the disk's 206 as 6.
    EXPECT_EQ(sent(),
              (std::vector<Sent>{
                  {"NRX_TesselonCntlrIndication", "2", controllerPath, "ControllerStateChange", "", ""},
                  {"NRX_TesselonIndication", "10", controllerPath, "ControllerCacheStateChange", "", ""},
                  {"NRX_TesselonIndication", "7", controllerPath, "ControllerBatteryStateChange", "", ""},
                  {"NRX_TesselonStorageEnclosureIndication", "306", processorPath, "", "", ""},
                  {"NRX_TesselonStorageVolumeIndication", "102", volume("af63fc4c860222ec5a4b4c4400000000"),
                   "LogicalVolumeStateChange", "", "{6}"},
                  {"NRX_TesselonStorageVolumeIndication", "102", volume("af63fc4c860222ec5a4b4c4400000001"),
                   "LogicalVolumeStateChange", "", "{6}"},
                  {"NRX_TesselonDiskDriveIndication", "206", diskPath, "DiskDriveStatusChange", "", ""},
              }));
    // Six traps for seven indications. The enclosure gives 8029, the two volumes 3034 each and the
    // disk 3049, so the three controller alerts pass on just two, 3015 and 3038.
    EXPECT_EQ(traps(), (std::vector<unsigned int>{3015, 3038, 8029, 3034, 3034, 3049}));
    EXPECT_EQ(lines({"ControllerPath", "send ", "Send ", "ZK Physical", "after first"}),
              (std::vector<std::string>{
                  "ControllerPath: " + controllerPath,
                  "send controller ZKS1A0B00117 operational status not OK",
                  "Send Indication 2", "Send Indication 10", "Send Indication 7",
                  "send ZK Enclosure 0 Status bad indication Error (6)", "Send Indication 6",
                  "send ZK Logical af63fc4c860222ec5a4b4c4400000000 Disk Status bad indication Failed (3)",
                  "Send Indication 2",
                  "send ZK Logical af63fc4c860222ec5a4b4c4400000001 Disk Status bad indication Failed (3)",
                  "Send Indication 2",
                  "ZK Physical Disk ZKSAP3 Status not OK: SSD Wear Out (32774)",
                  "Send Indication 6", "after first_status check"}));

    // Once only.
    clear();
    // The components are still in bad state, but the check has been used. Its closing line is
    // logged again all the same, so that line does not show that anything was checked.
    monitor.manageDynamic(true, ctx, lists);
    EXPECT_EQ(sent(), std::vector<Sent>{});
    EXPECT_EQ(lines({"ControllerPath", "after first"}),
              std::vector<std::string>{"after first_status check"});
}

// The check is used up whatever it finds; what it reports depends on the
// indication switch and the controller's operational status.
TEST_F(Monitor, FirstCallSendsOnlyWithIndicationsAndControllerAlertsOnlyWhenNotOK)
{
    // Events 2, 10 and 7 are the controller's own. They go out for Degraded but not for OK or
    // Removed, while the enclosure, volume and disk alerts do not depend on that status.
    struct Case {
        char const *what;
        bool indications;
        controllerOperationalStatusEnum status;
        std::vector<std::string> events;
    } const cases[] = {
        {"indications off", false, CONTROLLER_OPSTATUS_DEGRADED, {}},
        {"degraded", true, CONTROLLER_OPSTATUS_DEGRADED, {"2", "10", "7", "306", "102", "102", "206"}},
        {"OK", true, CONTROLLER_OPSTATUS_OK, {"306", "102", "102", "206"}},
        {"removed", true, CONTROLLER_OPSTATUS_REMOVED, {"306", "102", "102", "206"}},
    };
    edit(badA);
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TesselonController> a = seen(startA());
        TesselonControllerData last;
        a->getLastZKData(last);
        last.setControllerStatus(CONTROLLER_STATUS_ERROR);
        // The status stays Error in every row, so the operational status set below is what makes
        // the rows differ.
        last.setControllerOperationalStatus(c.status);
        a->setLastZKData(last);
        NRX_ZKArrayController monitor(provider, "root/qvq", 1, a.get());
        TesselonChangeLists lists;
        monitor.manageDynamic(c.indications, ctx, lists);
        std::vector<std::string> events;
        for (Sent const &s : sent())
            events.push_back(s.event);
        EXPECT_EQ(events, c.events);
        // Enabling indications later does not bring the check back.
        clear();
        // In the first row nothing was sent and the bad states are still there. That nothing comes
        // now either shows that a call with indications off uses up the check too.
        monitor.manageDynamic(true, ctx, lists);
        EXPECT_EQ(sent(), std::vector<Sent>{});
    }
}

// ---- the controller-data pass -----------------------------------------------------

// A controller whose counts were never consumed: both passes run and log
// the consumed value as the signed number -1.
TEST_F(Monitor, CountsNeverConsumedAreLoggedAsMinusOne)
{
    // handOut() and not seen(): no earlier pass has consumed the counts, so the monitor meets them
    // in their initial state.
    std::unique_ptr<TesselonController> a = handOut(startA());
    NRX_ZKArrayController monitor(provider, "root/qvq", 1, a.get());
    TesselonChangeLists lists;
    monitor.manageDynamic(false, ctx, lists);
    EXPECT_EQ(lines({"Controller Data count changed", "Disk vector count changed"}),
              (std::vector<std::string>{"Controller Data count changed: Old: -1 New: 1",
                                        "Disk vector count changed: Old: -1 New: 1"}));
}

TEST_F(Monitor, ControllerDataChangesAreLoggedAndReported)
{
    // The indication switch stops the operational status alert, events 1 and 2, together with its
    // "send controller" line. The cache, battery and encryption alerts ignore it: with the switch
    // off, the charged battery still sends 6, but nothing for Degraded to OK. A null change means
    // no refresh at all, which leaves even the first line out; a changed cache size gives that
    // line and no more.
    struct Case {
        char const *what, *start, *change;
        bool indications;
        std::vector<std::string> lines;  // from "Controller data changed" on
        std::vector<std::string> events;
    } const cases[] = {
        {"the cache back on: the bus count's row too",
         "controller A\nset pws.cache_flags 0x2", "controller A\nset pws.cache_flags 0x1", true,
         {"Controller data changed",
          "ZK ZKS1A0B00117 Data Op Status Change Old: Degraded (2), New: OK (1)",
          "send controller operational status changed indication", "Send Indication 1",
          "ZK ZKS1A0B00117 Data Cache Status Change Old: Temporarily Disabled (2), New: OK (1)",
          "Send Indication 9",
          "ZK ZKS1A0B00117 Data Number of SCSI Buses Change Old: 0, New: 0",
          "ZK ZKS1A0B00117 Data Cache State Change Old: Wrong Cache Board Attached (11), New: OK "
          "(1)"},
         {"1", "9"}},
        {"the battery charged, indications off",
         "controller A\nset pws.backup_power_kind 2\nset pws.battery_count 2\n"
         "set pws.charged_battery_mask 1",
         "controller A\nset pws.charged_battery_mask 3", false,
         {"Controller data changed",
          "ZK ZKS1A0B00117 Data Op Status Change Old: Degraded (2), New: OK (1)",
          "ZK ZKS1A0B00117 Data Battery Status Change Old: Not Fully Charged (3), New: OK (1)",
          "Send Indication 6"},
         {"6"}},
        {"the battery failing: Error",
         "controller A\nset pws.backup_power_kind 2\nset pws.battery_count 2\n"
         "set pws.charged_battery_mask 3",
         "controller A\nset pws.failed_battery_mask 3", true,
         {"Controller data changed",
          "ZK ZKS1A0B00117 Data Op Status Change Old: OK (1), New: Error (3)",
          "send controller operational status changed indication", "Send Indication 2",
          "ZK ZKS1A0B00117 Data Battery Status Change Old: OK (1), New: Failed (2)",
          "Send Indication 8"},
         {"2", "8"}},
        // The cache alerts go out with indications off too.
        {"the cache temporarily disabled, indications off", "",
         "controller A\nset pws.cache_flags 0x2", false,
         {"Controller data changed",
          "ZK ZKS1A0B00117 Data Op Status Change Old: OK (1), New: Degraded (2)",
          "ZK ZKS1A0B00117 Data Cache Status Change Old: OK (1), New: Temporarily Disabled (2)",
          "Send Indication 10",
          "ZK ZKS1A0B00117 Data Number of SCSI Buses Change Old: 0, New: 0",
          "ZK ZKS1A0B00117 Data Cache State Change Old: OK (1), New: Wrong Cache Board Attached "
          "(11)"},
         {"10"}},
        {"the cache permanently disabled, indications off", "",
         "controller A\nset pws.cache_flags 0x4", false,
         {"Controller data changed",
          "ZK ZKS1A0B00117 Data Op Status Change Old: OK (1), New: Error (3)",
          "ZK ZKS1A0B00117 Data Cache Status Change Old: OK (1), New: Permanently Disabled (3)",
          "Send Indication 11",
          "ZK ZKS1A0B00117 Data Number of SCSI Buses Change Old: 0, New: 0",
          "ZK ZKS1A0B00117 Data Cache State Change Old: OK (1), New: Wrong Cache Board Attached "
          "(11)"},
         {"11"}},
        {"the cache not configured, indications off", "", "controller A\nset pws.cache_flags 0x0",
         false,
         {"Controller data changed",
          "ZK ZKS1A0B00117 Data Cache Status Change Old: OK (1), New: Not Configured (4)",
          "Send Indication 12",
          "ZK ZKS1A0B00117 Data Number of SCSI Buses Change Old: 0, New: 0"},
         {"12"}},
        {"the cache back on, indications off", "controller A\nset pws.cache_flags 0x2",
         "controller A\nset pws.cache_flags 0x1", false,
         {"Controller data changed",
          "ZK ZKS1A0B00117 Data Op Status Change Old: Degraded (2), New: OK (1)",
          "ZK ZKS1A0B00117 Data Cache Status Change Old: Temporarily Disabled (2), New: OK (1)",
          "Send Indication 9",
          "ZK ZKS1A0B00117 Data Number of SCSI Buses Change Old: 0, New: 0",
          "ZK ZKS1A0B00117 Data Cache State Change Old: Wrong Cache Board Attached (11), New: OK "
          "(1)"},
         {"9"}},
        // The encryption alerts likewise; a failed self-test or NVRAM also
        // makes the controller's status Error.
        {"the encryption self-test failing, indications off", "controller A\nset ic.encryption_support 1",
         "controller A\nset ic.encryption_flags 0x8", false,
         {"Controller data changed",
          "ZK ZKS1A0B00117 Data Op Status Change Old: OK (1), New: Error (3)",
          "ZK ZKS1A0B00117 Data Encrypt Self Test Status Change Old: 2, New: 3",
          "Send Indication 14"},
         {"14"}},
        {"the encryption self-test passing again: no alert",
         "controller A\nset ic.encryption_support 1\nset ic.encryption_flags 0x8",
         "controller A\nset ic.encryption_flags 0x0", false,
         {"Controller data changed",
          "ZK ZKS1A0B00117 Data Op Status Change Old: Error (3), New: OK (1)",
          "ZK ZKS1A0B00117 Data Encrypt Self Test Status Change Old: 3, New: 2"},
         {}},
        {"the CSP NVRAM failing", "controller A\nset ic.encryption_support 1",
         "controller A\nset ic.encryption_flags 0x10", true,
         {"Controller data changed",
          "ZK ZKS1A0B00117 Data Op Status Change Old: OK (1), New: Error (3)",
          "send controller operational status changed indication", "Send Indication 2",
          "ZK ZKS1A0B00117 Data Encrypt CSPNvram Status Change Old: 1, New: 3",
          "Send Indication 16"},
         {"2", "16"}},
        {"the CSP NVRAM back to OK, indications off",
         "controller A\nset ic.encryption_support 1\nset ic.encryption_flags 0x10",
         "controller A\nset ic.encryption_flags 0x0", false,
         {"Controller data changed",
          "ZK ZKS1A0B00117 Data Op Status Change Old: Error (3), New: OK (1)",
          "ZK ZKS1A0B00117 Data Encrypt CSPNvram Status Change Old: 3, New: 1",
          "Send Indication 15"},
         {"15"}},
        {"only the cache size", "", "controller A\nset pws.cache_size_mib 1024", true,
         {"Controller data changed"}, {}},
        {"nothing refreshed", "", nullptr, true, {}, {}},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        // Edits pile up on the current scenario, so without the reset a row would inherit the
        // flags of the rows before it.
        zksim::reset();
        edit(c.start);
        std::unique_ptr<TesselonController> a = seen(startA());
        NRX_ZKArrayController monitor(provider, "root/qvq", 1, a.get());
        TesselonChangeLists lists;
        // This pass also takes what the start scenario would report as bad, so it does not mix
        // with the change.
        monitor.manageDynamic(c.indications, ctx, lists);  // the first-status check goes
        clear();
        // Without a refresh the data count stays at its consumed value, and the pass does not
        // compare the data.
        if (c.change)
            change(*a, kNodeA, kLunA, c.change);
        monitor.manageDynamic(c.indications, ctx, lists);
        std::vector<std::string> got;
        bool on = false;
        for (std::string const &l : lines()) {
            // Stays true once the first line has been seen, which cuts off what is logged before
            // it. The line tested below ends the range and is not collected itself.
            on = on || l == "Controller data changed";
            if (l == "after controller check")
                break;
            if (on)
                got.push_back(l);
        }
        EXPECT_EQ(got, c.lines);
        std::vector<std::string> events;
        for (Sent const &s : sent())
            events.push_back(s.event);
        EXPECT_EQ(events, c.events);
        // The change is stored: the next pass finds nothing.
        clear();
        // Repeats the pass without a refresh. If the first one had not stored the new data and
        // count, the same change would be reported twice.
        monitor.manageDynamic(c.indications, ctx, lists);
        EXPECT_EQ(sent(), std::vector<Sent>{});
        EXPECT_EQ(lines({"Controller Data", "Disk vector", "Controller data"}),
                  std::vector<std::string>{});
        // The two counts being equal is what makes a later pass skip the comparison.
        EXPECT_EQ(a->getConsumedControllerDataCount(), a->getControllerDataCount());
    }
}

// The bus count shares the cache status's change bit: a change of the
// count alone reports the cache status as it is. The simulated boards are
// all serial-attached, whose bus count reads 0, so the count changes in
// the last-seen data.
TEST_F(Monitor, OnlyTheBusCountChangedReportsTheCacheStatus)
{
    edit("controller A\nset pws.cache_flags 0x2");
    std::unique_ptr<TesselonController> a = seen(startA());
    NRX_ZKArrayController monitor(provider, "root/qvq", 1, a.get());
    TesselonChangeLists lists;
    monitor.manageDynamic(true, ctx, lists);
    // Changes nothing in the scenario, but the rescan raises the data count. Without it the
    // monitor would not compare the data, and the altered bus count would go unnoticed.
    change(*a, kNodeA, kLunA, "");
    TesselonControllerData last;
    a->getLastZKData(last);
    // Set after the refresh and before the pass: the last-seen data says 3, the fresh data 0, and
    // nothing else differs.
    last.setNumberOfSCSIBuses(3);
    a->setLastZKData(last);
    clear();
    monitor.manageDynamic(true, ctx, lists);
    // Old and new cache status are the same, and alert 10 still goes out, because the shared bit
    // is set and Temporarily Disabled selects that alert.
    EXPECT_EQ(lines({"Controller data", "ZK ZKS1A0B00117 Data", "Send "}),
              (std::vector<std::string>{
                  "Controller data changed",
                  "ZK ZKS1A0B00117 Data Cache Status Change Old: Temporarily Disabled (2), New: "
                  "Temporarily Disabled (2)",
                  "Send Indication 10",
                  "ZK ZKS1A0B00117 Data Number of SCSI Buses Change Old: 3, New: 0"}));
    // Stops the test here if nothing was sent, before the first element is read.
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].event, "10");
    EXPECT_EQ(sent()[0].failure, "ControllerCacheStateChange");
}

// ---- the disk-vector pass -----------------------------------------------------------

// What the lists hold after a rescan of B, by serial numbers.
TEST_F(Monitor, TheListsTellWhatCameWentAndChanged)
{
    // A disk lands in the list for its kind of change and not in several: the new drive 12 of a
    // new logical disk is new but not configuration-changed. Drive 7 is configuration-changed when
    // it becomes a spare and path-changed when it loses a path, while spare 6 taken into use is
    // spare-changed. Removing logical disk 1 leaves the physical disk lists empty.
    struct Case {
        char const *what, *change;
        // new, removed and path-changed enclosures; new and removed logical
        // disks; new, removed, configuration-, spare- and path-changed disks
        std::string newE, removedE, pathE, newL, removedL, newP, removedP, configP, spareP, pathP;
    } const cases[] = {
        {"nothing changed", "controller B", "", "", "", "", "", "", "", "", "", ""},
        {"a disk removed, one added", "controller B\nremove pd 4\npd 12",
         "", "", "", "", "", "ZKSBP12", "ZKSBP4", "", "", ""},
        {"a box added", "controller B\nbox 3\nset sbp.port 2E\nset sbp.path_ports 2E",
         "ZKSBB3", "", "", "", "", "", "", "", "", ""},
        {"a box removed", "controller B\nremove box 2", "", "ZKSBB2", "", "", "", "", "", "", "", ""},
        {"a logical disk removed", "controller B\nremove ld 1",
         "", "", "", "", "af63ff4c860228055a4b4c4400000001", "", "", "", "", ""},
        {"drive 7 made a spare", "controller B\npd 7\nset ipd.config_flags 0x40",
         "", "", "", "", "", "", "", "ZKSBP7", "", ""},
        {"a new logical disk on a new disk", "controller B\npd 12\nld 2 raid raid0 data 12",
         "", "", "", "af63ff4c860228055a4b4c4400000002", "", "ZKSBP12", "", "", "", ""},
        {"drive 7 down to one path", "controller B\npd 7\nset ipd.path_present 0x01",
         "", "", "", "", "", "", "", "", "", "ZKSBP7"},
        {"spare 6 taken in use", "controller B\nld 0\nactive-spares 6",
         "", "", "", "", "", "", "", "", "ZKSBP6", ""},
        {"box 2 on another port", "controller B\nbox 2\nset sbp.path_ports 2E",
         "", "", "ZKSBB2", "", "", "", "", "", "", ""},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        zksim::reset();
        std::unique_ptr<TesselonController> b = seen(startB());
        NRX_ZKArrayController monitor(provider, "root/qvq", 2, b.get());
        TesselonChangeLists lists;
        // Uses up the first-status check before the change, so that the pass below deals with the
        // change alone.
        monitor.manageDynamic(false, ctx, lists);
        change(*b, kNodeB, kLunB, c.change);
        // Emptied so that what the lists hold afterwards comes from the one pass that follows.
        lists.clear();
        monitor.manageDynamic(true, ctx, lists);
        EXPECT_EQ(serials(lists.newEnclosures), c.newE);
        EXPECT_EQ(serials(lists.removedEnclosures), c.removedE);
        EXPECT_EQ(serials(lists.pathChangedEnclosures), c.pathE);
        EXPECT_EQ(serials(lists.newLogicalDisks), c.newL);
        EXPECT_EQ(serials(lists.removedLogicalDisks), c.removedL);
        EXPECT_EQ(serials(lists.newPhysicalDisks), c.newP);
        EXPECT_EQ(serials(lists.removedPhysicalDisks), c.removedP);
        EXPECT_EQ(serials(lists.configChangedPhysicalDisks), c.configP);
        EXPECT_EQ(serials(lists.spareChangedPhysicalDisks), c.spareP);
        EXPECT_EQ(serials(lists.pathChangedPhysicalDisks), c.pathP);
        // The current lists are the fresh ones, and what is stored: a pass
        // without a refresh hands out the same and finds nothing.
        std::string const enclosures = serials(lists.enclosures),
                          logicals = serials(lists.logicalDisks),
                          physicals = serials(lists.physicalDisks);
        clear();
        lists.clear();
        monitor.manageDynamic(true, ctx, lists);
        EXPECT_EQ(serials(lists.enclosures), enclosures);
        EXPECT_EQ(serials(lists.logicalDisks), logicals);
        EXPECT_EQ(serials(lists.physicalDisks), physicals);
        // The four texts are joined so that one comparison with "" covers them.
        EXPECT_EQ(serials(lists.newPhysicalDisks) + serials(lists.removedPhysicalDisks) +
                      serials(lists.newEnclosures) + serials(lists.newLogicalDisks),
                  "");
        // No line about the vector count and none about a component: the pass ended its comparison
        // at the count.
        EXPECT_EQ(lines({"Disk vector", "ZK "}), std::vector<std::string>{});
        EXPECT_EQ(sent(), std::vector<Sent>{});
    }
}

// A call that lists the disks afresh also hands the disks and logical
// disks as the pass before left them; one that does not hands the
// snapshots as the current lists, which are the previous ones as well.
TEST_F(Monitor, TheListsKeepTheDisksOfThePassBefore)
{
    std::unique_ptr<TesselonController> b = seen(startB());
    NRX_ZKArrayController monitor(provider, "root/qvq", 2, b.get());
    TesselonChangeLists lists;
    monitor.manageDynamic(false, ctx, lists);
    EXPECT_FALSE(lists.listedAfresh);
    // Compares addresses, not contents: without a fresh listing the accessor returns the current
    // list itself, so no second copy exists.
    EXPECT_EQ(&lists.previousPhysicalDisks(), &lists.physicalDisks);
    EXPECT_EQ(&lists.previousLogicalDisks(), &lists.logicalDisks);
    // Kept as text because the lists are cleared and filled again before the comparison.
    std::string const physicals = serials(lists.physicalDisks);
    std::string const logicals = serials(lists.logicalDisks);
    std::string const gone = "af63ff4c860228055a4b4c4400000001";
    // Makes sure the two disks are there to begin with. Otherwise the later checks that they are
    // missing would pass for the wrong reason.
    ASSERT_NE(physicals.find("ZKSBP4"), std::string::npos);
    ASSERT_NE(logicals.find(gone), std::string::npos);

    change(*b, kNodeB, kLunB, "controller B\nremove ld 1\nremove pd 4");
    lists.clear();
    monitor.manageDynamic(false, ctx, lists);
    EXPECT_TRUE(lists.listedAfresh);
    EXPECT_EQ(serials(lists.removedPhysicalDisks), "ZKSBP4");
    EXPECT_EQ(serials(lists.removedLogicalDisks), gone);
    // The previous lists are complete, with the removed disks in their old places, and are not
    // lists of differences.
    EXPECT_EQ(serials(lists.previousPhysicalDisks()), physicals);
    EXPECT_EQ(serials(lists.previousLogicalDisks()), logicals);
    EXPECT_EQ(serials(lists.physicalDisks).find("ZKSBP4"), std::string::npos);
    EXPECT_EQ(serials(lists.logicalDisks).find(gone), std::string::npos);
    // The gone logical disk still has the members it had.
    int const at = findLogicalDiskInVector(gone, lists.previousLogicalDisks());
    // The search returns -1 for no match, which would turn into a huge index in the cast below.
    ASSERT_NE(at, -1);
    // A reference into the previous list, good until the lists are cleared further down.
    TesselonLogicalDisk const &before = lists.previousLogicalDisks()[static_cast<size_t>(at)];
    EXPECT_FALSE(before.getLastAllPhysicalDisks().empty());

    // Takes the flag back along with the lists; a leftover true would make the accessors return
    // the emptied previous lists.
    lists.clear();
    EXPECT_FALSE(lists.listedAfresh);
    EXPECT_TRUE(lists.lastPhysicalDisks.empty() && lists.lastLogicalDisks.empty());
}

TEST_F(Monitor, ChangesOfStateRaiseTheirAlerts)
{
    // In the first row the old status 4 is sent as {6,32781} and not {6,4}, which follows the
    // table for previous statuses tested below. Status 0x8007, sent as 205 here, would be event 7
    // in a first-status check. For the SSD the wear status changes from 5 to 1, and 1 selects
    // event 8, sent as 208.
    struct Case {
        char const *what, *start, *change;
        std::vector<Sent> sent;
        std::vector<unsigned int> traps;
        std::vector<std::string> lines;  // "ZK " lines of the pass
    } const cases[] = {
        {"logical disk 1 failed on all paths, then a path in error",
         "controller B\npd 8\nset ipd.path_failed 0x01\npd 9\nset ipd.path_failed 0x01\n"
         "ld 1\nset status.status 1",
         "controller B\npd 9\nset ipd.path_failed 0x00\nld 1\nset status.status 0",
         {{"NRX_TesselonStorageVolumeIndication", "104", "", "StorageVolumeStateChange",
           "{6,32781}", "{3,32781}"}},
         {3034},
         {"ZK ZKS2B0B00233 Changed Physical Disk: ZKSBP9",
          "ZK Physical Disk Status Change Old: Path In Error (32771), New: OK (1)",
          "ZK ZKS2B0B00233 Changed Logical Disk: af63ff4c860228055a4b4c4400000001",
          "ZK Logical Disk Status Change Old: Failed (4), New: Path In Error (32781)"}},
        {"logical disk 1 from OK to failed", "", "controller B\nld 1\nset status.status 1",
         {{"NRX_TesselonStorageVolumeIndication", "102", "", "StorageVolumeStateChange", "{2}",
           "{6}"}},
         {3034},
         {"ZK ZKS2B0B00233 Changed Logical Disk: af63ff4c860228055a4b4c4400000001",
          "ZK Logical Disk Status Change Old: Ok (2), New: Failed (3)"}},
        {"drive 8 not authenticated", "", "controller B\npd 8\nset ipd.carrier_auth_result 2",
         {{"NRX_TesselonDiskDriveIndication", "205", "", "DiskDriveStatusChange", "", ""}},
         {3046},
         {"ZK ZKS2B0B00233 Changed Physical Disk: ZKSBP8",
          "ZK Physical Disk Status Change Old: OK (1), New: Not Authenticated (32775)"}},
        {"SSD 9 from worn out to OK", "controller B\npd 9\nset ipd.percent_endurance_used 0x80",
         "controller B\npd 9\nset ipd.percent_endurance_used 0",
         {{"NRX_TesselonDiskDriveIndication", "208", "", "DiskDriveSSDStatusChange", "", ""}},
         {3049},
         {"ZK ZKS2B0B00233 Changed Physical Disk: ZKSBP9",
          "ZK Physical Disk SSD Status Change Old: SSD wear out (5), New: OK (1)"}},
        {"a fan back to OK", "controller B\nbox 1\nset sbp.present_flags 0x01\nset sbp.fault_flags 0x01",
         "controller B\nbox 1\nset sbp.fault_flags 0x00",
         {{"NRX_TesselonStorageEnclosureIndication", "304", "", "", "", ""}},
         {8029},
         {"ZK ZKS2B0B00233 Changed Enclosure : ZKSBB1",
          "ZK Enclosure Fan Status Change Old: Failed (32771), New: OK (32769)"}},
        // Both senders are built and dropped; nothing is sent.
        {"only a box number", "", "controller B\nbox 2\nset sbp.box_number 5", {}, {},
         {"ZK ZKS2B0B00233 Changed Enclosure : ZKSBB2", "ZK Enclosure Box Change Old: 2, New: 5"}},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        zksim::reset();
        edit(c.start);
        std::unique_ptr<TesselonController> b = seen(startB());
        NRX_ZKArrayController monitor(provider, "root/qvq", 2, b.get());
        TesselonChangeLists lists;
        // The start scenario may hold bad components. This pass takes them with indications off,
        // so that they do not show up among the alerts of the change.
        monitor.manageDynamic(false, ctx, lists);
        change(*b, kNodeB, kLunB, c.change);
        // After the change and before the pass under test, so that output of the priming pass and
        // of the refresh is gone.
        clear();
        monitor.manageDynamic(true, ctx, lists);
        std::vector<Sent> got = sent();
        // The element is the full path of the component, which the first-status test checks.
        // Emptying it here lets the rows leave it "".
        for (Sent &s : got)
            s.element.clear();
        EXPECT_EQ(got, c.sent);
        EXPECT_EQ(traps(), c.traps);
        EXPECT_EQ(lines({"ZK ZKS2B0B00233 Changed", "ZK Physical", "ZK Logical", "ZK Enclosure"}),
                  c.lines);
    }
}

// ---- the alert tables ------------------------------------------------------------------

TEST(MonitorTables, StatusesChooseTheirAlerts)
{
    using NRX::tesselon::previousVolumeStatus;
    using NRX::tesselon::volumeAlert;
    using V = std::vector<unsigned int>;
    // Event 0 goes with an empty current list, but the same status as a previous one is {0}. The
    // two lists also differ for 4, 0x800E and 0x8010: the current one carries the raw status, the
    // previous one 32781, which is 0x800D. 0x8013 and 0x8014 count as status 2. Event 4 for 0x800D
    // is the 104 of the path-in-error row above.
    struct Volume {
        unsigned int status, event;
        V current, previous;
    } const volumes[] = {
        {0, 0, {}, {0}},
        {1, 0, {}, {0}},
        {2, 1, {2}, {2}},
        {3, 2, {6}, {6}},
        {4, 2, {6, 4}, {6, 32781}},
        {5, 0, {}, {0}},
        {0x7FFF, 0, {}, {0}},
        {0x8000, 3, {3, 0x8000}, {3, 0x8000}},
        {0x8001, 5, {3, 0x8001}, {3, 0x8001}},
        {0x8002, 3, {3, 0x8002}, {3, 0x8002}},
        {0x8005, 3, {3, 0x8005}, {3, 0x8005}},
        {0x8006, 7, {3, 0x8006}, {3, 0x8006}},
        {0x8007, 6, {3, 0x8007}, {3, 0x8007}},
        {0x8008, 3, {3, 0x8008}, {3, 0x8008}},
        {0x800C, 3, {3, 0x800C}, {3, 0x800C}},
        {0x800D, 4, {3, 0x800D}, {3, 0x800D}},
        {0x800E, 8, {6, 0x800E}, {6, 32781}},
        {0x800F, 0, {}, {0}},
        {0x8010, 10, {6, 0x8010}, {6, 32781}},
        {0x8011, 9, {3, 0x8011}, {3, 0x8011}},
        {0x8012, 13, {3, 0x8012}, {3, 0x8012}},
        {0x8013, 1, {2}, {2}},
        {0x8014, 1, {2}, {2}},
        {0x8015, 3, {3, 0x8015}, {3, 0x8015}},
        {0x8016, 3, {3, 0x8016}, {3, 0x8016}},
        {0x8017, 11, {3, 0x8017}, {3, 0x8017}},
        {0x8018, 12, {3, 0x8018}, {3, 0x8018}},
        {0x8019, 0, {}, {0}},
    };
    for (Volume const &v : volumes) {
        SCOPED_TRACE(v.status);
        auto const status = static_cast<TesselonLogicalDiskStatusEnum>(v.status);
        EXPECT_EQ(volumeAlert(status).event, v.event);
        EXPECT_EQ(volumeAlert(status).current, v.current);
        EXPECT_EQ(previousVolumeStatus(status), v.previous);
    }

    // Two events for a disk status: one for the first check, one for a change. Status 1 gives
    // nothing at first but 1 when a disk returns to it. 0x8006 and 0x8007 have events of their own
    // at first, 6 and 7, and share 5 on a change. An unknown number gives 5 on a change from
    // 0x8000 up, as 0x8008 and 0xFFFF show, and 0 below that, as 5 and 0x7FFF show.
    struct Disk {
        unsigned int status, first, changed;
    } const disks[] = {
        {0, 0, 0},       {1, 0, 1},       {2, 4, 4},       {3, 2, 2},       {4, 2, 2},
        {5, 0, 0},       {0x7FFF, 0, 0},  {0x8000, 5, 5},  {0x8001, 13, 13}, {0x8002, 14, 14},
        {0x8003, 5, 5},  {0x8004, 5, 5},  {0x8005, 3, 3},  {0x8006, 6, 5},  {0x8007, 7, 5},
        {0x8008, 0, 5},  {0xFFFF, 0, 5},
    };
    for (Disk const &d : disks) {
        SCOPED_TRACE(d.status);
        auto const status = static_cast<TesselonPhysicalDiskStatusEnum>(d.status);
        // The flag chooses the column: true for the first-status check, false for a change.
        EXPECT_EQ(NRX::tesselon::diskStatusEvent(status, true), d.first);
        EXPECT_EQ(NRX::tesselon::diskStatusEvent(status, false), d.changed);
    }

    // The position is the wear status: 1 gives event 8 and 5 gives 6. The last entry, for status
    // 6, gives 0.
    unsigned int const wear[] = {12, 8, 11, 10, 9, 6, 0};
    // The bound has to match the seven entries above. The status is printed on a failure because
    // the loop has no trace of its own.
    for (int w = 0; w < 7; ++w)
        EXPECT_EQ(NRX::tesselon::ssdWearEvent(static_cast<TesselonPhysicalDiskSSDWearStatusEnum>(w)),
                  wear[w])
            << w;
}

}  // namespace
