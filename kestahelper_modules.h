// Entry points of the agent's modules as the start-up and the main loop
// call them; each is defined in its module's library.
#pragma once

#include <sys/types.h>

void init_distro();
void netsnmp_arch_usb_init();
// Forks the health-log feeder; the child's pid, or -1 when none started.
pid_t bb_main_daemon();
// The health log's driver and service lists, made in the collector process.
void BB_GET_DRIVER_DATA();
void BB_GET_SERVICE_DATA();
// The IDE/SATA disk file, made in the collector process.
void get_ide_data(int esxi60U0wa);

// MIB modules, in registration order.
void init_vqxNic();
void init_vqxScsi();
void init_vqxIde();
void init_vqxFibreArray();
void init_vqxStdPciTable();
void init_vqxHost();
void init_vqxSeUSBPortTable();
void init_entityPhysical();
void init_entityLogical();

void deinit_vqxScsi();
void vqxIde_deinit();
void deinit_vqxStdPciTable();
int deinit_vqxNic();
int deinit_vqxHost();
void vqxFca_deinit();

// Status checks of the main loop.
int check_nic_link_status();
int check_sasdrv_status();
int check_ide_drv_status();
int check_FcaHostCntlr_status();
int check_nvme_status();
int check_usb_device_events();
