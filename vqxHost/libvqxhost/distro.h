// The host operating system's identity record, built once per process from
// the ESXi version listing that the collector's version source writes.
#pragma once

struct distro_id_t {
    char Vendor[128];
    char LongDistro[128];
    char Description[256];
    char Role[128];
    char Code[32];
    char VersionString[128];
    char SysDescr[256];
    int Version;
    int SubVersion;
    int BuildNumber;
    int ServicePack;
};

// The agent's copy, filled by init_distro() at start.
extern distro_id_t myDistro;

// Builds the record when it has not been built yet (running the version
// listing in the calling process), then copies it to *distro_id. A null
// pointer only resets a record that has not been built. When the listing
// failed and only the kernel line is known, that is served, and later calls
// read the collector's file again (running nothing) until it holds the
// listing.
void getDistro(distro_id_t *distro_id);
void init_distro();
// Brings myDistro up to date while it holds the kernel line alone (the
// collector's file looked at once a minute at most).
void refresh_distro();
