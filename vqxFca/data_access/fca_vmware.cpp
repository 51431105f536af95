/*
 * Keeps a table of Fibre Channel adapter ports and turns it into SNMP rows with a status, a
 * condition and a trap on change. vqxFca_init loads the vendor libraries and sizes the table, or
 * puts that off when a software FCoE device is present. Each container load then opens, reads and
 * closes every adapter in turn, corrects port states from the collector's listing, applies the
 * boot-state rule and publishes the worst condition. The table, its counts and the last listing
 * are shared state, and the container load holds fcaMutex while it works on them. Init must come
 * first, because the lock functions fail until it has run.
 */
#include "fca_vmware.h"

#include "FcHbaApi.h"
#include "kesta_clock.h"
#include "kesta_dc.h"
#include "kesta_globals.h"
#include "kesta_paths.h"
#include "mib_status.h"
#include "mibtable.h"
#include "pci.h"
#include "smbios_vmw.h"
#include "utils.h"
#include "vqxFca.h"

#include <sys/prctl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Array of NumFcaEntries records, allocated once per library load and freed in vqxFca_deinit. Null
// means that no table was built, whatever NumAdapters says.
FCHBA_ADAPTER *pFChbaTable = nullptr;
int NumAdapters = 0;
int NumFcaEntries = 0;
pthread_mutex_t fcaMutex;
// 0 means no delay, 1 means the library load is waiting for delayTime, and 2 means the delayed
// load has been made.
int libDelay = 0;
std::time_t delayTime = 0;
int load_delay = 0;
std::time_t fcTimeToScan = 0;
// Starts at 0, so the first load that gets this far looks up the driver dates at once.
std::time_t timeToUpdateFCDriverDate = 0;
// Set by vqxFca_init and cleared at the end of the first complete container load. While it is 1,
// each port read takes its boot state anew.
int kesta_fca_startup = 0;
// Worst condition of the current load. It starts from 2, so a port with condition 1 cannot pull
// the total below that.
int FcaCondition = 2;

namespace {

constexpr int kFcMibNumber = 16;
constexpr std::size_t kFcHealthByte = 13;
// Seconds between two lookups of driver dates in the software table.
constexpr int kRescanPeriod = 120;
constexpr int kLibraryDelay = 120;
constexpr int kTrapFcaHostCntlrStatus = 16028;
const char kSoftwareFcoeDevice[] = "/vmfs/devices/bnx2fc";
// A vendor's port count beyond any real adapter is not believed: it would
// only size the table.
constexpr int kMaxPortsPerAdapter = 64;

// True only between pthread_mutex_init and pthread_mutex_destroy. The lock functions test it so
// that they never touch a mutex that does not exist.
bool fca_mutex_ready = false;

// The records each adapter occupies, as sized at the library load. An
// adapter keeps its records for the agent's life, so one that cannot be
// opened on a later pass leaves its own records as they were instead of
// letting the next adapter's data slide into them.
std::vector<int> g_adapter_records;

// The last listing read. The collector hands each listing over once; loads
// between two listings check against the last one, so a port's status does
// not swing back to the library's view (and raise its trap) every time a
// load finds no fresh listing.
struct FcLinks {
    std::vector<kesta::fca::FcLink> lines;
    bool valid = false;
};
FcLinks g_links;

template <std::size_t N>
std::string_view field(const char (&s)[N])
{
    return std::string_view(s, strnlen(s, N));
}

// A vendor's text into a record's field: never read past the vendor's
// field, cut to ours.
template <std::size_t N, std::size_t M>
void copy_field(char (&dst)[N], const char (&src)[M])
{
    kesta::set_text(dst, field(src));
}

// Needs 17 bytes of output for 16 hex digits and the terminator. The digits are lower case, which
// matters when check_OS_FC_link compares them with the listing.
void wwn_text(char *out, std::size_t size, const uint8_t (&w)[8])
{
    std::snprintf(out, size, "%02x%02x%02x%02x%02x%02x%02x%02x", w[0], w[1], w[2], w[3], w[4], w[5],
                  w[6], w[7]);
}

void set_process_name(const char *name)
{
    ::prctl(PR_SET_NAME, name, 0, 0, 0);
}

// Counts the table's records: one per adapter, one per port of an adapter
// with more.
void getNumFcHbaEntries()
{
    NumAdapters = NumFcaEntries = static_cast<int>(HBA_GetNumberOfAdapters());
    g_adapter_records.assign(static_cast<std::size_t>(NumAdapters), 1);
    for (int i = 0; i < NumAdapters; ++i) {
        auto *probe = static_cast<FCHBA_ADAPTER *>(std::calloc(1, sizeof(FCHBA_ADAPTER)));
        if (probe == nullptr)
            continue;
        // openAdapter finds the adapter by this number, so it has to be set first.
        probe->adapterNumber = i;
        if (openAdapter(probe) == 0) {
            if (getFcHbaData(probe) == 0 && probe->numberOfPorts > 1) {
                int ports = std::min(probe->numberOfPorts, kMaxPortsPerAdapter);
                NumFcaEntries += ports - 1;
                g_adapter_records[static_cast<std::size_t>(i)] = ports;
            }
            closeAdapter(probe->hba_handle);
        }
        std::free(probe);
    }
}

// Reads the collector's listing when a fresh one is there.
void refresh_fc_links()
{
    if (kesta::done_wait(FCdone) != 0)
        return;
    std::string text;
    if (kesta::read_work_file(fcFile, text) != kesta::WorkFile::ok) {
        snmp_log(LOG_ERR, "fcahc: Unable to open file %s.\n", fcFile);
        return;
    }
    g_links.lines = kesta::fca::parse_fc_links(text);
    g_links.valid = true;
}

// The state a port is reported with after the boot-state rule: a port that
// was down at the first load and has not been online since is unknown,
// not down.
int apply_boot_state(FCHBAPORT &p)
{
    if (p.portState_at_boot == -1)
        p.portState_at_boot = p.portState;
    else if (p.portState == 2)
        p.portState_at_boot = 2;
    return p.portState_at_boot == 6 && p.portState == 6 ? 1 : p.portState;
}

// Copies the record into the row's columns. It has to run before check_OS_FC_link, which reads the
// port name from the row and not from the record.
void fill_row(vqxFcaHostCntlrTable_entry &e, const FCHBA_ADAPTER &a, int model)
{
    char text[256];
    e.vqxFcaHostCntlrSlot = static_cast<int32_t>(a.slotnum);
    e.vqxFcaHostCntlrModel = model;
    kesta::set_octets(e.vqxFcaHostCntlrWorldWideName, e.vqxFcaHostCntlrWorldWideName_len,
                      field(a.nodeWWNstr).substr(0, 16));
    e.vqxFcaHostCntlrStorBoxList_len = 0;
    e.vqxFcaHostCntlrTapeCntlrList_len = 0;
    kesta::set_octets(e.vqxFcaHostCntlrSerialNumber, e.vqxFcaHostCntlrSerialNumber_len,
                      field(a.serialNumber));
    std::snprintf(text, sizeof text, "Slot %d", static_cast<int>(a.slotnum));
    kesta::set_octets(e.vqxFcaHostCntlrHwLocation, e.vqxFcaHostCntlrHwLocation_len, text);
    kesta::set_octets(e.vqxFcaHostCntlrWorldWidePortName, e.vqxFcaHostCntlrWorldWidePortName_len,
                      field(a.port.portWWNstr).substr(0, 16));
    kesta::set_octets(e.vqxFcaHostCntlrFirmwareVersion, e.vqxFcaHostCntlrFirmwareVersion_len,
                      field(a.firmwareVersion));
    kesta::set_octets(e.vqxFcaHostCntlrOptionRomVersion, e.vqxFcaHostCntlrOptionRomVersion_len,
                      field(a.optionROMVersion));
    // The device number sits in the upper five bits of devFuncID and the function in the lower
    // three. Domain 0, bus 5 and devFuncID 0x0b give "0000:05:01.3".
    std::snprintf(text, sizeof text, "%04x:%02x:%02x.%1x", a.domainID, a.busID, a.devFuncID >> 3,
                  a.devFuncID & 7);
    kesta::set_octets(e.vqxFcaHostCntlrPciLocation, e.vqxFcaHostCntlrPciLocation_len, text);
}

}  // namespace

namespace kesta::fca {

// Takes lines of at least four words; the first word is dropped and shorter lines are skipped.
// "hba1 drv link-up fc.20:21" yields "drv", "link-up" and "21", the port being what follows the
// first colon of the fourth word.
std::vector<FcLink> parse_fc_links(std::string_view text)
{
    std::vector<FcLink> lines;
    for (std::string_view t = text; !t.empty();) {
        std::size_t nl = t.find('\n');
        // Only the first 511 characters are examined. The rest of a longer line is dropped with
        // it, because the next step removes everything up to the newline. Without a newline nl is
        // npos, and the minimum still holds.
        std::string_view l = t.substr(0, std::min<std::size_t>(nl, 511));
        t.remove_prefix(nl == std::string_view::npos ? t.size() : nl + 1);
        std::string_view w[4];
        std::size_t n = 0, p = 0;
        while (n < 4) {
            p = l.find_first_not_of(" \t\r", p);
            if (p == std::string_view::npos)
                break;
            std::size_t e = l.find_first_of(" \t\r", p);
            w[n++] = l.substr(p, e == std::string_view::npos ? std::string_view::npos : e - p);
            // May be npos at the end of the line; the next search then finds nothing and the loop
            // ends.
            p = e;
        }
        if (n < 4)
            continue;
        // An empty port text must not get through: searching for it would succeed in every port
        // name, and the line would match any adapter of that driver.
        std::size_t colon = w[3].find(':');
        if (colon == std::string_view::npos || colon + 1 == w[3].size())
            continue;  // a unique id without a port name matches nothing
        lines.push_back({std::string(w[1]), std::string(w[2]), std::string(w[3].substr(colon + 1))});
    }
    return lines;
}

}  // namespace kesta::fca

// Works in place in two passes: it cuts trailing characters outside '!' to '}', then shrinks each
// run of blanks to one. "AB  12 " becomes "AB 12". A leading run shrinks to one blank but is not
// removed.
void cleanString(char *s)
{
    if (s == nullptr)
        return;
    std::size_t n = std::strlen(s);
    while (n > 0 && (static_cast<unsigned char>(s[n - 1]) < '!' || static_cast<unsigned char>(s[n - 1]) > '}'))
        --n;
    s[n] = '\0';
    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] == ' ' && out > 0 && s[out - 1] == ' ')
            continue;
        s[out++] = s[i];
    }
    s[out] = '\0';
}

// The fields must be terminated beforehand, as cleanString uses strlen; getFcHbaData sees to that.
// Model, node symbolic name, driver name and driver version are left as the vendor gave them.
void cleanHbaAttribs(HBA_ADAPTERATTRIBUTES *attributes)
{
    if (attributes == nullptr)
        return;
    char *texts[] = {attributes->SerialNumber,    attributes->ModelDescription,
                     attributes->Manufacturer,    attributes->HardwareVersion,
                     attributes->OptionROMVersion, attributes->FirmwareVersion};
    for (char *t : texts)
        cleanString(t);
}

// Returns EINVAL before init and after deinit, so a nonzero result means the table must not be
// touched and there is nothing to unlock.
int lock_fca_mutex()
{
    return fca_mutex_ready ? pthread_mutex_lock(&fcaMutex) : EINVAL;
}

int unlock_fca_mutex()
{
    return fca_mutex_ready ? pthread_mutex_unlock(&fcaMutex) : EINVAL;
}

// Hands out the live table, not a copy, and takes no lock itself. The caller should hold fcaMutex
// for as long as it uses the pointer.
FCHBA_ADAPTER *getFcaTable(int *count)
{
    if (count)
        *count = NumFcaEntries;
    return pFChbaTable;
}

// A positive answer also sets delayTime to 120 seconds from now, so calling it again would move
// the deadline.
int check_bnx2fc()
{
    struct stat st {};
    if (::stat(kesta::path(kSoftwareFcoeDevice).c_str(), &st) != 0 ||
        st.st_uid != kesta::work_file_owner())
        return 0;
    delayTime = kesta::clock_now() + kLibraryDelay;
    return 1;
}

// Returns 0 when the library load was attempted, even if it found no adapter, and 1 when it was
// put off. The table pointer is reset without being freed, so a table from an earlier init must
// have gone through vqxFca_deinit first.
int vqxFca_init()
{
    pFChbaTable = nullptr;
    NumAdapters = NumFcaEntries = 0;
    g_adapter_records.clear();
    g_links = {};
    kesta_fca_startup = 1;
    if (!fca_mutex_ready) {
        pthread_mutex_init(&fcaMutex, nullptr);
        fca_mutex_ready = true;
    }
    // A delay already running keeps its deadline; a repeated init does not extend it.
    if (libDelay == 1)
        return 1;
    if (check_bnx2fc()) {
        libDelay = 1;
        DEBUGMSGTL(("fcahc:check_bnx2fc", "Found Software FCoE Device.  Delaying Library Load...\n"));
        return 1;
    }
    vqxFca_init_entries();
    return 0;
}

// Loads the libraries, counts the records and allocates the table. Failures are only logged and
// leave pFChbaTable null, which later loads report as -1. The branches are nested instead of
// returning early, so the process name is put back on every path.
void vqxFca_init_entries()
{
    set_process_name("kesta-fca");
    if (HBA_LoadLibrary() != HBA_STATUS_OK) {
        DEBUGMSGTL(("fcahc:init", "HBA_LoadLibrary() Failed!.\n"));
    } else {
        getNumFcHbaEntries();
        if (NumFcaEntries <= 0) {
            DEBUGMSGTL(("fcahc:init", "No FCA Entries Found!\n"));
        } else {
            // Zero filling matters: an empty driver name marks a record never filled, and
            // rubahPass 0 asks for the PCI identity to be read.
            pFChbaTable = static_cast<FCHBA_ADAPTER *>(
                std::calloc(static_cast<std::size_t>(NumFcaEntries), sizeof(FCHBA_ADAPTER)));
            if (pFChbaTable == nullptr) {
                DEBUGMSGTL(("fcahc:init", "Failed to allocate mem for FCHBA Table!\n"));
                // Keeps the count in step with the missing table, so getFcaTable does not report
                // entries behind a null pointer.
                NumFcaEntries = 0;
            }
        }
    }
    set_process_name(main_process_name);
}

// No other thread may hold or wait for the mutex at this point, since it is destroyed here.
// Afterwards the lock functions return EINVAL until the next init.
void vqxFca_deinit()
{
    HBA_FreeLibrary();
    if (pFChbaTable != nullptr) {
        std::free(pFChbaTable);
        pFChbaTable = nullptr;
        NumAdapters = NumFcaEntries = 0;
        kesta_fca_startup = 0;
    }
    g_adapter_records.clear();
    if (fca_mutex_ready) {
        pthread_mutex_destroy(&fcaMutex);
        fca_mutex_ready = false;
    }
}

// Returns 0 when the adapter is open and 1 otherwise; adapterNumber is its index in the merged
// list. Each success needs a closeAdapter before another adapter is opened, as a library slot
// remembers one vendor handle only.
int openAdapter(FCHBA_ADAPTER *a)
{
    if (a == nullptr)
        return 1;
    char name[256] = {};
    if (HBA_GetAdapterName(static_cast<HBA_UINT32>(a->adapterNumber), name) != HBA_STATUS_OK)
        return 1;
    kesta::set_text(a->adapterName, field(name));
    // Opens with the full 256-byte name rather than the record's copy, because the lookup compares
    // whole names and a shortened one would not match.
    a->hba_handle = HBA_OpenAdapter(name);
    return a->hba_handle == 0 ? 1 : 0;
}

void closeAdapter(uint32_t handle)
{
    HBA_CloseAdapter(handle);
}

// Reads the adapter-wide attributes through an open handle. On failure it returns 1 before writing
// anything, so the record keeps its last good values.
int getFcHbaData(FCHBA_ADAPTER *a)
{
    HBA_ADAPTERATTRIBUTES attrs{};
    if (HBA_GetAdapterAttributes(a->hba_handle, &attrs) != HBA_STATUS_OK) {
        DEBUGMSGTL(("fcahc:", "HBA_GetAdapterAttributes() Failed\n"));
        return 1;
    }
    // The vendor's texts are bounded by their fields, terminated or not.
    for (char *t : {attrs.Manufacturer, attrs.SerialNumber})
        t[63] = '\0';
    for (char *t : {attrs.Model, attrs.ModelDescription, attrs.NodeSymbolicName, attrs.HardwareVersion,
                    attrs.DriverVersion, attrs.OptionROMVersion, attrs.FirmwareVersion, attrs.DriverName})
        t[255] = '\0';
    cleanHbaAttribs(&attrs);
    copy_field(a->manufacturer, attrs.Manufacturer);
    copy_field(a->serialNumber, attrs.SerialNumber);
    copy_field(a->model, attrs.Model);
    std::memcpy(a->nodeWWN, attrs.NodeWWN.wwn, sizeof a->nodeWWN);
    wwn_text(a->nodeWWNstr, sizeof a->nodeWWNstr, a->nodeWWN);
    copy_field(a->nodeSymbolicName, attrs.NodeSymbolicName);
    copy_field(a->hardwareVersion, attrs.HardwareVersion);
    copy_field(a->optionROMVersion, attrs.OptionROMVersion);
    copy_field(a->firmwareVersion, attrs.FirmwareVersion);
    // The vendor's count is unsigned. Capping it before the cast keeps a huge value from turning
    // negative and upsetting the minimum taken against the record count.
    a->numberOfPorts = static_cast<int>(std::min<HBA_UINT32>(attrs.NumberOfPorts, INT32_MAX));
    copy_field(a->driverName, attrs.DriverName);
    copy_field(a->driverVersion, attrs.DriverVersion);
    return 0;
}

// port.portNumber and the open handle must be set beforehand. Failed attributes return 1 and leave
// the port as it was, while failed statistics still return 0 and leave only the counters at their
// previous values.
int getFcPortData(FCHBA_ADAPTER *a)
{
    HBA_PORTATTRIBUTES pa{};
    FCHBAPORT &p = a->port;
    if (HBA_GetAdapterPortAttributes(a->hba_handle, p.portNumber, &pa) != HBA_STATUS_OK) {
        DEBUGMSGTL(("fcahc:", "HBA_GetAdapterPortAttributes() Failed!\n"));
        return 1;
    }
    pa.PortSymbolicName[sizeof pa.PortSymbolicName - 1] = '\0';
    pa.OSDeviceName[sizeof pa.OSDeviceName - 1] = '\0';
    std::memcpy(p.portWWN, pa.PortWWN.wwn, sizeof p.portWWN);
    wwn_text(p.portWWNstr, sizeof p.portWWNstr, p.portWWN);
    p.portFcID = pa.PortFcId;
    p.portType = static_cast<int>(pa.PortType);
    p.portState = static_cast<int>(pa.PortState);
    copy_field(p.portSymbolicName, pa.PortSymbolicName);
    copy_field(p.OSDeviceName, pa.OSDeviceName);
    p.portSupportedSpeed = static_cast<int>(pa.PortSupportedSpeed);
    p.portSpeed = static_cast<int>(pa.PortSpeed);
    p.portMaxFrameSize = pa.PortMaxFrameSize;
    std::memcpy(p.fabricName, pa.FabricName.wwn, sizeof p.fabricName);
    std::memcpy(p.activeFC4Types, pa.PortActiveFc4Types.bits, sizeof p.activeFC4Types);
    std::memcpy(p.supportedFC4Types, pa.PortSupportedFc4Types.bits, sizeof p.supportedFC4Types);

    HBA_PORTSTATISTICS st{};
    if (HBA_GetPortStatistics(a->hba_handle, p.portNumber, &st) != HBA_STATUS_OK) {
        DEBUGMSGTL(("fcahc:", "HBA_GetPortStatistics() Failed!\n"));
        return 0;
    }
    // All ones: a counter the adapter does not keep.
    const struct {
        HBA_INT64 from;
        uint64_t &to;
    } counters[] = {
        {st.SecondsSinceLastReset, p.secondsSinceLastReset},
        {st.TxFrames, p.txFrames},
        {st.TxWords, p.txWords},
        {st.RxFrames, p.rxFrames},
        {st.RxWords, p.rxWords},
        {st.LIPCount, p.LIPCount},
        {st.NOSCount, p.NOSCount},
        {st.ErrorFrames, p.errorFrames},
        {st.DumpedFrames, p.dumpedFrames},
        {st.LinkFailureCount, p.linkFailureCount},
        {st.LossOfSyncCount, p.lossOfSyncCount},
        {st.LossOfSignalCount, p.lossOfSignalCount},
        {st.PrimitiveSeqProtocolErrCount, p.primitiveSeqProtocolErrCount},
        {st.InvalidTxWordCount, p.invalidTxWordCount},
        {st.InvalidCRCCount, p.invalidCRCCount},
    };
    // A skipped counter keeps what the record held, which is 0 if it was never reported.
    for (const auto &c : counters)
        if (c.from != -1)
            c.to = static_cast<uint64_t>(c.from);
    return 0;
}

// Reads the PCI identity until it succeeds once, then keeps it, since rubahPass stops further
// calls. It must run while the adapter is open, because HBA_GetLibraryPath supplies the vendor
// handle of the last open.
void getFcHbaPciSlotNum(FCHBA_ADAPTER *a)
{
    if (a->rubahPass == 1)
        return;
    char path[256] = {};
    HBA_HANDLE vendor = 0;
    void *lib = HBA_GetLibraryPath(static_cast<HBA_UINT32>(a->adapterNumber), path, &vendor);
    HBA_UINT32 subsystem = 0;
    HBA_UINT8 bus = 0, devfn = 0, domain = 0;
    char status[256] = {};
    if (getRubahPCIInfo(lib, vendor, &subsystem, &bus, &devfn, &domain, status) != 0) {
        DEBUGMSGTL(("fcahc:", "rubah access failed: %s\n", status));
        return;
    }
    a->rubahPass = 1;
    a->subSystemID = subsystem;
    a->busID = bus;
    a->devFuncID = devfn;
    // A domain of 255 is stored as 0.
    a->domainID = domain == 255 ? 0 : domain;
    // Preset so that the slot is 0 if the lookup does not fill it in.
    unsigned slot = 0;
    getPCIDeviceSlotNum(bus, devfn >> 3, devfn & 7, &slot);
    a->slotnum = slot;
}

// Refreshes the records adapter by adapter, each adapter starting at a fixed position. With the
// records {1, 2, 1} the adapters start at 0, 1 and 3. An adapter that fails to open or read is
// skipped and its records stay as they were.
void updateFcHbaTable()
{
    if (pFChbaTable == nullptr || NumFcaEntries <= 0)
        return;
    int first = 0;
    for (int idx = 0; idx < NumAdapters && first < NumFcaEntries; ++idx) {
        int span = idx < static_cast<int>(g_adapter_records.size()) ? g_adapter_records[idx] : 1;
        span = std::min(span, NumFcaEntries - first);
        FCHBA_ADAPTER *a = &pFChbaTable[first];
        // Advanced before any check can skip the adapter, so a failure does not shift the ones
        // after it.
        first += span;
        a->adapterNumber = idx;
        if (openAdapter(a) != 0)
            continue;
        if (getFcHbaData(a) != 0) {
            closeAdapter(a->hba_handle);
            continue;
        }
        getFcHbaPciSlotNum(a);
        char fw[128];
        kesta::set_text(fw, field(a->firmwareVersion));
        // Needs the bus and device numbers that getFcHbaPciSlotNum has just provided. The buffer
        // goes in with the adapter's own version, and whatever it holds afterwards becomes the
        // stored one. This happens before the port loop so that the copies for further ports carry
        // it too.
        getFwVersionfromBios(a->busID, static_cast<uint8_t>(a->devFuncID >> 3), fw);
        fw[sizeof fw - 1] = '\0';
        kesta::set_text(a->firmwareVersion, field(fw));
        // Ports beyond the adapter's records are not kept.
        int ports = std::min(a->numberOfPorts, span);
        for (int j = 0; j < ports; ++j) {
            FCHBA_ADAPTER *r = a + j;
            if (j > 0) {
                // The adapter's data into the port's record; the port's own
                // part (its boot state, its last good attributes) stays.
                FCHBAPORT own = r->port;
                *r = *a;
                r->port = own;
            }
            r->port.portNumber = static_cast<uint32_t>(j);
            // The value -1 tells apply_boot_state to take the state read in this pass as the boot
            // state.
            if (kesta_fca_startup == 1)
                r->port.portState_at_boot = -1;
            if (getFcPortData(r) != 0)
                DEBUGMSGTL(("fcahc:", "getFcPortData() for FcaEntry %d PortIndex %d Failed!\n",
                            static_cast<int>(r - pFChbaTable), j));
        }
        // Closed only after the last port, because the port reads go through the same handle.
        closeAdapter(a->hba_handle);
    }
}

// Copies the install date of the matching software package into each record. The container load
// calls it with fcaMutex held, so the software table's mutex is always taken second here; taking
// the two in the opposite order elsewhere could deadlock.
void get_fca_driver_date()
{
    if (lock_swtbl_mutex() != 0) {
        DEBUGMSGTL(("fcahc:", "lock_swtbl_mutex() returned ERROR.\n"));
        return;
    }
    int count = 0;
    // The pointer is used only until the unlock below, as the table belongs to the software
    // module.
    const sw_table *sw = get_software_installed_table(&count);
    for (int i = 0; sw != nullptr && pFChbaTable != nullptr && i < NumFcaEntries; ++i) {
        FCHBA_ADAPTER &a = pFChbaTable[i];
        std::string_view drv = field(a.driverName);
        if (drv.empty())
            continue;
        const std::string scsi = "scsi-" + std::string(drv);
        for (int k = 0; k < count; ++k) {
            std::string_view name = field(sw[k].name);
            // A driver "abc" matches a package named "abc" or "scsi-abc", and the first match
            // wins. Without a match the earlier date stays.
            if (name == drv || name == scsi) {
                kesta::set_text(a.driverDate, field(sw[k].installdate));
                break;
            }
        }
    }
    unlock_swtbl_mutex();
}

// Corrects the record's port state from the first listing line that fits both driver and port;
// later lines are not consulted. The line's driver must contain the record's driver name, and the
// row's port name must contain the line's port, both compared with case.
void check_OS_FC_link(FCHBA_ADAPTER *a, vqxFcaHostCntlrTable_entry *row)
{
    if (!g_links.valid) {
        DEBUGMSGTL(("fcahc:", "FCdone NOT FOUND.  Skip check_OS_FC_link().... \n"));
        return;
    }
    std::string_view driver = field(a->driverName);
    if (driver.empty())
        return;  // a record never filled matches no line
    std::string_view wwpn(row->vqxFcaHostCntlrWorldWidePortName,
                          std::min<std::size_t>(row->vqxFcaHostCntlrWorldWidePortName_len, 16));
    for (const kesta::fca::FcLink &l : g_links.lines) {
        if (l.driver.find(driver) == std::string::npos || wwpn.find(l.port) == std::string_view::npos)
            continue;
        // Only the full text says the link is up.
        bool up = l.state == "link-up";
        int &state = a->port.portState;
        // A vendor state from 1 to 8 is believed, except that 2 becomes 6 when the listing says
        // the link is not up. The listing cannot raise a valid state: 6 stays 6 even with
        // "link-up". Outside that range the listing alone decides, so 0 becomes 2 or 6.
        if (state >= 1 && state <= 8) {
            if (state == 2 && !up)
                state = 6;
        } else {
            state = up ? 2 : 6;
        }
        return;
    }
}

// Maps a port state to the row's status value. State 8 and anything unlisted become 0, which
// updateFcaHostCondition turns into condition 4.
int decodeFcHostStatus(int portState)
{
    switch (portState) {
    case 1: return 1;
    case 2: return 2;
    case 3:
    case 4:
    case 5: return 5;
    case 6: return 7;
    case 7: return 3;
    default: return 0;
    }
}

// Takes the status from decodeFcHostStatus, not the port state. Port state 6 becomes status 7 and
// condition 3; port state 7 becomes status 3 and condition 4. Higher conditions count as worse,
// since the container load keeps the maximum.
int updateFcaHostCondition(int status)
{
    switch (status) {
    case 1: return 1;
    case 2: return 2;
    case 5:
    case 7: return 3;
    default: return 4;  // 3, 4, 6, 0 and the unknown
    }
}

// Runs one full refresh under fcaMutex. It returns -1 when the lock fails, the delayed library
// load is not yet due, or there is no table or container; otherwise it returns the outcome of the
// row inserts, 0 when none was needed. Every return after the lock must unlock first.
int netsnmp_arch_fcahc_container_load(netsnmp_container *container)
{
    FcaCondition = 2;
    if (lock_fca_mutex() != 0) {
        DEBUGMSGTL(("fcahc:", "lock_fca_mutex() returned ERROR.\n"));
        return -1;
    }
    std::time_t now = kesta::clock_now();
    if (libDelay == 1) {
        if (now < delayTime) {
            DEBUGMSGTL(("fcahc:", "vqxFca_load: delayed lib load time not yet reached.  Skip loading.."));
            unlock_fca_mutex();
            return -1;
        }
        // Set before the load so that the delayed load is made once, even if it finds no library.
        libDelay = 2;
        vqxFca_init_entries();
    }
    updateFcHbaTable();
    if (now >= timeToUpdateFCDriverDate) {
        get_fca_driver_date();
        timeToUpdateFCDriverDate = now + kRescanPeriod;
    }
    if (pFChbaTable == nullptr || container == nullptr) {
        kesta::remove_file(FCdone);
        unlock_fca_mutex();
        return -1;
    }
    refresh_fc_links();
    int result = 0;
    for (int i = 0; i < NumFcaEntries; ++i) {
        FCHBA_ADAPTER &a = pFChbaTable[i];
        // Row indexes start at 1 and follow the record's position. Positions do not change between
        // loads, so an index keeps meaning the same port.
        oid index = static_cast<oid>(i + 1);
        auto *row = static_cast<vqxFcaHostCntlrTable_entry *>(kesta::find_row(container, {index}));
        bool fresh = row == nullptr;
        if (fresh && (row = vqxFcaHostCntlrTable_createEntry(container, index)) == nullptr)
            continue;
        int fcoe = 0;
        char model_name[128] = {};
        int model = getFcaHostCntlrModel(static_cast<int>(a.subSystemID), model_name, &fcoe);
        a.fcoe = fcoe;
        kesta::set_text(a.modelDescription, field(model_name));
        // The order of the next steps matters. The row needs its port name before the listing can
        // be matched, and the boot-state rule must see the state the listing has corrected.
        fill_row(*row, a, model);
        check_OS_FC_link(&a, row);
        int status = decodeFcHostStatus(apply_boot_state(a.port));
        int condition = updateFcaHostCondition(status);
        row->vqxFcaHostCntlrStatus = status;
        row->vqxFcaHostCntlrCondition = condition;
        row->vqxFcaHostCntlrOverallCondition = condition;
        if (fresh) {
            // A new row starts with its current status as the old one, so its first appearance
            // raises no trap.
            row->oldStatus = status;
            result = CONTAINER_INSERT(container, row);
            if (result != 0) {
                // The container did not take the row, so it is freed here. Skipping the rest also
                // keeps it out of the overall condition.
                vqxFcaHostCntlrTable_freeEntry(row);
                continue;
            }
        } else if (row->oldStatus != status) {
            SendFcaTrap(kTrapFcaHostCntlrStatus, row, condition);
            row->oldStatus = status;
        }
        FcaCondition = std::max(FcaCondition, condition);
        printFcHbaData(&a);
    }
    // Cleared only after a complete pass. The earlier returns leave it set, so boot states are
    // taken again on the next load.
    kesta_fca_startup = 0;
    // The same overall value goes into both arrays, each with its own index.
    vqxHostMibHealthStatusArray[kFcHealthByte] = static_cast<uint8_t>(FcaCondition);
    vqxHostMibStatusArray[kFcMibNumber].cond = static_cast<uint8_t>(FcaCondition);
    // Removed once the listing has been used, so the next load waits for a new one and works from
    // the stored lines until then.
    kesta::remove_file(FCdone);
    unlock_fca_mutex();
    return result;
}

// The state printed is the stored one after the listing's correction but without the boot-state
// rule, so it can read 6 while the row says unknown.
void printFcHbaData(FCHBA_ADAPTER *a)
{
    if (a == nullptr)
        return;
    DEBUGMSGTL(("fcahc:", "adapter %d [%s] handle 0x%x manufacturer [%s] model [%s] serial [%s]\n",
                a->adapterNumber, a->adapterName, a->hba_handle, a->manufacturer, a->model,
                a->serialNumber));
    DEBUGMSGTL(("fcahc:", "  node WWN %s driver [%s] %s date [%s] firmware [%s] option ROM [%s]\n",
                a->nodeWWNstr, a->driverName, a->driverVersion, a->driverDate, a->firmwareVersion,
                a->optionROMVersion));
    DEBUGMSGTL(("fcahc:", "  PCI %04x:%02x:%02x.%x subsystem 0x%08x slot %u model [%s] fcoe %d\n",
                a->domainID, a->busID, a->devFuncID >> 3, a->devFuncID & 7, a->subSystemID, a->slotnum,
                a->modelDescription, a->fcoe));
    DEBUGMSGTL(("fcahc:", "  port %u WWN %s state %d at boot %d type %d speed %d fcid 0x%x\n",
                a->port.portNumber, a->port.portWWNstr, a->port.portState, a->port.portState_at_boot,
                a->port.portType, a->port.portSpeed, a->port.portFcID));
}
