// The storage provider when the storage data library's entry cannot be made
// (its factory gives no object, as when memory runs out): the provider's
// start fails with code 100 and an error line, and what the provider had
// opened is closed again. This program's own factory, which the plug-in
// finds before the library's, gives the null object.
#include "NRXPhyslocStandin.h"
#include "provider_host.h"

#include <gtest/gtest.h>

class InternalTesselonControllerMRA;
class Logger;

InternalTesselonControllerMRA *internalTesselonControllerMRAFactory(Logger &) { return nullptr; }

namespace {

TEST(TesselonProviderWithoutLibrary, TheStartFailsWithCode100)
{
    tptest::ProviderHost h;
    ASSERT_TRUE(h.load());
    cimhost::Reply r = h.performWork();
    EXPECT_EQ(r.rc, 100);
    EXPECT_EQ(r.message, "internalTesselonControllerMRAFactory returned no object");
    bool logged = false;
    for (tptest::LogLine const &l : h.log())
        logged |= l.source == "NRXTesselon" && l.level == "ERROR" &&
                  l.message == "internalTesselonControllerMRAFactory returned no object";
    EXPECT_TRUE(logged);
    EXPECT_EQ(physloc_standin::init_count(255), 1);
    EXPECT_EQ(physloc_standin::close_count(255), 1);
}

}  // namespace
