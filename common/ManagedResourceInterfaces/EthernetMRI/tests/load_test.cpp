// The library as an outside caller meets it: loaded at run time into a
// process that has loaded the PCI inventory and the physical-location
// library, which the library itself does not name among its needs.
#include "EthernetMRI.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <memory>
#include <string>
#include <vector>

#include "PCIMRI.h"
#include "ethmri_fixture.h"

namespace {

// As the deleter of a unique_ptr this closes the library on every way out of the test, including a
// failed ASSERT.
struct Closer {
    void operator()(void *h) const { dlclose(h); }
};

// Lists the libraries that a loaded library names as its needs, read from its dynamic section. If
// dlinfo fails, the list is empty.
std::vector<std::string> needed(void *handle)
{
    link_map *map = nullptr;
    std::vector<std::string> out;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
        return out;
    char const *strings = nullptr;
    // The string table has to be found in a pass of its own, because a DT_NEEDED entry is just an
    // offset into it and may come before it. The address is used as it stands, which relies on the
    // loader having relocated it, as glibc does on x86.
    for (ElfW(Dyn) const *d = map->l_ld; d->d_tag != DT_NULL; ++d)
        if (d->d_tag == DT_STRTAB)
            strings = reinterpret_cast<char const *>(d->d_un.d_ptr);
    for (ElfW(Dyn) const *d = map->l_ld; strings != nullptr && d->d_tag != DT_NULL; ++d)
        if (d->d_tag == DT_NEEDED)
            out.emplace_back(strings + d->d_un.d_val);
    return out;
}

TEST(Load, RunsInAProcessThatBroughtItsOutsideLibraries)
{
    ethmri_test::Host host;
    host.nic_list("vmnic0\n");
    host.nic("vmnic0", "linkStatus = Up\ndriverName = ntg3\n");
    host.pci("function 0x02 0 1 0x14e4 0x1657 vmnic0 \"Embedded NIC 1 Port 2\" slot 0\n");
    host.stormkite(false);
    Logger logger("load");
    // This process has both outside libraries in use.
    ASSERT_FALSE(NRX::NRXPhysloc::isStormkite());
    ASSERT_EQ(PCIMRI(logger).pciDevices.size(), 1u);

    // RTLD_NOW resolves every function at once, so a symbol that this process does not provide
    // makes the load fail here and not in a later call.
    std::unique_ptr<void, Closer> lib(dlopen(ETHMRI_LIBRARY, RTLD_NOW | RTLD_LOCAL));
    ASSERT_NE(lib, nullptr) << dlerror();
    for (std::string const &n : needed(lib.get())) {
        EXPECT_EQ(n.find("PCIMRI"), std::string::npos) << n;
        EXPECT_EQ(n.find("Physloc"), std::string::npos) << n;
    }

    using Ctor = void (*)(EthernetMRI *, Logger &);
    using Dtor = void (*)(EthernetMRI *);
    using GetData = int (*)(EthernetMRI *);
    // The mangled names contain the class, the method and the parameter types, so a changed
    // signature makes dlsym return null. C1 and D1 are the constructor and destructor for a
    // complete object. Member functions are called here as plain functions with the object as
    // first argument, as the Itanium C++ ABI allows.
    auto ctor = reinterpret_cast<Ctor>(dlsym(lib.get(), "_ZN11EthernetMRIC1ER6Logger"));
    auto dtor = reinterpret_cast<Dtor>(dlsym(lib.get(), "_ZN11EthernetMRID1Ev"));
    auto get = reinterpret_cast<GetData>(dlsym(lib.get(), "_ZN11EthernetMRI16get_network_dataEv"));
    ASSERT_NE(ctor, nullptr);
    ASSERT_NE(dtor, nullptr);
    ASSERT_NE(get, nullptr);

    // Raw storage lets the library's own constructor build the object. Its size comes from the
    // header, so header and library must agree on the layout.
    alignas(EthernetMRI) unsigned char storage[sizeof(EthernetMRI)];
    auto *mri = reinterpret_cast<EthernetMRI *>(storage);
    ctor(mri, logger);
    ASSERT_EQ(get(mri), 0);
    ASSERT_EQ(mri->netIfCount, 1);
    EXPECT_EQ(mri->netIfList[0].if_name, "vmnic0");
    EXPECT_EQ(mri->netIfList[0].driver, "ntg3");
    EXPECT_EQ(mri->netIfList[0].link_status, 1);
    // The function number and the device id come from the inventory line, the driver and link
    // state from the NIC's text.
    EXPECT_EQ(mri->netIfList[0].func, 1);
    EXPECT_EQ(mri->netIfList[0].pci_device_id, 0x1657u);
    // Nothing else destroys an object in raw storage, and this has to happen while the library is
    // still loaded.
    dtor(mri);

    // The exported tables.
    auto *text = static_cast<char const(*)[20]>(dlsym(lib.get(), "link_status_text"));
    ASSERT_NE(text, nullptr);
    // The row is the link_status value, so the 1 found above reads as up.
    EXPECT_STREQ(text[0], "unknown");
    EXPECT_STREQ(text[1], "up");
    EXPECT_STREQ(text[2], "down");
    EXPECT_STREQ(text[3], "failed");
    EXPECT_STREQ(text[4], "degraded");
    auto *sig = static_cast<vmk_MgmtApiSignature const *>(dlsym(lib.get(), "mgmtSig"));
    auto *callbacks = static_cast<vmk_MgmtCallbackInfo const *>(dlsym(lib.get(), "elxnet_mgmtCallbacks"));
    ASSERT_NE(sig, nullptr);
    ASSERT_NE(callbacks, nullptr);
    EXPECT_EQ(sig->version, 0x01000000u);
    EXPECT_STREQ(sig->name, "elxnetMgmtToKernel");
    EXPECT_STREQ(sig->vendor, "emulex");
    ASSERT_EQ(sig->numCallbacks, 13u);
    EXPECT_EQ(sig->callbacks, callbacks);
    // The ids run without a gap from 16 to 28.
    for (uint32_t i = 0; i < 13; ++i) {
        EXPECT_EQ(callbacks[i].callbackId, 16u + i);
        EXPECT_EQ(callbacks[i].location, static_cast<uint32_t>(VMK_MGMT_CALLBACK_KERNEL));
        EXPECT_EQ(callbacks[i].numParms, 2u);
    }
}

}  // namespace
