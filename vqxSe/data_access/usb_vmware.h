// Data access of the USB boot device table: the dual-microSD boot device,
// found at start-up in the collector's device list and in the host's USB
// device list, and its event log, read from the copy of the log disk that
// the collector makes every 60 seconds.
//
// The log copy holds records of printable text separated by non-printable
// bytes, the newest last. A record begins with its time stamp and the
// device's session number, "YYYY:MM:DD:hh:mm:ss:<session>:", directly
// followed by the event text; the first 19 characters are the time stamp.
// Events reported once are not reported again: the newest time stamp seen
// is kept in /opt/kesta/kestausb-tstamp.txt across agent runs.
#pragma once

#include "kesta_snmp.h"
#include "vqxSe.h"

#include <cstddef>
#include <ctime>
#include <string_view>

inline constexpr std::size_t kUsbLogSize = 65536;
inline constexpr int kUsbMaxEvents = 512;
inline constexpr std::size_t kUsbEventLen = 128;
inline constexpr const char usbdevices[] = "/vmfs/devices/usbdevices";
inline constexpr const char lastTStampDir[] = "/opt/kesta";
inline constexpr const char lastTStampFile[] = "kestausb-tstamp.txt";

// The device's current values; every table load copies from them.
extern vqxSeUSBPortTable_entry usb_dev;
extern int usb_dev_count;
extern int quillfin_found;
extern char quillfin_LogFileDev[256];
extern char events[kUsbMaxEvents][kUsbEventLen];
extern int lastSession;
extern char lastTimeStamp[21];
extern std::time_t trapRefreshUsb;

void netsnmp_arch_usb_init(void);
void read_Quillfin_error_log(void);
int check_usb_device_events(void);
void SendUSBTrap(int trapID, int card);
void writeUsbDevName(void);
int USBdone_wait(void);
int netsnmp_arch_usbport_container_load(netsnmp_container *container);

// The scan of one log copy (the buffer need not be terminated), and its two
// passes, declared for the tests.
void get_latest_events(const char *buffer, std::size_t length);
namespace vqxse {
// Forgets everything a scan learnt (the device values stay).
void usb_reset_log_state(void);
}  // namespace vqxse
