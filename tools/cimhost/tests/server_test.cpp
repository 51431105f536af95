// The test server against a bare CMPI plug-in: the query and its language
// reach the provider in CMPI's order, and results a real server could not
// encode fail the request with a status that names them.
#include "cimhost.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using cimhost::PathHolder;

// The test framework builds a new fixture for each test, so each one runs against a server that
// has just loaded the plug-in.
class RawServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The arguments are the class, its parent and its own keys. Raw_Link declares no keys and
        // gets Antecedent and Dependent from its parent; Raw_Thing has none at all, so its results
        // pass whatever keys they carry.
        server.addClass("CIM_Dependency", "", {"Antecedent", "Dependent"});
        server.addClass("Raw_Link", "CIM_Dependency");
        server.addClass("Raw_Thing");
        std::string error;
        // A failed load ends the set-up, and the framework then skips the test body, which needs
        // the provider.
        ASSERT_TRUE(server.load(CIMHOST_RAW_PROVIDER, "Raw", {"Raw_Link", "Raw_Thing"}, &error))
            << error;
    }
    cimhost::Server server;
};

TEST_F(RawServer, QueryAndLanguageReachTheProviderInCmpiOrder)
{
    // Without keys in the path the provider copies no properties from it, so the answer holds just
    // the two echoed texts.
    PathHolder cls("root/qvq:Raw_Thing");
    cimhost::Reply r = server.execQuery(cls.p, "select * from Raw_Thing", "WQL");
    ASSERT_EQ(r.rc, CMPI_RC_OK) << r.message;
    // Has to stop the test on a wrong count, because the next check reads element 0.
    ASSERT_EQ(r.lines().size(), 1u);
    // Language is printed first because properties are sorted, not because it was passed first.
    // Swapped arguments would show as WQL under Query.
    EXPECT_EQ(r.lines()[0], "instance root/qvq:Raw_Thing\n"
                            "  Language [string] = \"WQL\"\n"
                            "  Query [string] = \"select * from Raw_Thing\"");
}

TEST_F(RawServer, ResultsARealServerCannotTakeFailTheRequest)
{
    std::string const both = "root/qvq:Raw_Link.Antecedent=\"a\",Dependent=\"b\"";
    // Lacks Dependent, which Raw_Link only inherits, so the check has to follow the parent class
    // to miss it.
    std::string const half = "root/qvq:Raw_Link.Antecedent=\"a\"";
    PathHolder thing("root/qvq:Raw_Thing.Name=\"t\"");
    CMPIInstance *given = cimhost::newInstance(thing.p);
    // The calls capture thing, given and both texts by reference and run only in the loop below. A
    // path made inside a call lives until that request has returned.
    struct Case {
        char const *what;
        std::function<cimhost::Reply()> call;
        CMPIrc rc;
        std::string message;
        size_t items;
    } cases[] = {
        {"names with both keys", [&] { return server.enumInstanceNames(PathHolder(both).p); },
         CMPI_RC_OK, "", 1},
        {"names, an inherited key missing",
         [&] { return server.enumInstanceNames(PathHolder(half).p); }, CMPI_RC_ERR_FAILED,
         "cimhost: Raw_Link path has no value for its key Dependent", 0},
        {"instances with both keys", [&] { return server.enumInstances(PathHolder(both).p); },
         CMPI_RC_OK, "", 1},
        {"instances, an inherited key missing",
         [&] { return server.enumInstances(PathHolder(half).p); }, CMPI_RC_ERR_FAILED,
         "cimhost: Raw_Link instance has no value for its key Dependent", 0},
        {"a path for getInstance", [&] { return server.getInstance(thing.p); },
         CMPI_RC_ERR_FAILED, "cimhost: a path where an instance is due", 0},
        {"an instance for createInstance", [&] { return server.createInstance(thing.p, given); },
         CMPI_RC_ERR_FAILED, "cimhost: an instance where a path is due", 0},
        {"a class without declared keys", [&] { return server.enumInstances(thing.p); },
         CMPI_RC_OK, "", 1},
        {"an array set on a clone",
         [&] { return server.enumInstances(PathHolder("root/qvq:Raw_Thing.Cloned=\"1\"").p); },
         CMPI_RC_ERR_FAILED, "cimhost: an array property set on a cloned instance: Values", 0},
    };
    for (Case const &c : cases) {
        cimhost::Reply r = c.call();
        EXPECT_EQ(r.rc, c.rc) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        // A failed request must also carry no items: the result that caused the failure may not
        // slip through beside the error.
        EXPECT_EQ(r.items.size(), c.items) << c.what;
    }
    // Released after the loop, since the createInstance case still passes it to the server.
    given->ft->release(given);
}

}  // namespace
