// The SCSI/SAS module's start-up against the agent library in the test's
// own process, on the fixture host "sas": its tables' caches, the rows
// loaded at registration, the status group, the status check, and the
// drive table's cache emptying the table.
#include "sas_vmware.h"
#include "vqxScsi.h"

#include "fixture_host.h"
#include "registered_tables.h"
#include "sashba_sim.h"
#include "trap_capture.h"

#include "kesta_dc.h"
#include "kesta_globals.h"
#include "mib_status.h"
#include "pci.h"
#include "smbios_vmw.h"
#include "utils.h"

#include <gtest/gtest.h>

namespace {

netsnmp_container *cached_rows(const oid *table, std::size_t len)
{
    netsnmp_cache *c = netsnmp_cache_find_by_oid(table, static_cast<int>(len));
    return c != nullptr ? static_cast<netsnmp_container *>(c->magic) : nullptr;
}

TEST(SasRegistration, StartUpTablesAndTheStatusCheck)
{
    kesta::testing::FixtureHost host("sas");
    kesta::testing::SasHbaSim sim(host, host.read("/fixture/sas/topology"));
    kesta::testing::TrapCapture traps;
    isVMwareESXi_5 = 4;
    SmBiosInit();
    PCIinit();
    init_sw_installed_table();
    get_sas_data();  // the collector's pair is there at start-up
    clear_mib_status_arrays();

    kesta::testing::start_agent_library();
    init_vqxScsi();
    kesta::testing::expect_table_caches({
        {"vqxSasHbaTable", {1, 3, 6, 1, 4, 1, 232, 5, 5, 1, 1}, 120, 29},
        {"vqxSasPhyDrvTable", {1, 3, 6, 1, 4, 1, 232, 5, 5, 2, 1}, 120, 1},
    });
    const MibStatusEntry &st = vqxHostMibStatusArray[5];
    EXPECT_EQ(st.major, 1);
    EXPECT_EQ(st.minor, 43);
    EXPECT_EQ(st.stat, 1);
    EXPECT_EQ(st.cond, 2);
    EXPECT_EQ(vqxHostMibHealthStatusArray[10], 2);

    // Both tables are loaded at start-up, the HBA table first.
    netsnmp_container *hbas = cached_rows(vqxSasHbaTable_oid, OID_LENGTH(vqxSasHbaTable_oid));
    netsnmp_container *drives = cached_rows(vqxSasPhyDrvTable_oid, OID_LENGTH(vqxSasPhyDrvTable_oid));
    ASSERT_TRUE(hbas && drives);
    EXPECT_EQ(CONTAINER_SIZE(hbas), 2u);
    EXPECT_EQ(CONTAINER_SIZE(drives), 4u);
    EXPECT_EQ(sas_first_run_from_boot, 0);

    // The status check waits for its period, then refreshes the list.
    const std::size_t asked = sim.commands().size();
    EXPECT_EQ(check_sasdrv_status(), 0);
    EXPECT_EQ(sim.commands().size(), asked);
    trapRefreshSas = 0;
    EXPECT_EQ(check_sasdrv_status(), 0);
    EXPECT_GT(sim.commands().size(), asked);
    EXPECT_GT(trapRefreshSas, 0);

    // The drive table's cache empties the table (as at its expiry): the
    // next load builds every row again, and no drive raises its trap.
    netsnmp_cache *c = netsnmp_cache_find_by_oid(vqxSasPhyDrvTable_oid, OID_LENGTH(vqxSasPhyDrvTable_oid));
    ASSERT_NE(c, nullptr);
    c->free_cache(c, c->magic);
    EXPECT_EQ(CONTAINER_SIZE(drives), 0u);
    EXPECT_EQ(sas_first_run_from_boot, 1);
    trapRefreshSas = 0;
    EXPECT_EQ(check_sasdrv_status(), 0);
    EXPECT_EQ(CONTAINER_SIZE(drives), 4u);
    EXPECT_TRUE(traps.traps().empty());

    deinit_vqxScsi();
    EXPECT_NE(lock_sas_mutex(), 0);
    deinit_sw_installed_table();
    PCI_deInit();
    SmBiosDeinit();
}

}  // namespace
