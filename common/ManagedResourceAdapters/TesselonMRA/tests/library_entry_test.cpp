// The library entry: discovery through the command library, the order and
// addresses of the controllers handed out, their first refresh and primed
// snapshots, the driver information, and what the entry opens and frees.
#include "InternalTesselonControllerMRA.h"
#include "entry_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using entry_test::kLunA;
using entry_test::kLunB;
using entry_test::kNodeA;
using entry_test::kNodeB;

struct Handed {
    int instance;
    std::string node;
    std::vector<uint8_t> lun;
    int slot;
    int type;
    bool operator==(const Handed &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Handed &h)
{
    os << "{instance " << h.instance << ", " << h.node << ", lun";
    for (uint8_t b : h.lun)
        os << " " << int(b);
    return os << ", slot " << h.slot << ", type " << h.type << "}";
}

Handed handed(TesselonController *c)
{
    TesselonControllerData data = c->getZKData();
    TesselonControllerAddress a = data.get_controller_address();
    return {data.getInstanceID(), a.get_device_node(),
            std::vector<uint8_t>(a.get_lunaddress(), a.get_lunaddress() + 8), a.get_slot(), a.get_type()};
}

std::vector<uint8_t> lun(const uint8_t (&bytes)[8])
{
    return std::vector<uint8_t>(bytes, bytes + 8);
}

std::vector<int> ids(const std::vector<TesselonPhysicalDisk> &disks)
{
    std::vector<int> out;
    for (const TesselonPhysicalDisk &d : disks)
        out.push_back(d.getId());
    return out;
}

std::vector<std::string> linesStarting(const std::vector<std::string> &lines, const std::string &prefix)
{
    std::vector<std::string> out;
    for (const std::string &l : lines)
        if (l.rfind(prefix, 0) == 0)
            out.push_back(l);
    return out;
}

class Entry : public entry_test::EntryTest {};

TEST_F(Entry, HandsOutTheNodeControllerThenTheNativeOneThenNothing)
{
    TesselonController *a = mra().getFirstData();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(handed(a), (Handed{0, kNodeA, lun(kLunA), 0, TESSELON_ADDRESS_DEVICE_NODE}));
    TesselonController *b = mra().getNextData(a);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(handed(b), (Handed{1, kNodeB, lun(kLunB), 1, TESSELON_ADDRESS_NATIVE}));
    log_.clear();
    EXPECT_EQ(mra().getNextData(b), nullptr);
    EXPECT_EQ(linesWith("InternalTesselonControllerMRA|"),
              (std::vector<std::string>{"test:InternalTesselonControllerMRA|getNextData()",
                                        "test:InternalTesselonControllerMRA|No Instance"}));

    // Each was registered with one pending event, so its first refresh was
    // a rescan.
    for (TesselonController *c : {a, b}) {
        EXPECT_EQ(c->getControllerDataCount(), 1u);
        EXPECT_EQ(c->getDiskVectorCount(), 1u);
        EXPECT_EQ(c->getPossibleSignificantDiskVectorChangeCount(), 1u);
        EXPECT_FALSE(mra().controllerNeedsRescan(c));
    }

    std::vector<Driverinfo> info(3);  // replaced
    EXPECT_EQ(mra().getDriverInfo(info), 0);
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info[0].description, "QVQ Tesselon T420i");
    EXPECT_EQ(info[0].driverName, "qvdzk");
    EXPECT_EQ(info[0].driverVersion, "2.1.0-7");
    EXPECT_EQ(info[1].description, "QVQ Tesselon T442");
    EXPECT_EQ(info[1].driverName, "nqvzk");
    EXPECT_EQ(info[1].driverVersion, "4.0.2-1");
}

// What discovery opens it releases, and the whitelist lives as long as the
// entry; the location service is opened by the entry and its monitor.
TEST_F(Entry, ReleasesHandlesListsAndTheWhitelist)
{
    TesselonController *a = mra().getFirstData();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(mra().getNextData(a), nullptr);

    std::vector<std::string> whitelist = linesStarting(zksim::log(), "whitelist ");
    ASSERT_EQ(whitelist.size(), 71u);
    EXPECT_EQ(whitelist[0], "whitelist 0x7a01103c \"T120i          \" 15");
    EXPECT_EQ(zksim::counts().whitelistBoards, 71);
    EXPECT_EQ(zksim::counts().listEntriesOutstanding, 0);
    // One handle for discovery, one for the native controller's refresh.
    vmkmgmt_standin::Counts handles = vmkmgmt_standin::counts();
    EXPECT_EQ(handles.opened, 2);
    EXPECT_EQ(handles.live, 0);

    mra_.reset();
    EXPECT_EQ(zksim::counts().whitelistBoards, 0);
    EXPECT_EQ(zksim::log().back(), "whitelist free");
    EXPECT_EQ(vmkmgmt_standin::counts().badDestroys, 0);
    EXPECT_EQ(physloc_standin::init_count(255), 2);
    EXPECT_EQ(physloc_standin::close_count(255), 2);
    EXPECT_EQ(physloc_standin::unbalanced_closes(), 0);
}

// Which driver's lists discovery reads, and what it answers when they hold
// nothing.
TEST_F(Entry, DiscoveryByDriver)
{
    struct Case {
        const char *name;
        std::function<void()> setUp;
        const char *firstNode;  // null: nothing handed out
        const char *message;    // the entry's last line
        std::vector<std::string> discoveries;
    };
    auto legacyOnly = [] {
        zksim::Scenario s;
        zksim::Controller &c = s.controller("L", zksim::Driver::Legacy);
        c.node = "/dev/qvzk5";
        c.lun[6] = 0x40;
        c.slot = 2;
        c.identify.board_id.set(0x7A24103C);
        zksim::install(s);
    };
    const std::vector<Case> cases = {
        {"without the native driver, the legacy list", legacyOnly, "/dev/qvzk5", "getFirstData()",
         {"discover legacy 1"}},
        {"no handle and an empty legacy list", [] { zksim::add_fault("init_nqvzk", "native", "null"); }, nullptr,
         "No Instance", {"discover legacy 0"}},
        {"the legacy scan fails",
         [] {
             zksim::add_fault("init_nqvzk", "native", "null");
             zksim::add_fault("discover", "legacy", "result=4");
         },
         nullptr, "nothing to discover", {"discover legacy 0 fault result=4"}},
        {"both lists of the native driver empty",
         [] {
             zksim::add_fault("discover", "swraid", "result=3");
             zksim::add_fault("discover", "native", "result=7");
         },
         nullptr, "nothing to discover", {"discover swraid 0 fault result=3", "discover native 0 fault result=7"}},
        {"only the native list", [] { zksim::add_fault("discover", "swraid", "result=3"); }, kNodeB,
         "getFirstData()", {"discover swraid 0 fault result=3", "discover native 1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        mra_.reset();
        entry_test::resetStandins();
        c.setUp();
        log_.clear();
        TesselonController *first = mra().getFirstData();
        if (c.firstNode) {
            ASSERT_NE(first, nullptr);
            EXPECT_STREQ(first->getZKData().get_controller_address().get_device_node(), c.firstNode);
        } else {
            EXPECT_EQ(first, nullptr);
        }
        std::vector<std::string> entryLines = linesWith("InternalTesselonControllerMRA|");
        ASSERT_FALSE(entryLines.empty());
        EXPECT_EQ(entryLines.back(), std::string("test:InternalTesselonControllerMRA|") + c.message);
        EXPECT_EQ(linesStarting(zksim::log(), "discover "), c.discoveries);
        EXPECT_EQ(vmkmgmt_standin::counts().live, 0);
        EXPECT_EQ(zksim::counts().listEntriesOutstanding, 0);
    }
}

// Another discovery appends the controllers again: instance 0 is the first
// address once more, in a new controller object, and the walk goes on over
// both runs.
TEST_F(Entry, ASecondDiscoveryAppendsTheAddressesAgain)
{
    TesselonController *first = mra().getFirstData();
    ASSERT_NE(first, nullptr);
    TesselonController *again = mra().getFirstData();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);
    std::vector<Handed> walk;
    for (TesselonController *c = again; c != nullptr; c = mra().getNextData(c))
        walk.push_back(handed(c));
    EXPECT_EQ(walk, (std::vector<Handed>{{0, kNodeA, lun(kLunA), 0, TESSELON_ADDRESS_DEVICE_NODE},
                                         {1, kNodeB, lun(kLunB), 1, TESSELON_ADDRESS_NATIVE},
                                         {2, kNodeA, lun(kLunA), 0, TESSELON_ADDRESS_DEVICE_NODE},
                                         {3, kNodeB, lun(kLunB), 1, TESSELON_ADDRESS_NATIVE}}));
    // The address was registered and rescanned already: the new object's
    // first refresh is no rescan.
    EXPECT_EQ(again->getControllerDataCount(), 1u);
    EXPECT_EQ(again->getPossibleSignificantDiskVectorChangeCount(), 0u);
}

// The consumer compares against what the hand-out stored: the data, the
// enclosures with their paths (first controller only) and the logical
// disks with their drives; the controller's own last drives stay empty.
TEST_F(Entry, HandOutPrimesTheSnapshots)
{
    TesselonController *a = mra().getFirstData();
    ASSERT_NE(a, nullptr);
    TesselonController *b = mra().getNextData(a);
    ASSERT_NE(b, nullptr);

    for (TesselonController *c : {a, b}) {
        TesselonControllerData last;
        c->getLastZKData(last);
        EXPECT_EQ(c->getZKData().compare(last), 0u);
        EXPECT_TRUE(c->getLastAllPhysicalDisks().empty());
    }

    std::vector<TesselonEnclosure> enclosures = a->getLastAllEnclosures();
    ASSERT_EQ(enclosures.size(), 1u);
    EXPECT_EQ(enclosures[0].getBoxNumber(), 1u);
    EXPECT_FALSE(enclosures[0].getPaths().empty());
    EXPECT_EQ(enclosures[0].getLastAllPhysicalPaths(), enclosures[0].getPaths());

    std::vector<TesselonLogicalDisk> logical;
    a->getLastLogicalDisks(logical);
    ASSERT_EQ(logical.size(), 1u);
    std::vector<TesselonPhysicalDisk> members = logical[0].getLastAllPhysicalDisks();
    EXPECT_EQ(ids(members), (std::vector<int>{0, 1, 2, 3}));
    for (const TesselonPhysicalDisk &d : members) {
        EXPECT_FALSE(d.getPaths().empty());
        EXPECT_EQ(d.getLastAllPhysicalPaths(), d.getPaths()) << d.getId();
    }

    // The next controllers get their logical disks' drives afresh, without
    // last paths, and no enclosures.
    EXPECT_TRUE(b->getLastAllEnclosures().empty());
    b->getLastLogicalDisks(logical);
    ASSERT_EQ(logical.size(), 2u);
    EXPECT_EQ(ids(logical[0].getLastAllPhysicalDisks()), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ids(logical[1].getLastAllPhysicalDisks()), (std::vector<int>{8, 9}));
    for (const TesselonPhysicalDisk &d : logical[1].getLastAllPhysicalDisks())
        EXPECT_TRUE(d.getLastAllPhysicalPaths().empty()) << d.getId();
}

TEST_F(Entry, DriverInfoDescribesTheControllerByTheManufacturersFirstWord)
{
    struct Case {
        const char *manufacturer;
        const char *description;
    };
    const std::vector<Case> cases = {
        {"QVQ     ", "QVQ Z840"},       // padded with blanks
        {"ZK ARRAY", "ZK Z840"},        // an inner blank ends the word
        {"QV\tQ    ", "QV Z840"},       // any white space does
        {"QVQSTORE", "QVQSTORE Z840"},  // all eight characters
        {" QVQ    ", " QVQ Z840"},      // the first character is not tested
        {"Q       ", "Q Z840"},
        {"", " Z840"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.manufacturer);
        TesselonControllerData data;
        data.setManufacturer(c.manufacturer);
        data.setModel("Z840");
        data.setDriverName("nqvzk");
        data.setDriverVersion("4.0.2-1");
        mra().setDriverInfo(data);
        std::vector<Driverinfo> info;
        mra().getDriverInfo(info);
        ASSERT_FALSE(info.empty());
        EXPECT_EQ(info.back().description, c.description);
        EXPECT_EQ(info.back().driverName, "nqvzk");
        EXPECT_EQ(info.back().driverVersion, "4.0.2-1");
    }
}

// A node that fills its discovery entry's field without a terminating zero
// is read only within the field; the controller whose node cannot be opened
// is handed out all the same, unrefreshed.
TEST_F(Entry, ANodeFillingItsFieldIsCutThere)
{
    const std::string node = "/dev/" + std::string(1100, 'n');
    zksim::Scenario s;
    zksim::Controller &c = s.controller("Long", zksim::Driver::SoftwareRaid);
    c.node = node;
    c.createNode = false;
    zksim::install(s);
    TesselonController *first = mra().getFirstData();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getZKData().get_controller_address().get_device_node(), node.substr(0, 1023));
    EXPECT_EQ(first->getControllerDataCount(), 0u);
}

}  // namespace
