// Several threads read one path and one instance at once, as concurrent
// requests read a shared request path, and each changes clones of its
// own: the shared parts are counted and copied without a race, and no
// thread sees another's change.
#include "cimhost.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

CMPIValue const *chars(char const *text) { return reinterpret_cast<CMPIValue const *>(text); }

std::string charsOf(CMPIString const *s)
{
    CMPIStatus rc{CMPI_RC_OK, nullptr};
    return s ? s->ft->getCharPtr(s, &rc) : "<null>";
}

TEST(SharedObjectsThreads, ReadersAndClonesOfOneObjectOnSeveralThreads)
{
    cimhost::PathHolder path("root/qvq:Qx_Thing.Name=\"a\",Slot=3");
    // A text that does not parse gives a null path, and all that follows dereferences it.
    ASSERT_NE(path.p, nullptr);
    CMPIInstance *inst = cimhost::newInstance(path.p);
    inst->ft->setProperty(inst, "Caption", chars("c"), CMPI_chars);

    constexpr int kThreads = 4;
    // One entry for each thread, created before any thread starts and never resized, so the
    // threads write to separate strings and need no lock.
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The number t is captured by value because the loop goes on changing it. The rest is
        // captured by reference, so the threads must be joined before these locals go.
        threads.emplace_back([&, t] {
            std::string const own = "t" + std::to_string(t);
            for (int round = 0; round < 200; ++round) {
                CMPIStatus rc{CMPI_RC_OK, nullptr};
                CMPIString *name = nullptr;
                // This read and the next go to the path that all threads share. The name is
                // compared only at the end of the round, after the clones were changed, so it has
                // to stay readable meanwhile.
                path.p->ft->getKeyAt(path.p, 0, &name, &rc);
                std::string const text = charsOf(path.p->ft->toString(path.p, &rc));
                CMPIObjectPath *copy = path.p->ft->clone(path.p, &rc);
                copy->ft->addKey(copy, "Name", chars(own.c_str()), CMPI_chars);
                copy->ft->setHostname(copy, own.c_str());
                CMPIInstance *instCopy = inst->ft->clone(inst, &rc);
                instCopy->ft->setProperty(instCopy, "Caption", chars(own.c_str()), CMPI_chars);
                // The instance takes the path already changed by this thread. Thread 2 therefore
                // expects //t2/root/qvq:Qx_Thing.Name="t2",Slot=3 with the Caption "t2"; text from
                // another thread would show at once.
                instCopy->ft->setObjectPath(instCopy, copy);
                std::string const seen = cimhost::instanceText(instCopy);
                std::string const want = "instance //" + own + "/root/qvq:Qx_Thing.Name=\"" + own +
                                         "\",Slot=3\n  Caption [string] = \"" + own + "\"";
                // A later bad round overwrites an earlier one, so the last failure of a thread is
                // what gets reported.
                if (charsOf(name) != "Name" || text != "root/qvq:Qx_Thing.Name=\"a\",Slot=3" ||
                    seen != want)
                    failures[static_cast<size_t>(t)] = charsOf(name) + " | " + text + " | " + seen;
                instCopy->ft->release(instCopy);
                copy->ft->release(copy);
            }
        });
    }
    // Joining comes before reading failures and before releasing inst, which the threads use until
    // they end.
    for (std::thread &t : threads)
        t.join();
    for (std::string const &f : failures)
        EXPECT_EQ(f, "");
    // After 800 rounds of changed clones the shared instance must still print as it was built.
    EXPECT_EQ(cimhost::instanceText(inst),
              "instance root/qvq:Qx_Thing.Name=\"a\",Slot=3\n  Caption [string] = \"c\"");
    inst->ft->release(inst);
}

}  // namespace
