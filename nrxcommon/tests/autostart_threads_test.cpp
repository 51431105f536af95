// Two threads making the first call of a fresh chain at once build the
// provider once.
#include "NRXUtil.h"
#include "cimhost.h"
#include "fixture_host.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <thread>

namespace {

// One thread calls a method and the other enumerates, so the race is between two different entry
// paths into the same chain.
TEST(AutostartThreads, ConcurrentFirstCallsBuildTheProviderOnce)
{
    kesta::testing::FixtureHost fixture{""};
    cimhost::Server server;
    ASSERT_TRUE(server.load(NRX_TEST_PROVIDER, "NRXTestThreads", {"NRX_TestThing"}));
    // RTLD_NOLOAD only finds a library that is loaded already, so the counter read below belongs
    // to the copy the server uses.
    void *h = dlopen(NRX_TEST_PROVIDER, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(h, nullptr);
    auto calls = reinterpret_cast<int (*)()>(dlsym(h, "nrxtest_factory_calls"));
    int before = calls();

    CMPIObjectPath *path = cimhost::parsePath("root/qvq:NRX_TestThing");
    // Both start as failures, so a call that stores no result cannot pass.
    CMPIrc rcs[2] = {CMPI_RC_ERR_FAILED, CMPI_RC_ERR_FAILED};
    std::thread one([&] { rcs[0] = server.invokeMethod(path, "PerformWork", nullptr).rc; });
    std::thread two([&] { rcs[1] = server.enumInstanceNames(path).rc; });
    one.join();
    two.join();
    path->ft->release(path);

    EXPECT_EQ(rcs[0], CMPI_RC_OK);
    EXPECT_EQ(rcs[1], CMPI_RC_OK);
    EXPECT_EQ(calls(), before + 1);
    dlclose(h);
}

}  // namespace
