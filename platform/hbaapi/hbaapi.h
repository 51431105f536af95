/* Our own declarations of the published SNIA Fibre Channel HBA API,
 * version 1: the C types, status codes, port types and states, the
 * attribute and statistics records, the mapping, binding, management and
 * event records, and the table of the 24 entry points a vendor library
 * fills through its HBA_RegisterLibrary export, in the standard's order.
 * The agent's common library over the vendor libraries (vqxFca) exports the
 * HBA_* calls declared at the end; no system HBA-API library is linked.
 *
 * The records cross into vendor code unchanged, so their layouts must not
 * move: the checks at the end of this file pin the sizes every peer reads.
 * Records without 64-bit members have the same layout on the 32-bit target
 * and the 64-bit build host; the others follow the platform's C layout and
 * are checked for x86-64 (LP64), where the tests run.
 *
 * The maker's extra vendor entry VQXFC_GetAdapterAttributes2 and its
 * record close the file. */
#ifndef KESTA_HBAAPI_H
#define KESTA_HBAAPI_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- scalar types ---- */
typedef unsigned char HBA_UINT8;
/* Plain char has no fixed sign in C, so negative values depend on the compiler's choice; the usual
   x86 compilers treat it as signed. */
typedef char HBA_INT8;
typedef unsigned short HBA_UINT16;
typedef short HBA_INT16;
typedef unsigned int HBA_UINT32;
typedef int HBA_INT32;
/* The type long long is 8 bytes on the 32-bit target and on LP64 hosts alike. Plain long would be
   4 bytes on one and 8 on the other, which would move the counters and LUNs in the records. */
typedef unsigned long long HBA_UINT64;
typedef long long HBA_INT64;

/* A handle is a 4-byte integer on both builds, never a pointer. Opening an adapter returns one in
   place of an HBA_STATUS, so a failed open can only show in the handle value itself. */
typedef HBA_UINT32 HBA_HANDLE;
typedef HBA_UINT32 HBA_STATUS;

#define HBA_VERSION 1

/* ---- status codes ---- */
#define HBA_STATUS_OK 0
#define HBA_STATUS_ERROR 1
#define HBA_STATUS_ERROR_NOT_SUPPORTED 2
#define HBA_STATUS_ERROR_INVALID_HANDLE 3
#define HBA_STATUS_ERROR_ARG 4
#define HBA_STATUS_ERROR_ILLEGAL_WWN 5
#define HBA_STATUS_ERROR_ILLEGAL_INDEX 6
/* The answer is larger than the space the caller supplied, so the call can be repeated with a
   larger buffer or entry array. */
#define HBA_STATUS_ERROR_MORE_DATA 7
#define HBA_STATUS_ERROR_STALE_DATA 8
/* The command reached the device, which ended it with a check condition. The reason is then in the
   sense buffer that the inquiry, report LUNs and read capacity calls take. */
#define HBA_STATUS_SCSI_CHECK_CONDITION 9
#define HBA_STATUS_ERROR_BUSY 10
#define HBA_STATUS_ERROR_TRY_AGAIN 11
#define HBA_STATUS_ERROR_UNAVAILABLE 12

/* ---- port types ---- */
typedef HBA_UINT32 HBA_PORTTYPE;
/* The numbers have gaps (4 and 11 to 19 are not defined here) and zero is not a port type, so they
   cannot index a dense table and a zeroed record matches no named type. */
#define HBA_PORTTYPE_UNKNOWN 1
#define HBA_PORTTYPE_OTHER 2
#define HBA_PORTTYPE_NOTPRESENT 3
#define HBA_PORTTYPE_NPORT 5
#define HBA_PORTTYPE_NLPORT 6
#define HBA_PORTTYPE_FLPORT 7
#define HBA_PORTTYPE_FPORT 8
#define HBA_PORTTYPE_EPORT 9
#define HBA_PORTTYPE_GPORT 10
#define HBA_PORTTYPE_LPORT 20
#define HBA_PORTTYPE_PTP 21

/* ---- port states ---- */
typedef HBA_UINT32 HBA_PORTSTATE;
#define HBA_PORTSTATE_UNKNOWN 1
#define HBA_PORTSTATE_ONLINE 2
#define HBA_PORTSTATE_OFFLINE 3
#define HBA_PORTSTATE_BYPASSED 4
#define HBA_PORTSTATE_DIAGNOSTICS 5
#define HBA_PORTSTATE_LINKDOWN 6
#define HBA_PORTSTATE_ERROR 7
#define HBA_PORTSTATE_LOOPBACK 8

/* ---- port speeds (bit masks) ---- */
typedef HBA_UINT32 HBA_PORTSPEED;
/* Each speed is one bit, so a port that supports 1 and 2 Gbit reports 1 | 2 = 3. Test with a mask,
   not with equality, and note that 10 Gbit is bit value 4, not the number 10. */
#define HBA_PORTSPEED_1GBIT 1
#define HBA_PORTSPEED_2GBIT 2
#define HBA_PORTSPEED_10GBIT 4

/* ---- classes of service ---- */
typedef HBA_UINT32 HBA_COS;

/* ---- names and FC-4 types ---- */
typedef struct HBA_wwn {
    /* A byte array has alignment 1 and no host byte order. Were it a 64-bit integer, names could
       no longer sit at offsets such as 620 in the port record on x86-64. */
    HBA_UINT8 wwn[8];
} HBA_WWN, *PHBA_WWN;

typedef struct HBA_fc4types {
    /* 32 bytes give 256 bits, one for each possible value of the one-byte FC-4 type code. */
    HBA_UINT8 bits[32];
} HBA_FC4TYPES, *PHBA_FC4TYPES;

typedef struct HBA_ipaddress {
    /* Tells which member of the union below is in use. The union takes the size of its larger
       member, so the record is 4 + 16 = 20 bytes for either kind of address. */
    int ipversion;
    union {
        unsigned char ipv4address[4];
        unsigned char ipv6address[16];
    } ipaddress;
} HBA_IPADDRESS, *PHBA_IPADDRESS;

/* ---- adapter, port and statistics records ---- */
typedef struct HBA_AdapterAttributes {
    /* The strings lie inside the record at fixed widths, so a shorter string never moves the
       fields behind it. The type itself promises no terminator; a reader should bound its scan by
       the array size. */
    char Manufacturer[64];
    char SerialNumber[64];
    char Model[256];
    char ModelDescription[256];
    HBA_WWN NodeWWN;
    char NodeSymbolicName[256];
    char HardwareVersion[256];
    char DriverVersion[256];
    char OptionROMVersion[256];
    char FirmwareVersion[256];
    HBA_UINT32 VendorSpecificID;
    /* Bounds the portindex argument of the port calls, which counts from 0. */
    HBA_UINT32 NumberOfPorts;
    char DriverName[256];
} HBA_ADAPTERATTRIBUTES, *PHBA_ADAPTERATTRIBUTES;

typedef struct HBA_PortAttributes {
    HBA_WWN NodeWWN;
    HBA_WWN PortWWN;
    HBA_UINT32 PortFcId;
    HBA_PORTTYPE PortType;
    HBA_PORTSTATE PortState;
    HBA_COS PortSupportedClassofService;
    HBA_FC4TYPES PortSupportedFc4Types;
    HBA_FC4TYPES PortActiveFc4Types;
    char PortSymbolicName[256];
    char OSDeviceName[256];
    /* A mask that may have several speed bits set, while PortSpeed below describes the speed the
       link is running at. */
    HBA_PORTSPEED PortSupportedSpeed;
    HBA_PORTSPEED PortSpeed;
    HBA_UINT32 PortMaxFrameSize;
    HBA_WWN FabricName;
    /* Bounds discoveredportindex in the discovered-port call. The count can change as the fabric
       changes, so an index taken from an older read may no longer be good. */
    HBA_UINT32 NumberofDiscoveredPorts;
} HBA_PORTATTRIBUTES, *PHBA_PORTATTRIBUTES;

/* A counter the adapter does not keep reads as all ones. */
typedef struct HBA_PortStatistics {
    /* The counters are signed, so the all-ones value of a counter that is not kept equals -1.
       Check for it before adding: summed blindly, it would lower a total by one instead of
       standing out. */
    HBA_INT64 SecondsSinceLastReset;
    HBA_INT64 TxFrames;
    HBA_INT64 TxWords;
    HBA_INT64 RxFrames;
    HBA_INT64 RxWords;
    HBA_INT64 LIPCount;
    HBA_INT64 NOSCount;
    HBA_INT64 ErrorFrames;
    HBA_INT64 DumpedFrames;
    HBA_INT64 LinkFailureCount;
    HBA_INT64 LossOfSyncCount;
    HBA_INT64 LossOfSignalCount;
    HBA_INT64 PrimitiveSeqProtocolErrCount;
    HBA_INT64 InvalidTxWordCount;
    HBA_INT64 InvalidCRCCount;
} HBA_PORTSTATISTICS, *PHBA_PORTSTATISTICS;

/* ---- FCP target mapping and persistent binding ---- */
typedef enum HBA_fcpbindingtype { TO_D_ID, TO_WWN } HBA_FCPBINDINGTYPE;

typedef struct HBA_ScsiId {
    char OSDeviceName[256];
    HBA_UINT32 ScsiBusNumber;
    HBA_UINT32 ScsiTargetNumber;
    HBA_UINT32 ScsiOSLun;
} HBA_SCSIID, *PHBA_SCSIID;

/* The first three members take 4 + 8 + 8 = 20 bytes. On x86-64 four bytes of padding then bring
   FcpLun to offset 24 and the record to 32; with 4-byte alignment the LUN sits at 20 and the
   record is 28 bytes. */
typedef struct HBA_FcpId {
    HBA_UINT32 FcId;
    HBA_WWN NodeWWN;
    HBA_WWN PortWWN;
    HBA_UINT64 FcpLun;
} HBA_FCPID, *PHBA_FCPID;

typedef struct HBA_FcpScsiEntry {
    HBA_SCSIID ScsiId;
    HBA_FCPID FcpId;
} HBA_FCPSCSIENTRY, *PHBA_FCPSCSIENTRY;

/* Entry arrays run past the declared single element to NumberOfEntries. */
typedef struct HBA_FCPTargetMapping {
    /* Size the allocation from the offset of entry, not from this field's width, because padding
       may lie between them. On x86-64 three entries need 8 + 3 * 304 = 920 bytes. */
    HBA_UINT32 NumberOfEntries;
    HBA_FCPSCSIENTRY entry[1];
} HBA_FCPTARGETMAPPING, *PHBA_FCPTARGETMAPPING;

typedef struct HBA_FcpBindingEntry {
    /* Chooses the half of FcpId that identifies the target: the FcId for TO_D_ID, the world wide
       names for TO_WWN. */
    HBA_FCPBINDINGTYPE type;
    HBA_SCSIID ScsiId;
    HBA_FCPID FcpId;
} HBA_FCPBINDINGENTRY, *PHBA_FCPBINDINGENTRY;

typedef struct HBA_FcpBinding {
    HBA_UINT32 NumberOfEntries;
    HBA_FCPBINDINGENTRY entry[1];
} HBA_FCPBINDING, *PHBA_FCPBINDING;

/* ---- node identification management information ---- */
typedef enum HBA_wwntype { NODE_WWN, PORT_WWN } HBA_WWNTYPE;

typedef struct HBA_MgmtInfo {
    HBA_WWN wwn;
    HBA_UINT32 unittype;
    HBA_UINT32 PortId;
    HBA_UINT32 NumberOfAttachedNodes;
    HBA_UINT16 IPVersion;
    HBA_UINT16 UDPPort;
    /* Wide enough for an IPv6 address; IPVersion says how to read it. The members before it add up
       to 24 bytes and the two after it end the record at 44, with no padding. */
    HBA_UINT8 IPAddress[16];
    HBA_UINT16 reserved;
    HBA_UINT16 TopologyDiscoveryFlags;
} HBA_MGMTINFO, *PHBA_MGMTINFO;

/* ---- events ---- */
#define HBA_EVENT_LIP_OCCURRED 1
#define HBA_EVENT_LINK_UP 2
#define HBA_EVENT_LINK_DOWN 3
#define HBA_EVENT_LIP_RESET_OCCURRED 4
#define HBA_EVENT_RSCN 5
#define HBA_EVENT_PROPRIETARY 0xFFFF

typedef struct HBA_Link_EventInfo {
    HBA_UINT32 PortFcId;
    /* Fills the link form up to 16 bytes, the size of the other two forms in the event union. */
    HBA_UINT32 Reserved[3];
} HBA_LINK_EVENTINFO, *PHBA_LINK_EVENTINFO;

typedef struct HBA_RSCN_EventInfo {
    HBA_UINT32 PortFcId;
    HBA_UINT32 NPortPage;
    HBA_UINT32 Reserved[2];
} HBA_RSCN_EVENTINFO, *PHBA_RSCN_EVENTINFO;

typedef struct HBA_Pty_EventInfo {
    HBA_UINT32 PTY_data[4];
} HBA_PTY_EVENTINFO, *PHBA_PTY_EVENTINFO;

typedef struct HBA_EventInfo {
    /* Read this before touching the union: the link and LIP codes go with Link_EventInfo,
       HBA_EVENT_RSCN with RSCN_EventInfo and HBA_EVENT_PROPRIETARY with Pty_EventInfo. */
    HBA_UINT32 EventCode;
    union {
        HBA_LINK_EVENTINFO Link_EventInfo;
        HBA_RSCN_EVENTINFO RSCN_EventInfo;
        HBA_PTY_EVENTINFO Pty_EventInfo;
    } Event;
} HBA_EVENTINFO, *PHBA_EVENTINFO;

/* ---- the vendor library's entry points, in the standard's order ---- */
typedef HBA_UINT32 (*HBAGetVersionFunc)(void);
typedef HBA_STATUS (*HBALoadLibraryFunc)(void);
typedef HBA_STATUS (*HBAFreeLibraryFunc)(void);
typedef HBA_UINT32 (*HBAGetNumberOfAdaptersFunc)(void);
/* No buffer length travels with the call, so the caller must pass room for the longest name a
   vendor library may write. */
typedef HBA_STATUS (*HBAGetAdapterNameFunc)(HBA_UINT32 adapterindex, char *adaptername);
typedef HBA_HANDLE (*HBAOpenAdapterFunc)(char *adaptername);
typedef void (*HBACloseAdapterFunc)(HBA_HANDLE handle);
typedef HBA_STATUS (*HBAGetAdapterAttributesFunc)(HBA_HANDLE handle,
                                                  HBA_ADAPTERATTRIBUTES *hbaattributes);
typedef HBA_STATUS (*HBAGetAdapterPortAttributesFunc)(HBA_HANDLE handle, HBA_UINT32 portindex,
                                                      HBA_PORTATTRIBUTES *portattributes);
typedef HBA_STATUS (*HBAGetPortStatisticsFunc)(HBA_HANDLE handle, HBA_UINT32 portindex,
                                               HBA_PORTSTATISTICS *portstatistics);
typedef HBA_STATUS (*HBAGetDiscoveredPortAttributesFunc)(HBA_HANDLE handle, HBA_UINT32 portindex,
                                                         HBA_UINT32 discoveredportindex,
                                                         HBA_PORTATTRIBUTES *portattributes);
typedef HBA_STATUS (*HBAGetPortAttributesByWWNFunc)(HBA_HANDLE handle, HBA_WWN PortWWN,
                                                    HBA_PORTATTRIBUTES *portattributes);
/* Both sizes go by value, so the call cannot report how much of the response buffer it filled; the
   length has to come from the response itself. */
typedef HBA_STATUS (*HBASendCTPassThruFunc)(HBA_HANDLE handle, void *pReqBuffer,
                                            HBA_UINT32 ReqBufferSize, void *pRspBuffer,
                                            HBA_UINT32 RspBufferSize);
typedef void (*HBARefreshInformationFunc)(HBA_HANDLE handle);
typedef void (*HBAResetStatisticsFunc)(HBA_HANDLE handle, HBA_UINT32 portindex);
typedef HBA_STATUS (*HBAGetFcpTargetMappingFunc)(HBA_HANDLE handle,
                                                 HBA_FCPTARGETMAPPING *mapping);
typedef HBA_STATUS (*HBAGetFcpPersistentBindingFunc)(HBA_HANDLE handle, HBA_FCPBINDING *binding);
/* EventCount is a pointer because it works both ways: it holds the room in EventBuffer, counted in
   events and not bytes, on entry, and the number of events delivered on return. */
typedef HBA_STATUS (*HBAGetEventBufferFunc)(HBA_HANDLE handle, HBA_EVENTINFO *EventBuffer,
                                            HBA_UINT32 *EventCount);
typedef HBA_STATUS (*HBASetRNIDMgmtInfoFunc)(HBA_HANDLE handle, HBA_MGMTINFO *pInfo);
typedef HBA_STATUS (*HBAGetRNIDMgmtInfoFunc)(HBA_HANDLE handle, HBA_MGMTINFO *pInfo);
/* Here the response size is passed by pointer, unlike in the CT and SCSI calls, so the callee can
   change it. */
typedef HBA_STATUS (*HBASendRNIDFunc)(HBA_HANDLE handle, HBA_WWN wwn, HBA_WWNTYPE wwntype,
                                      void *pRspBuffer, HBA_UINT32 *RspBufferSize);
/* PageCode has a meaning only when EVPD asks for a vital product data page. The response and sense
   buffers each carry their own size, and the sense buffer matters after a check condition. */
typedef HBA_STATUS (*HBASendScsiInquiryFunc)(HBA_HANDLE handle, HBA_WWN PortWWN,
                                             HBA_UINT64 fcLUN, HBA_UINT8 EVPD,
                                             HBA_UINT32 PageCode, void *pRspBuffer,
                                             HBA_UINT32 RspBufferSize, void *pSenseBuffer,
                                             HBA_UINT32 SenseBufferSize);
typedef HBA_STATUS (*HBASendReportLUNsFunc)(HBA_HANDLE handle, HBA_WWN portWWN,
                                            void *pRspBuffer, HBA_UINT32 RspBufferSize,
                                            void *pSenseBuffer, HBA_UINT32 SenseBufferSize);
typedef HBA_STATUS (*HBASendReadCapacityFunc)(HBA_HANDLE handle, HBA_WWN portWWN,
                                              HBA_UINT64 fcLUN, void *pRspBuffer,
                                              HBA_UINT32 RspBufferSize, void *pSenseBuffer,
                                              HBA_UINT32 SenseBufferSize);

/* A null entry is a call the library does not support. */
typedef struct HBA_EntryPoints {
    /* Caller and vendor library find each slot by its offset, not by its name, so the order is
       part of the binary interface. Swapping two slots of the same signature, such as
       LoadLibraryHandler and FreeLibraryHandler, would still compile and pass the size check, yet
       call the wrong function. */
    HBAGetVersionFunc GetVersionHandler;
    HBALoadLibraryFunc LoadLibraryHandler;
    HBAFreeLibraryFunc FreeLibraryHandler;
    HBAGetNumberOfAdaptersFunc GetNumberOfAdaptersHandler;
    HBAGetAdapterNameFunc GetAdapterNameHandler;
    HBAOpenAdapterFunc OpenAdapterHandler;
    HBACloseAdapterFunc CloseAdapterHandler;
    HBAGetAdapterAttributesFunc GetAdapterAttributesHandler;
    HBAGetAdapterPortAttributesFunc GetAdapterPortAttributesHandler;
    HBAGetPortStatisticsFunc GetPortStatisticsHandler;
    HBAGetDiscoveredPortAttributesFunc GetDiscoveredPortAttributesHandler;
    HBAGetPortAttributesByWWNFunc GetPortAttributesByWWNHandler;
    HBASendCTPassThruFunc SendCTPassThruHandler;
    HBARefreshInformationFunc RefreshInformationHandler;
    HBAResetStatisticsFunc ResetStatisticsHandler;
    HBAGetFcpTargetMappingFunc GetFcpTargetMappingHandler;
    HBAGetFcpPersistentBindingFunc GetFcpPersistentBindingHandler;
    HBAGetEventBufferFunc GetEventBufferHandler;
    HBASetRNIDMgmtInfoFunc SetRNIDMgmtInfoHandler;
    HBAGetRNIDMgmtInfoFunc GetRNIDMgmtInfoHandler;
    HBASendRNIDFunc SendRNIDHandler;
    /* This slot and the two after it leave out the Send that their pointer types and the matching
       HBA_ calls carry. */
    HBASendScsiInquiryFunc ScsiInquiryHandler;
    HBASendReportLUNsFunc ReportLUNsHandler;
    HBASendReadCapacityFunc ReadCapacityHandler;
} HBA_ENTRYPOINTS, *PHBA_ENTRYPOINTS;

/* What every vendor library exports: fills the table, 0 when it did. */
typedef HBA_STATUS (*HBARegisterLibraryFunc)(HBA_ENTRYPOINTS *functionTable);
/* The name to look up in a loaded vendor library. The export must have C linkage, since a C++
   mangled name would not match this string. */
#define HBA_REGISTER_LIBRARY_SYMBOL "HBA_RegisterLibrary"

/* ---- the maker's extra vendor entry ---- */
/* The standard's adapter attributes followed by the adapter's PCI identity. */
typedef struct VQXFC_AdapterAttributes {
    /* Kept as the first member, so the standard record starts at offset 0 and the PCI fields begin
       right behind it at 2192. */
    HBA_ADAPTERATTRIBUTES attributes;
    HBA_UINT32 SubsystemID; /* PCI subsystem id */
    HBA_UINT8 BusID;
    /* For example 0x1A is device 3 (0x1A >> 3), function 2 (0x1A & 7). */
    HBA_UINT8 DevFuncID; /* device in bits 7-3, function in bits 2-0 */
    /* With one byte, and 255 taken as another way to write 0, the highest domain that can be
       expressed is 254. */
    HBA_UINT8 DomainID;  /* PCI domain; 255 stands for 0 */
    /* Names the byte at offset 2199, which would otherwise be unnamed tail padding. */
    HBA_UINT8 reserved;
} VQXFC_ADAPTERATTRIBUTES, *PVQXFC_ADAPTERATTRIBUTES;

/* Optional export of a vendor library: fills the record for the adapter the
 * vendor handle names, 0 when it did. */
typedef HBA_STATUS (*VQXFCGetAdapterAttributes2Func)(HBA_HANDLE vendorHandle,
                                                     VQXFC_ADAPTERATTRIBUTES *attributes);
#define VQXFC_GET_ADAPTER_ATTRIBUTES2_SYMBOL "VQXFC_GetAdapterAttributes2"

/* ---- the common library's calls (one per entry point, by handle) ---- */
HBA_UINT32 HBA_GetVersion(void);
HBA_STATUS HBA_LoadLibrary(void);
HBA_STATUS HBA_FreeLibrary(void);
HBA_UINT32 HBA_GetNumberOfAdapters(void);
HBA_STATUS HBA_GetAdapterName(HBA_UINT32 adapterindex, char *adaptername);
HBA_HANDLE HBA_OpenAdapter(char *adaptername);
void HBA_CloseAdapter(HBA_HANDLE handle);
HBA_STATUS HBA_GetAdapterAttributes(HBA_HANDLE handle, HBA_ADAPTERATTRIBUTES *hbaattributes);
HBA_STATUS HBA_GetAdapterPortAttributes(HBA_HANDLE handle, HBA_UINT32 portindex,
                                        HBA_PORTATTRIBUTES *portattributes);
HBA_STATUS HBA_GetPortStatistics(HBA_HANDLE handle, HBA_UINT32 portindex,
                                 HBA_PORTSTATISTICS *portstatistics);
HBA_STATUS HBA_GetDiscoveredPortAttributes(HBA_HANDLE handle, HBA_UINT32 portindex,
                                           HBA_UINT32 discoveredportindex,
                                           HBA_PORTATTRIBUTES *portattributes);
HBA_STATUS HBA_GetPortAttributesByWWN(HBA_HANDLE handle, HBA_WWN PortWWN,
                                      HBA_PORTATTRIBUTES *portattributes);
HBA_STATUS HBA_SendCTPassThru(HBA_HANDLE handle, void *pReqBuffer, HBA_UINT32 ReqBufferSize,
                              void *pRspBuffer, HBA_UINT32 RspBufferSize);
/* From here to HBA_ResetStatistics the declarations leave the order of the entry table. That does
   no harm, because these functions are linked by name and not by position. */
HBA_STATUS HBA_GetEventBuffer(HBA_HANDLE handle, PHBA_EVENTINFO EventBuffer,
                              HBA_UINT32 *EventCount);
HBA_STATUS HBA_SetRNIDMgmtInfo(HBA_HANDLE handle, HBA_MGMTINFO *pInfo);
HBA_STATUS HBA_GetRNIDMgmtInfo(HBA_HANDLE handle, HBA_MGMTINFO *pInfo);
HBA_STATUS HBA_SendRNID(HBA_HANDLE handle, HBA_WWN wwn, HBA_WWNTYPE wwntype, void *pRspBuffer,
                        HBA_UINT32 *RspBufferSize);
void HBA_RefreshInformation(HBA_HANDLE handle);
void HBA_ResetStatistics(HBA_HANDLE handle, HBA_UINT32 portindex);
HBA_STATUS HBA_GetFcpTargetMapping(HBA_HANDLE handle, PHBA_FCPTARGETMAPPING mapping);
HBA_STATUS HBA_GetFcpPersistentBinding(HBA_HANDLE handle, PHBA_FCPBINDING binding);
HBA_STATUS HBA_SendScsiInquiry(HBA_HANDLE handle, HBA_WWN PortWWN, HBA_UINT64 fcLUN,
                               HBA_UINT8 EVPD, HBA_UINT32 PageCode, void *pRspBuffer,
                               HBA_UINT32 RspBufferSize, void *pSenseBuffer,
                               HBA_UINT32 SenseBufferSize);
HBA_STATUS HBA_SendReportLUNs(HBA_HANDLE handle, HBA_WWN portWWN, void *pRspBuffer,
                              HBA_UINT32 RspBufferSize, void *pSenseBuffer,
                              HBA_UINT32 SenseBufferSize);
HBA_STATUS HBA_SendReadCapacity(HBA_HANDLE handle, HBA_WWN portWWN, HBA_UINT64 fcLUN,
                                void *pRspBuffer, HBA_UINT32 RspBufferSize, void *pSenseBuffer,
                                HBA_UINT32 SenseBufferSize);

#ifdef __cplusplus
}
#endif

/* ---- layout checks ---- */
#ifdef __cplusplus
#define KESTA_HBA_CHECK(cond, what) static_assert(cond, what)
#else
/* C spells the keyword _Static_assert from C11 on, so the checks also run when a C file includes
   this header. */
#define KESTA_HBA_CHECK(cond, what) _Static_assert(cond, what)
#endif
/* The # operator turns the type name into a string that joins the literal after it, so a failed
   check on HBA_WWN reports "HBA_WWN size". */
#define KESTA_HBA_SIZE(T, n) KESTA_HBA_CHECK(sizeof(T) == (n), #T " size")
/* Offsets are checked besides sizes because moving a member within a record can leave its total
   size unchanged. */
#define KESTA_HBA_AT(T, m, n) KESTA_HBA_CHECK(offsetof(T, m) == (n), #T "." #m " offset")

KESTA_HBA_SIZE(HBA_UINT32, 4);
KESTA_HBA_SIZE(HBA_UINT64, 8);
KESTA_HBA_SIZE(HBA_WWN, 8);
KESTA_HBA_SIZE(HBA_FC4TYPES, 32);
KESTA_HBA_SIZE(HBA_IPADDRESS, 20);

KESTA_HBA_SIZE(HBA_ADAPTERATTRIBUTES, 2192);
KESTA_HBA_AT(HBA_ADAPTERATTRIBUTES, SerialNumber, 64);
KESTA_HBA_AT(HBA_ADAPTERATTRIBUTES, Model, 128);
KESTA_HBA_AT(HBA_ADAPTERATTRIBUTES, ModelDescription, 384);
KESTA_HBA_AT(HBA_ADAPTERATTRIBUTES, NodeWWN, 640);
KESTA_HBA_AT(HBA_ADAPTERATTRIBUTES, NodeSymbolicName, 648);
KESTA_HBA_AT(HBA_ADAPTERATTRIBUTES, HardwareVersion, 904);
KESTA_HBA_AT(HBA_ADAPTERATTRIBUTES, DriverVersion, 1160);
KESTA_HBA_AT(HBA_ADAPTERATTRIBUTES, OptionROMVersion, 1416);
KESTA_HBA_AT(HBA_ADAPTERATTRIBUTES, FirmwareVersion, 1672);
KESTA_HBA_AT(HBA_ADAPTERATTRIBUTES, VendorSpecificID, 1928);
KESTA_HBA_AT(HBA_ADAPTERATTRIBUTES, NumberOfPorts, 1932);
KESTA_HBA_AT(HBA_ADAPTERATTRIBUTES, DriverName, 1936);

KESTA_HBA_SIZE(HBA_PORTATTRIBUTES, 632);
KESTA_HBA_AT(HBA_PORTATTRIBUTES, PortWWN, 8);
KESTA_HBA_AT(HBA_PORTATTRIBUTES, PortFcId, 16);
KESTA_HBA_AT(HBA_PORTATTRIBUTES, PortType, 20);
KESTA_HBA_AT(HBA_PORTATTRIBUTES, PortState, 24);
/* 32 is two names (16) plus four 32-bit fields (16), so this check also covers
   PortSupportedClassofService at 28, which has none of its own. */
KESTA_HBA_AT(HBA_PORTATTRIBUTES, PortSupportedFc4Types, 32);
KESTA_HBA_AT(HBA_PORTATTRIBUTES, PortActiveFc4Types, 64);
KESTA_HBA_AT(HBA_PORTATTRIBUTES, PortSymbolicName, 96);
KESTA_HBA_AT(HBA_PORTATTRIBUTES, OSDeviceName, 352);
KESTA_HBA_AT(HBA_PORTATTRIBUTES, PortSupportedSpeed, 608);
KESTA_HBA_AT(HBA_PORTATTRIBUTES, PortSpeed, 612);
KESTA_HBA_AT(HBA_PORTATTRIBUTES, PortMaxFrameSize, 616);
KESTA_HBA_AT(HBA_PORTATTRIBUTES, FabricName, 620);
KESTA_HBA_AT(HBA_PORTATTRIBUTES, NumberofDiscoveredPorts, 628);

KESTA_HBA_SIZE(HBA_PORTSTATISTICS, 120);
/* 14 counters of 8 bytes come before the last one. Two counters swapped in between would pass both
   checks, so their order needs care by hand. */
KESTA_HBA_AT(HBA_PORTSTATISTICS, InvalidCRCCount, 112);
KESTA_HBA_SIZE(HBA_SCSIID, 268);
KESTA_HBA_SIZE(HBA_MGMTINFO, 44);
KESTA_HBA_SIZE(HBA_EVENTINFO, 20);
/* C leaves the width of an enum to the compiler. An option such as -fshort-enums would shrink
   these two to one byte and fail here. */
KESTA_HBA_SIZE(HBA_FCPBINDINGTYPE, 4);
KESTA_HBA_SIZE(HBA_WWNTYPE, 4);

KESTA_HBA_SIZE(VQXFC_ADAPTERATTRIBUTES, 2200);
KESTA_HBA_AT(VQXFC_ADAPTERATTRIBUTES, SubsystemID, 2192);
KESTA_HBA_AT(VQXFC_ADAPTERATTRIBUTES, BusID, 2196);
KESTA_HBA_AT(VQXFC_ADAPTERATTRIBUTES, DevFuncID, 2197);
KESTA_HBA_AT(VQXFC_ADAPTERATTRIBUTES, DomainID, 2198);

#if defined(__x86_64__) && defined(__LP64__)
/* 64-bit members take 8-byte alignment here (4 on the 32-bit target). */
KESTA_HBA_SIZE(HBA_FCPID, 32);
KESTA_HBA_AT(HBA_FCPID, FcpLun, 24);
/* 268 bytes of ScsiId, 4 of padding and 32 of FcpId. The binding entry reaches the same 304
   without that padding, since its type field takes those 4 bytes. */
KESTA_HBA_SIZE(HBA_FCPSCSIENTRY, 304);
KESTA_HBA_SIZE(HBA_FCPTARGETMAPPING, 312);
KESTA_HBA_SIZE(HBA_FCPBINDINGENTRY, 304);
KESTA_HBA_SIZE(HBA_FCPBINDING, 312);
/* Catches an added or dropped entry, but not a change of order. */
KESTA_HBA_SIZE(HBA_ENTRYPOINTS, 24 * 8);
#endif

#endif /* KESTA_HBAAPI_H */
