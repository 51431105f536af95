// The health-log feeder "kesta-dhx": the session layer over the client
// (class allocation, the two feeders, descriptor upload, record packing),
// the records the feeder sends, and the feeder process itself. The driver
// and service list producers run in the collector process.
#pragma once

#include "bb_log.h"

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>

// Record codes.
enum BB_KESTA_Codes {
    BB_CODE_KESTA_OS_BOOT = 1,
    BB_CODE_KESTA_OS_SHUTDOWN = 2,
    BB_CODE_KESTA_OS_INFORMATION = 3,
    BB_CODE_KESTA_HOST_NAME = 4,
    BB_CODE_KESTA_DRIVER = 5,
    BB_CODE_KESTA_SERVICE = 6,
    BB_CODE_KESTA_SOFTWARE = 7,
    BB_CODE_KESTA_OS_CRASH = 8,
    BB_CODE_KESTA_OS_EVENT = 9,
    BB_CODE_KESTA_DEVICE_EVENT = 10,
    BB_CODE_KESTA_OS_USAGE = 11,
    BB_CODE_KESTA_MEMORY_USAGE = 12,
    BB_CODE_KESTA_PROCESSOR_USAGE = 13,
    BB_CODE_KESTA_NIC_INFO = 14,
    BB_CODE_KESTA_NIC_LINK = 15,
    BB_CODE_KESTA_DRIVER_CHANGE = 16,
    BB_CODE_KESTA_SERVICE_CHANGE = 17,
    BB_CODE_KESTA_SOFTWARE_CHANGE = 18,
    BB_CODE_KESTA_OS_UPDATE = 19,
    BB_CODE_KESTA_OS_UPDATE_CHANGE = 20,
    BB_CODE_KESTA_MAX = 20,
};

inline constexpr int BLACKBOX_MAX_BLOB_SIZE = 962;
inline constexpr int BB_MAX_CPUS = 1024;

// Record payloads (binary part; the strings follow in the blob).
#pragma pack(push, 1)
struct BB_KESTA_OsInfoData {
    uint8_t Type;    // 5 VMware
    uint8_t Vendor;  // 5 VMware
    uint16_t Bits;
    uint16_t Version[4];  // major, minor, build, patch
    uint16_t ServicePack;
};
struct BB_KESTA_DriverData {
    uint16_t Flags;
};
using BB_KESTA_ServiceData = BB_KESTA_DriverData;
using BB_KESTA_SoftwareData = BB_KESTA_DriverData;
struct BB_KESTA_OsCrashData {
    uint64_t BugCheckCode;
    uint64_t BugCheckData[4];
};
struct BB_KESTA_OsEventData {
    uint8_t Severity;
    uint8_t LogType;
    uint16_t RepeatCount;
    uint32_t Id;
};
struct BB_KESTA_OsUsageData {
    uint32_t ProcessCount;
    uint32_t ThreadCount;
    uint32_t LoadAverage[3];
};
struct BB_KESTA_MemoryUsageData {
    uint64_t PhysicalSize;
    uint64_t PhysicalFree;
    uint64_t KernelSize;
    uint64_t NonKernelSize;
};
struct BB_KESTA_ProcessorUsageData {
    uint32_t PCPU_Used;
    uint32_t PCPU_Util;
};
struct BB_KESTA_NicLinkData {
    uint32_t Interface;
    uint16_t Flags;
};
#pragma pack(pop)
static_assert(sizeof(BB_KESTA_OsInfoData) == 14 && offsetof(BB_KESTA_OsInfoData, Bits) == 2 &&
              offsetof(BB_KESTA_OsInfoData, Version) == 4 &&
              offsetof(BB_KESTA_OsInfoData, ServicePack) == 12);
static_assert(sizeof(BB_KESTA_DriverData) == 2);
static_assert(sizeof(BB_KESTA_OsCrashData) == 40);
static_assert(sizeof(BB_KESTA_OsEventData) == 8 && offsetof(BB_KESTA_OsEventData, Id) == 4);
static_assert(sizeof(BB_KESTA_OsUsageData) == 20 && offsetof(BB_KESTA_OsUsageData, LoadAverage) == 8);
static_assert(sizeof(BB_KESTA_MemoryUsageData) == 32);
static_assert(sizeof(BB_KESTA_ProcessorUsageData) == 8);
static_assert(sizeof(BB_KESTA_NicLinkData) == 6);

enum BB_KESTA_OsType { BB_OS_WINDOWS = 0, BB_OS_NETWARE = 1, BB_OS_LINUX = 2, BB_OS_FREEBSD = 3,
                       BB_OS_SOLARIS = 4, BB_OS_VMWARE = 5, BB_OS_OTHER = 254 };
enum BB_KESTA_OsVendor { BB_VENDOR_MICROSOFT = 0, BB_VENDOR_NOVELL = 1, BB_VENDOR_REDHAT = 2,
                         BB_VENDOR_SUSE = 3, BB_VENDOR_DEBIAN = 4, BB_VENDOR_VMWARE = 5,
                         BB_VENDOR_FREEBSD = 6, BB_VENDOR_ORACLE = 7, BB_VENDOR_OTHER = 254 };
enum BB_KESTA_DriverFlags { BB_DRIVER_FIRST = 1, BB_DRIVER_LAST = 2, BB_DRIVER_LOAD = 4,
                            BB_DRIVER_UNLOAD = 8 };
enum BB_KESTA_SoftwareFlags { BB_SOFTWARE_FIRST = 1, BB_SOFTWARE_LAST = 2, BB_SOFTWARE_INSTALL = 4,
                              BB_SOFTWARE_UNINSTALL = 8, BB_SOFTWARE_MAKER = 256,
                              BB_SOFTWARE_SERVICE_PACK = 512, BB_SOFTWARE_HOT_FIX = 1024 };

// One field of a record code, as its descriptor tells it.
struct BBFIELD {
    BB_DESC_DATATYPE DataType;
    BB_DESC_DATAFMT DataFormat;
    const char *Description;
};

struct BBFEEDER {
    int Flags;
    int Size;   // record size announced at registration
    int Count;
    int Handle;  // -1: not registered
    int LastCode;
};

// Session state (the feeder process's own).
extern int s_kesta_bb_class;  // -1: no class
extern BBFEEDER s_MainFeeder;            // every code but 13
extern BBFEEDER s_ProcessorUsageFeeder;  // code 13, one 8-byte element per CPU
extern bool s_DescriptorsUploaded;
extern int Lumo_RESET;  // upload the descriptors again with the next record

bool _BB_INIT();
bool UploadCodeDescriptor(const BLACKBOX_CODE_DESCRIPTOR *pCodeDescriptor);
bool UploadFieldDescriptors(const BLACKBOX_CODE_DESCRIPTOR *pCodeDescriptor, const BBFIELD *pFieldInfo,
                            int FieldCount);
// Packs and sends one record: DataSize binary bytes, then the strings of
// the NULL-terminated StringList (may be null). True when it was logged.
bool _LogRecord(int code, const void *pData, int DataSize, const char **StringList);
bool LogRecord(int code, const void *pData, int DataSize, const char **StringList);
// 1 when the log was cleared since the records were sent, else 0.
int BB_GET_DHX_STATUS();
// 9 when the health log is disabled.
int BB_GET_DHX_DISABLED();
void _BB_SHUTDOWN();
void setLumoReset(int lumoReset);

// Usage figures from the collector's usage sample.
extern int CartelCount, WorldCount, loadAvg1, loadAvg5, loadAvg15;
extern int totalMBytes, freeMBytes, kernelMBytes, nonKernelMBytes, cosMBytes, krsvdMBytes,
    kursvdMBytes;
extern int totalCPUs, totalCores;
extern int cpuUsed[BB_MAX_CPUS], cpuUtil[BB_MAX_CPUS], coreUtil[BB_MAX_CPUS];

extern std::time_t timeToRefresh;
extern std::time_t timeToPollDHXstatus;
extern int Lumo_reset;  // a channel error or processor reset since the static records
extern bool bb_debug_log;

// Files shared with the collector.
inline constexpr const char BBdone_file[] = "/tmp/kestabb.done";
inline constexpr const char bbUsage_file[] = "/tmp/kesta-bbUsg.txt";
inline constexpr const char bbstatic_file[] = "/tmp/bbstatic";
inline constexpr const char KESTAdone_file[] = "/tmp/kesta.done";
inline constexpr const char bbDriver_file[] = "/tmp/kesta-bbDrv.txt";
inline constexpr const char bbService_file[] = "/tmp/kesta-bbSvc.txt";
inline constexpr const char dhxBootMarker[] = "/tmp/dhxboot.marker";
inline constexpr const char dhxDebugSwitch[] = "/tmp/dhx.text";
inline constexpr const char dhxDebugLog[] = "/tmp/dhx.debug";

// Forks the feeder; the child's pid to the caller (-1 when none started,
// also without forking when kesta_running is 0). The child never returns.
pid_t bb_main_daemon();
// The feeder's whole life in the calling process; the exit status (0).
int bb_feeder_run();

// Collector side: rewrite the driver and the service list.
void BB_GET_DRIVER_DATA();
void BB_GET_SERVICE_DATA();

int bb_log_static_data();
void bb_check_dhx_status();
// Waits for the collector's usage sample (at most 180 s of the clock: the
// collector's command limit and its period) and loads it into the usage
// figures: 0, 1 when the sample file exists but cannot be opened, 2 when no
// sample came.
int get_usage_data();
// Sends the usage records when their period has passed, from a fresh
// sample; none in a round that brought no sample.
void BB_LOG_DYNAMIC();

void BB_LOG_OS_BOOT();
void BB_LOG_OS_SHUTDOWN();
int BB_LOG_OS_INFORMATION();
int BB_LOG_DRIVER();
int BB_LOG_SERVICE();
int BB_LOG_SOFTWARE();
void BB_LOG_OS_USAGE();
void BB_LOG_MEMORY_USAGE();
void BB_LOG_PROCESSOR_USAGE();
void BB_LOG_HOST_NAME();
void BB_LOG_OS_EVENT(int Severity, int LogType, int RepeatCount, int Id, const char *Source,
                     const char *Message);
void BB_LOG_OS_CRASH();
void BB_LOG_NIC_INFO();
void BB_LOG_NIC_LINK(int Interface, int Flags);

// The modification time of a file as "stat -c %y" prints it; empty when
// the name is empty or the file cannot be examined.
std::string fileTimeStamp(const char *filename);
std::string trim(std::string str);
bool isFile(const std::string &target);
bool createFile(const std::string &target);
// Waits for the collector's first usage sample, at most as get_usage_data.
void bb_wait();

void BB_INIT_DEBUG();
void BB_INIT_DEBUG_GLOBALS(int reset);
void BB_HANDLE_LUMO_RESET();
void LOG(const char *format, ...) __attribute__((format(printf, 1, 2)));
