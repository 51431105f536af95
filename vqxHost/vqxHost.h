// The host-OS MIB module: start-up, the vqxHostOs scalar group and the
// registration of the host tables.
#pragma once

#include "kesta_snmp.h"

void init_vqxHost();
int deinit_vqxHost();
void init_vqxHostTables();

// The scalar handler of all 20 vqxHostOs objects.
u_char *var_vqxHostOs(struct variable *vp, oid *name, size_t *length, int exact,
                      size_t *var_len, WriteMethod **write_method);

// The module's tables and scalars.
void init_vqxHoFileSysTable();
void initialize_table_vqxHoFileSysTable();
void init_vqxHostOsMem();
void initialize_table_vqxSwRunningTable();
void init_hrSWRunTable();
void initialize_table_hrSWRunTable();
void init_hrSWInstalledTable();
void initialize_table_hrSWInstalledTable();
void initialize_table_vqxHoSwVer();
