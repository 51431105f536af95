// Small routines every part of the agent uses, the installed-software
// (VIB) table and the entity-MIB file writer.
#pragma once

#include <cstddef>

// Syslog identities of the agent and of its health-log feeder; the second
// agent daemon sets its own before it logs.
extern const char *kesta_syslog_ident;  // "kestahelper"
extern const char *dhx_syslog_ident;    // "kesta-dhx"

// Formats at most 511 characters and writes them to syslog (user facility,
// info, with the process id).
void kesta_syslog(const char *format, ...) __attribute__((format(printf, 1, 2)));
void dhx_syslog(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Runs a fixed command line through the shell; its exit status (-1 when it
// could not be started). Never pass text from outside here.
int kesta_systemCmd(const char *pCmdStr);

// Local time as "%F %T:<microseconds>" in a static buffer that each call
// overwrites.
char *_getTime();

// Seconds since boot; 0 when unknown.
long _get_kern_uptime();

// Removes trailing characters outside 0x21..0x7D in place; the first
// character always stays.
void cleanStr(char *str);

// One installed software package.
struct sw_table {
    char name[128];
    char version[128];
    char installdate[128];
    char releasedate[128];
    char vendor[128];
    char acceptancelevel[128];
    char summary[256];
    char description[256];
    char swtag[64];  // "driver" for driver packages, else empty
};

extern sw_table *pSW_installed_table;
extern int SW_installed_count;

void init_sw_installed_table();
void deinit_sw_installed_table();
// 0, or the lock error (the caller already holds it: it must not go on).
int lock_swtbl_mutex();
int unlock_swtbl_mutex();
// Rebuilds the table under the caller's lock; the table stays owned here.
sw_table *get_software_installed_table(int *pVibCount);
void free_software_installed_table();
// Copies the first entry named exactly pSwName; 1 found, 0 not. Takes the
// lock itself.
int get_sw_entry(const char *pSwName, sw_table *pSwEntry);

// Rewrites the entity-MIB file at most every 1800 seconds; 0 nothing to do
// or written, 1 when the processor's address could not be read or the
// file could not be created.
int update_ent_mib_xml();

// The entity-MIB file, and where its community setting is read from (the
// first line; "public" when the file is missing or empty).
inline constexpr const char ent_mib_file[] = "/etc/config/ent_mib/kesta.xml";
inline constexpr const char ent_mib_community_file[] = "/opt/kesta/ent_mib_community";
// Starts the entity-MIB period again (the next call writes at once).
void reset_ent_mib_timer();
