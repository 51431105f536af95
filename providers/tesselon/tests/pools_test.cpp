// The pools and capabilities of a controller of the simulator: both pools'
// names, pool IDs and capacities (total over the last-seen disks, remaining
// over the current ones, in 64 bits), the space their links report, and the
// capabilities' names and redundancy by the number of data disks.
//
// Controller A is rebuilt here with two unconfigured drives of the
// simulator's default size (585937500 blocks of 512 bytes, 32768 of them
// reserved) and no logical drive, so each drive has 585904732 blocks left.
#include "LoggerCapture.h"
#include "NRXUtil.h"
#include "NRX_ZKPrimordialPool.h"
#include "NRX_ZKPrimordialPoolStoragePool.h"
#include "NRX_ZKStorageCapabilities.h"
#include "NRX_ZKStoragePool.h"
#include "NRX_ZKStoragePoolStorageVolume.h"
#include "NRX_ZKStorageVolume.h"
#include "cimhost.h"
#include "controller_test_support.h"
#include "instance_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string const ns = "root/qvq";

using instance_text::prop;
using instance_text::properties;

std::string text(CmpiCpp::CmpiInstance const &i, char const *name)
{
    return i.getProperty(name).str();
}

physloc_t slot(int type, int number)
{
    physloc_t p{};
    p.bytes[0] = static_cast<uint8_t>(type);
    p.bytes[2] = static_cast<uint8_t>(number);
    return p;
}

TesselonPhysicalDisk disk(int id, TesselonPhysicalDiskConfigEnum configuration,
                          uint64_t total, uint64_t remaining)
{
    TesselonPhysicalDisk d;
    d.setId(id);
    d.setConfiguration(configuration);
    d.setBlockSize(512);
    d.setTotalBlocks(total);
    d.setRemainingBlocks(remaining);
    return d;
}

class Pools : public controller_test::ControllerTest {
protected:
    Pools()
    {
        zksim::Scenario s;
        std::string error;
        EXPECT_TRUE(s.apply("controller A swraid node /dev/qvdzk0 lun 0000000000004000 slot 0\n"
                            "set ssi.serial_number ZKS9\n"
                            "box 1\npd 0\npd 1\n",
                            error))
            << error;
        zksim::install(s);
        a = handOut(controller_test::startA());
        NRX::NRXUtil::setBroker(CmpiCpp::CmpiBroker(server.broker()));
        data = a->getZKData();
        place(slot(5, 3));
        array.setArrayID("1");
        primordialArray.setArrayID("");
    }
    ~Pools() override { NRX::NRXUtil::setBroker(CmpiCpp::CmpiBroker()); }

    void place(physloc_t where)
    {
        data.setPhysloc(where);
        a->setLastZKData(data);
    }

    cimhost::Server server;
    Logger provider{"NRXTesselon"};
    std::unique_ptr<TesselonController> a;
    TesselonControllerData data;
    TesselonZCUArray array, primordialArray;
};

TEST_F(Pools, BothPoolsOverAllDisks)
{
    // The last-seen list: a large data disk, a data disk, a spare; the
    // current list is the simulator's two drives.
    a->setLastAllPhysicalDisks({disk(0, DISK_CONFIG_DATA, 4294967295ull, 0),
                                disk(1, DISK_CONFIG_DATA, 1000, 10),
                                disk(2, DISK_CONFIG_SPARE, 2000, 20)});
    NRX::NRX_ZKStoragePool pool(provider, ns, 1, &array, a.get());
    NRX::NRX_ZKPrimordialPool primordial(provider, ns, 1, a.get());
    std::string const host = NRX::NRXUtil::getHostName();
    EXPECT_EQ(pool.getPath().str(),
              "//" + host + "/root/qvq:NRX_ZKStoragePool.InstanceID=\"NRX_ZKStoragePool-1-1\"");
    EXPECT_EQ(primordial.getPath().str(), "//" + host +
                                              "/root/qvq:NRX_ZKPrimordialPool.InstanceID="
                                              "\"NRX_ZKPrimordialPool-1\"");
    // 2199023255040 + 512000 + 1024000 bytes in all; 2 x 585904732 blocks left.
    EXPECT_EQ(properties(pool.getInstance()),
              "InstanceID string = NRX_ZKStoragePool-1-1\n"
              "ElementName string = Tesselon in Slot 3: Array 1\n"
              "PoolID string = ZKS9:1\n"
              "TotalManagedSpace uint64 = 2199024791040\n"
              "RemainingManagedSpace uint64 = 599966445568\n");
    EXPECT_EQ(properties(primordial.getInstance()),
              "InstanceID string = NRX_ZKPrimordialPool-1\n"
              "ElementName string = Tesselon in Slot 3: Primordial Pool\n"
              "PoolID string = ZKS9\n"
              "TotalManagedSpace uint64 = 2199024791040\n"
              "RemainingManagedSpace uint64 = 599966445568\n");
    // Consumed: the last-seen disks' total less their 30 blocks left.
    NRX::NRX_ZKPrimordialPoolStoragePool link(provider, ns, &primordial, &pool, a.get());
    EXPECT_EQ(prop(link.getInstance(), "SpaceConsumed"), "uint64 = 2199024775680");

    // Without last-seen disks; an empty array ID still ends the key in "-".
    a->setLastAllPhysicalDisks({});
    EXPECT_EQ(prop(pool.getInstance(), "TotalManagedSpace"), "uint64 = 0");
    EXPECT_EQ(prop(link.getInstance(), "SpaceConsumed"), "uint64 = 0");
    NRX::NRX_ZKStoragePool unnamed(provider, ns, 2, &primordialArray, a.get());
    EXPECT_EQ(text(unnamed.getInstance(), "InstanceID"), "NRX_ZKStoragePool-2-");
    EXPECT_EQ(text(unnamed.getInstance(), "PoolID"), "ZKS9:");
}

// A disk reporting more blocks left than it has: the consumed space stays
// at 0 rather than wrapping.
TEST_F(Pools, ConsumedSpaceNeverWraps)
{
    a->setLastAllPhysicalDisks({disk(0, DISK_CONFIG_DATA, 100, 300)});
    NRX::NRX_ZKStoragePool pool(provider, ns, 1, &array, a.get());
    NRX::NRX_ZKPrimordialPool primordial(provider, ns, 1, a.get());
    NRX::NRX_ZKPrimordialPoolStoragePool link(provider, ns, &primordial, &pool, a.get());
    EXPECT_EQ(prop(link.getInstance(), "SpaceConsumed"), "uint64 = 0");
}

// Every volume link reports what all the controller's volumes consume.
TEST_F(Pools, VolumeLinksCarryTheControllerSum)
{
    TesselonLogicalDisk first, second;
    first.setSerialNumber("L1");
    first.setConsumedPhysicalBytes(5000000000ull);
    second.setSerialNumber("L2");
    second.setConsumedPhysicalBytes(4294967296ull);
    a->setLastLogicalDisks({first, second});
    NRX::NRX_ZKStoragePool pool(provider, ns, 1, &array, a.get());
    NRX::NRX_ZKStorageVolume v1(provider, ns, 1, &first, a.get());
    NRX::NRX_ZKStorageVolume v2(provider, ns, 1, &second, a.get());
    NRX::NRX_ZKStoragePoolStorageVolume l1(provider, ns, &pool, &v1, a.get());
    NRX::NRX_ZKStoragePoolStorageVolume l2(provider, ns, &pool, &v2, a.get());
    for (auto *link : {&l1, &l2}) {
        CmpiCpp::CmpiInstance const i = link->getInstance();
        EXPECT_EQ(prop(i, "SpaceConsumed"), "uint64 = 9294967296");
        EXPECT_EQ(i.getPropertyCount(), 3u);
    }
}

TEST_F(Pools, CapabilitiesByDataDisks)
{
    struct Case {
        unsigned int dataDisks;
        std::string data, noSingle, package;
    } const cases[] = {
        {0, "2", "false", "0"}, {1, "1", "false", "0"}, {2, "2", "true", "1"},
        {3, "1", "true", "1"},  {4, "2", "true", "2"},  {5, "1", "true", "2"},
    };
    NRX::NRX_ZKStorageCapabilities capabilities(provider, ns, 1, &array, a.get());
    for (Case const &c : cases) {
        SCOPED_TRACE(c.dataDisks);
        // Spares and unconfigured disks do not count.
        std::vector<TesselonPhysicalDisk> disks = {disk(90, DISK_CONFIG_SPARE, 10, 0),
                                                   disk(91, DISK_CONFIG_UNCONFIGURED, 10, 0)};
        for (unsigned int n = 0; n < c.dataDisks; ++n)
            disks.push_back(disk(static_cast<int>(n), DISK_CONFIG_DATA, 10, 0));
        a->setLastAllPhysicalDisks(disks);
        EXPECT_EQ(properties(capabilities.getInstance()),
                  "InstanceID string = NRX_ZKStorageCapabilities-1-1\n"
                  "ElementName string = Tesselon in Slot 3: Array 1\n"
                  "ElementType uint16 = 5\n"
                  "DeltaReservationDefault uint16 = 0\n"
                  "DeltaReservationMax uint16 = 0\n"
                  "DeltaReservationMin uint16 = 0\n"
                  "DataRedundancyDefault uint16 = " + c.data + "\n"
                  "DataRedundancyMax uint16 = " + c.data + "\n"
                  "DataRedundancyMin uint16 = 1\n"
                  "NoSinglePointOfFailure boolean = " + c.noSingle + "\n"
                  "NoSinglePointOfFailureDefault boolean = " + c.noSingle + "\n"
                  "PackageRedundancyDefault uint16 = " + c.package + "\n"
                  "PackageRedundancyMax uint16 = " + c.package + "\n"
                  "PackageRedundancyMin uint16 = 0\n");
    }
}

// Names and keys by the controller's location, with and without the
// array ID; the array ID is the one copied at construction.
TEST_F(Pools, CapabilitiesNamesByLocation)
{
    NRX::NRX_ZKStorageCapabilities primordial(provider, ns, 1, &primordialArray, a.get());
    primordialArray.setArrayID("1");
    NRX::NRX_ZKStorageCapabilities concrete(provider, ns, 1, &array, a.get());
    EXPECT_EQ(text(primordial.getInstance(), "InstanceID"), "NRX_ZKStorageCapabilities-1");
    struct Case {
        physloc_t where;
        std::string primordialName, name;
    } const cases[] = {
        {slot(5, 3), "Tesselon in Slot 3", "Tesselon in Slot 3: Array 1"},
        {slot(7, 0), "Tesselon Embedded 1", "Tesselon Embedded 1: Array 1"},
        {BMC_physloc_NULL, "Tesselon External 1", "Tesselon External 1: Array 1"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.name);
        place(c.where);
        EXPECT_EQ(text(primordial.getInstance(), "ElementName"), c.primordialName);
        EXPECT_EQ(text(concrete.getInstance(), "ElementName"), c.name);
    }
}

}  // namespace
