/*
 * Reads a configuration file that names vendor HBA libraries, loads each one, merges their
 * adapters into one list, and forwards calls by handle to the library that owns the adapter.
 * HBA_LoadLibrary fills librarytable, HBA_GetNumberOfAdapters then builds adaptertable from it,
 * and HBA_OpenAdapter turns a listed name into a handle. Every forwarded call resolves its handle
 * through HBA_CheckLibrary, which looks only at librarytable. The order load, count, open, call,
 * close therefore matters: before the count the list is empty and no name can be opened. The
 * tables are plain globals without a lock here.
 */
#include "FcHbaApi.h"

#include "kesta_dc.h"
#include "kesta_paths.h"
#include "kesta_snmp.h"
#include "mibtable.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

// A slot's position is the library index that handles and adaptertable refer to, so entries must
// not move while a handle is in use. Zeroed storage reads as status unknown, which lets
// HBA_FreeLibrary run before the first load.
HBA_LIBRARY_INFO librarytable[HBA_MAX_LIBRARIES];
HBA_ADAPTER_INFO adaptertable[HBA_MAX_ADAPTERS];
// Number of valid entries at the front of adaptertable. Setting it to 0 is enough to withdraw the
// whole list, because every lookup is bounded by it.
HBA_UINT32 number_of_total_adapters = 0;

namespace {

// What a configuration file or a vendor library must be before the agent,
// running as root, reads or loads it: a regular file of the expected owner
// (root; the test's user under a test root) that nobody else may write.
bool trusted(const struct stat &st)
{
    return S_ISREG(st.st_mode) && st.st_uid == kesta::work_file_owner() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Owns the open configuration file, so each return from HBA_LoadLibrary closes it. Copying is
// deleted because two owners would close the same stream twice.
struct ConfFile {
    FILE *f = nullptr;
    ConfFile() = default;
    ConfFile(const ConfFile &) = delete;
    ConfFile &operator=(const ConfFile &) = delete;
    ~ConfFile()
    {
        if (f)
            std::fclose(f);
    }
};

// Opens `fixed` when it is a trusted file; the checks are made on the open
// file. A file that is there but not trusted is logged and passed over.
FILE *open_conf(const char *fixed)
{
    std::string p = kesta::path(fixed);
    // O_NONBLOCK keeps the open from hanging when the name is a FIFO with no writer; the
    // regular-file check that follows then turns it away.
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !trusted(st)) {
        snmp_log(LOG_WARNING, "HBA-API: ignoring %s: not a root-owned file that only root may write\n",
                 fixed);
        ::close(fd);
        return nullptr;
    }
    FILE *f = ::fdopen(fd, "r");
    // On success the stream owns the descriptor and fclose releases both. Only a failed fdopen
    // leaves the descriptor to be closed here.
    if (f == nullptr)
        ::close(fd);
    return f;
}

// Checks the file behind the mapped path before load_library hands the same path to dlopen. A
// missing file fails silently, while one with the wrong type, owner or mode is logged.
bool library_trusted(const char *fixed)
{
    struct stat st {};
    if (::stat(kesta::path(fixed).c_str(), &st) != 0)
        return false;
    if (!trusted(st)) {
        snmp_log(LOG_WARNING, "HBA-API: not loading %s: not a root-owned file that only root may write\n",
                 fixed);
        return false;
    }
    return true;
}

// Characters a library path may hold. The test uses fixed ASCII ranges and so does not depend on
// the locale; parse_conf_line ends the path at the first character outside them.
bool path_char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '/' || c == '_';
}

// Clearing the pointer after dlclose makes a second call harmless and keeps HBA_GetLibraryPath
// from returning a dead loader handle.
void close_library(HBA_LIBRARY_INFO &lib)
{
    if (lib.hLibrary)
        ::dlclose(lib.hLibrary);
    lib.hLibrary = nullptr;
}

// Registers the opened library of `lib` and decides its status.
void register_library(HBA_LIBRARY_INFO &lib)
{
    // On entry the status is still unknown from the wipe in HBA_LoadLibrary. It becomes loaded
    // only when registration succeeds, the version is not 0 and the library's own load handler
    // returns OK. A library without a version or load handler stays unknown, and load_library
    // closes it.
    auto reg = reinterpret_cast<HBARegisterLibraryFunc>(::dlsym(lib.hLibrary, HBA_REGISTER_LIBRARY_SYMBOL));
    if (reg == nullptr)
        return;  // stays unknown
    // The table is zeroed first so that an entry the library does not set stays null, which is
    // what forward tests for.
    std::memset(&lib.functionTable, 0, sizeof lib.functionTable);
    if (reg(&lib.functionTable) != HBA_STATUS_OK) {
        lib.status = HBA_LIBRARY_NOT_LOADED;
    } else if (lib.functionTable.GetVersionHandler != nullptr) {
        if (lib.functionTable.GetVersionHandler() == 0)
            lib.status = HBA_LIBRARY_NOT_LOADED;
        else if (lib.functionTable.LoadLibraryHandler != nullptr)
            lib.status = lib.functionTable.LoadLibraryHandler() == HBA_STATUS_OK ? HBA_LIBRARY_LOADED
                                                                                 : HBA_LIBRARY_NOT_LOADED;
    }
    lib.trueVendorHandle = 0;
}

// Leaves the slot's status as it was when the path is empty, the file check fails or dlopen fails.
// The slot then counts as not loaded everywhere, since the other functions ask for
// HBA_LIBRARY_LOADED.
void load_library(HBA_LIBRARY_INFO &lib)
{
    if (lib.LibraryPath[0] == '\0' || !library_trusted(lib.LibraryPath))
        return;
    // RTLD_LAZY puts off resolving functions until their first call, so an unresolved function the
    // agent never reaches does not stop the load.
    lib.hLibrary = ::dlopen(kesta::path(lib.LibraryPath).c_str(), RTLD_LAZY);
    if (lib.hLibrary == nullptr)
        return;
    register_library(lib);
    // A library that takes no part in later calls is not kept open.
    if (lib.status != HBA_LIBRARY_LOADED)
        close_library(lib);
}

// The library a handle names, or null with the status to return.
HBA_LIBRARY_INFO *library_of(HBA_HANDLE handle, HBA_HANDLE &vendor, HBA_STATUS &status)
{
    HBA_UINT32 index = 0;
    status = HBA_CheckLibrary(handle, &index, &vendor);
    return status == HBA_STATUS_OK ? &librarytable[index] : nullptr;
}

// The standard forwarding call: the handle checked, the library's handler
// called with its vendor handle; 2 when the library left the entry null.
template <class Entry, class... Args>
HBA_STATUS forward(HBA_HANDLE handle, Entry HBA_ENTRYPOINTS::*entry, Args... args)
{
    HBA_HANDLE vendor = 0;
    HBA_STATUS status = HBA_STATUS_OK;
    HBA_LIBRARY_INFO *lib = library_of(handle, vendor, status);
    if (lib == nullptr)
        return status;
    Entry fn = lib->functionTable.*entry;
    if (fn == nullptr)
        return HBA_STATUS_ERROR_NOT_SUPPORTED;
    return fn(vendor, args...);
}

// The same for the calls without a result.
template <class Entry, class... Args>
void forward_void(HBA_HANDLE handle, Entry HBA_ENTRYPOINTS::*entry, Args... args)
{
    HBA_HANDLE vendor = 0;
    HBA_STATUS status = HBA_STATUS_OK;
    HBA_LIBRARY_INFO *lib = library_of(handle, vendor, status);
    if (lib != nullptr && lib->functionTable.*entry != nullptr)
        (lib->functionTable.*entry)(vendor, args...);
}

}  // namespace

namespace kesta::hba {

// Splits a line into name and path, and writes the outputs only once both are known to fit, so a
// skipped line leaves the slot untouched. With a TAB, "My lib<TAB>/usr/lib/x.so" gives "My lib"
// and "/usr/lib/x.so"; without one the first blank separates. A name with nothing after the
// separator is still accepted, with an empty path, and takes a slot that load_library leaves
// unloaded.
bool parse_conf_line(const char *line, char (&name)[64], char (&path)[256])
{
    if (line == nullptr || line[0] == '\n' || line[0] == '\r' || line[0] == '#' || line[0] == '\0')
        return false;
    std::string_view l = line;
    l = l.substr(0, l.find_first_of("\r\n"));
    // The TAB decides where there is one, so a name may hold blanks.
    std::size_t sep = l.find('\t');
    if (sep == std::string_view::npos)
        sep = l.find(' ');
    // A line that begins with its separator has no name and is skipped.
    if (sep == std::string_view::npos || sep == 0)
        return false;
    std::string_view n = l.substr(0, sep);
    std::string_view p = l.substr(sep);
    std::size_t start = p.find_first_not_of(" \t");
    p = start == std::string_view::npos ? std::string_view() : p.substr(start);
    std::size_t end = 0;
    // Anything after the path is dropped: "/usr/lib/x.so # note" ends at the blank.
    while (end < p.size() && path_char(p[end]))
        ++end;
    p = p.substr(0, end);
    // One byte is kept for the terminator, so a name of 63 and a path of 255 characters still fit.
    // A longer one is refused rather than cut, as a cut path would name another file.
    if (n.size() > sizeof name - 1 || p.size() > sizeof path - 1)
        return false;
    kesta::set_text(name, n);
    kesta::set_text(path, p);
    return true;
}

}  // namespace kesta::hba

HBA_UINT32 HBA_GetVersion(void)
{
    return HBA_VERSION;
}

// Fails only when none of the configuration files can be opened. OK does not mean that a library
// loaded; the caller learns that from the adapter count.
HBA_STATUS HBA_LoadLibrary(void)
{
    // A second load starts from nothing: what the first one loaded goes.
    HBA_FreeLibrary();
    std::memset(librarytable, 0, sizeof librarytable);
    std::memset(adaptertable, 0, sizeof adaptertable);
    number_of_total_adapters = 0;

    ConfFile conf;
    for (const char *file : kHbaConfFiles)
        if ((conf.f = open_conf(file)) != nullptr)
            break;
    if (conf.f == nullptr)
        return HBA_STATUS_ERROR;

    int slots = 0;
    char line[512];
    while (slots < HBA_MAX_LIBRARIES && std::fgets(line, sizeof line, conf.f) != nullptr) {
        // The slot is filled in place and claimed only after the line parses, so comment lines
        // leave no gaps and the next line reuses it.
        HBA_LIBRARY_INFO &lib = librarytable[slots];
        if (!kesta::hba::parse_conf_line(line, lib.LibraryName, lib.LibraryPath))
            continue;
        // Every named library takes its slot, whether it loads or not.
        ++slots;
        load_library(lib);
    }
    return HBA_STATUS_OK;
}

// Closes the loaded libraries and empties the adapter list; a repeated call finds nothing loaded
// and does nothing. The result is that of the last free handler called, or OK when there was none.
HBA_STATUS HBA_FreeLibrary(void)
{
    HBA_STATUS result = HBA_STATUS_OK;
    for (HBA_LIBRARY_INFO &lib : librarytable) {
        if (lib.status != HBA_LIBRARY_LOADED)
            continue;
        // The library's own handler must run before dlclose, which may unmap its code.
        if (lib.functionTable.FreeLibraryHandler != nullptr)
            result = lib.functionTable.FreeLibraryHandler();
        close_library(lib);
        lib.status = HBA_LIBRARY_NOT_LOADED;
    }
    number_of_total_adapters = 0;
    return result;
}

// Rebuilds the merged list from the start, so adapter indexes hold only until the next call. If
// library 0 reports two adapters and library 2 reports one, indexes 0 and 1 belong to library 0
// and index 2 to library 2. Adapters past HBA_MAX_ADAPTERS are left out.
HBA_UINT32 HBA_GetNumberOfAdapters(void)
{
    number_of_total_adapters = 0;
    for (HBA_UINT32 i = 0; i < HBA_MAX_LIBRARIES; ++i) {
        const HBA_ENTRYPOINTS &t = librarytable[i].functionTable;
        if (librarytable[i].status != HBA_LIBRARY_LOADED || t.GetNumberOfAdaptersHandler == nullptr)
            continue;
        HBA_UINT32 n = t.GetNumberOfAdaptersHandler();
        if (t.GetAdapterNameHandler == nullptr)
            continue;
        for (HBA_UINT32 j = 0; j < n && number_of_total_adapters < HBA_MAX_ADAPTERS; ++j) {
            HBA_ADAPTER_INFO &a = adaptertable[number_of_total_adapters++];
            // The handler's result is not looked at. Zeroing first means a failed call leaves an
            // empty name instead of one from an earlier count, and the last byte is set afterwards
            // in case the library filled the field completely.
            std::memset(a.name, 0, sizeof a.name);
            t.GetAdapterNameHandler(j, a.name);
            a.name[sizeof a.name - 1] = '\0';
            a.libraryindex = i;
        }
    }
    return number_of_total_adapters;
}

HBA_STATUS HBA_GetAdapterName(HBA_UINT32 adapterindex, char *adaptername)
{
    if (adapterindex >= number_of_total_adapters)
        return HBA_STATUS_ERROR_ILLEGAL_INDEX;
    if (adaptername == nullptr)
        return HBA_STATUS_ERROR_ARG;
    // The whole 256-byte field is copied, so the caller's buffer must be that large however short
    // the name is.
    std::memcpy(adaptername, adaptertable[adapterindex].name, sizeof adaptertable[adapterindex].name);
    return HBA_STATUS_OK;
}

// Finds the first listed adapter with this name and opens it through its library; 0 means failure.
HBA_HANDLE HBA_OpenAdapter(char *adaptername)
{
    if (adaptername == nullptr)
        return 0;
    for (HBA_UINT32 i = 0; i < number_of_total_adapters; ++i) {
        if (std::strncmp(adaptertable[i].name, adaptername, sizeof adaptertable[i].name) != 0)
            continue;
        HBA_UINT32 li = adaptertable[i].libraryindex;
        HBA_LIBRARY_INFO &lib = librarytable[li];
        if (lib.functionTable.OpenAdapterHandler == nullptr)
            return 0;
        HBA_HANDLE vendor = lib.functionTable.OpenAdapterHandler(adaptername);
        // Stored in full because the returned handle has room for 16 bits only. It replaces the
        // handle of any adapter opened earlier through this library.
        lib.trueVendorHandle = vendor;
        if (vendor == 0)
            return 0;
        // Library 2 with vendor handle 0x12345 gives 0x00022345. HBA_CheckLibrary shifts this back
        // to 2 and takes 0x12345 from the slot, not from the low bits.
        return (li << 16) | (vendor & 0xFFFF);
    }
    return 0;
}

// Either output pointer may be null, and both are left unwritten on an error. Only the upper half
// of the handle is examined.
HBA_STATUS HBA_CheckLibrary(HBA_HANDLE handle, HBA_UINT32 *libraryIndex, HBA_HANDLE *vendorHandle)
{
    HBA_UINT32 index = handle >> 16;
    if (index >= HBA_MAX_LIBRARIES)
        return HBA_STATUS_ERROR_INVALID_HANDLE;
    if (librarytable[index].status != HBA_LIBRARY_LOADED)
        return HBA_STATUS_ERROR;
    if (libraryIndex)
        *libraryIndex = index;
    if (vendorHandle)
        *vendorHandle = librarytable[index].trueVendorHandle;
    return HBA_STATUS_OK;
}

// The slot keeps the vendor handle after the close, until the next open replaces it.
void HBA_CloseAdapter(HBA_HANDLE handle)
{
    forward_void(handle, &HBA_ENTRYPOINTS::CloseAdapterHandler);
}

HBA_STATUS HBA_GetAdapterAttributes(HBA_HANDLE handle, HBA_ADAPTERATTRIBUTES *hbaattributes)
{
    return forward(handle, &HBA_ENTRYPOINTS::GetAdapterAttributesHandler, hbaattributes);
}

HBA_STATUS HBA_GetAdapterPortAttributes(HBA_HANDLE handle, HBA_UINT32 portindex,
                                        HBA_PORTATTRIBUTES *portattributes)
{
    return forward(handle, &HBA_ENTRYPOINTS::GetAdapterPortAttributesHandler, portindex, portattributes);
}

HBA_STATUS HBA_GetPortStatistics(HBA_HANDLE handle, HBA_UINT32 portindex,
                                 HBA_PORTSTATISTICS *portstatistics)
{
    return forward(handle, &HBA_ENTRYPOINTS::GetPortStatisticsHandler, portindex, portstatistics);
}

HBA_STATUS HBA_GetDiscoveredPortAttributes(HBA_HANDLE handle, HBA_UINT32 portindex,
                                           HBA_UINT32 discoveredportindex,
                                           HBA_PORTATTRIBUTES *portattributes)
{
    return forward(handle, &HBA_ENTRYPOINTS::GetDiscoveredPortAttributesHandler, portindex,
                   discoveredportindex, portattributes);
}

HBA_STATUS HBA_GetPortAttributesByWWN(HBA_HANDLE handle, HBA_WWN PortWWN,
                                      HBA_PORTATTRIBUTES *portattributes)
{
    return forward(handle, &HBA_ENTRYPOINTS::GetPortAttributesByWWNHandler, PortWWN, portattributes);
}

HBA_STATUS HBA_SendCTPassThru(HBA_HANDLE handle, void *pReqBuffer, HBA_UINT32 ReqBufferSize,
                              void *pRspBuffer, HBA_UINT32 RspBufferSize)
{
    return forward(handle, &HBA_ENTRYPOINTS::SendCTPassThruHandler, pReqBuffer, ReqBufferSize,
                   pRspBuffer, RspBufferSize);
}

HBA_STATUS HBA_GetEventBuffer(HBA_HANDLE handle, PHBA_EVENTINFO EventBuffer, HBA_UINT32 *EventCount)
{
    return forward(handle, &HBA_ENTRYPOINTS::GetEventBufferHandler, EventBuffer, EventCount);
}

HBA_STATUS HBA_SetRNIDMgmtInfo(HBA_HANDLE handle, HBA_MGMTINFO *pInfo)
{
    return forward(handle, &HBA_ENTRYPOINTS::SetRNIDMgmtInfoHandler, pInfo);
}

HBA_STATUS HBA_GetRNIDMgmtInfo(HBA_HANDLE handle, HBA_MGMTINFO *pInfo)
{
    return forward(handle, &HBA_ENTRYPOINTS::GetRNIDMgmtInfoHandler, pInfo);
}

HBA_STATUS HBA_SendRNID(HBA_HANDLE handle, HBA_WWN wwn, HBA_WWNTYPE wwntype, void *pRspBuffer,
                        HBA_UINT32 *RspBufferSize)
{
    return forward(handle, &HBA_ENTRYPOINTS::SendRNIDHandler, wwn, wwntype, pRspBuffer, RspBufferSize);
}

void HBA_RefreshInformation(HBA_HANDLE handle)
{
    forward_void(handle, &HBA_ENTRYPOINTS::RefreshInformationHandler);
}

void HBA_ResetStatistics(HBA_HANDLE handle, HBA_UINT32 portindex)
{
    forward_void(handle, &HBA_ENTRYPOINTS::ResetStatisticsHandler, portindex);
}

HBA_STATUS HBA_GetFcpTargetMapping(HBA_HANDLE handle, PHBA_FCPTARGETMAPPING mapping)
{
    return forward(handle, &HBA_ENTRYPOINTS::GetFcpTargetMappingHandler, mapping);
}

HBA_STATUS HBA_GetFcpPersistentBinding(HBA_HANDLE handle, PHBA_FCPBINDING binding)
{
    return forward(handle, &HBA_ENTRYPOINTS::GetFcpPersistentBindingHandler, binding);
}

HBA_STATUS HBA_SendScsiInquiry(HBA_HANDLE handle, HBA_WWN PortWWN, HBA_UINT64 fcLUN, HBA_UINT8 EVPD,
                               HBA_UINT32 PageCode, void *pRspBuffer, HBA_UINT32 RspBufferSize,
                               void *pSenseBuffer, HBA_UINT32 SenseBufferSize)
{
    return forward(handle, &HBA_ENTRYPOINTS::ScsiInquiryHandler, PortWWN, fcLUN, EVPD, PageCode,
                   pRspBuffer, RspBufferSize, pSenseBuffer, SenseBufferSize);
}

HBA_STATUS HBA_SendReportLUNs(HBA_HANDLE handle, HBA_WWN portWWN, void *pRspBuffer,
                              HBA_UINT32 RspBufferSize, void *pSenseBuffer, HBA_UINT32 SenseBufferSize)
{
    return forward(handle, &HBA_ENTRYPOINTS::ReportLUNsHandler, portWWN, pRspBuffer, RspBufferSize,
                   pSenseBuffer, SenseBufferSize);
}

HBA_STATUS HBA_SendReadCapacity(HBA_HANDLE handle, HBA_WWN portWWN, HBA_UINT64 fcLUN, void *pRspBuffer,
                                HBA_UINT32 RspBufferSize, void *pSenseBuffer, HBA_UINT32 SenseBufferSize)
{
    return forward(handle, &HBA_ENTRYPOINTS::ReadCapacityHandler, portWWN, fcLUN, pRspBuffer,
                   RspBufferSize, pSenseBuffer, SenseBufferSize);
}

// Call it while the adapter is open, since the vendor handle is that of the library's last open.
// The returned loader handle stays owned by librarytable and must not be closed by the caller.
void *HBA_GetLibraryPath(HBA_UINT32 adapterIndex, char *libraryPath, HBA_HANDLE *vendorHandle)
{
    if (adapterIndex >= number_of_total_adapters)
        return nullptr;
    const HBA_LIBRARY_INFO &lib = librarytable[adaptertable[adapterIndex].libraryindex];
    if (libraryPath)
        std::memcpy(libraryPath, lib.LibraryPath, sizeof lib.LibraryPath);
    if (vendorHandle)
        *vendorHandle = lib.trueVendorHandle;
    return lib.hLibrary;
}
