// The provider's software identity: the one path on every server and the
// target operating system from the data's OS type.
#include "baseserver_host.h"

#include <gtest/gtest.h>

namespace {

using bstest::BaseServerHost;
using bstest::host;

TEST(BaseServerSoftwareIdentity, TargetOSTypeFromTheDataOnOnePath)
{
    struct Case {
        char const *data;
        char const *target;
    } const cases[] = {
        {"OSType=1\n", "uint16[] = {39}"},
        {"OSType=2\n", "uint16[] = {36}"},
        {"OSType=5\n", "uint16[] = {0}"},
        {"HostOSName=TestVisor\n", "uint16[] = {0}"},
    };
    // Each row gets its own host, so nothing from one row's data can reach the next. The last row
    // has no OSType at all and must give 0, just as the type 5 does.
    for (auto const &c : cases) {
        SCOPED_TRACE(c.data);
        BaseServerHost h;
        h.data(c.data);
        ASSERT_TRUE(h.load());
        // The whole list is compared, so a second instance fails the test just as a wrong path
        // does.
        EXPECT_EQ(h.enumNames("root/qvq:NRX_NRXSoftwareIdentity").lines(),
                  std::vector<std::string>{
                      "path //" + host() +
                      "/root/qvq:NRX_NRXSoftwareIdentity.InstanceID=\"QVQ:NRX_NRXSoftwareIdentity-1\""});
        bstest::Properties p = h.only("root/qvq:NRX_NRXSoftwareIdentity");
        EXPECT_EQ(p["TargetOSTypes"], c.target);
        // Checked with count, because reading an absent property by index would not tell it from
        // an empty one.
        EXPECT_EQ(p.count("BuildNumber"), 0u);
    }
}

}  // namespace
