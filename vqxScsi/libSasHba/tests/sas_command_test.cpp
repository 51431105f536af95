// The CSMI command layer against the simulated HBAs: header convention,
// results, pass-through addressing, and replies that claim more than they
// hold.
#include "sas_internal.h"
#include "sashba_sim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using kesta::testing::SasListTest;

// Builds the one topology these tests share. Each argument is added at the end of its own block
// (HBA, expander, direct tape), so a failure line affects just that device; the tape behind the
// expander takes none.
std::string topology(const std::string &hba_extra = "", const std::string &expander_extra = "",
                     const std::string &tape_extra = "")
{
    // The highest expander phy named is 3, which makes the 4 phys expected from REPORT GENERAL.
    // The trailing blanks in the first connector name are there to be trimmed. Inquiry byte 41 of
    // the direct tape is what leads a pass to ask it for page CCh.
    return "hba mpt2ctl 0\n"
           "  address 500605b000000100\n"
           "  board 0x3228103C\n"  // model 3: ports 0 on expander requests
           "  connector 0-3 \"2I  \"\n"
           "  connector 4-7 \"1I\"\n"
           "  phy 2 -> 5003048000000001\n"
           "  phy 4 -> 5000e11100000001\n" +
           hba_extra +
           "expander 5003048000000001\n"
           "  phy 3 -> 5000e11100000002\n" +
           expander_extra +
           "tape 5000e11100000001\n"
           "  vendor \"ACME\"\n"
           "  product \"TAPE-9\"\n"
           "  inquiry-byte 41 0x0c\n"
           "  serial \"T1\"\n"
           "  page 0xcc vendor \"VANTREL\" product \"ULTRIUM-X9\" revision \"Q1Q2\"\n" +
           tape_extra +
           "tape 5000e11100000002\n"
           "  vendor \"ACME\"\n"
           "  product \"TAPE-7\"\n";
}

// The phy entity of HBA phy 4 (the direct tape), as the walk addresses it.
CSMI_SAS_PHY_ENTITY direct_tape()
{
    // Everything not set here is zero. The phy number, the port and the attached address together
    // address the pass-through commands, and the bytes below must spell the same address as the
    // direct tape in the topology.
    CSMI_SAS_PHY_ENTITY e{};
    e.Identify.bPhyIdentifier = 4;
    e.bPortIdentifier = kAnyPort;
    const BYTE a[8] = {0x50, 0x00, 0xe1, 0x11, 0x00, 0x00, 0x00, 0x01};
    std::memcpy(e.Attached.bSASAddress, a, 8);
    e.Attached.bDeviceType = CSMI_SAS_END_DEVICE;
    return e;
}

SAS_LL_EXPANDER expander()
{
    SAS_LL_EXPANDER x{};
    const BYTE a[8] = {0x50, 0x03, 0x04, 0x80, 0x00, 0x00, 0x00, 0x01};
    std::memcpy(x.bSASAddress, a, 8);
    // This is the HBA phy the expander hangs on, not a phy of the expander. SMP requests are sent
    // through it.
    x.bPhyIdentifier = 2;
    return x;
}

using SasCommands = SasListTest;

// Runs one full pass and then checks the log, so each command is seen as the walk really sends it.
TEST_F(SasCommands, HeadersCarryTheLengthsAndTheTimeOut)
{
    ASSERT_EQ(create(topology(), 1), 0);
    pass();
    // Every command the pass sent, by code, with the Length it must carry.
    struct Want {
        // This is search text, not only a code: the last row also narrows the search to one SSP
        // length and target, because the length of an SSP command varies with the data asked for.
        // It is 460 for 116 bytes and 599 for 255, the same 344 bytes of overhead in both.
        const char *code;
        const char *length;
    } const want[] = {
        {"0xCC770001", "176"}, {"0xCC770002", "180"}, {"0xCC770003", "36"}, {"0xCC770014", "2052"},
        {"0xCC770017", "2064"}, {"0xCC770018 length=460 timeout=60 ssp dest=5000e11100000001", "460"},
    };
    for (const Want &w : want) {
        auto lines = sim_->commands(std::string("code=") + w.code);
        ASSERT_FALSE(lines.empty()) << w.code;
        for (const std::string &l : lines) {
            // The blank after the time-out is part of the match, so that a value such as 600 does
            // not pass for 60.
            EXPECT_NE(l.find(std::string("length=") + w.length + " timeout=60 "), std::string::npos) << l;
            EXPECT_EQ(l.find(" bad "), std::string::npos) << l;
        }
    }
    // The page-80h read asks for 255 bytes, page CCh for 116.
    EXPECT_EQ(sim_->commands("code=0xCC770018 length=599 timeout=60 ssp dest=5000e11100000001 phy=4 port=255 "
                             "cdb=12018000ff00 vpd-80")
                  .size(),
              1u);
    EXPECT_EQ(sim_->commands("ssp dest=5000e11100000001 phy=4 port=255 cdb=1201cc007400 vpd-cc").size(), 1u);
    // Behind an expander of a model-3 HBA: the HBA phy it hangs on, port 0.
    EXPECT_EQ(sim_->commands("ssp dest=5000e11100000002 phy=2 port=0 cdb=120000007400 inquiry").size(), 1u);
    EXPECT_EQ(sim_->commands("smp dest=5003048000000001 phy=2 port=0 report-general").size(), 1u);
    EXPECT_EQ(sim_->commands("smp dest=5003048000000001 phy=2 port=0 discover-3").size(), 1u);
}

// The commands are called directly, without a pass. They return -1 when the control call or the
// driver's ReturnCode fails, and -2 when the driver did its part but the target was not reached or
// answered with an error.
TEST_F(SasCommands, ResultsOfFailedCommands)
{
    struct Case {
        const char *name;
        std::string hba, expander, tape;
        LONG config, status, inquiry, report_general;
    } const cases[] = {
        {"all answer", "", "", "", 0, 0, 0, 0},
        {"ReturnCode 1", "  fail status rc 1\n", "", "", 0, -1, 0, 0},
        {"the control fails", "  fail status errno EIO\n", "", "", 0, -1, 0, 0},
        {"CHECK CONDITION", "", "", "  fail inquiry status 2\n", 0, 0, -2, 0},
        {"not reached over SSP", "", "", "  fail inquiry connection 1\n", 0, 0, -2, 0},
        {"SSP ReturnCode", "", "", "  fail inquiry rc 4\n", 0, 0, -1, 0},
        {"SMP result 10h", "", "  fail report-general result 0x10\n", "", 0, 0, 0, -2},
        {"not reached over SMP", "", "  fail report-general connection 2\n", "", 0, 0, 0, -2},
        {"SMP control fails", "  fail smp errno EIO\n", "", "", 0, 0, 0, -1},
    };
    ASSERT_EQ(create(topology(), 1), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the simulated world is replaced; the HBA handle from create() stays in use for all
        // cases.
        sim_->rewrite(topology(c.hba, c.expander, c.tape));
        CSMI_SAS_CNTLR_CONFIG_BUFFER config{};
        EXPECT_EQ(CsmiSasGetControllerConfig(hba()->hHBA, &config), c.config);
        CSMI_SAS_CNTLR_STATUS_BUFFER status{};
        EXPECT_EQ(CsmiSasGetControllerStatus(hba()->hHBA, &status), c.status);
        CSMI_SAS_PHY_ENTITY e = direct_tape();
        BUS_INQUIRY_DATA inq;
        // The buffer starts with a pattern so that a failed inquiry can be seen to clear it. Left
        // zeroed or uninitialised, it would prove nothing.
        std::memset(&inq, 0xAA, sizeof inq);
        EXPECT_EQ(CsmiGetIdentifyInfo(hba(), &e, &inq), c.inquiry);
        if (c.inquiry == 0) {
            EXPECT_EQ(std::string(reinterpret_cast<char *>(inq.VendorId), 8), "ACME    ");
            EXPECT_EQ(inq.DeviceType, 0x01);
        } else {
            EXPECT_EQ(inq.VendorId[0], 0);  // cleared, not left as it was
        }
        SAS_LL_EXPANDER x = expander();
        // 77 is a marker for the opposite rule: a failed REPORT GENERAL leaves the phy count as it
        // was, while a failed inquiry clears its output.
        x.NumberOfPhys = 77;
        EXPECT_EQ(CsmiSmpReportGeneral(hba(), &x), c.report_general);
        EXPECT_EQ(x.NumberOfPhys, c.report_general == 0 ? 4 : 77);
    }
    // A phy the expander does not have: function result 10h.
    sim_->rewrite(topology());
    SAS_LL_EXPANDER x = expander();
    SMP_Discover d;
    EXPECT_EQ(SasSmpDiscoverPhy(hba(), &x, 3, &d), 0);
    EXPECT_EQ(d.bAttachedDeviceType, 1);
    EXPECT_EQ(d.bTargetProtocol, CSMI_SAS_PROTOCOL_SSP);
    // Phys count from 0, so with 4 phys number 3 is the last one and 4 is already outside.
    EXPECT_EQ(SasSmpDiscoverPhy(hba(), &x, 4, &d), -2);
}

// A null buffer must be turned down before the driver is called, which the unchanged length of the
// command log shows.
TEST_F(SasCommands, ALocationRequestWithoutABufferSendsNothing)
{
    ASSERT_EQ(create(topology(), 1), 0);
    const std::size_t before = sim_->commands().size();
    EXPECT_EQ(CsmiGetLocation(hba(), 1, 0, 5, 0, nullptr, kLocationBufferBytes), 1);
    EXPECT_EQ(sim_->commands().size(), before);

    ULONG size = 0;
    PBYTE buf = CsmiGetLocationBuffer(&size);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(size, 24508u);
    CsmiGetLocation(hba(), 1, 0, 5, 0, buf, size);
    // The request fields are read back from the caller's own buffer, so this has to happen before
    // it is freed.
    const auto *loc = reinterpret_cast<const CSMI_SAS_GET_LOCATION_BUFFER *>(buf);
    EXPECT_EQ(loc->bTargetId, 5);
    EXPECT_EQ(loc->bLengthOfLocationIdentifier, 96);
    SasFreeMemory(buf);
    EXPECT_EQ(sim_->commands("code=0xCC770025 length=24488 timeout=60").size(), 1u);
}

// Maps a phy to its connector name. A phy that no connector covers, such as 9, is a success with
// an empty name; a number outside the table is a failure, and the name is cleared there too.
TEST_F(SasCommands, ConnectorNames)
{
    ASSERT_EQ(create(topology(), 1), 0);
    char id[4];
    EXPECT_EQ(CsmiGetPortId(hba(), 2, id), 0);
    EXPECT_STREQ(id, "2I");
    EXPECT_EQ(sim_->commands("code=0xCC770024 length=1152 timeout=60 connector-info").size(), 1u);
    EXPECT_EQ(CsmiGetPortId(hba(), 5, id), 0);
    EXPECT_STREQ(id, "1I");
    EXPECT_EQ(CsmiGetPortId(hba(), 9, id), 0);
    EXPECT_STREQ(id, "");
    // A phy number past the driver's 32 entries names no connector.
    EXPECT_EQ(CsmiGetPortId(hba(), 32, id), -1);
    EXPECT_STREQ(id, "");
    sim_->rewrite(topology("  fail connector-info rc 1\n"));
    // The same phy gave "2I" before, so the failure shows that names are asked for again and not
    // remembered from the first call.
    EXPECT_EQ(CsmiGetPortId(hba(), 2, id), -1);
}

// The upper limits are tested on both sides: 32 phys, 1020 response bytes and 116 data bytes are
// accepted, one more is refused. A 9-byte REPORT GENERAL response ends at offset 8, just before
// the phy count at offset 9, so it is refused as well.
TEST_F(SasCommands, RepliesThatClaimMoreThanTheyHoldAreRefused)
{
    struct Case {
        const char *name;
        std::string hba, expander, tape;
        LONG phy_info, report_general, inquiry;
    } const cases[] = {
        {"phys beyond the 32 entries", "  fail phy-info bytes 33\n", "", "", -1, 0, 0},
        {"all 32 phys", "  fail phy-info bytes 32\n", "", "", 0, 0, 0},
        {"SMP response beyond its frame", "", "  fail report-general bytes 1021\n", "", 0, -2, 0},
        {"SMP response the whole frame", "", "  fail report-general bytes 1020\n", "", 0, 0, 0},
        {"SMP response too short to read", "", "  fail report-general bytes 9\n", "", 0, -2, 0},
        {"SSP data beyond what was asked", "", "", "  fail inquiry bytes 117\n", 0, 0, -2},
        {"SSP data all that was asked", "", "", "  fail inquiry bytes 116\n", 0, 0, 0},
    };
    ASSERT_EQ(create(topology(), 1), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim_->rewrite(topology(c.hba, c.expander, c.tape));
        CSMI_SAS_PHY_INFO_BUFFER info{};
        EXPECT_EQ(CsmiSasGetPhyInfo(hba()->hHBA, &info), c.phy_info);
        SAS_LL_EXPANDER x = expander();
        EXPECT_EQ(CsmiSmpReportGeneral(hba(), &x), c.report_general);
        CSMI_SAS_PHY_ENTITY e = direct_tape();
        BUS_INQUIRY_DATA inq;
        EXPECT_EQ(CsmiGetIdentifyInfo(hba(), &e, &inq), c.inquiry);
    }

    // A pass over a lying phy count walks nothing.
    sim_->rewrite(topology("  fail phy-info bytes 200\n"));
    pass();
    // The topology does hold an expander and a tape. Both lists must stay empty, because a refused
    // phy table may not be walked even for its first 32 entries.
    EXPECT_EQ(hba()->pExpanderHead, nullptr);
    EXPECT_EQ(hba()->pTapeDrvHead, nullptr);
}

TEST_F(SasCommands, OnlyTheBytesReturnedAreRead)
{
    // The tape returns 36 bytes of inquiry data: its byte 41 (0Ch) is not
    // among them, so it is not asked for page CCh; a 43-byte DISCOVER
    // response describes nothing.
    ASSERT_EQ(create(topology("", "  fail discover-3 bytes 43\n", "  fail inquiry bytes 36\n"), 1), 0);
    pass();
    EXPECT_TRUE(sim_->commands("vpd-cc").empty());
    const SAS_LL_TAPE_DRV *t = hba()->pTapeDrvHead;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Data.Index, 5u);
    // The name is still complete, since vendor and product lie within the first 36 inquiry bytes.
    EXPECT_STREQ(t->Data.Name, "ACME TAPE-9");
    EXPECT_EQ(t->pNext, nullptr);  // the tape behind the expander was not found

    CSMI_SAS_PHY_ENTITY e = direct_tape();
    char serial[8];
    sim_->rewrite(topology("", "", "  fail vpd-80 bytes 5\n"));
    // A short page is a success that yields less text: the full serial number is "T1", but nothing
    // past the returned bytes may be copied.
    EXPECT_EQ(CsmiGetSerialNumber(hba(), &e, serial, sizeof serial), 0);
    EXPECT_STREQ(serial, "T");  // the page header and one byte of its text
}

}  // namespace
