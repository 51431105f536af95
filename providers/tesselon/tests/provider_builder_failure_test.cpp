// The storage provider when a builder fails half way through a controller:
// what it had made is freed (the sanitizer's leak check sees no loss), the
// start fails, and the chain logs the failure. This program's own port-text
// function, which the plug-in's storage classes find before the data
// library's, throws as the class library does, on a call in the middle of
// the first disk builder.
#include "CmpiCpp.h"
#include "provider_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class TesselonPhysicalPath;

namespace {

// The call that fails: past the enclosure builder's few calls, inside the
// disk builder with objects made before it.
int const failingCall = 20;
int calls = 0;

}  // namespace

std::string pathsToPortStr(std::vector<TesselonPhysicalPath> const &)
{
    if (++calls == failingCall)
        throw CmpiCpp::CmpiStatus(CMPI_RC_ERR_FAILED, "port text unavailable");
    return "1I";
}

namespace {

TEST(TesselonProviderBuilderFailure, FreesWhatWasMadeAndTheStartFails)
{
    tptest::ProviderHost h;
    ASSERT_TRUE(h.load());
    cimhost::Reply r = h.performWork();
    EXPECT_GE(calls, failingCall);
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, "port text unavailable");
    bool logged = false;
    for (tptest::LogLine const &l : h.log())
        logged |= l.source == "NRXTesselon" &&
                  l.message.find("exception: ") != std::string::npos &&
                  l.message.find("port text unavailable") != std::string::npos;
    EXPECT_TRUE(logged);
    // Objects were made before the failure and freed after it.
    EXPECT_GT(h.count("NRXTesselon:NRX_ZKDiskDrive", "cxtor()"), 0u);
    EXPECT_EQ(h.count("NRXTesselon:NRX_ZKDiskDrive", "cxtor()"),
              h.count("NRXTesselon:NRX_ZKDiskDrive", "dxtor()"));
    EXPECT_EQ(h.count("NRXTesselon:NRX_ZKArraySystem", "cxtor()"),
              h.count("NRXTesselon:NRX_ZKArraySystem", "dxtor()"));
}

}  // namespace
