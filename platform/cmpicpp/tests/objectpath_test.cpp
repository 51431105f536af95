// Printed paths, names and values of the class library over the test CIM
// server's objects.
#include "CmpiCpp.h"
#include "cimhost.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using namespace CmpiCpp;

// Each test gets a server of its own. The broker is initialised from it, so server must stay
// declared first: members are built in declaration order and destroyed in reverse.
class ObjectPath : public ::testing::Test {
protected:
    cimhost::Server server;
    CmpiBroker broker{server.broker()};

    CmpiObjectPath path(char const *cls, char const *ns = "root/qvq")
    {
        return makeCmpiObjectPath(broker, ns, cls);
    }
};

// The keys are added out of order and in mixed case, so the expected text checks the sorting as
// well as the form of each type.
TEST_F(ObjectPath, KeysOfEveryKindPrintSortedIgnoringCase)
{
    CmpiObjectPath p = path("NRX_Thing");
    p.addKey("Name", std::string("a \"b\" \\c"));
    p.addKey("count", CmpiData(static_cast<unsigned char>(7)));
    p.addKey("B_Low", CmpiData(static_cast<short>(-12)));
    p.addKey("Ba", CmpiData(true));
    p.addKey("u64", CmpiData(ULLONG_MAX));
    p.addKey("s64", CmpiData(LLONG_MIN));
    p.addKey("Real", CmpiData(1.5));
    p.addKey("Off", CmpiData(false));
    p.addKey("Gone", static_cast<char const *>(nullptr));
    // 90061 seconds are 86400 + 3600 + 60 + 1, that is one day, one hour, one minute and one
    // second. As a time this prints as 2 January 1970, 01:01:01; as an interval it prints as
    // 00000001010101.
    p.addKey("When", CmpiData(makeCmpiDateTime(broker, 90061)));
    p.addKey("Span", CmpiData(makeCmpiDateTime(broker, 90061, true)));
    p.addKey("empty", "");
    CmpiArray list = makeCmpiArray(broker, 2, CMPI_uint16);
    list.setElementAt(0, CmpiData(static_cast<unsigned short>(3)));
    list.setElementAt(1, CmpiData(static_cast<unsigned short>(40000)));
    p.addKey("List", CmpiData(list));
    CMPIValue c16{};
    c16.char16 = 65;
    // Goes through the CMPI function table to set the type to CMPI_char16 explicitly. The key
    // prints as the number 65, not as a letter.
    ASSERT_EQ(p.toCMPI()->ft->addKey(p.toCMPI(), "Letter", &c16, CMPI_char16).rc, CMPI_RC_OK);

    // "_" sorts before letters once they are folded to lower case.
    EXPECT_EQ(p.str(), "root/qvq:NRX_Thing.B_Low=-12,Ba=true,count=7,empty=\"\",Gone=NULL,"
                       "Letter=65,List={3,40000},Name=\"a \\\"b\\\" \\\\c\",Off=false,"
                       "Real=1.5,s64=-9223372036854775808,Span=\"00000001010101.000000:000\","
                       "u64=18446744073709551615,When=\"19700102010101.000000+000\"");
}

// Each level of nesting escapes the quotes and backslashes of the level inside it. The quote in
// d"1 has one backslash in the disk's text, three in the pair's and seven in the outer path's.
TEST_F(ObjectPath, NestedReferencesAreQuotedOncePerLevel)
{
    CmpiObjectPath disk = path("NRX_Disk");
    disk.setHost("srv1");
    disk.addKey("DeviceID", "d\"1");
    disk.addKey("CreationClassName", "NRX_Disk");

    // With an empty namespace the text starts at the class name, without a colon.
    CmpiObjectPath pair = path("NRX_Pair", "");
    pair.addKey("Dependent", CmpiData(disk));
    pair.addKey("Antecedent", CmpiData(path("NRX_Pool")));

    CmpiObjectPath outer = path("NRX_Outer");
    outer.setHost("h");
    outer.addKey("Inner", CmpiData(pair));
    outer.addKey("ID", CmpiData(5));

    std::string const diskText =
        "//srv1/root/qvq:NRX_Disk.CreationClassName=\"NRX_Disk\",DeviceID=\"d\\\"1\"";
    EXPECT_EQ(disk.str(), diskText);
    EXPECT_EQ(pair.str(), "NRX_Pair.Antecedent=\"root/qvq:NRX_Pool\","
                          "Dependent=\"//srv1/root/qvq:NRX_Disk.CreationClassName=\\\"NRX_Disk\\\","
                          "DeviceID=\\\"d\\\\\\\"1\\\"\"");
    EXPECT_EQ(outer.str(),
              "//h/root/qvq:NRX_Outer.ID=5,Inner=\"NRX_Pair.Antecedent=\\\"root/qvq:NRX_Pool\\\","
              "Dependent=\\\"//srv1/root/qvq:NRX_Disk.CreationClassName=\\\\\\\"NRX_Disk\\\\\\\","
              "DeviceID=\\\\\\\"d\\\\\\\\\\\\\\\"1\\\\\\\"\\\"\"");
    // The key as a value prints the path it holds, without quotes.
    EXPECT_EQ(pair.getKey("dependent").str(), diskText);
}

// Covers the parts that may be absent: a default path prints as nothing, and the colon, the host's
// slashes and the dot before the keys appear only with their part.
TEST_F(ObjectPath, EmptyAndKeylessPaths)
{
    EXPECT_EQ(CmpiObjectPath().str(), "");
    EXPECT_EQ(path("NRX_Class").str(), "root/qvq:NRX_Class");
    EXPECT_EQ(path("NRX_Class", "").str(), "NRX_Class");
    CmpiObjectPath hosted = path("NRX_Class");
    hosted.setHost("box");
    EXPECT_EQ(hosted.str(), "//box/root/qvq:NRX_Class");
}

TEST_F(ObjectPath, NamesAndCopiesStandAlone)
{
    CmpiObjectPath p = path("NRX_Drive");
    p.setHost("h1");
    p.addKey("Tag", "one");
    EXPECT_EQ(p.getClassName().str(), "NRX_Drive");
    EXPECT_EQ(p.getNameSpace().str(), "root/qvq");
    EXPECT_EQ(p.getHost().str(), "h1");
    // Class names compare without regard to case, but a shortened name must not match.
    EXPECT_TRUE(p.getClassName() == CmpiName("nrx_DRIVE"));
    EXPECT_FALSE(p.getClassName() == CmpiName("NRX_Driv"));

    std::pair<CmpiName, CmpiData> key = p.getKeyAt(0);
    EXPECT_EQ(key.first.str(), "Tag");
    EXPECT_EQ(key.second.getString(), "one");
    EXPECT_THROW(p.getKeyAt(1), CmpiStatus);
    try {
        p.getKey("Missing");
        // Reached only if getKey returned; without it the test would pass when nothing is thrown.
        ADD_FAILURE() << "no exception";
    } catch (CmpiStatus const &s) {
        EXPECT_EQ(s.getRC(), CMPI_RC_ERR_NO_SUCH_PROPERTY);
        EXPECT_EQ(s.getMessage(), "no key Missing");
    }

    // A copy, or a key holding the path, keeps its own keys.
    CmpiObjectPath copy(p);
    CmpiObjectPath holder = path("NRX_Holder");
    holder.addKey("Ref", p);
    CmpiInstance inst = makeCmpiInstance(broker, holder);
    inst.addProperty("Ref", p);
    inst.addProperty("Name", std::string("x"));
    // Changes the original after the copy, the holder and the instance were made. They must still
    // show h1 and "one", while p shows the new values; adding Tag again replaces it.
    p.addKey("Tag", "two");
    p.setHost("h2");
    EXPECT_EQ(copy.str(), "//h1/root/qvq:NRX_Drive.Tag=\"one\"");
    EXPECT_EQ(holder.str(), "root/qvq:NRX_Holder.Ref=\"//h1/root/qvq:NRX_Drive.Tag=\\\"one\\\"\"");
    EXPECT_EQ(inst.getProperty("Ref").getObjectPath().str(),
              "//h1/root/qvq:NRX_Drive.Tag=\"one\"");
    EXPECT_EQ(inst.getProperty("Name").getString(), "x");
    EXPECT_EQ(p.str(), "//h2/root/qvq:NRX_Drive.Tag=\"two\"");

    // Properties keep the order in which they were added: Ref is at 0 and Name at 1, although Name
    // would sort first.
    std::pair<CmpiName, CmpiData> prop = inst.getPropertyAt(1);
    EXPECT_EQ(prop.first.str(), "Name");
    EXPECT_EQ(inst.getClassName().str(), "NRX_Holder");
}

}  // namespace
