// The storage classes over a controller of the simulator: "Identify" of the
// array system, disk drive and volume (its argument, the duration passed on,
// saturated, and the refusal of an object of another class), and the
// matchers that find a data-library item among the CIM objects, which never
// match an object of another controller.
//
// The default fixture host: controller A with a RAID 5 volume on drives 0-2,
// spare 3, drive 4 unassigned, all in box 1.
#include "CmpiManagedInstance.h"
#include "NRXUtil.h"
#include "NRX_ZKArraySystem.h"
#include "NRX_ZKDiskDrive.h"
#include "NRX_ZKDiskPhysicalPackage.h"
#include "NRX_ZKDriveCage.h"
#include "NRX_ZKISASSCSIProtocolEndpoint.h"
#include "NRX_ZKStorageEnclosure.h"
#include "NRX_ZKStorageExtent.h"
#include "NRX_ZKStorageVolume.h"
#include "NRX_ZKTSASSCSIProtocolEndpoint.h"
#include "TesselonHelpers.h"
#include "ZKObject.h"
#include "cimhost.h"
#include "controller_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

using controller_test::startA;

std::string const ns = "root/qvq";

class Classes : public controller_test::ControllerTest {
protected:
    Classes() { NRX::NRXUtil::setBroker(CmpiCpp::CmpiBroker(server.broker())); }
    ~Classes() override { NRX::NRXUtil::setBroker(CmpiCpp::CmpiBroker()); }

    static CmpiCpp::CmpiArgs duration(CmpiCpp::CmpiData value)
    {
        CmpiCpp::CmpiArgs args = CmpiCpp::CmpiArgs::adopt(cimhost::newArgs());
        args.addArg("Duration", value);
        return args;
    }

    cimhost::Server server;
    Logger provider{"NRXTesselon"};
    std::unique_ptr<TesselonController> a = handOut(startA());
};

TEST(Identify, TheDurationInTenthsSaturates)
{
    struct Case {
        unsigned int seconds, tenths;
    } const cases[] = {
        {0, 0}, {5, 50}, {429496729u, 4294967290u}, {429496730u, UINT_MAX}, {UINT_MAX, UINT_MAX},
    };
    for (Case const &c : cases)
        EXPECT_EQ(NRX::identifyTenths(c.seconds), c.tenths) << c.seconds;
}

TEST_F(Classes, IdentifyTakesOnlyItsNameAndAUint32Duration)
{
    std::vector<TesselonPhysicalDisk> disks = a->getAllPhysicalDisks();
    ASSERT_EQ(disks.size(), 5u);
    a->setLastAllPhysicalDisks(disks);  // as the factory primes it
    std::vector<TesselonLogicalDisk> logicals = a->getAllLogicalDisks();
    ASSERT_EQ(logicals.size(), 1u);
    logicals[0].setLastAllPhysicalDisks(logicals[0].logicalToAllPhysicals(disks));
    a->setLastLogicalDisks(logicals);
    NRX::NRX_ZKStorageVolume volume(provider, ns, 1, &logicals[0], a.get());
    TesselonLogicalDisk removed = logicals[0];
    removed.setSerialNumber("600508b1001c0a1a5a4b4c44000000ff");
    NRX::NRX_ZKStorageVolume goneVolume(provider, ns, 1, &removed, a.get());
    NRX::NRX_ZKArraySystem system(provider, ns, 1, a.get());
    NRX::NRX_ZKDiskDrive drive(provider, ns, 1, &disks[2], a.get());
    TesselonPhysicalDisk elsewhere = disks[2];
    elsewhere.setSerialNumber("ZKSGONE");
    NRX::NRX_ZKDiskDrive gone(provider, ns, 1, &elsewhere, a.get());  // no longer listed
    struct Case {
        NRX::CmpiManagedInstance *object;
        char const *method;
        CmpiCpp::CmpiData duration;
        unsigned int result;
        std::vector<std::string> blinks;
    } const cases[] = {
        {&system, "Identify", CmpiCpp::CmpiData(30u), 0,
         {"stop_blinking node A", "blink node A set 0,1,2,3,4 duration 300"}},
        {&drive, "Identify", CmpiCpp::CmpiData(7u), 0,
         {"stop_blinking node A", "blink node A set 2 duration 70"}},
        {&system, "Identify", CmpiCpp::CmpiData(static_cast<unsigned short>(30)), 17, {}},
        {&drive, "Blink", CmpiCpp::CmpiData(7u), 17, {}},
        {&gone, "Identify", CmpiCpp::CmpiData(7u), 17, {}},
        // The volume's data drives and its spare; a volume no longer listed
        // is refused.
        {&volume, "Identify", CmpiCpp::CmpiData(2u), 0,
         {"stop_blinking node A", "blink node A set 0,1,2,3 duration 20"}},
        {&goneVolume, "Identify", CmpiCpp::CmpiData(2u), 2, {}},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.method);
        zksim::clear_log();
        CmpiCpp::CmpiArgs const args = duration(c.duration);
        unsigned int const result =
            c.object == &system ? NRX::identifyAs<NRX::NRX_ZKArraySystem>(c.object, c.method, args)
            : c.object == &volume || c.object == &goneVolume
                ? NRX::identifyAs<NRX::NRX_ZKStorageVolume>(c.object, c.method, args)
                : NRX::identifyAs<NRX::NRX_ZKDiskDrive>(c.object, c.method, args);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(zksim::log(), c.blinks);
    }
}

// A held object of another class than its path names is refused with code 6.
TEST_F(Classes, AnObjectOfAnotherClassIsRefusedWithCode6)
{
    std::vector<TesselonPhysicalDisk> disks = a->getAllPhysicalDisks();
    NRX::NRX_ZKArraySystem system(provider, ns, 1, a.get());
    NRX::NRX_ZKDiskDrive drive(provider, ns, 1, &disks[0], a.get());
    CmpiCpp::CmpiArgs const args = duration(CmpiCpp::CmpiData(5u));
    auto refused = [&](auto identify) {
        try {
            identify();
        } catch (CmpiCpp::CmpiStatus const &s) {
            return static_cast<int>(s.getRC());
        }
        return -1;
    };
    EXPECT_EQ(refused([&] { NRX::identifyAs<NRX::NRX_ZKDiskDrive>(&system, "Identify", args); }),
              CMPI_RC_ERR_NOT_FOUND);
    EXPECT_EQ(refused([&] { NRX::identifyAs<NRX::NRX_ZKStorageVolume>(&drive, "Identify", args); }),
              CMPI_RC_ERR_NOT_FOUND);
    EXPECT_EQ(refused([&] { NRX::identifyAs<NRX::NRX_ZKArraySystem>(&drive, "Identify", args); }),
              CMPI_RC_ERR_NOT_FOUND);
}

// Same box, bay, serial number or port is not enough: the object must be
// of the item's controller.
TEST_F(Classes, MatchersKeepToOneController)
{
    std::vector<TesselonPhysicalDisk> disks = a->getAllPhysicalDisks();
    std::vector<TesselonEnclosure> enclosures = a->getAllEnclosures();
    ASSERT_FALSE(enclosures.empty());
    TesselonPhysicalDisk &disk = disks[0];
    disk.setLastAllPhysicalPaths(disk.getPaths());
    std::vector<TesselonPhysicalPath> paths = disk.getLastAllPhysicalPaths();
    ASSERT_FALSE(paths.empty());
    std::string const port = paths[0].getPort();
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        bool const same = index == 1;
        NRX::NRX_ZKDriveCage cage(provider, ns, index, &enclosures[0], a.get());
        NRX::NRX_ZKStorageEnclosure enclosure(provider, ns, index, &enclosures[0], a.get());
        NRX::NRX_ZKDiskDrive drive(provider, ns, index, &disk, a.get());
        NRX::NRX_ZKStorageExtent extent(provider, ns, index, &disk, a.get());
        NRX::NRX_ZKTSASSCSIProtocolEndpoint target(provider, ns, index, &disk, &paths[0], 0, a.get());
        NRX::NRX_ZKDiskPhysicalPackage package(provider, ns, 1, &disk, a.get());
        NRX::NRX_ZKISASSCSIProtocolEndpoint initiator(provider, ns, 1, a.get(), port);
        EXPECT_EQ(NRX::enclosureMatchesDriveCage(enclosures[0], 1, cage), same);
        EXPECT_EQ(NRX::enclosureMatchesStorageEnclosure(enclosures[0], 1, enclosure), same);
        EXPECT_EQ(NRX::diskMatchesDiskDrive(disk, 1, drive), same);
        EXPECT_EQ(NRX::diskMatchesExtent(disk, 1, extent), same);
        EXPECT_EQ(NRX::diskMatchesTSASEndpoint(disk, 1, target), same);
        EXPECT_EQ(NRX::cageHoldsPackage(cage, package), same);
        EXPECT_EQ(NRX::targetMatchesInitiator(target, initiator), same);
    }
    // Another disk of the same controller matches none of the first's objects.
    NRX::NRX_ZKDiskDrive drive(provider, ns, 1, &disk, a.get());
    EXPECT_FALSE(NRX::diskMatchesDiskDrive(disks[1], 1, drive));
}

}  // namespace
