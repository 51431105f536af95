// HBA enumeration, handles and the HBA records, against the simulated
// HBAs.
#include "sas_internal.h"
#include "sashba_sim.h"

#include "kesta_smbios.h"
#include "pci.h"
#include "smbios_vmw.h"
#include "smbiosgen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

using kesta::testing::SasListTest;

std::string hba_block(const std::string &device, int controller, const std::string &more = "")
{
    return "hba " + device + " " + std::to_string(controller) + "\n  address 500605b00000" +
           std::to_string(10 + controller) + (device == "mpt2ctl" ? "2" : "1") + "0\n" + more;
}

// The controller numbers the commands of each connection carried, by the
// connection's device and number.
std::map<std::string, std::set<int>> controllers_by_connection(const std::vector<std::string> &commands)
{
    std::map<std::string, std::set<int>> out;
    const std::regex re("^cmd conn=([0-9]+) ([a-z0-9_]+) ctl=([0-9]+) ");
    for (const std::string &c : commands) {
        std::smatch m;
        if (std::regex_search(c, m, re))
            out[m[2].str() + "#" + m[1].str()].insert(std::stoi(m[3].str()));
    }
    return out;
}

using SasHbaEnumeration = SasListTest;

TEST_F(SasHbaEnumeration, ProcListedControllersFirstThenTheNewerDriversDevice)
{
    // Entries other than "ioc..." are not controllers.
    host_.write("/proc/mpt/summary", "");
    host_.write("/proc/mpt/version", "");
    ASSERT_EQ(create(hba_block("mptctl_sas", 0) + hba_block("mptctl_sas", 1) + hba_block("mpt2ctl", 0), 3), 0);

    ASSERT_NE(hba(2), nullptr);
    EXPECT_EQ(hba(3), nullptr);
    EXPECT_EQ(hba(0)->Data.Index, 0u);
    EXPECT_EQ(hba(1)->Data.Index, 1u);
    EXPECT_EQ(hba(2)->Data.Index, 2u);
    EXPECT_EQ(head_.bCommonCodeMajorVersion, 9);
    EXPECT_EQ(head_.bCommonCodeMinorVersion, 0);
    EXPECT_EQ(head_.bCommonCodePassNumber, 0);

    // Each descriptor keeps its own controller number in every command.
    pass();
    std::map<std::string, std::set<int>> want = {
        {"mptctl_sas#1", {0}}, {"mptctl_sas#2", {1}}, {"mpt2ctl#3", {0}}};
    EXPECT_EQ(controllers_by_connection(sim_->commands()), want);
}

TEST_F(SasHbaEnumeration, AControllerThatDoesNotAnswerLeavesAGapAndAnEleventhIsNotOpened)
{
    // Positions 0 to 11 on the newer driver: controller 1 fails its
    // configuration read, so HBA index 1 is a gap; ten HBAs are opened, the
    // last two positions are not tried.
    std::string topo;
    for (int c = 0; c < 12; ++c)
        topo += hba_block("mpt2ctl", c, c == 1 ? "  fail config rc 1\n" : "");
    create(topo, 12);

    std::vector<ULONG> indexes;
    for (PSAS_LL_HBA h = head_.pHead; h != nullptr; h = h->pNext)
        indexes.push_back(h->Data.Index);
    EXPECT_EQ(indexes, (std::vector<ULONG>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(sim_->commands("ctl=11 ").empty());
    // The failed controller's device was closed again; the ten stay open.
    int opens = 0, closes = 0;
    for (const std::string &l : sim_->log()) {
        opens += l.rfind("open ", 0) == 0;
        closes += l.rfind("close ", 0) == 0;
    }
    EXPECT_EQ(opens, 11);
    EXPECT_EQ(closes, 1);
}

TEST_F(SasHbaEnumeration, NoHostCountOpensNothing)
{
    EXPECT_EQ(create(hba_block("mpt2ctl", 0), 0), 0);
    EXPECT_EQ(head_.pHead, nullptr);
    pass();
    EXPECT_EQ(head_.bOverallCondition, kCondOther);
    EXPECT_TRUE(sim_->log().empty());
}

using SasHbaRecord = SasListTest;

TEST_F(SasHbaRecord, ControllerDataAndModels)
{
    const std::string full = "  board 0x00421590\n"
                             "  firmware 2 15 0 0\n"
                             "  bios 7 39 2 0\n"
                             "  serial \"QVX1000A\"\n"
                             "  pci 3 0 0\n"
                             "  status 1\n"
                             "  driver \"mpt2sas\" \"SAS2 host driver\" 20 0 0 0\n";
    const std::string other = "  board 0x12345678\n  pci 7 2 1\n  status 2\n";
    ASSERT_EQ(create(hba_block("mpt2ctl", 0, full) + hba_block("mpt2ctl", 1, other), 2), 0);
    SmBiosInit();
    PCIinit();
    pass();
    PCI_deInit();
    SmBiosDeinit();

    const VQX_SAS_HBA &a = hba(0)->Data;
    EXPECT_EQ(a.boardID, 0x00421590u);
    EXPECT_EQ(a.Model, 10);
    EXPECT_STREQ(a.FirmwareVersion, "2.15.0.0");
    EXPECT_STREQ(a.BIOSVersion, "7.39.2.0");
    EXPECT_STREQ(a.SerialNumber, "QVX1000A");
    EXPECT_STREQ(a.driverName, "mpt2sas");
    EXPECT_STREQ(a.driverDesc, "SAS2 host driver");
    EXPECT_STREQ(a.driverVersion, "20.00.00.00");
    EXPECT_EQ(a.bus, 3);
    EXPECT_EQ(a.dev, 0);
    EXPECT_EQ(a.func, 0);
    EXPECT_EQ(a.Slot, 3);  // the host's slot 3 holds bus 3
    EXPECT_STREQ(a.HWLocation, "Slot 3");
    EXPECT_EQ(a.Status, kHbaStatusOk);
    EXPECT_EQ(a.Condition, kCondOk);
    EXPECT_EQ(a.OverallCondition, kCondOk);

    const VQX_SAS_HBA &b = hba(1)->Data;
    EXPECT_EQ(b.Model, 2);
    EXPECT_EQ(b.bus, 7);
    EXPECT_EQ(b.dev, 2);
    EXPECT_EQ(b.func, 1);
    EXPECT_STREQ(b.HWLocation, "Slot 0");  // no slot holds bus 7
    EXPECT_EQ(b.Status, kHbaStatusFailed);
    EXPECT_EQ(b.Condition, kCondDegraded);
    EXPECT_EQ(head_.bOverallCondition, kCondDegraded);
    EXPECT_EQ(head_.bAgentStart, 1);
}

TEST_F(SasHbaRecord, BoardIdentifiersGiveModels)
{
    const std::pair<ULONG, int> cases[] = {
        {0x1312103C, 3}, {0x132C103C, 3}, {0x170D103C, 3}, {0x3228103C, 3}, {0x1704103C, 4},
        {0x3229103C, 5}, {0x322B103C, 6}, {0x322D103C, 7}, {0x3371103C, 8}, {0x00441590, 9},
        {0x00421590, 10}, {0x00461590, 11}, {0x00411590, 12}, {0x00431590, 13}, {0x00451590, 2},
        {0x103C1312, 2}, {0, 2},
    };
    for (auto [board, model] : cases)
        EXPECT_EQ(SasHbaModel(board), model) << std::hex << board;
}

TEST_F(SasHbaRecord, SlotTwoHundredFiftyFiveGivesNoLocation)
{
    std::ifstream in(std::string(KESTA_FIXTURE_HOSTS) + "/default/fixture/smbios.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    const std::string slot = "record 9 0x0904\n  str \"PCI-E Slot X\"\n  u8 0xAA\n  u8 0x0B\n  u8 4\n  u8 4\n"
                             "  u16 255\n  u8 0x04\n  u8 0x01\n  u16 0\n  u8 0x09\n  u8 0x00\n\n";
    text.insert(text.find("record 127"), slot);
    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_TRUE(kesta::smbiosgen::generate(text, image, error)) << error;
    host_.write(kesta::smbios::kDevicePath, std::string(image.begin(), image.end()));

    ASSERT_EQ(create(hba_block("mpt2ctl", 0, "  pci 9 0 0\n") +
                         hba_block("mpt2ctl", 1, "  pci 9 0 0\n  bus-type 2\n"), 2), 0);
    SmBiosInit();
    PCIinit();
    pass();
    PCI_deInit();
    SmBiosDeinit();
    EXPECT_EQ(hba(0)->Data.Slot, 255);
    EXPECT_STREQ(hba(0)->Data.HWLocation, "");
    // Only a PCI controller is looked up: another keeps its slot.
    EXPECT_STREQ(hba(1)->Data.HWLocation, "Slot 0");
}

TEST_F(SasHbaRecord, FailedReadsKeepWhatWasKnown)
{
    const std::string good = "  board 0x00421590\n  firmware 1 2 3 4\n  pci 3 0 0\n"
                             "  driver \"mpt2sas\" \"d\" 1 2 3 4\n";
    ASSERT_EQ(create(hba_block("mpt2ctl", 0, good), 1), 0);
    pass();
    ASSERT_STREQ(hba(0)->Data.FirmwareVersion, "1.2.3.4");

    // The configuration read fails once the handle is open: the data stays,
    // the status becomes other; the driver read failing keeps its texts.
    sim_->rewrite(hba_block("mpt2ctl", 0, "  board 0x1\n  firmware 9 9 9 9\n  fail config rc 1\n"
                                          "  fail driver-info errno EIO\n"));
    pass();
    const VQX_SAS_HBA &d = hba(0)->Data;
    EXPECT_EQ(d.Model, 10);
    EXPECT_STREQ(d.FirmwareVersion, "1.2.3.4");
    EXPECT_STREQ(d.driverVersion, "1.02.03.04");
    EXPECT_EQ(d.Status, kHbaStatusOther);
    EXPECT_EQ(d.Condition, kCondOther);
}

}  // namespace
