// The CIM server may make its first calls of the plug-in's factories from
// several threads at once: they all get the one provider.
#include "baseserver_host.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <latch>
#include <thread>
#include <vector>

namespace {


TEST(BaseServerRegistryThreads, ConcurrentFirstCallsBuildOneProvider)
{
    bstest::BaseServerHost h;
    void *plugin = h.freshCopy();
    ASSERT_NE(plugin, nullptr);
    auto instanceMI = reinterpret_cast<CMPIGenericInstanceMIFactory>(
        dlsym(plugin, "_Generic_Create_InstanceMI"));
    auto methodMI =
        reinterpret_cast<CMPIGenericMethodMIFactory>(dlsym(plugin, "_Generic_Create_MethodMI"));
    ASSERT_NE(instanceMI, nullptr);
    ASSERT_NE(methodMI, nullptr);

    constexpr int threads = 8;
    std::vector<CMPIInstanceMI *> instances(threads, nullptr);
    std::vector<CMPIMethodMI *> methods(threads, nullptr);
    std::latch start(threads);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&, i] {
            CMPIContext *ctx = h.server().newContext();
            char const *name = i % 2 ? "nrxbaseserver" : "NRXBaseServer";
            start.arrive_and_wait();
            if (i % 4 < 2)
                instances[i] = instanceMI(h.server().broker(), ctx, name, nullptr);
            else
                methods[i] = methodMI(h.server().broker(), ctx, name, nullptr);
            ctx->ft->release(ctx);
        });
    }
    for (auto &w : workers)
        w.join();
    // The copy stays loaded: the provider it made lives as long as the
    // process, held by the plug-in's registry.

    CMPIInstanceMI *firstInstance = instances[0];
    CMPIMethodMI *firstMethod = methods[2];
    ASSERT_NE(firstInstance, nullptr);
    ASSERT_NE(firstMethod, nullptr);
    for (int i = 0; i < threads; ++i) {
        if (i % 4 < 2)
            EXPECT_EQ(instances[i], firstInstance) << i;
        else
            EXPECT_EQ(methods[i], firstMethod) << i;
    }
    EXPECT_EQ(h.log.count("NRXBaseServer", "provider cxtor()") +
                  h.log.count("nrxbaseserver", "provider cxtor()"),
              1u);
}

}  // namespace
