// The entity MIB's loaders: the physical row from SMBIOS records, the
// logical row from the collector's entity file (SNMP configuration, address
// listing, version listing), the configuration's time-stamp gate and the
// hand-over of the file with the collector.
#include "entity_vmware.h"

#include "entityMIB.h"
#include "fixture_host.h"
#include "kesta_dc.h"
#include "kesta_smbios.h"
#include "mibtable.h"
#include "smbios_vmw.h"
#include "smbiosgen.h"
#include "table_rows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using kesta::testing::FixtureHost;

// Takes the length from the caller instead of stopping at a NUL, since the dates compared below
// contain zero octets.
std::string text(const char *buf, std::size_t len) { return std::string(buf, len); }
// Writes an object identifier with a leading dot: the two numbers 0 and 0 give ".0.0", and a
// length of 0 gives an empty string.
std::string oid_text(const oid *o, std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += "." + std::to_string(o[i]);
    return s;
}

// Builds the physical row on a fixture host. A test that wants its own SMBIOS image calls smbios()
// first, then SmBiosInit(), then load(), because load() does not initialise the records itself.
struct Physical : ::testing::Test {
    FixtureHost host{"default"};
    kesta::testing::Container rows = kesta::testing::table_container("entityPhysical");

    void TearDown() override { SmBiosDeinit(); }
    // Goes through the same two steps as init_entityPhysical(), then calls the container loader
    // directly, without registering the table. The returned row belongs to the container and is
    // freed by the next load(), so pointers from an earlier call must not be kept.
    entityPhysical_entry *load()
    {
        netsnmp_arch_entityPhysical_init();
        get_entphysdata();
        // The old rows are freed and taken out first, so the row found under index 1 can only come
        // from this load.
        CONTAINER_CLEAR(rows.get(), [](void *r, void *) { std::free(r); }, nullptr);
        EXPECT_EQ(netsnmp_arch_entityPhysical_container_load(rows.get()), 0);
        return static_cast<entityPhysical_entry *>(kesta::find_row(rows.get(), {1}));
    }
    // Turns a text description into a binary image and puts it where the SMBIOS reader looks. An
    // ASSERT failing here leaves only this helper, and the test itself carries on.
    void smbios(const std::string &description)
    {
        std::vector<std::uint8_t> img;
        std::string error;
        ASSERT_TRUE(kesta::smbiosgen::generate(description, img, error)) << error;
        host.write(kesta::smbios::kDevicePath, std::string(img.begin(), img.end()));
    }
};

// Checks every column against the default host. In the UUID, the bytes 30 31 30 33 become
// 33303130, 34 37 become 3734 and 58 4d become 4d58, while the remaining bytes keep their order.
TEST_F(Physical, TheServerFromItsSmbiosRecords)
{
    ASSERT_EQ(SmBiosInit(), 0);
    entityPhysical_entry *r = load();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->entPhysicalIndex, 1u);
    EXPECT_EQ(text(r->entPhysicalDescr, r->entPhysicalDescr_len), "QV Kestrel KX380 Vek9");
    EXPECT_EQ(oid_text(r->entPhysicalVendorType, r->entPhysicalVendorType_len), ".0.0");
    EXPECT_EQ(r->entPhysicalContainedIn, 0);
    EXPECT_EQ(r->entPhysicalClass, 4);
    EXPECT_EQ(r->entPhysicalParentRelPos, -1);
    EXPECT_EQ(text(r->entPhysicalName, r->entPhysicalName_len), "smbios");
    // Columns without a source in the records are expected to have length 0, not some placeholder
    // text.
    EXPECT_EQ(r->entPhysicalHWRev_len, 0u);
    EXPECT_EQ(text(r->entPhysicalFWRev, r->entPhysicalFWRev_len), "K41");
    EXPECT_EQ(r->entPhysicalSWRev_len, 0u);
    EXPECT_EQ(text(r->entPhysicalSerialNum, r->entPhysicalSerialNum_len), "KSV0001A");
    EXPECT_EQ(text(r->entPhysicalMfgName, r->entPhysicalMfgName_len), "QV");
    EXPECT_EQ(text(r->entPhysicalModelName, r->entPhysicalModelName_len), "Kestrel KX380 Vek9");
    EXPECT_EQ(r->entPhysicalAlias_len, 0u);
    EXPECT_EQ(r->entPhysicalAssetID_len, 0u);
    EXPECT_EQ(r->entPhysicalIsFRU, 1);
    // The octets are a two-byte year, then month and day: 0x07E3 is 2019, 0x0A is 10 and 0x15 is
    // 21, so 21 October 2019, with the time left at zero. The explicit length of 8 is needed
    // because the literal contains NULs.
    EXPECT_EQ(text(r->entPhysicalMfgDate, r->entPhysicalMfgDate_len), std::string("\x07\xE3\x0A\x15\0\0\0\0", 8));
    // The UUID's bytes (30 31 30 33 34 37 58 4d ...) read with their first
    // three fields little-endian.
    EXPECT_EQ(text(r->entPhysicalUris, r->entPhysicalUris_len), "urn:uuid:33303130-3734-4d58-5136-313430314b53");
}

TEST_F(Physical, ReleaseDatesSerialNumbersAndMissingRecords)
{
    // Each date is paired with its eight octets. For 03/15/2017 they start with 0x07E1 (2017), 3
    // and 0x0F (15); for 12/31/1999 with 0x07CF (1999), 0x0C (12) and 0x1F (31). Anything not in
    // the strict two-digit form gives eight zero octets, including "1/2/2019".
    struct Case {
        const char *date;
        std::string octets;
    } dates[] = {
        {"03/15/2017", std::string("\x07\xE1\x03\x0F\0\0\0\0", 8)},
        {"12/31/1999", std::string("\x07\xCF\x0C\x1F\0\0\0\0", 8)},
        {"2019-10-21", std::string(8, '\0')},  // not MM/DD/YYYY: no date
        {"1/2/2019", std::string(8, '\0')},
        {"", std::string(8, '\0')},
    };
    // Longer than the row keeps: of these 40 characters the first 31 are expected back.
    const std::string serial(40, 'S');
    for (const Case &c : dates) {
        SCOPED_TRACE(c.date);
        // Record types 0, 1 and 127 are the BIOS, the system and the end of the table. Only the
        // release date differs from case to case.
        smbios(std::string("record 0 0\n  str \"QV\"\n  str \"K41\"\n  u16 0xF000\n  str \"") + c.date +
               "\"\n  u8 0\nrecord 1 1\n  str \"QV\"\n  str \"Kestrel KX380\"\n  str \"v1\"\n  str \"" + serial +
               "\"\n  uuid 00000000-0000-0000-0000-000000000000\n  u8 6\nrecord 127 2\n");
        ASSERT_EQ(SmBiosInit(), 0);
        entityPhysical_entry *r = load();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(text(r->entPhysicalMfgDate, r->entPhysicalMfgDate_len), c.octets);
        EXPECT_EQ(text(r->entPhysicalSerialNum, r->entPhysicalSerialNum_len), serial.substr(0, 31));
        // The records must be released before the next round, so that its SmBiosInit() starts
        // afresh with the image just written.
        SmBiosDeinit();
    }
    // Without a system record the BIOS record is not read either.
    smbios("record 0 0\n  str \"QV\"\n  str \"K41\"\n  u16 0xF000\n  str \"10/21/2019\"\n  u8 0\nrecord 127 2\n");
    // The loop released its records, so this image needs its own SmBiosInit(); TearDown() does the
    // matching release.
    ASSERT_EQ(SmBiosInit(), 0);
    entityPhysical_entry *r = load();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->entPhysicalDescr_len, 0u);
    EXPECT_EQ(r->entPhysicalFWRev_len, 0u);
    EXPECT_EQ(r->entPhysicalModelName_len, 0u);
    EXPECT_EQ(r->entPhysicalUris_len, 0u);
    // Without a system record the date is still eight zero octets, not an empty value, and the
    // class below is still 4: the row exists even when there is nothing to describe the server
    // with.
    EXPECT_EQ(text(r->entPhysicalMfgDate, r->entPhysicalMfgDate_len), std::string(8, '\0'));
    EXPECT_EQ(r->entPhysicalClass, 4);
}

// The host SNMP configuration as the XML listing prints it.
struct SnmpConfig {
    // The defaults describe an enabled agent with one community and no SNMPv3 users, so a case
    // names only what it changes. An empty users list still prints its field, whereas users_field
    // set to false leaves the field out altogether.
    bool enabled = true;
    std::vector<std::string> communities = {"public"};
    std::string engine = "00000063000000a100000000";
    std::vector<std::string> users;
    bool users_field = true;
};

// Prints the fields in a fixed order with users last. Without that field, a reader looking for it
// runs to the end of the configuration, which is what the "no users field" case relies on.
std::string xml(const SnmpConfig &c)
{
    // An empty vector still gives the opening and closing list tags, with nothing between them.
    auto list = [](const std::vector<std::string> &items) {
        std::string s = "         <list type=\"string\">\n";
        for (const std::string &i : items)
            s += "            <string>" + i + "</string>\n";
        return s + "         </list>\n";
    };
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                    "<output xmlns=\"http://www.vmware.com/Products/ESX/5.0/esxcli\">\n<root>\n"
                    "   <structure typeName=\"SNMPAgentConfiguration\">\n";
    s += "      <field name=\"communities\">\n" + list(c.communities) + "      </field>\n";
    s += "      <field name=\"enable\">\n         <boolean>" + std::string(c.enabled ? "true" : "false") +
         "</boolean>\n      </field>\n";
    s += "      <field name=\"engineid\">\n         <string>" + c.engine + "</string>\n      </field>\n";
    s += "      <field name=\"port\">\n         <integer>161</integer>\n      </field>\n";
    if (c.users_field)
        s += "      <field name=\"users\">\n" + list(c.users) + "      </field>\n";
    return s + "   </structure>\n</root>\n</output>\n";
}

constexpr char kIpv4[] =
    "Management interface vmk0\n"
    "IPv4 : [{'Address': u'10.0.0.5', 'Netmask': u'255.255.255.0'}]\n"
    "IPv6 : [{'Address': u'fe80::1', 'PrefixLength': 64}]\n";
// Has no IPv4 address and puts the link-local one first, so a loader that simply took the first
// entry would fail: 2001:db8::21 is expected.
constexpr char kIpv6[] =
    "Management interface vmk0\n"
    "IPv4 : []\n"
    "IPv6 : [{'Address': u'fe80::250:56ff:fe01:2103', 'PrefixLength': 64}, "
    "{'Address': u'2001:db8::21', 'PrefixLength': 64}]\n";
// Version, build and update appear in the expected description as "ESXi 6.7.0 Releasebuild-8169922
// Update 3"; the patch number does not.
constexpr char kVersion[] =
    "VersionGet:\n   Product: VMware ESXi\n   Version: 6.7.0\n   Build: Releasebuild-8169922\n   Update: 3\n"
    "   Patch: 0\n";

// Drives the logical loader through files alone. The loader keeps its state in globals between
// loads, so the order of entity_file() and load() calls inside a test is part of what is tested.
struct Logical : ::testing::Test {
    FixtureHost host{"default"};
    kesta::testing::Container rows = kesta::testing::table_container("entityLogical");
    // The time given to the configuration file. It starts from a fixed value and only grows, so
    // "newer" does not depend on the clock of the machine running the tests.
    std::time_t mtime = 1500000000;

    void SetUp() override
    {
        // Clears what an earlier test left in the globals. With both times at 0, the next load may
        // poll at once and takes the configuration as new.
        netsnmp_arch_entityLogical_init();
        timeToPoll = 0;
        prevTimeStamp = 0;
    }
    // The collector's next entity file; `newer` touches the configuration.
    void entity_file(const std::string &content, bool newer = false)
    {
        host.write(entFile, content);
        // The marker is what tells the loader that the entity file is complete; without it the
        // file is left unread.
        host.write(ENTdone, "");
        if (newer)
            touch_config();
        // Cancels the wait set by the previous load, which would otherwise make the loader pass
        // over this file.
        timeToPoll = 0;
    }
    void touch_config()
    {
        // Moves the time on by 60 seconds per call, so two touches in the same real second still
        // count as two changes.
        mtime += 60;
        timespec t[2] = {{mtime, 0}, {mtime, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, host.at(vmwSnmpXml).c_str(), t, 0), 0);
    }
    // The loader is expected to return 0 even when it adds no row, so a missing row shows as null
    // from here and not as an error code.
    entityLogical_entry *load()
    {
        CONTAINER_CLEAR(rows.get(), [](void *r, void *) { std::free(r); }, nullptr);
        EXPECT_EQ(netsnmp_arch_entityLogical_container_load(rows.get()), 0);
        return static_cast<entityLogical_entry *>(kesta::find_row(rows.get(), {1}));
    }
};

TEST_F(Logical, TheDefaultHostsAgent)
{
    // The collector's file on the default host: its three listings.
    const std::string dir = "/fixture/cmd/";
    // The listings are joined in the order the loader reads them: SNMP configuration, addresses,
    // version.
    entity_file(host.read(dir + "localcli/--formatter=xml_system_snmp_get.out") +
                    host.read(dir + "python/%opt%kesta%intf-mgmt.py.out") +
                    host.read(dir + "localcli/system_version_get.out"),
                true);
    entityLogical_entry *r = load();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->entLogicalIndex, 1u);
    EXPECT_EQ(text(r->entLogicalDescr, r->entLogicalDescr_len),
              "ESXi 6.5.0 Releasebuild-4564106 Update 0 SNMP Agent over IPv4");
    EXPECT_EQ(oid_text(r->entLogicalType, r->entLogicalType_len), ".1.3.6.1.2.1");
    EXPECT_EQ(text(r->entLogicalCommunity, r->entLogicalCommunity_len), "public");
    EXPECT_EQ(text(r->entLogicalTAddress, r->entLogicalTAddress_len), "192.0.2.21");
    // This is the transport domain for UDP over IPv4; the IPv6 cases below expect the same
    // identifier ending in 2.
    EXPECT_EQ(oid_text(r->entLogicalTDomain, r->entLogicalTDomain_len), ".1.3.6.1.2.1.100.1.1");
    EXPECT_EQ(r->entLogicalContextEngineID_len, 0u);  // no SNMPv3 users
    EXPECT_EQ(r->entLogicalContextName_len, 0u);
    // Read and handed back: the collector makes the next one.
    EXPECT_FALSE(host.exists(entFile));
    EXPECT_FALSE(host.exists(ENTdone));
}

// Each case is a complete file with the row it must give. With two communities only the first is
// shown, the engine ID appears only when there are SNMPv3 users, and if no usable address is found
// the address stays empty while the domain stays at IPv4.
TEST_F(Logical, ConfigurationsAndAddressListings)
{
    struct Case {
        const char *name;
        SnmpConfig config;
        std::string listing;
        const char *descr, *community, *address, *domain, *engine;
    } cases[] = {
        {"an IPv4 address", {}, kIpv4, "ESXi 6.7.0 Releasebuild-8169922 Update 3 SNMP Agent over IPv4", "public",
         "10.0.0.5", ".1.3.6.1.2.1.100.1.1", ""},
        {"link-local then global IPv6", {}, kIpv6, "ESXi 6.7.0 Releasebuild-8169922 Update 3 SNMP Agent over IPv6",
         "public", "2001:db8::21", ".1.3.6.1.2.1.100.1.2", ""},
        {"two communities", {.communities = {"public", "private"}}, kIpv4,
         "ESXi 6.7.0 Releasebuild-8169922 Update 3 SNMP Agent over IPv4", "public", "10.0.0.5",
         ".1.3.6.1.2.1.100.1.1", ""},
        {"SNMPv3 users", {.users = {"monitor/sha1/aes128"}}, kIpv4,
         "ESXi 6.7.0 Releasebuild-8169922 Update 3 SNMP Agent over IPv4", "public", "10.0.0.5",
         ".1.3.6.1.2.1.100.1.1", "00000063000000a100000000"},
        // Read to its end for a users field it lacks, the configuration
        // still lets the address and version be found after it.
        {"no users field", {.users_field = false}, kIpv4,
         "ESXi 6.7.0 Releasebuild-8169922 Update 3 SNMP Agent over IPv4", "public", "10.0.0.5",
         ".1.3.6.1.2.1.100.1.1", ""},
        {"no community", {.communities = {}}, kIpv4, "ESXi 6.7.0 Releasebuild-8169922 Update 3 SNMP Agent over IPv4",
         "", "10.0.0.5", ".1.3.6.1.2.1.100.1.1", ""},
        {"only link-local addresses", {}, "IPv4 : []\nIPv6 : [{'Address': u'fe80::1', 'PrefixLength': 64}]\n",
         "ESXi 6.7.0 Releasebuild-8169922 Update 3 SNMP Agent over IPv4", "public", "", ".1.3.6.1.2.1.100.1.1", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        netsnmp_arch_entityLogical_init();
        prevTimeStamp = 0;
        entity_file(xml(c.config) + c.listing + kVersion, true);
        entityLogical_entry *r = load();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(text(r->entLogicalDescr, r->entLogicalDescr_len), c.descr);
        EXPECT_EQ(text(r->entLogicalCommunity, r->entLogicalCommunity_len), c.community);
        EXPECT_EQ(text(r->entLogicalTAddress, r->entLogicalTAddress_len), c.address);
        EXPECT_EQ(oid_text(r->entLogicalTDomain, r->entLogicalTDomain_len), c.domain);
        EXPECT_EQ(text(r->entLogicalContextEngineID, r->entLogicalContextEngineID_len), c.engine);
    }
}

// Follows one loader through a series of files without resetting it, to show which parts of its
// state change only with a newer configuration and which change with every file.
TEST_F(Logical, TheHostAgentDisabledAndEnabledAgain)
{
    entity_file(xml({}) + kIpv4 + kVersion, true);
    ASSERT_NE(load(), nullptr);
    // Disabled: the configuration is newer, its agent off: no row, the file
    // handed back.
    entity_file(xml({.enabled = false}) + kIpv4 + kVersion, true);
    EXPECT_EQ(load(), nullptr);
    EXPECT_FALSE(host.exists(entFile));
    EXPECT_FALSE(host.exists(ENTdone));
    // A file whose configuration is not newer is not parsed again: still off.
    entity_file(xml({}) + kIpv4 + kVersion);
    // The text of this file says enabled, but the configuration's time has not moved since the
    // disabled one was read, so that answer stands.
    EXPECT_EQ(load(), nullptr);
    // Enabled again, which touches the configuration: the row is back.
    entity_file(xml({}) + kIpv6 + kVersion, true);
    entityLogical_entry *r = load();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(text(r->entLogicalTAddress, r->entLogicalTAddress_len), "2001:db8::21");
    // From now on only the address and version are taken from each file.
    entity_file(xml({.communities = {"other"}}) + kIpv4 + kVersion);
    // The configuration's time is unchanged, so "other" is ignored and "public" stays, while the
    // address moves from 2001:db8::21 to 10.0.0.5.
    r = load();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(text(r->entLogicalTAddress, r->entLogicalTAddress_len), "10.0.0.5");
    EXPECT_EQ(text(r->entLogicalCommunity, r->entLogicalCommunity_len), "public");
    // A later listing without an address keeps the one found before.
    for (const char *listing : {"IPv4 : []\nIPv6 : []\n", "IPv4 : []\nIPv6 : [{'Address': u'fe80::1'}]\n",
                                "Management interface vmk0\n"}) {
        // The three listings have empty lists, only a link-local address, and no address lines at
        // all.
        SCOPED_TRACE(listing);
        entity_file(xml({}) + listing + kVersion);
        r = load();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(text(r->entLogicalTAddress, r->entLogicalTAddress_len), "10.0.0.5");
        EXPECT_EQ(oid_text(r->entLogicalTDomain, r->entLogicalTDomain_len), ".1.3.6.1.2.1.100.1.1");
        // The file is used up even though it brought no address, so the collector can make the
        // next one.
        EXPECT_FALSE(host.exists(entFile));
    }
}

TEST_F(Logical, WhenTheFileIsReadAndWhenItIsLeft)
{
    // No marker yet: nothing is read, and not again for 10 seconds.
    host.write(entFile, xml({}) + kIpv4 + kVersion);
    touch_config();
    // Taken before the load, so the upper limit of 11 seconds leaves room for the clock to tick
    // over during the call.
    const std::time_t before = std::time(nullptr);
    EXPECT_EQ(load(), nullptr);
    EXPECT_GE(timeToPoll, before + 10);
    EXPECT_LE(timeToPoll, before + 11);
    EXPECT_TRUE(host.exists(entFile));

    host.write(ENTdone, "");
    // Skips the 10-second wait that the missing marker caused, so the same file is now read.
    timeToPoll = 0;
    ASSERT_NE(load(), nullptr);
    EXPECT_GE(timeToPoll, before + 120);
    // Within the 120 s the next file waits.
    entity_file(xml({}) + kIpv6 + kVersion);
    // entity_file() has just set the time to 0, so the wait is put back by hand after it.
    timeToPoll = std::time(nullptr) + 100;
    entityLogical_entry *r = load();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(text(r->entLogicalTAddress, r->entLogicalTAddress_len), "10.0.0.5");
    EXPECT_TRUE(host.exists(entFile));

    // A file that is not the listings: the state stays, so do the file and
    // its marker.
    entity_file("Error: Unknown command or namespace system snmp get\n" + std::string(kIpv6) + kVersion, true);
    // The first listing is an error message although the configuration is newer. The row keeps its
    // former values, and unlike a file that was read, this one is not removed.
    r = load();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(text(r->entLogicalTAddress, r->entLogicalTAddress_len), "10.0.0.5");
    EXPECT_TRUE(host.exists(entFile));
    EXPECT_TRUE(host.exists(ENTdone));

    // Without the configuration file nothing is ever parsed.
    ::unlink(host.at(vmwSnmpXml).c_str());
    // Clears the remembered row and time, so the null below can only come from the missing
    // configuration file.
    netsnmp_arch_entityLogical_init();
    prevTimeStamp = 0;
    entity_file(xml({}) + kIpv4 + kVersion);
    EXPECT_EQ(load(), nullptr);
}

// Damages a valid file at random and checks that the loader's text fields stay terminated. The
// generator has a fixed seed, so the inputs come in the same order on each run, but the two-second
// limit means a slow machine may try fewer of them.
TEST(EntityFuzz, AnyEntityFileIsReadWithinItsBounds)
{
    FixtureHost host{"default"};
    auto rows = kesta::testing::table_container("entityLogical");
    // Holds a user and both address listings, so that the engine ID and both kinds of address are
    // there to be damaged.
    const std::string seed = xml({.users = {"u"}}) + kIpv6 + kIpv4 + kVersion;
    std::mt19937 rng(113);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (int i = 0; i < 1500 && std::chrono::steady_clock::now() < end; ++i) {
        std::string s = seed;
        // Changes between 0 and 15 bytes.
        for (int k = rng() % 16; k-- > 0;) {
            const char pick[] = "<>{}'u,]\n \"=";
            // About half the changes use a character that has a meaning in the listings, which
            // reaches further into the parsing than random bytes do. The size less 1 leaves out
            // the literal's closing NUL.
            s[rng() % s.size()] = rng() % 2 ? pick[rng() % (sizeof pick - 1)] : static_cast<char>(rng() % 256);
        }
        if (rng() % 5 == 0)
            s.resize(rng() % s.size());
        if (rng() % 7 == 0)
            s.insert(rng() % s.size(), std::string(3000, 'A'));
        host.write(entFile, s);
        host.write(ENTdone, "");
        timeToPoll = 0;
        // Makes the configuration count as newer in each round, so that its part of the file is
        // parsed too and not just the address and version.
        prevTimeStamp = 0;
        CONTAINER_CLEAR(rows.get(), [](void *r, void *) { std::free(r); }, nullptr);
        // Whether a row results does not matter for damaged input, so the result is not checked.
        netsnmp_arch_entityLogical_container_load(rows.get());
        // strnlen() returns 256 when it finds no terminator in the first 256 bytes, so a smaller
        // result shows that the string ends within them.
        for (const char *f : {entmiblog.entLogicalDescr, entmiblog.entLogicalCommunity, entmiblog.entLogicalTAddress,
                              entmiblog.entLogicalContextEngineID})
            ASSERT_LT(strnlen(f, 256), 256u);
    }
}

}  // namespace
