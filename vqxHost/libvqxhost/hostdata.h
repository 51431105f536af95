// Data side of the host-OS module: the collector's file-system listing,
// memory line and process listings, parsed into module state that outlives
// the rows. The collector's files are consumed once; a reload that finds no
// fresh listing rebuilds the rows from the last good parse, so a walk never
// shows an empty table on a host that has file systems and processes.
#pragma once

#include "kesta_snmp.h"

#include <cstdint>
#include <string>
#include <string_view>

// --- file systems --------------------------------------------------------------

struct netsnmp_fsys_info {
    netsnmp_index oid_index;
    oid idx;
    char path[1025];    // the file-system name
    char device[1025];  // the mount point
    uint64_t size, used, avail;  // megabytes
    uint64_t inums_total, inums_avail;
};

netsnmp_fsys_info *netsnmp_filesys_entry_create(int index);
void netsnmp_filesys_entry_free(netsnmp_fsys_info *entry);
int netsnmp_arch_filesys_table_container_load(netsnmp_container *container);
int HFSYSdone_wait();

// --- memory --------------------------------------------------------------------

extern int TotalPhysMemSz;
extern int FreePhysMemSz;
extern int TotalPagingMemSz;
extern int FreePagingMemSz;
void update_mem_info();

// --- running software ----------------------------------------------------------

struct hrSWRunTable_entry {
    netsnmp_index oid_index;
    oid hrSWRunIndex;
    char hrSWRunName[64];
    size_t hrSWRunName_len;
    oid hrSWRunID[2];
    size_t hrSWRunID_len;
    char hrSWRunPath[128];
    size_t hrSWRunPath_len;
    char hrSWRunParameters[128];
    size_t hrSWRunParameters_len;
    int hrSWRunType;
    int hrSWRunStatus;
};

struct netsnmp_swrun_entry_t {
    netsnmp_index oid_index;
    oid hrSWRun_index;
    char hrSWRun_name[65];
    char hrSWRun_description[512];
    char hrSWRun_version[256];
    char hrSWRun_date[256];
    int hrSWRun_monitor, hrSWRun_state, hrSWRun_count, hrSWRun_CountMin, hrSWRun_CountMax;
    char hrSWRun_EventTime[256];
    int hrSWRun_Status, hrSWRun_ConfigStatus;
    char hrSWRun_Identifier[256];
    int hrSWRun_RedundancyMode;
};
using vqxSwRunTable_entry = netsnmp_swrun_entry_t;

int get_command_name_column_num(char *header, int *namecol, int *namelen);
void get_process_info(char *line, int cmdcol, int namecol, int namelen, int *pid, char *cidstr,
                      char *pname, char *pdomain, char *ppath, char *pprm);

hrSWRunTable_entry *hrSWRunTable_createEntry(netsnmp_container *container, oid index);
void hrSWRunTable_freeEntry(hrSWRunTable_entry *entry);
int netsnmp_arch_hrSWRun_container_load(netsnmp_container *container);

netsnmp_swrun_entry_t *netsnmp_swrun_entry_create(unsigned index);
void netsnmp_swrun_entry_free(netsnmp_swrun_entry_t *entry);
int netsnmp_arch_swrun_table_container_load(netsnmp_container *container);

int HHSWdone_wait();
int HCSWdone_wait();

// --- installed software ----------------------------------------------------------

struct hrSWInstalled_entry {
    netsnmp_index oid_index;
    oid sw_index;
    char sw_name[64];
    size_t sw_name_len;
    oid sw_ID[2];
    size_t sw_ID_len;
    int sw_type;
    char sw_date[256];
    size_t sw_date_len;
};

struct netsnmp_swver_entry_t {
    netsnmp_index oid_index;
    oid version_index;
    int version_status;
    int version_type;
    char version_name[256];
    char version_desc[512];
    char version_date[256];
    int version_date_length;
    char version_loc[256];
    char version_version[256];
    char version_bin_version[256];
};
using vqxSwVerTable_entry = netsnmp_swver_entry_t;

hrSWInstalled_entry *hrSWInstalledTable_createEntry(netsnmp_container *container, oid index);
void hrSWInstalledTable_freeEntry(hrSWInstalled_entry *entry);
void netsnmp_arch_hrSWInstalled_container_load(netsnmp_container *container);

netsnmp_swver_entry_t *netsnmp_swver_entry_create(unsigned index);
void netsnmp_swver_entry_free(netsnmp_swver_entry_t *entry);
int netsnmp_arch_swver_table_container_load(netsnmp_container *container);
// The two passes of that loader: the maker's VIBs, then the drivers of the
// host's NICs, SAS HBAs and FC adapters.
int sw_ver_Processing_for_ESXi_50_vibs(netsnmp_container *container);
int sw_ver_get_driver_info(netsnmp_container *container);

// The 14-character form (YYYYMMDDhhmmss) of a date text
// year-month-dayThour:minute:second; a missing year reads "YYYY", another
// missing part "XX". `Id_buffer` names the caller's source for the debug
// output only. MIB_date_buffer holds at least 15 characters.
void process_rel_date(const char *Id_buffer, const char *Rel_data_buffer, char *MIB_date_buffer);
// The 7 date octets of a 14-character form: year (high, low), month, day,
// hour, minute, second; a part that is no number gives 0. Returns 0.
int ConvertChTime_2_NumTime(const char *pChTime, char *pNumTime);

namespace kesta::swver {

// The install directory of one of the maker's tool bundles by its VIB
// name, from the built-in list (empty when no rule matches).
std::string tool_location(std::string_view vib_name);

}  // namespace kesta::swver
