#include "vmkmgmt.h"
#include "vmkmgmt_standin.h"

#include "fixture_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A signature with callback 7 (4 bytes in, 16 bytes out) and callback 9
// (no parameters).
struct TestSignature {
    vmk_MgmtCallbackInfo callbacks[2] = {};
    vmk_MgmtApiSignature sig = {};

    explicit TestSignature(const char *name)
    {
        // The fields used below are the third, the callback id, and the fourth, the number of
        // parameters; the two lists after them give the size and direction of each parameter.
        callbacks[0] = {VMK_MGMT_CALLBACK_KERNEL, 1, 7, 2, {4, 16}, {VMK_MGMT_PARMTYPE_IN, VMK_MGMT_PARMTYPE_OUT}};
        callbacks[1] = {VMK_MGMT_CALLBACK_KERNEL, 1, 9, 0, {}, {}};
        sig.version = 0x1000000;
        std::snprintf(sig.name, sizeof sig.name, "%s", name);
        std::snprintf(sig.vendor, sizeof sig.vendor, "Testvendor");
        sig.numCallbacks = 2;
        // This points into the object itself. A copy would still refer to the callbacks of the
        // original, so a TestSignature is built in place and passed by address.
        sig.callbacks = callbacks;
    }
};

class Vmkmgmt : public ::testing::Test {
protected:
    // Checks such as "the first handle is number 1" rest on this reset. Provisions outlast it, as
    // the reset test shows, so a new test needs an API name of its own.
    void SetUp() override { vmkmgmt_standin::reset(); }
    void conf(const std::string &api, const std::string &content)
    {
        host_.write("/fixture/vmkmgmt/" + api + ".conf", content);
    }

    kesta::testing::FixtureHost host_{""};
};

TEST_F(Vmkmgmt, AnApiIsPresentOnlyByFixtureOrProvision)
{
    TestSignature s("absentApi");
    // A recognisable non-null value, so that a failed open that cleared or replaced the handle
    // would show.
    vmk_MgmtUserHandle h = reinterpret_cast<vmk_MgmtUserHandle>(0x1);
    EXPECT_EQ(vmk_MgmtUserInit(&s.sig, 0, &h), VMK_MGMT_NOT_FOUND);
    EXPECT_EQ(h, reinterpret_cast<vmk_MgmtUserHandle>(0x1));  // untouched on failure

    conf("absentApi", "kind = testkind\n");
    ASSERT_EQ(vmk_MgmtUserInit(&s.sig, 0, &h), VMK_MGMT_OK);
    // The failed open before has not used up a number.
    EXPECT_EQ(vmkmgmt_standin::handle_number(h), 1u);
    EXPECT_EQ(vmkmgmt_standin::handle_api(h), "absentApi");
    EXPECT_EQ(vmk_MgmtUserDestroy(h), VMK_MGMT_OK);

    TestSignature p("providedApi");
    vmkmgmt_standin::provide("providedApi", "provkind");
    ASSERT_EQ(vmk_MgmtUserInit(&p.sig, 0, &h), VMK_MGMT_OK);
    // Number 1 is not given out again although its handle is destroyed.
    EXPECT_EQ(vmkmgmt_standin::handle_number(h), 2u);
    EXPECT_EQ(vmk_MgmtUserDestroy(h), VMK_MGMT_OK);
}

TEST_F(Vmkmgmt, MalformedSignaturesAreRefused)
{
    vmk_MgmtUserHandle h = nullptr;
    // The API name becomes part of a fixture file's path, so names with slashes, a leading dot or
    // blanks are refused, not merely not found.
    for (const char *name : {"", "../etc/x", "a/b", ".hidden", "with blank"}) {
        TestSignature s(name);
        EXPECT_EQ(vmk_MgmtUserInit(&s.sig, 0, &h), VMK_MGMT_BAD_PARAM) << name;
    }
    TestSignature unterminated("x");
    // Fills the whole array and leaves no terminating zero.
    std::memset(unterminated.sig.name, 'a', sizeof unterminated.sig.name);
    EXPECT_EQ(vmk_MgmtUserInit(&unterminated.sig, 0, &h), VMK_MGMT_BAD_PARAM);
    TestSignature tooMany("tooMany");
    // With this file the API exists, so the refusals below come from the signature and not from a
    // missing API. An empty file is enough for that.
    conf("tooMany", "");
    tooMany.callbacks[0].numParms = VMK_MGMT_MAX_PARMS + 1;
    EXPECT_EQ(vmk_MgmtUserInit(&tooMany.sig, 0, &h), VMK_MGMT_BAD_PARAM);
    TestSignature noList("tooMany");
    // numCallbacks still says 2, so a list is promised that is not there.
    noList.sig.callbacks = nullptr;
    EXPECT_EQ(vmk_MgmtUserInit(&noList.sig, 0, &h), VMK_MGMT_BAD_PARAM);
    EXPECT_EQ(vmk_MgmtUserInit(nullptr, 0, &h), VMK_MGMT_BAD_PARAM);
    TestSignature ok("tooMany");
    EXPECT_EQ(vmk_MgmtUserInit(&ok.sig, 0, nullptr), VMK_MGMT_BAD_PARAM);
    // None of the refused opens may count as an opened handle.
    EXPECT_EQ(vmkmgmt_standin::counts().opened, 0);
}

TEST_F(Vmkmgmt, CallbacksReachTheirHandlerWithTheSignaturesParameters)
{
    conf("dispatchApi", "kind = dispatchkind\ncolour = blue\n");
    vmkmgmt_standin::Invocation seen;
    vmkmgmt_standin::add_handler("dispatchkind", 7, [&seen](vmkmgmt_standin::Invocation &inv) {
        // Copies the invocation so that it can be checked after the call. The parameter pointers
        // in the copy still refer to the test's own variables.
        seen = inv;
        std::uint32_t in = 0;
        std::memcpy(&in, inv.params[0].data, 4);
        // Fills all 16 bytes with the input's value; checking out[0] and out[15] then shows that
        // the size from the signature arrived in full.
        std::memset(inv.params[1].data, static_cast<int>(in), inv.params[1].size);
        return 0;
    });
    TestSignature s("dispatchApi");
    vmk_MgmtUserHandle h = nullptr;
    ASSERT_EQ(vmk_MgmtUserInit(&s.sig, 0, &h), VMK_MGMT_OK);
    std::uint32_t in = 0x5a;
    unsigned char out[16] = {};
    // The 3 is the instance and the 7 the callback id; the parameters follow in the order of the
    // signature.
    EXPECT_EQ(vmk_MgmtUserCallbackInvokeInt(h, 3, 7, &in, out), VMK_MGMT_OK);
    EXPECT_EQ(seen.api, "dispatchApi");
    EXPECT_EQ(seen.kind, "dispatchkind");
    EXPECT_EQ(seen.instance, 3u);
    EXPECT_EQ(seen.callbackId, 7u);
    ASSERT_EQ(seen.params.size(), 2u);
    // The handler gets the caller's own addresses and not copies, which is how its output reaches
    // the caller.
    EXPECT_EQ(seen.params[0].data, &in);
    EXPECT_EQ(seen.params[0].size, 4u);
    EXPECT_EQ(seen.params[0].type, static_cast<std::uint32_t>(VMK_MGMT_PARMTYPE_IN));
    EXPECT_EQ(seen.params[1].data, out);
    EXPECT_EQ(seen.params[1].size, 16u);
    EXPECT_EQ(seen.params[1].type, static_cast<std::uint32_t>(VMK_MGMT_PARMTYPE_OUT));
    EXPECT_EQ(seen.conf.at("colour"), "blue");
    EXPECT_EQ(out[0], 0x5a);
    EXPECT_EQ(out[15], 0x5a);

    // Callback 9 is in the signature but has no handler; 8 is not in it.
    EXPECT_EQ(vmk_MgmtUserCallbackInvokeInt(h, 0, 9), VMK_MGMT_NOT_SUPPORTED);
    EXPECT_EQ(vmk_MgmtUserCallbackInvokeInt(h, 0, 8, &in), VMK_MGMT_NOT_SUPPORTED);
    // A null parameter never reaches the handler.
    seen = {};
    // `seen` was cleared just before, so an api name in it afterwards would mean that the handler
    // ran.
    EXPECT_EQ(vmk_MgmtUserCallbackInvokeInt(h, 0, 7, &in, nullptr), VMK_MGMT_BAD_PARAM);
    EXPECT_TRUE(seen.api.empty());
    EXPECT_EQ(vmk_MgmtUserDestroy(h), VMK_MGMT_OK);
}

TEST_F(Vmkmgmt, FixtureFailuresAreReadAfreshOnEveryCall)
{
    int runs = 0;
    vmkmgmt_standin::add_handler("failkind", 9, [&runs](vmkmgmt_standin::Invocation &) {
        ++runs;
        return 0;
    });
    TestSignature s("failApi");
    vmk_MgmtUserHandle h = nullptr;
    conf("failApi", "kind = failkind\nfail.init = 0x0bad0042\n");
    // The configured number comes back unchanged as the result of the open, and `h` is no handle
    // yet.
    EXPECT_EQ(vmk_MgmtUserInit(&s.sig, 0, &h), 0x0bad0042);
    conf("failApi", "kind = failkind\n");
    ASSERT_EQ(vmk_MgmtUserInit(&s.sig, 0, &h), VMK_MGMT_OK);
    EXPECT_EQ(vmk_MgmtUserCallbackInvokeInt(h, 0, 9), VMK_MGMT_OK);
    conf("failApi", "kind = failkind\nfail.9 = 17\n");
    // The same open handle now fails: the file is consulted at the call, not only at the open.
    // "17" is decimal, while the failure above was given in hexadecimal.
    EXPECT_EQ(vmk_MgmtUserCallbackInvokeInt(h, 0, 9), 17);
    conf("failApi", "kind = otherkind\n");  // the family changes with the file too
    EXPECT_EQ(vmk_MgmtUserCallbackInvokeInt(h, 0, 9), VMK_MGMT_NOT_SUPPORTED);
    // Only the one undisturbed call reached the handler. A configured failure answers in its
    // place, and another kind does not find it.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(vmk_MgmtUserDestroy(h), VMK_MGMT_OK);
}

TEST_F(Vmkmgmt, HandlesAreReleasedOnceAndToldToTheirProvider)
{
    std::vector<std::string> told;
    // The first function hears of opened handles, the second of destroyed ones, each by handle
    // number.
    vmkmgmt_standin::provide("listenedApi", "listenkind",
                             {[&told](unsigned n) { told.push_back("opened " + std::to_string(n)); },
                              [&told](unsigned n) { told.push_back("destroyed " + std::to_string(n)); }});
    TestSignature s("listenedApi");
    vmk_MgmtUserHandle a = nullptr, b = nullptr;
    ASSERT_EQ(vmk_MgmtUserInit(&s.sig, 0, &a), VMK_MGMT_OK);
    ASSERT_EQ(vmk_MgmtUserInit(&s.sig, 0, &b), VMK_MGMT_OK);
    EXPECT_EQ(vmkmgmt_standin::counts().live, 2);
    EXPECT_EQ(vmk_MgmtUserDestroy(a), VMK_MGMT_OK);
    // A destroyed handle is recognised as such in later calls: destroying and invoking give an
    // error, and its number reads as 0.
    EXPECT_EQ(vmk_MgmtUserDestroy(a), VMK_MGMT_BAD_HANDLE);
    EXPECT_EQ(vmk_MgmtUserCallbackInvokeInt(a, 0, 9), VMK_MGMT_BAD_HANDLE);
    EXPECT_EQ(vmkmgmt_standin::handle_number(a), 0u);
    EXPECT_EQ(vmk_MgmtUserDestroy(nullptr), VMK_MGMT_BAD_HANDLE);
    EXPECT_EQ(vmk_MgmtUserDestroy(b), VMK_MGMT_OK);
    // Opening the same API twice gives two separate handles. The failed destroys in between are
    // not told to the provider.
    EXPECT_EQ(told, (std::vector<std::string>{"opened 1", "opened 2", "destroyed 1", "destroyed 2"}));
    vmkmgmt_standin::Counts c = vmkmgmt_standin::counts();
    EXPECT_EQ(c.opened, 2);
    EXPECT_EQ(c.destroyed, 2);
    EXPECT_EQ(c.live, 0);
    // The second destroy of `a` and the destroy of null; the refused invoke does not count here.
    EXPECT_EQ(c.badDestroys, 2);
}

TEST_F(Vmkmgmt, ResetKeepsNumbersOfLiveHandlesUnique)
{
    vmkmgmt_standin::provide("resetApi", "resetkind");
    TestSignature s("resetApi");
    vmk_MgmtUserHandle a = nullptr, b = nullptr;
    ASSERT_EQ(vmk_MgmtUserInit(&s.sig, 0, &a), VMK_MGMT_OK);
    vmkmgmt_standin::reset();
    ASSERT_EQ(vmk_MgmtUserInit(&s.sig, 0, &b), VMK_MGMT_OK);
    // `a` is still open across the reset, so numbering goes on behind it. Starting again at 1
    // would give two live handles the same number.
    EXPECT_EQ(vmkmgmt_standin::handle_number(b), 2u);
    vmk_MgmtUserDestroy(a);
    vmk_MgmtUserDestroy(b);
    vmkmgmt_standin::reset();
    ASSERT_EQ(vmk_MgmtUserInit(&s.sig, 0, &a), VMK_MGMT_OK);
    // With no handle left open at the reset, numbering starts over.
    EXPECT_EQ(vmkmgmt_standin::handle_number(a), 1u);
    vmk_MgmtUserDestroy(a);
}

// The NVMe driver's two built-in callbacks, as a caller of our own would
// see them (the records are read by their byte offsets).
TEST_F(Vmkmgmt, TheNvmeDriverAnswersFromItsFixtureFiles)
{
    std::string names;
    // 70 adapters are more than the 64 that fit into the list, so the cut is tested too.
    for (int i = 0; i < 70; ++i)
        names += " a" + std::to_string(i);
    // Only a1 overrides its signature and status. The others show the defaults, the driver name
    // joined to the adapter name and status 1.
    conf("nvmeMgmt", "adapters =" + names + "\na1.signature = other\na1.status = 5\n");
    // Callback 16 returns a 4-byte count and a list of 5120 bytes, which is 64 entries of 80
    // bytes.
    vmk_MgmtCallbackInfo list = {VMK_MGMT_CALLBACK_KERNEL, 1, 16, 2, {4, 5120}, {VMK_MGMT_PARMTYPE_OUT, VMK_MGMT_PARMTYPE_OUT}};
    vmk_MgmtApiSignature sig = {0x1000000, "nvmeMgmt", "VMware", 1, &list};
    vmk_MgmtUserHandle h = nullptr;
    ASSERT_EQ(vmk_MgmtUserInit(&sig, 0, &h), VMK_MGMT_OK);
    std::uint32_t count = 0;
    // Filled with a non-zero byte, so a text that the driver left without its terminating zero
    // would not compare equal.
    std::vector<unsigned char> entries(5120, 0xEE);
    ASSERT_EQ(vmk_MgmtUserCallbackInvokeInt(h, 0, 16, &count, entries.data()), VMK_MGMT_OK);
    EXPECT_EQ(count, 64u);  // the entries the record holds
    // Within an entry the name is at offset 0, the signature name at 32 and the 64-bit status at
    // 64.
    auto text = [&](int entry, int at) { return std::string(reinterpret_cast<char *>(&entries[entry * 80 + at])); };
    auto u64 = [&](int entry, int at) {
        std::uint64_t v = 0;
        std::memcpy(&v, &entries[entry * 80 + at], 8);
        return v;
    };
    EXPECT_EQ(text(0, 0), "a0");
    EXPECT_EQ(text(0, 32), "nvmeMgmt-a0");
    EXPECT_EQ(u64(0, 64), 1u);
    EXPECT_EQ(text(1, 32), "other");
    EXPECT_EQ(u64(1, 64), 5u);
    EXPECT_EQ(text(63, 0), "a63");
    vmk_MgmtUserDestroy(h);
    // A list smaller than the driver's record is refused.
    list.parmSizes[1] = 4000;
    // 4000 bytes would hold only 50 entries. The open still succeeds; it is the call that compares
    // the size.
    ASSERT_EQ(vmk_MgmtUserInit(&sig, 0, &h), VMK_MGMT_OK);
    EXPECT_EQ(vmk_MgmtUserCallbackInvokeInt(h, 0, 16, &count, entries.data()), VMK_MGMT_BAD_PARAM);
    vmk_MgmtUserDestroy(h);

    conf("nvmeMgmt-a0", "kind = nvmeAdapter\ntemperature = 300\n");
    // An adapter is opened under the signature name that the list gave for it, here the default
    // "nvmeMgmt-a0", and has a fixture file of its own. Its callback 17 takes a command number and
    // a 120-byte record that is both request and answer.
    vmk_MgmtCallbackInfo io = {VMK_MGMT_CALLBACK_KERNEL, 1, 17, 2, {4, 120}, {VMK_MGMT_PARMTYPE_IN, VMK_MGMT_PARMTYPE_INOUT}};
    vmk_MgmtApiSignature adapter = {0x1000000, "nvmeMgmt-a0", "VMware", 1, &io};
    ASSERT_EQ(vmk_MgmtUserInit(&adapter, 0, &h), VMK_MGMT_OK);
    unsigned char uio[120] = {};
    // The device's answer is the 32-bit status at offset 84. The result of the call stays
    // VMK_MGMT_OK even when the device refuses the command, so both have to be checked.
    auto status = [&] {
        std::uint32_t v = 0;
        std::memcpy(&v, uio + 84, 4);
        return v;
    };
    std::int32_t cmd = 2;  // not the admin pass-through
    EXPECT_EQ(vmk_MgmtUserCallbackInvokeInt(h, 0, 17, &cmd, uio), VMK_MGMT_NOT_SUPPORTED);
    cmd = 1;
    // Byte 0 is the NVMe opcode. Status 1 answers an opcode that is not known here, status 2 a
    // known one whose request cannot be served.
    uio[0] = 0x80;  // a format: not among the commands answered
    EXPECT_EQ(vmk_MgmtUserCallbackInvokeInt(h, 0, 17, &cmd, uio), VMK_MGMT_OK);
    EXPECT_EQ(status(), 1u);
    uio[0] = 0x0A;  // the threshold, which the file lacks
    // Command dword 10 starts at byte 40; for this opcode its low byte selects the feature.
    uio[40] = 4;
    EXPECT_EQ(vmk_MgmtUserCallbackInvokeInt(h, 0, 17, &cmd, uio), VMK_MGMT_OK);
    EXPECT_EQ(status(), 2u);
    uio[0] = 0x02;  // the health log without a buffer
    // For the log command the low byte of the same dword is the page. Length and address are still
    // zero from the initialisation.
    uio[40] = 2;
    EXPECT_EQ(vmk_MgmtUserCallbackInvokeInt(h, 0, 17, &cmd, uio), VMK_MGMT_OK);
    EXPECT_EQ(status(), 2u);

    // The health log is the whole of log page 2: 128 dwords into 512 bytes.
    struct LogRequest {
        // cdw10 holds the page in its low byte and, from bit 16 up, the number of dwords less one:
        // 0x007F0002 is page 2 with 127 + 1 = 128 dwords, or 512 bytes.
        std::uint32_t cdw10, length, status;
    } const requests[] = {
        {0x007F0002, 512, 0},
        {0x00000002, 512, 2},   // one dword of it
        {0x007E0002, 512, 2},   // a dword short
        {0x00FF0002, 512, 2},   // twice as much
        {0x017F0002, 512, 2},   // bit 24 of the count
        {0x007F0102, 512, 2},   // another page, page 2 in its low byte
        {0x007F0001, 512, 2},   // the error log
        {0x007F0002, 511, 2},   // a buffer a byte short
        {0x007F0002, 1024, 2},  // a buffer of another size
    };
    // Larger than the log, so there are bytes behind its end in which an overrun would show.
    std::vector<unsigned char> log(1024);
    for (const LogRequest &r : requests) {
        SCOPED_TRACE(testing::Message() << std::hex << r.cdw10 << " into " << std::dec << r.length);
        // The previous round's status is still in the record; without the clearing, a driver that
        // wrote none could pass on it.
        std::memset(uio, 0, sizeof uio);
        std::fill(log.begin(), log.end(), 0xEE);
        uio[0] = 0x02;
        std::memcpy(uio + 40, &r.cdw10, 4);
        // The buffer is described by its length at offset 88 and its address, as a 64-bit number,
        // at offset 104.
        std::memcpy(uio + 88, &r.length, 4);
        const std::uint64_t addr = reinterpret_cast<std::uintptr_t>(log.data());
        std::memcpy(uio + 104, &addr, 8);
        EXPECT_EQ(vmk_MgmtUserCallbackInvokeInt(h, 0, 17, &cmd, uio), VMK_MGMT_OK);
        EXPECT_EQ(status(), r.status);
        if (r.status == 0) {
            // The temperature is little-endian and unaligned at byte 1: 300 is 0x012C, so 0x2C
            // comes first and then 0x01.
            EXPECT_EQ(log[1] | (log[2] << 8), 300);  // the composite temperature, kelvin
            EXPECT_EQ(log[512], 0xEE);               // nothing past the log
        } else {
            EXPECT_EQ(log[1], 0xEE);  // nothing written
        }
    }
    vmk_MgmtUserDestroy(h);
}

}  // namespace
