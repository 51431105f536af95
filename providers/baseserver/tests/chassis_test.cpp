// The chassis, its package and, on the multi-partition platform, the
// product classes as a CIM client sees them: bay tags from the blades' OEM
// words, blades without one sharing a path, the system-wide chassis path,
// the key order of every association, and what the factory makes per
// blade, in order.
#include "baseserver_host.h"

#include "CmpiCpp.h"
#include "NRXUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using bstest::BaseServerHost;
using bstest::host;
using bstest::Properties;

// Checks how blade records become chassis, package and product objects, using both the paths a
// client receives and the log lines written while the objects are made. Blade records count only
// when the computer-system data say IsStormkite=1; the fixture hosts B1 and B2 supply an ordinary
// server and a two-blade platform. The blade file must be written before the first request, since
// that request builds the objects. Paths are compared with their keys in order, so a reordered key
// fails even where the values are right.
std::string const provider = "NRXBaseServer";
char const *const blades = "/var/lib/nrx-standin/computersystem-blades.txt";

// An empty tag leaves the Tag key out of the path altogether; it does not give Tag="". This
// matches a chassis whose blade has no OEM word.
std::string chassisPath(std::string const &tag)
{
    return "//" + host() +
           "/root/qvq:NRX_ComputerSystemChassis.CreationClassName=\"NRX_ComputerSystemChassis\"" +
           (tag.empty() ? "" : ",Tag=\"" + tag + "\"");
}

// The chassis's lines that tell its bay.
std::vector<std::string> bayLines(BaseServerHost &h)
{
    // Keeps the order of logging, so with several blades the two lines of one blade stay together,
    // ahead of the next blade's.
    std::vector<std::string> out;
    for (auto const &m : h.log.from(provider + ":NRX_ComputerSystemChassis"))
        if (m.rfind("BladeBay=", 0) == 0 || m.rfind("OEMInformation=", 0) == 0)
            out.push_back(m);
    return out;
}

TEST(BaseServerChassis, BayTagFromTheTopByteOfTheBladesOEMWord)
{
    // The tag is the word shifted right by 24 bits, in decimal: 0x05A10000 gives 5. 0xFF000000
    // must give 255, so the word is treated as unsigned. 0x00ABCDEF gives the real tag "0", which
    // is not the same as having no tag. In the log, BladeBay= carries the whole word in hex and
    // OEMInformation= carries the extracted byte.
    struct Case {
        char const *oem;  // null: the blade has no OEM information
        char const *tag;  // "": no Tag
        std::vector<std::string> lines;
    } const cases[] = {
        {"0x05A10000", "5", {"BladeBay=05a10000", "OEMInformation=5"}},
        {"0xFF000000", "255", {"BladeBay=ff000000", "OEMInformation=255"}},
        {"0x00ABCDEF", "0", {"BladeBay=00abcdef", "OEMInformation=0"}},
        {nullptr, "", {}},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.oem ? c.oem : "none");
        BaseServerHost h;
        // Without this flag the blade file would be ignored and the cases would test nothing.
        h.data("IsStormkite=1\n");
        h.fixture.write(blades, std::string("[blade]\nChassisProductName = PRODZ Blade\n") +
                                    (c.oem ? std::string("ChassisOEMInformation = ") + c.oem : ""));
        ASSERT_TRUE(h.load());
        EXPECT_EQ(h.enumNames("root/qvq:NRX_ComputerSystemChassis").lines(),
                  std::vector<std::string>{"path " + chassisPath(c.tag)});
        Properties p = h.only("root/qvq:NRX_ComputerSystemChassis");
        if (*c.tag) {
            EXPECT_EQ(p["Tag"], "string = \"" + std::string(c.tag) + "\"");
        } else {
            // Asked with count(), because p["Tag"] would insert an empty entry and hide whether
            // the property was there.
            EXPECT_EQ(p.count("Tag"), 0u);
        }
        // Two requests have been answered by now, yet the lines appear once: the bay is worked out
        // when the object is made, not for each instance.
        EXPECT_EQ(bayLines(h), c.lines);
    }
}

// Blades without OEM information cannot be told apart by their path: the
// collection keeps the first and refuses the second, and a get answers
// from the first.
TEST(BaseServerChassis, BladesWithoutOEMInformationShareOnePath)
{
    BaseServerHost h;
    h.data("IsStormkite=1\n");
    h.fixture.write(blades, "[a]\nChassisProductName = First\n[b]\nChassisProductName = Second\n");
    ASSERT_TRUE(h.load());
    // Two blades, but one path. The refused object must not appear as a duplicate in the
    // enumeration.
    EXPECT_EQ(h.enumNames("root/qvq:NRX_ComputerSystemChassis").lines(),
              (std::vector<std::string>{"path " + chassisPath("")}));
    EXPECT_TRUE(h.log.has(provider + ":CmpiManagedInstanceCollection",
                          "createInstance() refused, path held already: " + chassisPath("")));
    cimhost::Reply one = h.get(chassisPath(""));
    ASSERT_EQ(one.rc, CMPI_RC_OK);
    ASSERT_EQ(one.lines().size(), 1u);
    // The name tells which of the two objects answered, since their paths are equal.
    EXPECT_EQ(bstest::propertiesOf(one.lines()[0])["Name"], "string = \"First\"");
    EXPECT_TRUE(bayLines(h).empty());
}

// On an ordinary server the one chassis has the system-wide path, made from
// a record nobody filled: a blade file does not count there.
TEST(BaseServerChassis, OrdinaryServerChassisHasTheSystemWidePath)
{
    BaseServerHost h("B1");
    // If this record were read, the chassis would get the tag 7 and its path would differ from the
    // system-wide one.
    h.fixture.write(blades, "[blade]\nChassisOEMInformation = 0x07000000\n");
    ASSERT_TRUE(h.load());
    cimhost::Reply names = h.enumNames("root/qvq:NRX_ComputerSystemChassis");
    ASSERT_EQ(names.items.size(), 1u);
    EXPECT_TRUE(CmpiCpp::CmpiObjectPath(names.items[0].data().value.ref) ==
                NRX::NRXUtil::getChassisPath());
    EXPECT_EQ(h.enumNames("root/qvq:NRX_ComputerSystemPackage").items.size(), 1u);
    // The successful blade read must not be logged, which backs up the path check: the blade
    // records were not used.
    EXPECT_FALSE(h.log.has(provider, "_computerSystemMRA->getFirstBladeData status 0 (success 0)"));
}

TEST(BaseServerChassis, EveryPathKeysInItsOrder)
{
    using Keys = std::vector<std::string>;
    // The order of keys differs even between similar associations:
    // NRX_NRXInstalledSoftwareIdentity puts InstalledSoftware before System, while the two
    // installed firmware identities put System first. One order for all of them would fail here.
    struct Case {
        char const *host;
        std::vector<Keys> keys;  // class then its keys, one entry per class
    } const cases[] = {
        {"B1",
         {{"NRX_ComputerSystemChassis", "CreationClassName", "Tag"},
          {"NRX_ComputerSystemPackage", "Antecedent", "Dependent"},
          {"NRX_NRXSoftwareIdentity", "InstanceID"},
          {"NRX_NRXInstalledSoftwareIdentity", "InstalledSoftware", "System"},
          {"NRX_CPLDFirmware", "InstanceID"},
          {"NRX_CPLDElementFirmwareIdentity", "Antecedent", "Dependent"},
          {"NRX_CPLDInstalledFirmwareIdentity", "System", "InstalledSoftware"},
          {"NRX_SystemFirmware", "InstanceID"},
          {"NRX_SystemElementFirmwareIdentity", "Antecedent", "Dependent"},
          {"NRX_SystemInstalledFirmwareIdentity", "System", "InstalledSoftware"}}},
        {"B2",
         {{"NRX_AggregateProduct", "Vendor", "Name", "IdentifyingNumber", "Version"},
          {"NRX_ServerProductPhysicalComponent", "GroupComponent", "PartComponent"},
          {"NRX_ProductParentChild", "Parent", "Child"}}},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.host);
        BaseServerHost h(c.host);
        ASSERT_TRUE(h.load());
        for (Keys const &want : c.keys) {
            cimhost::Reply names = h.enumNames("root/qvq:" + want[0]);
            // Without this check a class that serves nothing would pass, as the loop below would
            // have no items to compare.
            ASSERT_FALSE(names.items.empty()) << want[0];
            for (auto const &item : names.items)
                EXPECT_EQ(bstest::classAndKeys(item), want);
        }
    }
    // A blade without manufacturer: a server product without Vendor key.
    BaseServerHost h("B2");
    ASSERT_TRUE(h.load());
    std::vector<Keys> products;
    for (auto const &item : h.enumNames("root/qvq:NRX_ServerProduct").items)
        products.push_back(bstest::classAndKeys(item));
    // Sorting makes the result independent of blade order. "Name" sorts before "Vendor", so the
    // product without a vendor comes first.
    std::sort(products.begin(), products.end());
    EXPECT_EQ(products,
              (std::vector<Keys>{
                  {"NRX_ServerProduct", "Name", "IdentifyingNumber", "Version"},
                  {"NRX_ServerProduct", "Vendor", "Name", "IdentifyingNumber", "Version"}}));
}

TEST(BaseServerFactory, MultiPartitionPlatformObjectsPerBladeInOrder)
{
    BaseServerHost h("B2");
    ASSERT_TRUE(h.load());
    EXPECT_EQ(h.enumNames("root/qvq:NRX_ComputerSystem").rc, CMPI_RC_OK);
    // These five are made together for one blade before the next blade is begun, so the block is
    // inserted twice below instead of each class being doubled. With six objects before the blades
    // and two after them, the two-blade host logs 18 constructions.
    std::vector<std::string> perBlade{provider + ":NRX_ComputerSystemChassis",
                                      provider + ":NRX_ComputerSystemPackage",
                                      provider + ":NRX_ServerProduct",
                                      provider + ":NRX_ServerProductPhysicalComponent",
                                      provider + ":NRX_ProductParentChild"};
    std::vector<std::string> want{
        provider + ":NRX_AutoStartBaseServer", provider + ":NRX_ComputerSystem",
        provider + ":NRX_OperatingSystem",     provider + ":NRX_RunningOS",
        provider + ":NRX_InstalledOS",         provider + ":NRX_AggregateProduct"};
    want.insert(want.end(), perBlade.begin(), perBlade.end());
    want.insert(want.end(), perBlade.begin(), perBlade.end());
    want.push_back(provider + ":NRX_NRXSoftwareIdentity");
    want.push_back(provider + ":NRX_NRXInstalledSoftwareIdentity");
    EXPECT_EQ(h.log.sourcesOf("cxtor()", provider + ":NRX_"), want);
    EXPECT_TRUE(h.log.has(provider, "_computerSystemMRA->getFirstBladeData status 0 (success 0)"));
    // The missing system firmware data are logged and do not stop the build; this is why no
    // firmware class appears in the expected list.
    EXPECT_TRUE(h.log.has(provider, "failed to create System Firmware MRA from factory!"));
    EXPECT_EQ(h.enumInstances("root/qvq:NRX_ComputerSystemChassis").items.size(), 2u);
    // The top bytes of the two words give the bays 5 and 6, in the order of the blade records.
    EXPECT_EQ(bayLines(h), (std::vector<std::string>{"BladeBay=05a10000", "OEMInformation=5",
                                                     "BladeBay=06000000", "OEMInformation=6"}));

    // Without blade records the platform is the aggregate product alone.
    BaseServerHost none;
    // With no blade file the first blade read gives status 1, and the per-blade block is skipped.
    // The aggregate product knows only its name, so its path has no Vendor, IdentifyingNumber or
    // Version key.
    none.data("IsStormkite=1\nSystemProductName=PRODZ\n");
    ASSERT_TRUE(none.load());
    EXPECT_EQ(none.enumNames("root/qvq:NRX_AggregateProduct").lines(),
              std::vector<std::string>{"path //" + host() +
                                       "/root/qvq:NRX_AggregateProduct.Name=\"PRODZ\""});
    EXPECT_TRUE(none.enumNames("root/qvq:NRX_ComputerSystemChassis").items.empty());
    EXPECT_TRUE(none.enumNames("root/qvq:NRX_ServerProduct").items.empty());
    EXPECT_TRUE(
        none.log.has(provider, "_computerSystemMRA->getFirstBladeData status 1 (success 0)"));
}

}  // namespace
