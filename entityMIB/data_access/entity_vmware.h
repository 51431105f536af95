// Data access of the entity MIB's two tables.
//
// The physical entity is the server itself, built once at registration from
// the first SMBIOS system and BIOS records. The logical entity is the
// host's own SNMP agent, read from the entity file the collector writes
// (/tmp/kesta-ent.txt with its marker /tmp/kestaent.done): the host's SNMP
// configuration as XML, one element per line; the management interfaces'
// address listing (an "IPv4" line carrying Address u'<address>', an "IPv6"
// line with one "{" group per address); and the version listing. The
// configuration part is parsed again only when /etc/vmware/snmp.xml is
// newer than at the last parse; the file is read at most every 120 s.
#pragma once

#include "kesta_snmp.h"

#include <cstddef>
#include <cstdint>
#include <ctime>

inline constexpr const char vmwSnmpXml[] = "/etc/vmware/snmp.xml";

struct entmiblog_str {
    char entLogicalDescr[256];
    char entLogicalCommunity[256];
    char entLogicalTAddress[256];
    oid entLogicalTDomain[9];
    char entLogicalContextEngineID[256];
    char entLogicalContextName[256];
    int snmpEnabled;
};

struct entmibphys_str {
    char entPhysicalDescr[256];
    oid entPhysicalVendorType[2];
    size_t entPhysicalVendorType_len;
    int32_t entPhysicalContainedIn;
    int32_t entPhysicalClass;
    int32_t entPhysicalParentRelPos;
    char entPhysicalName[256];
    char entPhysicalHWRev[256];
    char entPhysicalFWRev[256];
    char entPhysicalSWRev[256];
    char entPhysicalSerialNum[32];
    char entPhysicalMfgName[256];
    char entPhysicalModelName[256];
    char entPhysicalAlias[32];
    char entPhysicalAssetID[32];
    int32_t entPhysicalIsFRU;
    char entPhysicalMfgDate[8];
    char entPhysicalUris[256];
};

extern entmiblog_str entmiblog;
extern entmibphys_str entmibphys;
// Next read of the entity file; modification time of the SNMP
// configuration at its last parse.
extern std::time_t timeToPoll;
extern std::time_t prevTimeStamp;

void netsnmp_arch_entityPhysical_init(void);
void netsnmp_arch_entityLogical_init(void);
int netsnmp_arch_entityPhysical_container_load(netsnmp_container *container);
int netsnmp_arch_entityLogical_container_load(netsnmp_container *container);
void get_entphysdata(void);
void get_entlogdata(void);
int ENTdone_wait(void);
