// Data side of the host-OS module: the collector's file-system listing,
// memory line and process listings, parsed into module state that outlives
// the rows. The collector's files are consumed once; a reload that finds no
// fresh listing rebuilds the rows from the last good parse, so a walk never
// shows an empty table on a host that has file systems and processes.
#pragma once

#include "kesta_snmp.h"

#include <cstdint>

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
