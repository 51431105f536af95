// Disks whose serial numbers are blanks only, two on one controller and one
// on the other (blank_serials.scenario): every disk class names each of them
// by its controller, box and bay, as a disk without a serial number, so no
// two disks share a key (their views of root/cimv2 neither), none has a
// firmware object, and each instance is found again.
#include "worker_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using tptest::ProviderHost;
using tptest::scenarioFile;
using tptest::storageClasses;

TEST(TesselonSerials, BlankSerialNumbersGiveEveryDiskItsOwnKeys)
{
    ProviderHost h(scenarioFile("blank_serials.scenario"));
    ASSERT_TRUE(h.load("NRXTesselon", storageClasses()));
    // The last value of each class is A's drive 2, which has a serial number.
    struct Case {
        char const *cls, *key;
        std::vector<std::string> values;
        char const *nameSpace = "root/qvq";
    } const cases[] = {
        {"NRX_ZKDiskDrive", "DeviceID", {"1-2:5", "1-2:6", "2-2:5", "ZKSIMZS300SAS-ZKSAP2"}},
        {"NRX_ZKStorageExtent", "DeviceID", {"2:5", "2:5", "2:6", "ZKSIMZS300SAS-ZKSAP2"}},
        {"NRX_ZKDiskPhysicalPackage",
         "Tag",
         {"NRX_ZKDiskPhysicalPackage-1-2:5", "NRX_ZKDiskPhysicalPackage-1-2:6",
          "NRX_ZKDiskPhysicalPackage-2-2:5", "NRX_ZKDiskPhysicalPackage-ZKSIMZS300SAS-ZKSAP2"}},
        {"NRX_ZKDiskDriveLocation", "PhysicalPosition", {"1-2:5", "1-2:6", "2-2:5", "ZKSAP2"}},
        {"NRX_ZKMediaAccessStatData",
         "InstanceID",
         {"NRX_ZKMediaAccessStatData-1-2:5", "NRX_ZKMediaAccessStatData-1-2:6",
          "NRX_ZKMediaAccessStatData-2-2:5", "NRX_ZKMediaAccessStatData-ZKSIMZS300SAS-ZKSAP2"}},
        {"NRX_ZKTSASPort", "DeviceID", {"1I:2:5:0", "1I:2:5:0", "1I:2:6:0", "ZKSIMZS300SAS-ZKSAP2:0"}},
        {"NRX_ZKTSASSCSIProtocolEndpoint",
         "Name",
         {"1I:2:5:0", "1I:2:5:0", "1I:2:6:0", "ZKSIMZS300SAS-ZKSAP2:0"}},
        {"NRX_ZKDiskDriveFirmware", "InstanceID", {"QVQ:NRX_ZKDiskDriveFirmware-ZKSAP2"}},
        {"QVVC_ZKStorageExtent",
         "DeviceID",
         {"QVVC_ZKStorageExtent-1-2:5", "QVVC_ZKStorageExtent-1-2:6", "QVVC_ZKStorageExtent-2-2:5",
          "QVVC_ZKStorageExtent-ZKSIMZS300SAS-ZKSAP2"},
         "root/cimv2"},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.cls);
        cimhost::PathHolder classPath(std::string(c.nameSpace) + ":" + c.cls);
        cimhost::Reply names = h.server().enumInstanceNames(classPath.p);
        ASSERT_EQ(names.rc, CMPI_RC_OK) << names.message;
        std::regex const value(std::string("[.,]") + c.key + "=\"([^\"]*)\"");
        std::vector<std::string> values;
        std::set<std::string> paths;
        for (cimhost::Value const &name : names.items) {
            std::string const path = name.render();
            paths.insert(path);
            std::smatch m;
            if (std::regex_search(path, m, value))
                values.push_back(m[1]);
            // Each finds its own disk again.
            cimhost::Reply got = h.server().getInstance(name.data().value.ref);
            EXPECT_EQ(got.rc, CMPI_RC_OK) << path << ": " << got.message;
        }
        std::sort(values.begin(), values.end());
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(paths.size(), names.items.size());
    }
}

}  // namespace
