// The installed-software tables: the date octets, hrSWInstalledTable's
// rows from the VIB database, and vqxHoSwVer's maker VIBs followed by the
// drivers of the host's NICs, SAS HBAs and FC adapters, with their locks.
#include "hostdata.h"

#include "fca_vmware.h"
#include "fixture_host.h"
#include "kesta_dc.h"
#include "kesta_globals.h"
#include "mibtable.h"
#include "pci.h"
#include "sas_vmware.h"
#include "sashba_sim.h"
#include "smbios_vmw.h"
#include "table_rows.h"
#include "utils.h"
#include "vqxnic.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using kesta::testing::FixtureHost;
namespace fs = std::filesystem;

using kesta::testing::Container;
using kesta::testing::rows;
// Called once per load under test, so the lock tests can compare a second load in a container of
// its own.
Container make() { return kesta::testing::table_container("test"); }

// Prints octets as two-digit hex, so 2017 in a date reads 07 E1. The caller gives the length
// because dates hold zero octets, which would end a C string early.
std::string hex(const char *p, std::size_t n)
{
    std::string s;
    char b[4];
    for (std::size_t i = 0; i < n; ++i) {
        // The cast keeps octets above 7F from being sign-extended: E1 as a negative char would
        // print as FFFFFFE1 and be cut to fit b.
        std::snprintf(b, sizeof b, "%s%02X", i ? " " : "", static_cast<unsigned char>(p[i]));
        s += b;
    }
    return s;
}

const std::string kVibs = "/var/db/esximg/vibs/";

// A VIB descriptor as the package database keeps it.
void vib(const FixtureHost &host, const std::string &file, const std::string &name, const std::string &vendor,
         const std::string &date = "2019-01-31T23:59:58", bool driver = false, std::string version = "")
{
    // The default version carries the file name, which ties a row to its descriptor: file v14
    // gives 1.0-v14.
    if (version.empty())
        version = "1.0-" + file;
    // The arguments go in unescaped, so they must hold no XML markup. An empty date still writes
    // an installdate element, with nothing in it.
    host.write(kVibs + file + ".xml",
               "<vib version=\"5.0\">\n  <name>" + name + "</name>\n  <version>" + version +
                   "</version>\n  <vendor>" + vendor + "</vendor>\n  <description>about " + file +
                   "</description>\n  <installdate>" + date + "</installdate>\n" +
                   (driver ? "  <tags><tag>driver</tag></tags>\n" : "") + "</vib>\n");
}

TEST(SoftwareDates, TextToOctets)
{
    // The form has 14 characters, with X for a field not found. The octets are two for the year,
    // high one first, then month, day, hour, minute and second: 2017 is 7 * 256 + 225, so 07 E1.
    // The year is the first four characters, so 65535 is cut to 6553, which is 19 99, and unkn
    // counts as 0. Without dashes, 20170315 yields no more than its year.
    struct Case {
        const char *text, *form, *octets;
    } cases[] = {
        {"2017-03-15T12:34:56.789", "20170315123456", "07 E1 03 0F 0C 22 38"},
        {"2018-06-01T08:00:00.000001+00:00", "20180601080000", "07 E2 06 01 08 00 00"},
        {"2017-03-15", "20170315XXXXXX", "07 E1 03 0F 00 00 00"},
        {"", "YYYYXXXXXXXXXX", "00 00 00 00 00 00 00"},
        {"2017-3-5T1:2:3", "20170305010203", "07 E1 03 05 01 02 03"},
        {"20170315", "2017XXXXXXXXXX", "07 E1 00 00 00 00 00"},
        {"unknown", "unknXXXXXXXXXX", "00 00 00 00 00 00 00"},
        {"65535-12-31T23:59:59", "65531231235959", "19 99 0C 1F 17 3B 3B"},
    };
    for (const Case &c : cases) {
        char form[15];
        process_rel_date("Software", c.text, form);
        EXPECT_STREQ(form, c.form) << c.text;
        char octets[7];
        // The conversion returns 0 even for texts with no date in them; their missing fields
        // become zero octets.
        EXPECT_EQ(ConvertChTime_2_NumTime(form, octets), 0);
        EXPECT_EQ(hex(octets, 7), c.octets) << c.text;
    }
}

TEST(SoftwareInstalled, RowPerVib)
{
    FixtureHost host("");
    vib(host, "a", "esx-base", "VMware", "2017-03-15T12:34:56.789");
    vib(host, "b", "net-i40en driver", "VMW", "2017-05-02", true);
    vib(host, "c", std::string(80, 'n'), "VMW", "");
    init_sw_installed_table();
    Container c = make();
    netsnmp_arch_hrSWInstalled_container_load(c.get());
    auto r = rows<hrSWInstalled_entry>(c.get());
    ASSERT_EQ(r.size(), 3u);
    // The name ends at its first space or after 63 characters. A driver tag gives type 3, no tag
    // gives 4. The date has eight octets, and the last, DateAndTime's tenths of a second, is 00
    // even where the text has .789.
    const struct {
        oid index;
        std::string name;
        int type;
        const char *date;
    } want[] = {
        {1, "esx-base", 4, "07 E1 03 0F 0C 22 38 00"},
        {2, "net-i40en", 3, "07 E1 05 02 00 00 00 00"},
        {3, std::string(63, 'n'), 4, "00 00 01 01 00 00 00 00"},  // no date: "not known"
    };
    for (std::size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i]->sw_index, want[i].index);
        EXPECT_EQ(std::string(r[i]->sw_name, r[i]->sw_name_len), want[i].name);
        EXPECT_EQ(r[i]->sw_ID_len, 2u);
        EXPECT_EQ(r[i]->sw_ID[0] + r[i]->sw_ID[1], 0u);
        EXPECT_EQ(r[i]->sw_type, want[i].type);
        EXPECT_EQ(hex(r[i]->sw_date, r[i]->sw_date_len), want[i].date);
    }

    // The table's lock held elsewhere: nothing is loaded.
    Container d = make();
    // The same thread holds the lock during the load, so the load has to give up at once; waiting
    // would hang the test.
    ASSERT_EQ(lock_swtbl_mutex(), 0);
    netsnmp_arch_hrSWInstalled_container_load(d.get());
    EXPECT_EQ(CONTAINER_SIZE(d.get()), 0u);
    unlock_swtbl_mutex();
    deinit_sw_installed_table();
}

TEST(SoftwareInstalled, DatesOutsideDateAndTimeAreNotKnown)
{
    // hrSWInstalledDate is a DateAndTime; HOST-RESOURCES-MIB gives
    // 00 00 01 01 00 00 00 00 for a date that is not known.
    const std::string kNotKnown = "00 00 01 01 00 00 00 00";
    // The limits tried are month 1 to 12, day 1 to 31, hour up to 23, minute up to 59 and second
    // up to 60. A date without a time is still valid and reads as midnight. The octets pointers
    // borrow from kNotKnown, which must outlive the array.
    const struct {
        const char *date, *octets;
    } cases[] = {
        {"2017-03-15T12:34:56.789", "07 E1 03 0F 0C 22 38 00"},
        {"2016-12-31T23:59:60", "07 E0 0C 1F 17 3B 3C 00"},  // a leap second
        {"2016-01-01T00:00:00", "07 E0 01 01 00 00 00 00"},
        {"2017-05-02", "07 E1 05 02 00 00 00 00"},
        {"", kNotKnown.c_str()},
        {"unknown", kNotKnown.c_str()},
        {"9999-99-99T99:99:99", kNotKnown.c_str()},
        {"2017-13-01T00:00:00", kNotKnown.c_str()},
        {"2017-00-10T00:00:00", kNotKnown.c_str()},
        {"2017-02-32T00:00:00", kNotKnown.c_str()},
        {"2017-02-00T00:00:00", kNotKnown.c_str()},
        {"2017-02-03T24:00:00", kNotKnown.c_str()},
        {"2017-02-03T00:60:00", kNotKnown.c_str()},
        {"2017-02-03T00:00:61", kNotKnown.c_str()},
        {"20170315", kNotKnown.c_str()},
        {"-03-15T12:34:56", kNotKnown.c_str()},
    };
    FixtureHost host("");
    // Numbering from 10 gives the sixteen cases names of equal length, v10 to v25, so sorting by
    // name keeps the case order. From 0, v10 would sort before v2.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        vib(host, "v" + std::to_string(10 + i), "vib" + std::to_string(10 + i), "VMW", cases[i].date);
    init_sw_installed_table();
    Container c = make();
    netsnmp_arch_hrSWInstalled_container_load(c.get());
    auto r = rows<hrSWInstalled_entry>(c.get());
    ASSERT_EQ(r.size(), std::size(cases));
    for (std::size_t i = 0; i < r.size(); ++i) {
        // Rows follow the database's order, which is the files' order.
        const std::string name(r[i]->sw_name, r[i]->sw_name_len);
        // The case comes from the row's own name, not its position: vib17 loses its first three
        // letters and gives 17 - 10 = 7, the case with month 13.
        const std::size_t k = std::stoul(name.substr(3)) - 10;
        ASSERT_LT(k, std::size(cases));
        EXPECT_EQ(hex(r[i]->sw_date, r[i]->sw_date_len), cases[k].octets) << cases[k].date;
    }
    deinit_sw_installed_table();
}

TEST(SoftwareVersions, MakerVibsAndPqiDrivers)
{
    FixtureHost host("");
    // Vendor and package name decide together. kesta-other gets no row because its vendor differs
    // in case, while misc-bundle gets one with an empty location because no folder rule fits it.
    // Kernel drivers have type 2 and the vmkmod folder, smartpqi among them although its vendor is
    // another one.
    struct Case {
        const char *vendor, *name;
        int type;  // 0: no row
        const char *location;
    } cases[] = {
        {"Corvane-Mirelle", "kesta-agents", 3, "/opt/kesta/bin"},
        {"VMware", "esx-base", 0, ""},
        {"QVE", "nrx-providers", 3, "/usr/lib/cim"},
        {"QV", "qvhost-util", 0, ""},  // the vendor must match exactly
        {"qv", "qvfc-config", 5, "/opt/qv/qv-fc/bin"},  // the later rule wins
        {"qv", "misc-bundle", 5, ""},
        {"qv", "qvssa-cli", 5, "/opt/qv/qvssacli/bin"},  // its program is not in the first folder
        {"Corvane-Mirelle", "scsi-qvsas", 2, "/usr/lib/vmware/vmkmod"},
        {"QVE", "char-qvlumo", 2, "/usr/lib/vmware/vmkmod"},
        {"qv", "qvcru", 2, "/usr/lib/vmware/vmkmod"},
        {"Corvane-Mirelle", "qvnmi-kesta", 2, "/usr/lib/vmware/vmkmod"},
        {"Orlen Microsystems", "smartpqi", 2, "/usr/lib/vmware/vmkmod"},
        {"corvane-mirelle", "kesta-other", 0, ""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        vib(host, "v" + std::to_string(10 + i), cases[i].name, cases[i].vendor, "2017-03-15T12:34:56.789");
    init_sw_installed_table();
    Container c = make();
    // Runs the VIB step by itself, so the test needs no NIC, SAS or FC set-up.
    ASSERT_EQ(sw_ver_Processing_for_ESXi_50_vibs(c.get()), 0);
    auto r = rows<netsnmp_swver_entry_t>(c.get());
    // k counts the expected rows and i the cases. qvfc-config is case 4 but the third row, so its
    // index is 2 and its version 1.0-v14.
    std::size_t k = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].type == 0)
            continue;
        ASSERT_LT(k, r.size());
        const netsnmp_swver_entry_t &e = *r[k];
        SCOPED_TRACE(cases[i].name);
        // This table counts from 0, while sw_index in the installed-software table starts at 1.
        EXPECT_EQ(e.version_index, k);
        EXPECT_EQ(e.version_status, 2);
        EXPECT_EQ(e.version_type, cases[i].type);
        EXPECT_STREQ(e.version_name, cases[i].name);
        EXPECT_EQ(std::string(e.version_version), "1.0-v" + std::to_string(10 + i));
        EXPECT_EQ(std::string(e.version_desc), "about v" + std::to_string(10 + i));
        EXPECT_STREQ(e.version_loc, cases[i].location);
        EXPECT_EQ(e.version_date_length, 7);
        EXPECT_EQ(hex(e.version_date, 7), "07 E1 03 0F 0C 22 38");
        ++k;
    }
    EXPECT_EQ(r.size(), k);

    // With the tool's program in its first folder, that folder.
    host.write("/opt/qv/qvssa/bin/qvssa", "");
    // The load above gave /opt/qv/qvssacli/bin for this package, so the new answer has to come
    // from a fresh look at the files.
    EXPECT_EQ(kesta::swver::tool_location("qvssa-cli"), "/opt/qv/qvssa/bin");
    deinit_sw_installed_table();
}

// The SAS host (the default host with two SAS HBAs of one driver behind
// the simulated HBAs): its NICs (four of one driver, two of another) from
// the collector's files, its SAS list built at start-up, its FC adapter
// table filled as the FC module leaves it.
struct Drivers : ::testing::Test {
    // The order of the members matters: sim is built from host and reads its topology through it,
    // so host must come first and is destroyed later. The two flags are saved here, before SetUp()
    // overwrites them.
    FixtureHost host{"sas"};
    kesta::testing::SasHbaSim sim{host, host.read("/fixture/sas/topology")};
    int saved_hv = isVMwareHypervisor, saved_esx = isVMwareESXi_5;
    Container c = make();

    void SetUp() override
    {
        isVMwareHypervisor = 1;
        isVMwareESXi_5 = 4;
        const std::pair<const char *, const char *> files[] = {
            {"network_vswitch_standard_list", vswFile}, {"network_ip_interface_list", ipFile},
            {"network_ip_interface_ipv4_get", ipv4File}, {"network_ip_interface_ipv6_address_list", ipv6File},
            {"network_ip_route_ipv4_list", routeFile},  {"network_nic_list", niclist}};
        for (auto [cmd, file] : files)
            host.write(file, host.read(std::string("/fixture/cmd/localcli/") + cmd + ".out"));
        host.write(NICdone, "");
        // Two maker VIBs and the NIC drivers' packages.
        fs::remove_all(host.at(kVibs));
        vib(host, "a", "kesta-agents", "Corvane-Mirelle");
        vib(host, "b", "esx-base", "VMware");
        vib(host, "c", "qvfc-config", "qv");
        // ntg3 has a package and i40en has none, so the first gets a dated row and the second
        // seven zero octets. VMW is not a vendor the VIB step takes, so this package adds no row
        // of its own.
        vib(host, "d", "ntg3", "VMW", "2017-04-01T01:02:03", true, "4.1.3.0-1vmw.650");
        // The SAS HBAs' driver package: another vendor's, so no VIB row.
        vib(host, "e", "scsi-mpt2sas", "Corvane", "2024-03-05T10:12:44.123456+00:00", true,
            "20.00.00.00-1OEM.650.0.0.4598673");
        // The packages are written before this point because the SAS list built below carries its
        // drivers' dates. TearDown() undoes these steps in reverse order.
        SmBiosInit();
        PCIinit();
        InitLibVqxNic();
        init_sw_installed_table();
        initialize_SasList();
        host.write("/opt/qv/qv-fc/qv-hba.conf", "");  // no vendor library
        vqxFca_init();
        // Four records make two rows: the second repeats the first one's driver, and the third has
        // no driver name. This must follow vqxFca_init(), as it replaces the module's table.
        fc_table({{"qlnativefc", "2.1.73.0", "2017-07-08T09:10:11.12", "QV 16Gb 2-port Fibre Channel Host Bus Adapter"},
                  {"qlnativefc", "2.1.73.0", "2017-07-08T09:10:11.12", "QV 16Gb 2-port Fibre Channel Host Bus Adapter"},
                  {"", "", "", ""},  // a record never filled
                  {"qvfcd", "11.4.6.0", "", "Generic FCHBA Model"}});
    }
    // LocksNotAvailable has already called vqxFca_deinit() when it gets here, so that call has to
    // bear being repeated.
    void TearDown() override
    {
        vqxFca_deinit();
        vqxscsi::reset_sas_state();
        deinit_sw_installed_table();
        deInitLibVqxNic();
        PCI_deInit();
        SmBiosDeinit();
        isVMwareHypervisor = saved_hv;
        isVMwareESXi_5 = saved_esx;
    }
    struct Fc {
        const char *driver, *version, *date, *model;
    };
    // Frees the current table and puts a calloc block in its place, so the table has to come from
    // the C allocator. Fields not copied below stay zero, and NumFcaEntries must change together
    // with the pointer.
    void fc_table(const std::vector<Fc> &records)
    {
        std::free(pFChbaTable);
        pFChbaTable = static_cast<FCHBA_ADAPTER *>(std::calloc(records.size(), sizeof(FCHBA_ADAPTER)));
        NumFcaEntries = static_cast<int>(records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            std::strcpy(pFChbaTable[i].driverName, records[i].driver);
            std::strcpy(pFChbaTable[i].driverVersion, records[i].version);
            std::strcpy(pFChbaTable[i].driverDate, records[i].date);
            std::strcpy(pFChbaTable[i].modelDescription, records[i].model);
        }
    }
};

TEST_F(Drivers, VibsThenOneRowPerDriver)
{
    ASSERT_EQ(netsnmp_arch_swver_table_container_load(c.get()), 0);
    auto r = rows<netsnmp_swver_entry_t>(c.get());
    // The index runs on from 0 across the four sources. NIC and FC descriptions are a prefix and
    // the adapter's name, while the SAS row has the driver's own text. The default date
    // 2019-01-31T23:59:58 gives 07 E3 01 1F 17 3B 3A, and a driver with no date known gives seven
    // zero octets.
    const struct {
        const char *name, *version, *desc, *date;
        int type;
        const char *location;
    } want[] = {
        {"kesta-agents", "1.0-a", "about a", "07 E3 01 1F 17 3B 3A", 3, "/opt/kesta/bin"},
        {"qvfc-config", "1.0-c", "about c", "07 E3 01 1F 17 3B 3A", 5, "/opt/qv/qv-fc/bin"},
        {"ntg3", "4.1.3.0-1vmw", "NIC Driver for QV Ethernet 1Gb 4-port BaseT Adapter", "07 E1 04 01 01 02 03", 2,
         "/usr/lib/vmware/vmkmod"},
        {"i40en", "1.8.6", "NIC Driver for QV Ethernet 10Gb 2-port SFP+ Adapter", "00 00 00 00 00 00 00", 2,
         "/usr/lib/vmware/vmkmod"},
        // Both SAS HBAs run this driver: one row, dated by its package.
        {"mpt2sas", "20.00.00.00", "Corvane SAS-2 host driver", "07 E8 03 05 0A 0C 2C", 2, "/usr/lib/vmware/vmkmod"},
        {"qlnativefc", "2.1.73.0", "FC Driver for QV 16Gb 2-port Fibre Channel Host Bus Adapter",
         "07 E1 07 08 09 0A 0B", 2, "/usr/lib/vmware/vmkmod"},
        {"qvfcd", "11.4.6.0", "FC Driver for Generic FCHBA Model", "00 00 00 00 00 00 00", 2,
         "/usr/lib/vmware/vmkmod"},
    };
    ASSERT_EQ(r.size(), std::size(want));
    for (std::size_t i = 0; i < r.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(r[i]->version_index, i);
        EXPECT_EQ(r[i]->version_status, 2);
        EXPECT_EQ(r[i]->version_type, want[i].type);
        EXPECT_STREQ(r[i]->version_name, want[i].name);
        EXPECT_STREQ(r[i]->version_version, want[i].version);
        EXPECT_STREQ(r[i]->version_desc, want[i].desc);
        EXPECT_STREQ(r[i]->version_loc, want[i].location);
        EXPECT_EQ(hex(r[i]->version_date, static_cast<std::size_t>(r[i]->version_date_length)), want[i].date);
    }
}

TEST_F(Drivers, LocksNotAvailable)
{
    // The installed-software lock: no row at all.
    ASSERT_EQ(lock_swtbl_mutex(), 0);
    // This load leaves c empty, which is why the next step can use it again.
    EXPECT_EQ(netsnmp_arch_swver_table_container_load(c.get()), -1);
    EXPECT_EQ(CONTAINER_SIZE(c.get()), 0u);
    unlock_swtbl_mutex();

    // The SAS lock already held (an error-checking mutex: refused, not
    // waited on): the VIB and NIC rows stay, SAS and FC add none.
    ASSERT_EQ(lock_sas_mutex(), 0);
    // The result is -1 although four rows were added, so a caller must not take -1 to mean an
    // empty container.
    EXPECT_EQ(netsnmp_arch_swver_table_container_load(c.get()), -1);
    unlock_sas_mutex();
    auto r = rows<netsnmp_swver_entry_t>(c.get());
    ASSERT_EQ(r.size(), 4u);
    EXPECT_STREQ(r[3]->version_name, "i40en");

    // The FC lock cannot be had (the module is gone): the rows before it
    // stay, the FC source adds none.
    Container d = make();
    vqxFca_deinit();
    ASSERT_NE(lock_fca_mutex(), 0);
    EXPECT_EQ(netsnmp_arch_swver_table_container_load(d.get()), -1);
    r = rows<netsnmp_swver_entry_t>(d.get());
    ASSERT_EQ(r.size(), 5u);
    EXPECT_STREQ(r[4]->version_name, "mpt2sas");
}

TEST_F(Drivers, EverySasHbaIsRead)
{
    // The second HBA on a driver of its own: a row of its own after the
    // first HBA's, before the FC drivers.
    SAS_LL_HBA *second = getSasList()->pHead ? getSasList()->pHead->pNext : nullptr;
    ASSERT_NE(second, nullptr);
    // Edits the list entry in place, so the load must read the list when it is called. TearDown()
    // resets the SAS state afterwards.
    kesta::set_text(second->Data.driverName, "mpt3sas");
    kesta::set_text(second->Data.driverVersion, "15.10.06.00");
    kesta::set_text(second->Data.driverDesc, "Corvane SAS-3 host driver");
    kesta::set_text(second->Data.driverDate, "2023-11-20T07:08:09");
    ASSERT_EQ(netsnmp_arch_swver_table_container_load(c.get()), 0);
    auto r = rows<netsnmp_swver_entry_t>(c.get());
    // The seven rows of the plain set-up and one for mpt3sas, which moves qlnativefc from 5 to 6.
    // No mpt3sas package exists, so the date comes from the list entry.
    ASSERT_EQ(r.size(), 8u);
    EXPECT_STREQ(r[4]->version_name, "mpt2sas");
    EXPECT_EQ(r[5]->version_index, 5u);
    EXPECT_STREQ(r[5]->version_name, "mpt3sas");
    EXPECT_STREQ(r[5]->version_version, "15.10.06.00");
    EXPECT_STREQ(r[5]->version_desc, "Corvane SAS-3 host driver");
    EXPECT_EQ(hex(r[5]->version_date, 7), "07 E7 0B 14 07 08 09");
    EXPECT_STREQ(r[6]->version_name, "qlnativefc");
}

}  // namespace
