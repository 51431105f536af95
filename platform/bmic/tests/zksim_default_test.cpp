// Both controllers of the default fixture scenario, reached as the storage
// library reaches them: discovery, the device node opened through the path
// helper, the native driver's handle. Values are the scenario's, checked at
// the reply offsets the readers use.
#include "NRXPhysloc.h"
#include "qvbmic.h"
#include "zksim.h"

#include "fixture_host.h"
#include "kesta_paths.h"
#include "vmkmgmt_standin.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The two addresses differ only in their last byte. Commands through the device node need kLunA
// with every call; kLunB is only compared with what discovery reports, because the second
// controller is reached by handle and slot.
const std::uint8_t kLunA[8] = {0, 0, 0, 0, 0, 0, 0x40, 0x00};
const std::uint8_t kLunB[8] = {0, 0, 0, 0, 0, 0, 0x40, 0x01};

// Little-endian reads at an offset of a reply.
struct Bytes {
    // Borrowed, not copied: the reply must outlive the view, and a view shows new data once its
    // reply is filled again. The constructor takes the address of its argument, so an allocated
    // reply has to be passed as *status; passing the pointer would expose the pointer's own bytes.
    const std::uint8_t *p;
    template <class T>
    explicit Bytes(const T &reply) : p(reinterpret_cast<const std::uint8_t *>(&reply))
    {
    }
    unsigned u8(std::size_t at) const { return p[at]; }
    // Low byte first, whatever the host's byte order: bytes 0x00 0x08 give 0 | (8 << 8) = 2048.
    // There is no bounds check, so the caller keeps the offset inside the reply.
    unsigned u16(std::size_t at) const { return p[at] | (p[at + 1] << 8); }
    std::uint32_t u32(std::size_t at) const { return u16(at) | (std::uint32_t(u16(at + 2)) << 16); }
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    std::uint64_t u64(std::size_t at) const { return u32(at) | (std::uint64_t(u32(at + 4)) << 32); }
    std::string text(std::size_t at, std::size_t n) const
    {
        // Stops at the first zero or after n bytes, so a field that fills its whole width without
        // a terminator, such as "3.52" in 4 bytes, is still read correctly.
        return std::string(reinterpret_cast<const char *>(p + at), strnlen(reinterpret_cast<const char *>(p + at), n));
    }
};

class DefaultScenario : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Several tests compare the whole log and expect the first handle to be number 1, so
        // nothing may carry over from an earlier test.
        zksim::reset();
        vmkmgmt_standin::reset();
    }
    void TearDown() override
    {
        // Tests that use only the native handle never open the node and leave the descriptor at
        // -1.
        if (fdA_ >= 0)
            ::close(fdA_);
        zksim::reset();
    }
    // The node file appears when the scenario is first read.
    void open_node()
    {
        zksim::current_scenario();
        fdA_ = ::open64(kesta::path("/dev/qvdzk0").c_str(), O_RDWR);
        ASSERT_GE(fdA_, 0);
    }

    // Being a member, the host exists before SetUp runs and until after TearDown, so both
    // simulator resets happen while the fixture is in place.
    kesta::testing::FixtureHost host_{"default"};
    int fdA_ = -1;
};

TEST_F(DefaultScenario, DiscoveryListsTheSoftwareRaidControllerThenTheNativeOne)
{
    vmk_MgmtUserHandle h = init_nqvzk();
    ASSERT_NE(h, nullptr);
    bmic_controller_list_t *a = nullptr, *b = nullptr;
    tesselon_error_info_t err{};
    ASSERT_EQ(bmic_qvdzk_discover_controllers(&a), 0);
    ASSERT_EQ(bmic_nqvzk_discover_controllers(h, &b, &err), 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(a->device_node, "/dev/qvdzk0");
    EXPECT_EQ(std::memcmp(a->lun_address, kLunA, 8), 0);
    EXPECT_EQ(a->slot, 0);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_STREQ(b->device_node, "/dev/nqvzk1");
    EXPECT_EQ(std::memcmp(b->lun_address, kLunB, 8), 0);
    EXPECT_EQ(b->slot, 1);
    EXPECT_EQ(b->next, nullptr);
    // One entry from each of the two lists. The caller owns both lists, and the count returns to 0
    // only after each has been freed.
    EXPECT_EQ(zksim::counts().listEntriesOutstanding, 2);
    bmic_free_controller_list(a);
    bmic_free_controller_list(b);
    EXPECT_EQ(zksim::counts().listEntriesOutstanding, 0);
    // The legacy driver is not on this host.
    bmic_controller_list_t *legacy = reinterpret_cast<bmic_controller_list_t *>(1);
    // The pointer starts as a non-null dummy, so the null seen afterwards must have been written
    // by the call. An absent driver is a scan that ran and found nothing: result 0 with an empty
    // list.
    EXPECT_EQ(bmic_discover_controllers(&legacy), 0);
    EXPECT_EQ(legacy, nullptr);
    EXPECT_EQ(vmk_MgmtUserDestroy(h), VMK_MGMT_OK);
    // The comparison is exact and ordered, so an added, dropped or reordered library call in this
    // test changes the result. The number after each discovery is the count of entries found.
    EXPECT_EQ(zksim::log(), (std::vector<std::string>{"init_nqvzk", "handle 1 opened", "discover swraid 1",
                                                      "discover native 1", "discover legacy 0",
                                                      "handle 1 released"}));
}

// Walks one controller through descriptor and LUN. Each ASSERT on a result ends the test before a
// reply that was not filled is read. The PCI word read first is needed again at the end to ask for
// the driver.
TEST_F(DefaultScenario, EveryReplyOfTheNodeController)
{
    open_node();
    tesselon_error_info_t err{};
    bmic_pci_info_t pci{};
    ASSERT_EQ(bmic_get_pci_info(fdA_, &pci), 0);
    EXPECT_EQ(pci.word, 2u);
    EXPECT_EQ(pci.segment, 0u);
    EXPECT_EQ(pci.bus, 0x0b);
    EXPECT_EQ(pci.device, 0);
    EXPECT_EQ(pci.function, 0);

    bmic_identify_controller_t ic{};
    ASSERT_EQ(bmic_identify_controller(fdA_, kLunA, &ic, &err), 0);
    EXPECT_EQ(err.status, 0u);
    Bytes icb(ic);
    // Bytes 3C 10 24 7A in the reply: the low half is 0x103C, the high half 0x7A24, giving
    // 0x7A24103C.
    EXPECT_EQ(icb.u32(26), 0x7A24103Cu);
    EXPECT_EQ(icb.text(5, 4), "3.52");
    EXPECT_EQ(icb.u8(0), 1u);    // one logical drive
    EXPECT_EQ(icb.u8(160), 1u);  // one enclosure
    // Only this bit is tested; the others in the byte may hold anything.
    EXPECT_EQ(icb.u8(118) & 2, 2u);
    EXPECT_EQ(icb.u32(268), 0x3000u);
    bmic_drive_bitmap_t all{};
    bmic_get_phy_disk_bitmap(&ic, &all);
    char *drives = bmic_drive_bitmap_to_str(&all);
    // These five are accounted for further down: 0 to 2 hold data, 3 is the spare and 4 is
    // unassigned. The text is a malloc buffer, so it is freed before the pointer is used again.
    EXPECT_STREQ(drives, "0,1,2,3,4");
    std::free(drives);

    bmic_posted_write_status_t pws{};
    ASSERT_EQ(bmic_posted_write_status(fdA_, kLunA, &pws, &err), 0);
    Bytes pw(pws);
    EXPECT_EQ(pw.u16(222), 2048u);
    EXPECT_EQ(pw.u16(38), 2048u);
    EXPECT_EQ(pw.u16(4), 10u);
    EXPECT_EQ(pw.u16(6), 90u);
    EXPECT_EQ(pw.u8(224), 10u);
    EXPECT_EQ(pw.u8(225), 90u);
    EXPECT_EQ(bmic_logical_drive_cache_enabled(&pws, 0), 1);
    // This controller has just one logical drive, but number 1 is still within 0 to 1023, so the
    // answer is 0 (disabled) and not -1.
    EXPECT_EQ(bmic_logical_drive_cache_enabled(&pws, 1), 0);

    bmic_sense_subsystem_info_t ssi{};
    ASSERT_EQ(bmic_sense_subsystem_info(fdA_, kLunA, &ssi, &err), 0);
    Bytes ss(ssi);
    EXPECT_EQ(ss.text(44, 32), "ZKS1A0B00117");
    EXPECT_EQ(ss.text(76, 32), "ZKC1A0C00042");
    EXPECT_EQ(ss.u8(492), 2u);
    EXPECT_EQ(ss.u8(1184), 41u);
    EXPECT_EQ(ss.u8(1185), 37u);

    bmic_controller_parameters_t cp{};
    ASSERT_EQ(bmic_sense_controller_parameters(fdA_, kLunA, &cp, &err), 0);
    EXPECT_EQ(Bytes(cp).u8(14), 70u);

    std::uint8_t inq[64];
    ASSERT_EQ(bmic_inquiry(fdA_, kLunA, 0, inq, 64, &err), 0);
    // The field is padded with spaces and has no terminator, so the string is built with an
    // explicit length of 8.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(inq + 8), 8), "QVQ     ");

    bmic_identify_logical_drive_t ild{};
    ASSERT_EQ(bmic_identify_logical_drive(fdA_, kLunA, 0, &ild, &err), 0);
    EXPECT_EQ(Bytes(ild).text(30, 64), "Database");
    EXPECT_EQ(Bytes(ild).u16(0), 512u);

    bmic_sense_configuration_t sc{};
    ASSERT_EQ(bmic_sense_configuration(fdA_, kLunA, 0, &sc, &err), 0);
    EXPECT_EQ(Bytes(sc).u16(12), 3u);  // RAID 5: fault tolerance 3, variant 2
    // This byte separates levels that share fault tolerance 3: it is 2 here for RAID 5 and 4 for
    // the RAID 50 drive of the native controller.
    EXPECT_EQ(Bytes(sc).u8(6), 2u);
    bmic_drive_bitmap_t data{}, spares{};
    bmic_get_data_disk_bitmap(&sc, &data);
    bmic_get_spare_disk_bitmap(&sc, &spares);
    drives = bmic_drive_bitmap_to_str(&data);
    EXPECT_STREQ(drives, "0,1,2");
    std::free(drives);
    drives = bmic_drive_bitmap_to_str(&spares);
    EXPECT_STREQ(drives, "3");
    std::free(drives);
    EXPECT_EQ(bmic_logical_drive_has_mirror_info(&sc), 0);

    bmic_identify_logical_drive_status_t *status = nullptr;
    std::uint32_t size = 0;
    ASSERT_EQ(bmic_identify_logical_drive_status_alloc(fdA_, kLunA, 0, &status, &size, &err), 0);
    EXPECT_EQ(size, 1536u);
    // Byte 0 is 0 for a configured drive; a missing one answers 2 here.
    EXPECT_EQ(Bytes(*status).u8(0), 0u);
    EXPECT_EQ(Bytes(*status).u8(498) & 0x20, 0x20u);  // a spare is available
    std::free(status);

    // The call leaves the buffer alone when the driver knows no name, so the preset text would
    // show through if nothing had been written.
    char osName[4097] = "Unknown";
    ASSERT_EQ(bmic_logical_drive_os_name(fdA_, "/dev/qvdzk0", kLunA, 0, osName), 0);
    EXPECT_STREQ(osName, "vmhba2:C0:T0:L0");

    bmic_identify_physical_device_t ipd{};
    ASSERT_EQ(bmic_identify_physical_device(fdA_, kLunA, 0, &ipd, &err), 0);
    Bytes pd(ipd);
    EXPECT_EQ(pd.text(52, 40), "ZKSAP0");
    EXPECT_EQ(pd.u8(103) & 1, 1u);
    // The mask keeps bits 5 and 6, which give the drive's role: 0x20 data, 0x40 spare, 0
    // unassigned. Without it, other bits of the byte would disturb the comparison.
    EXPECT_EQ(pd.u8(104) & 0x60, 0x20u);  // data drive
    EXPECT_EQ(pd.u8(1736), 0x01u);         // one path present
    EXPECT_EQ(pd.u8(1737), 0x00u);
    EXPECT_EQ(pd.u8(1738), 0u);
    EXPECT_EQ(pd.text(1739, 2), "1I");
    EXPECT_EQ(pd.u8(1755), 1u);
    // The same reply object is filled again, and pd looks at that object, so all checks on drive 0
    // must come before this call.
    ASSERT_EQ(bmic_identify_physical_device(fdA_, kLunA, 3, &ipd, &err), 0);
    EXPECT_EQ(Bytes(ipd).u8(104) & 0x60, 0x40u);  // spare
    ASSERT_EQ(bmic_identify_physical_device(fdA_, kLunA, 4, &ipd, &err), 0);
    EXPECT_EQ(Bytes(ipd).u32(4), 1171875000u);
    EXPECT_EQ(Bytes(ipd).u8(104) & 0x60, 0u);  // unassigned
    EXPECT_EQ(Bytes(ipd).text(20, 32), "ZKSIM ZS600 SAS");

    bmic_monitor_performance_statistics_t stats{};
    ASSERT_EQ(bmic_sense_monitor_and_performance_statistics(fdA_, kLunA, 0, 0, &stats, &err), 0);
    Bytes st(stats);
    EXPECT_EQ(st.u32(68), 600000u);
    EXPECT_EQ(st.u64(72), 123456789u);
    EXPECT_EQ(st.u64(96), 98765432u);
    EXPECT_EQ(st.u32(80), 2u);
    EXPECT_EQ(st.u16(198), 1u);

    std::uint32_t word = 0;
    // The bus word has to come from this helper; an arbitrary value is refused with -1.
    ASSERT_EQ(bmic_sense_bus_parameters_init_sas_box_index(&word, 1), 0);
    bmic_sense_bus_parameters_t sbp{};
    ASSERT_EQ(bmic_sense_bus_parameters(fdA_, kLunA, word, &sbp, &err), 0);
    Bytes bp(sbp);
    EXPECT_EQ(bp.u8(266), 8u);
    EXPECT_EQ(bp.u8(105), 1u);
    EXPECT_EQ(bp.text(268, 40), "ZKB 1A-0007");
    EXPECT_EQ(bp.u8(109), 0x0Bu);

    bmic_sense_erase_progress_t *erase = bmic_sense_erase_progress_allocate();
    ASSERT_NE(erase, nullptr);
    ASSERT_EQ(bmic_sense_erase_progress(fdA_, kLunA, erase, &err), 0);
    // Zero means that no erase is queued, running or done.
    EXPECT_EQ(bmic_logical_drive_erase_status(erase, 0), 0);
    std::free(erase);

    char name[16], version[64];
    // Takes the word from the PCI information, not the descriptor, to choose the driver.
    ASSERT_EQ(bmic_identify_driver_info(pci.word, name, version), 0);
    EXPECT_STREQ(name, "qvdzk");
    EXPECT_STREQ(version, "2.1.0-7");
}

// Repeats the walk through the other transport: handle and slot 1 replace descriptor and LUN, and
// no device node is opened. The handle must stay alive until the last command.
TEST_F(DefaultScenario, EveryReplyOfTheNativeController)
{
    vmk_MgmtUserHandle h = init_nqvzk();
    ASSERT_NE(h, nullptr);
    tesselon_error_info_t err{};
    bmic_pci_info_t pci{};
    ASSERT_EQ(bmic_nqvzk_get_pci_info(h, 1, &pci), 0);
    EXPECT_EQ(pci.bus, 0x5c);

    bmic_identify_controller_t ic{};
    ASSERT_EQ(bmic_nqvzk_identify_controller(h, 1, &ic, &err), 0);
    Bytes icb(ic);
    EXPECT_EQ(icb.u32(26), 0x7A27103Cu);
    EXPECT_EQ(icb.u8(0), 2u);
    EXPECT_EQ(icb.u8(160), 2u);
    EXPECT_EQ(icb.u32(184), 0x20000u);  // multipath
    EXPECT_EQ(icb.u32(268), 0x5000u);

    bmic_posted_write_status_t pws{};
    ASSERT_EQ(bmic_nqvzk_posted_write_status(h, 1, &pws, &err), 0);
    EXPECT_EQ(Bytes(pws).u16(222), 4096u);
    EXPECT_EQ(Bytes(pws).u8(256), 2u);
    bmic_sense_subsystem_info_t ssi{};
    ASSERT_EQ(bmic_nqvzk_sense_subsystem_info(h, 1, &ssi, &err), 0);
    EXPECT_EQ(Bytes(ssi).text(44, 32), "ZKS2B0B00233");
    EXPECT_EQ(Bytes(ssi).u8(493), 1u);
    bmic_controller_parameters_t cp{};
    ASSERT_EQ(bmic_nqvzk_sense_controller_parameters(h, 1, &cp, &err), 0);
    std::uint8_t inq[64];
    ASSERT_EQ(bmic_nqvzk_inquiry(h, 1, 0, inq, 64, &err), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(inq + 16), 13), "ZK Array Z840");

    // RAID 50 with its parity groups; RAID 1 without.
    bmic_sense_configuration_t sc{};
    ASSERT_EQ(bmic_nqvzk_sense_configuration(h, 1, 0, &sc, &err), 0);
    EXPECT_EQ(Bytes(sc).u16(12), 3u);
    EXPECT_EQ(Bytes(sc).u8(6), 4u);
    // A 1 here says that group data exists for this drive, which is what the next call fetches;
    // the RAID 5 drive of the other controller gives 0.
    EXPECT_EQ(bmic_logical_drive_has_mirror_info(&sc), 1);
    void *groups = nullptr;
    std::uint16_t groupsSize = 0;
    ASSERT_EQ(bmic_nqvzk_allocate_and_get_mirror_drive_pairs_and_parity_drive_groups(h, 1, 0, &groups,
                                                                                    &groupsSize, &err),
              0);
    EXPECT_EQ(groupsSize, 24u);
    int group = -1;
    EXPECT_EQ(bmic_get_mirror_drive_pair_or_drive_group(groups, groupsSize, 2, &group), 0);
    EXPECT_EQ(group, 0);
    EXPECT_EQ(bmic_get_mirror_drive_pair_or_drive_group(groups, groupsSize, 5, &group), 0);
    EXPECT_EQ(group, 1);
    // Drive 2 is in group 0 and drive 5 in group 1, while drive 6 is not listed, so the lookup
    // fails.
    EXPECT_NE(bmic_get_mirror_drive_pair_or_drive_group(groups, groupsSize, 6, &group), 0);
    std::free(groups);
    ASSERT_EQ(bmic_nqvzk_sense_configuration(h, 1, 1, &sc, &err), 0);
    EXPECT_EQ(Bytes(sc).u16(12), 2u);
    bmic_identify_logical_drive_t ild{};
    ASSERT_EQ(bmic_nqvzk_identify_logical_drive(h, 1, 0, &ild, &err), 0);
    EXPECT_EQ(Bytes(ild).text(30, 64), "Archive");
    bmic_identify_logical_drive_status_t *status = nullptr;
    std::uint32_t size = 0;
    ASSERT_EQ(bmic_nqvzk_identify_logical_drive_status_alloc(h, 1, 1, &status, &size, &err), 0);
    EXPECT_EQ(status->status, 0);
    std::free(status);

    // The multipath drive: present bitmap 0b11, two port names, two boxes.
    bmic_identify_physical_device_t ipd{};
    ASSERT_EQ(bmic_nqvzk_identify_physical_device(h, 1, 7, &ipd, &err), 0);
    Bytes pd(ipd);
    EXPECT_EQ(pd.u8(1736), 0x03u);
    EXPECT_EQ(pd.u8(1737), 0x00u);
    // Port names take two characters per path without a separator: "1I" for the first path and
    // "2I" for the second.
    EXPECT_EQ(pd.text(1739, 4), "1I2I");
    // One byte per path: both paths lead to box 1, and a later entry with no path behind it stays
    // 0.
    EXPECT_EQ(pd.u8(1755), 1u);
    EXPECT_EQ(pd.u8(1756), 1u);
    EXPECT_EQ(pd.u8(1762), 0u);
    ASSERT_EQ(bmic_nqvzk_identify_physical_device(h, 1, 9, &ipd, &err), 0);
    // Another view of the same reply, now holding drive 9; pd would show drive 9 as well from here
    // on.
    Bytes ssd(ipd);
    EXPECT_EQ(ssd.u8(114), 2u);
    EXPECT_EQ(ssd.u8(115), 2u);
    EXPECT_EQ(ssd.u8(1220), 2u);
    EXPECT_EQ(ssd.u16(1222), 0x400u);
    EXPECT_EQ(ssd.u16(1858), 8760u);
    EXPECT_EQ(ssd.u16(1860), 12u);
    EXPECT_EQ(ssd.u8(1862), 0x80u);
    EXPECT_EQ(ssd.u8(1863), 1u);
    // 12 Gbit/s does not fit in 32 bits, hence the 64-bit result and literal.
    EXPECT_EQ(bmic_xfer_speed_bits_per_sec(&ipd), 12000000000ull);
    bmic_monitor_performance_statistics_t stats{};
    ASSERT_EQ(bmic_nqvzk_sense_monitor_and_performance_statistics(h, 1, 9, 0, &stats, &err), 0);

    std::uint32_t word = 0;
    bmic_sense_bus_parameters_init_sas_box_index(&word, 2);
    bmic_sense_bus_parameters_t sbp{};
    ASSERT_EQ(bmic_nqvzk_sense_bus_parameters(h, 1, word, &sbp, &err), 0);
    EXPECT_EQ(Bytes(sbp).u8(266), 8u);
    EXPECT_EQ(Bytes(sbp).text(214, 2), "1E");
    EXPECT_EQ(Bytes(sbp).u8(442), 2u);

    char name[16], version[64];
    ASSERT_EQ(bmic_nqvzk_identify_driver_info(h, name, version), 0);
    EXPECT_STREQ(name, "nqvzk");
    EXPECT_STREQ(version, "4.0.2-1");
    vmk_MgmtUserDestroy(h);
}

TEST_F(DefaultScenario, TheFirstControllerSitsInSlotThree)
{
    open_node();
    bmic_pci_info_t pci{};
    ASSERT_EQ(bmic_get_pci_info(fdA_, &pci), 0);
    // The PCI address reported by the controller is the lookup key, which ties the storage side to
    // the physical slot.
    physloc_t l = NRX::NRXPhysloc::getPhyslocFromPCITuple(static_cast<int>(pci.segment), pci.bus, pci.device,
                                                          pci.function);
    EXPECT_EQ(l.bytes[0] & 0x0F, 5);
    EXPECT_EQ(l.bytes[2], 3);
    // Same bus and device but function 1: the lookup matches the function too and returns the null
    // location.
    l = NRX::NRXPhysloc::getPhyslocFromPCITuple(0, 0x0b, 0, 1);
    EXPECT_EQ(std::memcmp(l.bytes, BMC_physloc_NULL.bytes, 8), 0);
}

// Missing items fail in different places. A missing drive is refused through the error status,
// while a missing logical drive or box counts as success and says so only in the reply. Callers
// must therefore check the result, the status and the content.
TEST_F(DefaultScenario, MissingItemsAnswerAsAControllerWould)
{
    open_node();
    tesselon_error_info_t err{};
    bmic_identify_physical_device_t ipd{};
    ASSERT_EQ(bmic_identify_physical_device(fdA_, kLunA, 40, &ipd, &err), 0);
    EXPECT_EQ(err.status, 1u);
    bmic_identify_logical_drive_status_t *status = nullptr;
    std::uint32_t size = 0;
    ASSERT_EQ(bmic_identify_logical_drive_status_alloc(fdA_, kLunA, 5, &status, &size, &err), 0);
    EXPECT_EQ(err.status, 0u);
    EXPECT_EQ(status->status, 2);  // not configured
    // The buffer is handed out even for a drive that is not configured, so it still has to be
    // freed.
    std::free(status);
    std::uint32_t word = 0;
    bmic_sense_bus_parameters_init_sas_box_index(&word, 9);
    bmic_sense_bus_parameters_t sbp{};
    // A preset non-zero value proves that the 0 below was written by the reply.
    sbp.drive_bays = 77;
    ASSERT_EQ(bmic_sense_bus_parameters(fdA_, kLunA, word, &sbp, &err), 0);
    EXPECT_EQ(err.status, 0u);
    EXPECT_EQ(sbp.drive_bays, 0);
    EXPECT_EQ(bmic_sense_bus_parameters_init_sas_box_index(&word, 256), -1);
    EXPECT_EQ(bmic_sense_bus_parameters(fdA_, kLunA, 0x12345678, &sbp, &err), -1);
    // Only the three absent items leave a line; the out-of-range box and the made-up bus word are
    // turned away without one.
    EXPECT_EQ(zksim::log(), (std::vector<std::string>{"identify_physical_device node A:40 absent",
                                                      "identify_logical_drive_status node A:5 absent",
                                                      "sense_bus_parameters node A:9 absent"}));
}

TEST_F(DefaultScenario, NothingAnswersForAStrangeNodeLunOrHandle)
{
    open_node();
    tesselon_error_info_t err{};
    bmic_identify_controller_t ic{};
    // The first byte is 1 and the rest are zero, so it matches neither controller's address.
    const std::uint8_t otherLun[8] = {1};
    EXPECT_EQ(bmic_identify_controller(fdA_, otherLun, &ic, &err), -1);
    // The file exists and can be opened, so the refusal comes from its not being a controller's
    // node, not from a bad descriptor.
    host_.write("/dev/other", "");
    int other = ::open64(kesta::path("/dev/other").c_str(), O_RDWR);
    EXPECT_EQ(bmic_identify_controller(other, kLunA, &ic, &err), -1);
    ::close(other);
    vmk_MgmtUserHandle h = init_nqvzk();
    EXPECT_EQ(bmic_nqvzk_identify_controller(h, 7, &ic, &err), -1);  // no controller in slot 7
    vmk_MgmtUserDestroy(h);
    // Slot 1 does hold a controller, so the -1 is due to the released handle alone.
    EXPECT_EQ(bmic_nqvzk_identify_controller(h, 1, &ic, &err), -1);  // released handle
    // A question mark stands for the part that could not be resolved: an empty slot still shows
    // handle 1, while a released handle leaves both handle and slot unknown.
    EXPECT_EQ(zksim::log(),
              (std::vector<std::string>{"identify_controller node ?", "identify_controller node ?", "init_nqvzk",
                                        "handle 1 opened", "identify_controller handle 1 ?", "handle 1 released",
                                        "identify_controller handle ? ?"}));
}

}  // namespace
