/*
 * Loads the SMBIOS table into memory once and decodes its raw structures into fixed C records.
 * SmBiosInit copies the image, cuts the table at the first damaged structure and then builds the
 * firmware table, so it must succeed before getSmbiosRecordsByType gives anything; SmBiosDeinit
 * releases both tables. Reading by type walks the table twice under smbiosMutex, once to count and
 * once to decode through the kTypes row for that type. The Dmi functions use the same decoders on
 * a single raw record chosen by the caller. The firmware table joins four record types by their
 * handles.
 */
#include "smbios_vmw.h"

#include "kesta_smbios.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

pthread_mutex_t smbiosMutex = PTHREAD_MUTEX_INITIALIZER;

namespace {

using kesta::smbios::Structure;

// This one owns the allocation; psmbiosTable points inside it and is not freed by itself.
uint8_t *psmbiosTableEP = nullptr;
uint8_t *psmbiosTable = nullptr;
int smbiosTableLength = 0;
int smbiosInitialized = 0;
KESTA_FW_TBL *pKestaFwTable = nullptr;
int kestaFwCount = 0;

const char kUndefined[] = "Undefined";

// An empty span before SmBiosInit and after SmBiosDeinit, so a walk then finds nothing.
std::span<const uint8_t> loaded_table()
{
    return {psmbiosTable, static_cast<std::size_t>(smbiosTableLength)};
}

// The structure a raw record pointer stands for: bounded by the loaded
// table when it points into it; otherwise the caller vouches that it is a
// complete record, and its string set is searched no further than the
// largest image the device can give.
std::optional<Structure> record_of(const char *data)
{
    const auto *p = reinterpret_cast<const uint8_t *>(data);
    if (psmbiosTable != nullptr && p >= psmbiosTable && p < psmbiosTable + smbiosTableLength)
        return kesta::smbios::structure_at(loaded_table(),
                                           static_cast<std::size_t>(p - psmbiosTable), false);
    return kesta::smbios::structure_at({p, kesta::smbios::kMaxImage}, 0, false);
}

// String number `n` of the record, cleaned in place to printable ASCII, or
// "Undefined".
const char *resolve(const Structure &s, unsigned n)
{
    auto str = s.string(n);
    if (!str)
        return kUndefined;
    // The bytes are ours (the loaded table) or the caller's record; the
    // span is const only because the walker never writes.
    auto *w = const_cast<uint8_t *>(str->data());
    // The cleaning changes the loaded table itself, so a later lookup of the same string finds it
    // already printable.
    for (std::size_t i = 0; i < str->size(); ++i)
        if (!kesta::smbios::printable(w[i]))
            w[i] = '.';
    return reinterpret_cast<const char *>(w);  // NUL follows inside the record
}

// The byte at `off` is a string number, not text; the text sits in the string set after the
// formatted area.
const char *resolve_at(const Structure &s, std::size_t off) { return resolve(s, s.u8(off)); }

// N comes from the destination array, so a long string is cut to N - 1 characters and still
// terminated.
template <std::size_t N, class C>
void put(C (&dst)[N], const char *src)
{
    std::snprintf(reinterpret_cast<char *>(dst), N, "%s", src);
}

template <class T>
T *element(unsigned char *pRecord, int index)
{
    return reinterpret_cast<T *>(pRecord) + index;
}

void fill_header(SMBIOS_HEADER &h, const Structure &s)
{
    h.byType = s.type();
    h.byLength = s.length();
    h.wHandle = s.handle();
}

// Bytes 7.. of text read as a decimal number the way atoi does: blanks,
// an optional sign, digits; anything else ends it.
int leading_number(const char *t)
{
    while (*t == ' ' || *t == '\t')
        ++t;
    bool negative = false;
    if (*t == '-' || *t == '+')
        negative = *t++ == '-';
    // The mask keeps v below 2^24, so the next step stays under 168 million and cannot overflow an
    // int. "12A" gives 12, text without leading digits gives 0.
    int v = 0;
    for (; *t >= '0' && *t <= '9'; ++t)
        v = (v * 10 + (*t - '0')) & 0xFFFFFF;
    return negative ? -v : v;
}

void decode_bios(SMBIOS_BIOS_INFORMATION &r, const Structure &s)
{
    fill_header(r.header, s);
    put(r.vendor, resolve_at(s, 4));
    put(r.version, resolve_at(s, 5));
    put(r.releaseDate, resolve_at(s, 8));
    if (uint16_t seg = s.u16(6))
        r.address = seg;
    // The byte counts 64K units less one: 0x0F gives 16 * 64 = 1024. The largest, 0xFF, gives
    // 16384 and still fits 16 bits.
    r.romSize = static_cast<uint16_t>((s.u8(9) + 1) * 64);
    for (int i = 0; i < 8; ++i)
        r.characteristics[i] = s.u8(10 + i);
    if (s.length() > 20) {
        r.extCharacteristics1 = s.u8(18);
        r.extCharacteristics2 = s.u8(19);
    }
}

void decode_system(SMBIOS_SYSTEM_INFORMATION &r, const Structure &s)
{
    fill_header(r.header, s);
    // The record is filled as far as its length reaches: over 7 for the four strings, over 24 for
    // the UUID (bytes 8 to 23) and the wake-up type, over 26 for the real SKU and family. Fields
    // not reached keep what the element held, which is zeros in an array from allocMemForRecords.
    if (s.length() <= 7)
        return;
    put(r.manufacturer, resolve_at(s, 4));
    put(r.productName, resolve_at(s, 5));
    put(r.version, resolve_at(s, 6));
    put(r.serialNumber, resolve_at(s, 7));
    if (s.length() <= 24)
        return;
    put(r.systemUUID, kesta::smbios::uuid_text(s, 8).c_str());
    r.wakeupType = s.u8(24);
    if (s.length() <= 26) {
        put(r.skuNumber, ".");
        return;
    }
    put(r.skuNumber, resolve_at(s, 25));
    put(r.family, resolve_at(s, 26));
}

void decode_slot(SMBIOS_SYSTEMSLOT &r, const Structure &s)
{
    fill_header(r.header, s);
    put(r.slotDesignation, resolve_at(s, 4));
    r.slotType = s.u8(5);
    r.dataBusWidth = s.u8(6);
    r.currentUsage = s.u8(7);
    r.slotLength = s.u8(8);
    r.slotID = s.u16(9);
    r.characteristics1 = s.u8(11);
    r.characteristics2 = s.u8(12);
    // Without these bytes the segment, bus and function fields stay as they were; in a zeroed
    // array such a slot reads as bus 0, device 0, function 0.
    if (s.length() > 13) {
        r.segmentGroupNum = s.u16(13);
        r.busNum = s.u8(15);
        r.devFuncNum = s.u8(16);
    }
}

void decode_onboard(SMBIOS_ONBOARD_DEVICES_EX_INFORMATION &r, const Structure &s)
{
    fill_header(r.header, s);
    put(r.byReference, resolve_at(s, 4));
    r.byDeviceType = s.u8(5) & 0x7F;
    r.byDevTypeInstance = s.u8(6);
    r.wSegment = s.u16(7);
    r.byBusNumber = s.u8(9);
    // The low three bits are the function, the high five the device: 0x1A is device 3, function 2.
    r.byFunctionNumber = s.u8(10) & 0x07;
    r.byDeviceNumber = s.u8(10) >> 3;
}

void decode_server_id(RXSMBIOS_SERV_SYS_ID &r, const Structure &s)
{
    fill_header(r.header, s);
    if (s.length() == 5)
        put(r.serverSystemIdStr, resolve_at(s, 4));
}

void decode_correlation(RXSMBIOS_DEVICE_COR &r, const Structure &s)
{
    fill_header(r.header, s);
    r.devHandle = s.u16(4);
    r.smbusHandle = s.u16(6);
    r.pciVendor = s.u16(8);
    r.pciDevice = s.u16(10);
    r.pciSubVen = s.u16(12);
    r.pciSubDev = s.u16(14);
    r.pciClass = s.u8(16);
    r.pciSubClass = s.u8(17);
    r.parentHandle = s.u16(18);
    r.flags = s.u16(20);
    r.devType = s.u8(22);
    r.devLoc = s.u8(23);
    r.devInst = s.u8(24);
    r.devSubInst = s.u8(25);
    r.bay = s.u8(26);
    r.enc = s.u8(27);
    put(r.uefiPath, resolve_at(s, 28));
    put(r.uefiName, resolve_at(s, 29));
    put(r.Name, resolve_at(s, 30));
    put(r.uefiLoc, resolve_at(s, 31));
    r.map2dev = s.u16(32);
}

void decode_rack(RXSMBIOS_VQX_RACK_INFO &r, const Structure &s)
{
    fill_header(r.header, s);
    if (s.length() <= 10)
        return;
    put(r.rackName, resolve_at(s, 4));
    put(r.enclosureName, resolve_at(s, 5));
    put(r.enclosureModel, resolve_at(s, 6));
    // The bay number comes as text, the two counts after it as plain bytes. The cast keeps the low
    // 8 bits, so "300" would give 44.
    r.enclosureBayNumber = static_cast<uint8_t>(leading_number(resolve_at(s, 7)));
    r.totalEnclosureBays = s.u8(8);
    r.usedEnclosureBays = s.u8(9);
    put(r.enclosureSerialNumber, resolve_at(s, 10));
}

void decode_port_map(SMBIOS_NIC_PORT_MAP_INFO &r, const Structure &s)
{
    fill_header(r.header, s);
    if (s.length() <= 5)
        return;
    r.byGbxTableVersion = s.u8(4);
    // Only whole 16-byte entries inside the record, and no more than fit.
    std::size_t entries = s.length() > 6 ? (s.length() - 6u) / 16u : 0;
    if (entries > SMBIOS_MAX_GBX_CONNECTOR_ENTRIES)
        entries = SMBIOS_MAX_GBX_CONNECTOR_ENTRIES;
    r.byIOBays = static_cast<uint8_t>(entries);
    for (std::size_t e = 0; e < entries; ++e) {
        for (int m = 0; m < SMBIOS_PORT_MAPS_PER_ENTRY; ++m) {
            const std::size_t off = 6 + e * 16 + static_cast<std::size_t>(m) * 2;
            const uint8_t b0 = s.u8(off), b1 = s.u8(off + 1);
            SMBIOS_PORT_MAP &pm = r.GbxConnectorEntry[e].PortMap[m];
            // For example, bytes 0x52 0x83 give port 2, connection 5, bay offset 3 and width bit
            // 1.
            pm.mezzPortNumber = b0 & 0x03;
            pm.reserved1 = (b0 >> 2) & 0x03;
            pm.connection = b0 >> 4;
            pm.portOffsetFromSVBBay = b1 & 0x1F;
            pm.reserved2 = (b1 >> 5) & 0x03;
            pm.bayWidth = b1 >> 7;
        }
    }
}

void decode_fw_inventory(RXSMBIOS_FW_INV &r, const Structure &s)
{
    fill_header(r.header, s);
    // This is the handle of a correlation record, not of the device itself; getFwTable takes the
    // extra step.
    r.devHandle = s.u16(4);
    r.fwPackageVer = s.u32(6);
    put(r.fwPackageVerStr, resolve_at(s, 10));
}

// One entry per decodable type: record size and decoder.
struct TypeInfo {
    int type;
    std::size_t size;
    void (*decode)(unsigned char *array, int index, const Structure &s);
};

// Turns a typed decoder into the common signature of the table. T must be the type whose size
// stands in the same row, or elements would not match the allocation made from that size.
template <class T, void (*F)(T &, const Structure &)>
void decode_into(unsigned char *array, int index, const Structure &s)
{
    F(*element<T>(array, index), s);
}

const TypeInfo kTypes[] = {
    {SMBIOS_TYPE_BIOS, sizeof(SMBIOS_BIOS_INFORMATION),
     decode_into<SMBIOS_BIOS_INFORMATION, decode_bios>},
    {SMBIOS_TYPE_SYSTEM, sizeof(SMBIOS_SYSTEM_INFORMATION),
     decode_into<SMBIOS_SYSTEM_INFORMATION, decode_system>},
    {SMBIOS_TYPE_SYSTEM_SLOT, sizeof(SMBIOS_SYSTEMSLOT), decode_into<SMBIOS_SYSTEMSLOT, decode_slot>},
    {SMBIOS_TYPE_ONBOARD_DEVICES_EX, sizeof(SMBIOS_ONBOARD_DEVICES_EX_INFORMATION),
     decode_into<SMBIOS_ONBOARD_DEVICES_EX_INFORMATION, decode_onboard>},
    {SMBIOS_TYPE_SERVER_SYSTEM_ID, sizeof(RXSMBIOS_SERV_SYS_ID),
     decode_into<RXSMBIOS_SERV_SYS_ID, decode_server_id>},
    {SMBIOS_TYPE_DEVICE_CORRELATION, sizeof(RXSMBIOS_DEVICE_COR),
     decode_into<RXSMBIOS_DEVICE_COR, decode_correlation>},
    {SMBIOS_TYPE_RACK_LOCATION, sizeof(RXSMBIOS_VQX_RACK_INFO),
     decode_into<RXSMBIOS_VQX_RACK_INFO, decode_rack>},
    {SMBIOS_TYPE_BLADE_PORT_MAP, sizeof(SMBIOS_NIC_PORT_MAP_INFO),
     decode_into<SMBIOS_NIC_PORT_MAP_INFO, decode_port_map>},
    {SMBIOS_TYPE_FW_INVENTORY, sizeof(RXSMBIOS_FW_INV),
     decode_into<RXSMBIOS_FW_INV, decode_fw_inventory>},
};

const TypeInfo *type_info(int type)
{
    for (const TypeInfo &t : kTypes)
        if (t.type == type)
            return &t;
    return nullptr;
}

// The public decoders: the record at `data` into element `index`.
int decode_public(int type, unsigned char *pRecord, char *data, int index)
{
    if (pRecord == nullptr || data == nullptr)
        return -1;
    auto s = record_of(data);
    if (!s)
        return -1;
    type_info(type)->decode(pRecord, index, *s);
    return 0;
}

// Cuts the loaded table at its first damaged structure, so that every
// later walk ends cleanly and the damage is logged once, at load.
void trim_damaged_table()
{
    kesta::smbios::Walker w(loaded_table());
    Structure s;
    // `good` is the end of the last structure read whole; if the first one is damaged it stays 0
    // and the table becomes empty.
    std::size_t good = 0;
    while (w.next(s))
        good = s.offset() + s.size();
    if (w.damaged())
        smbiosTableLength = static_cast<int>(good);
}

}  // namespace

// The zeroed memory matters: some decoders return early on short records and leave the rest alone.
// An unknown type or a count below 1 gives -1 without touching *pRecord. The caller frees the
// array.
int allocMemForRecords(int recType, unsigned char **pRecord, int recordCount)
{
    const TypeInfo *t = type_info(recType);
    if (pRecord == nullptr || t == nullptr || recordCount <= 0)
        return -1;
    *pRecord = static_cast<unsigned char *>(std::calloc(static_cast<std::size_t>(recordCount), t->size));
    return *pRecord != nullptr ? 0 : -1;
}

// Gives the caller an array to free, with one element per record of the type. Once `pRecord` is
// given, a failure leaves *pRecord null and the count 0; finding no record of the type is a
// failure too.
int getSmbiosRecordsByType(int recType, unsigned char **pRecord, int *pRecCount)
{
    if (pRecord == nullptr)
        return -1;
    *pRecord = nullptr;
    if (pRecCount != nullptr)
        *pRecCount = 0;
    if (!smbiosInitialized)
        return -1;
    const TypeInfo *t = type_info(recType);
    if (t == nullptr)
        return -1;

    // The lock covers decoding as well as walking, since decoding cleans strings in the shared
    // table.
    pthread_mutex_lock(&smbiosMutex);
    int count = 0;
    {
        kesta::smbios::Walker w(loaded_table());
        Structure s;
        while (w.next(s))
            if (s.type() == recType)
                ++count;
    }
    unsigned char *array = nullptr;
    if (count == 0 || allocMemForRecords(recType, &array, count) != 0) {
        pthread_mutex_unlock(&smbiosMutex);
        return -1;
    }
    kesta::smbios::Walker w(loaded_table());
    Structure s;
    int index = 0;
    while (w.next(s) && index < count)
        if (s.type() == recType)
            t->decode(array, index++, s);
    pthread_mutex_unlock(&smbiosMutex);

    *pRecord = array;
    if (pRecCount != nullptr)
        *pRecCount = count;
    return 0;
}

int SmBiosInit(void)
{
    if (smbiosInitialized)
        return -1;
    std::vector<uint8_t> image;
    if (!kesta::smbios::read_image(image))
        return -1;
    auto loc = kesta::smbios::locate_table(image);
    if (!loc)
        return -1;
    psmbiosTableEP = static_cast<uint8_t *>(std::malloc(kesta::smbios::kMaxImage));
    if (psmbiosTableEP == nullptr)
        return -1;
    std::memcpy(psmbiosTableEP, image.data(), image.size());
    psmbiosTable = psmbiosTableEP + loc->offset;
    smbiosTableLength = static_cast<int>(loc->length);
    // Needs pointer and length set first, since it walks loaded_table and may shorten the length.
    trim_damaged_table();
    pthread_mutex_init(&smbiosMutex, nullptr);
    smbiosInitialized = 1;
    // Must follow the flag: it reads through getSmbiosRecordsByType, which refuses while
    // smbiosInitialized is 0. An empty firmware table does not fail the load.
    getFwTable(&pKestaFwTable, &kestaFwCount);
    return 0;
}

void SmBiosDeinit(void)
{
    if (!smbiosInitialized)
        return;
    std::free(psmbiosTableEP);
    std::free(pKestaFwTable);
    // Clearing these lets a later SmBiosInit start afresh. A pointer obtained from getKestaFwTable
    // is dangling from here on.
    psmbiosTableEP = nullptr;
    psmbiosTable = nullptr;
    smbiosTableLength = 0;
    pKestaFwTable = nullptr;
    kestaFwCount = 0;
    smbiosInitialized = 0;
    pthread_mutex_destroy(&smbiosMutex);
}

// Builds a new table, one row per firmware inventory record, which the caller frees. A row finds
// its device in two steps: the inventory's devHandle picks a correlation record, and that record's
// own devHandle picks a slot or an onboard device.
void getFwTable(KESTA_FW_TBL **pFwTable, int *pFwCount)
{
    if (pFwTable == nullptr || pFwCount == nullptr)
        return;
    *pFwTable = nullptr;
    *pFwCount = 0;

    unsigned char *inv_raw = nullptr, *cor_raw = nullptr, *slot_raw = nullptr, *dev_raw = nullptr;
    int inv_n = 0, cor_n = 0, slot_n = 0, dev_n = 0;
    // The results are not tested: a failed read leaves its pointer null and its count 0, which the
    // loops and free accept.
    getSmbiosRecordsByType(SMBIOS_TYPE_FW_INVENTORY, &inv_raw, &inv_n);
    getSmbiosRecordsByType(SMBIOS_TYPE_DEVICE_CORRELATION, &cor_raw, &cor_n);
    getSmbiosRecordsByType(SMBIOS_TYPE_SYSTEM_SLOT, &slot_raw, &slot_n);
    getSmbiosRecordsByType(SMBIOS_TYPE_ONBOARD_DEVICES_EX, &dev_raw, &dev_n);
    auto *inv = reinterpret_cast<RXSMBIOS_FW_INV *>(inv_raw);
    auto *cor = reinterpret_cast<RXSMBIOS_DEVICE_COR *>(cor_raw);
    auto *slot = reinterpret_cast<SMBIOS_SYSTEMSLOT *>(slot_raw);
    auto *dev = reinterpret_cast<SMBIOS_ONBOARD_DEVICES_EX_INFORMATION *>(dev_raw);

    KESTA_FW_TBL *table = nullptr;
    if (inv_n > 0 && cor_n > 0 && (slot_n > 0 || dev_n > 0))
        table = static_cast<KESTA_FW_TBL *>(std::calloc(static_cast<std::size_t>(inv_n), sizeof *table));
    if (table != nullptr) {
        for (int i = 0; i < inv_n; ++i) {
            KESTA_FW_TBL &row = table[i];
            // Set before the search, so a row without a match still has its version, with zeros
            // for bus, device and function.
            put(row.fwPackageVerStr, inv[i].fwPackageVerStr);
            for (int c = 0; c < cor_n; ++c) {
                if (cor[c].header.wHandle != inv[i].devHandle)
                    continue;
                put(row.Name, cor[c].Name);
                put(row.uefiLoc, cor[c].uefiLoc);
                // A slot wins over an onboard device with the same handle. Among several matching
                // slots the last one stands.
                bool in_slot = false;
                for (int k = 0; k < slot_n; ++k) {
                    if (slot[k].header.wHandle != cor[c].devHandle)
                        continue;
                    row.busNumber = slot[k].busNum;
                    row.deviceNumber = slot[k].devFuncNum >> 3;
                    row.functionNumber = slot[k].devFuncNum & 7;
                    in_slot = true;
                }
                if (in_slot)
                    continue;
                for (int k = 0; k < dev_n; ++k) {
                    if (dev[k].header.wHandle != cor[c].devHandle)
                        continue;
                    row.busNumber = dev[k].byBusNumber;
                    row.deviceNumber = dev[k].byDeviceNumber;
                    row.functionNumber = dev[k].byFunctionNumber;
                }
            }
        }
        *pFwTable = table;
        *pFwCount = inv_n;
    }
    std::free(inv_raw);
    std::free(cor_raw);
    std::free(slot_raw);
    std::free(dev_raw);
}

// Hands out the internal table, not a copy: the caller must not free it and may use it only until
// SmBiosDeinit.
void getKestaFwTable(KESTA_FW_TBL **pFwTable, int *pFwCount)
{
    if (pFwTable == nullptr || pFwCount == nullptr)
        return;
    *pFwTable = pKestaFwTable;
    *pFwCount = kestaFwCount;
}

// The buffer must hold as many bytes as fwPackageVerStr. The first row with this bus and device
// wins, whatever its function number; without a match the buffer stays unchanged.
void getFwVersionfromBios(uint8_t bus, uint8_t device, char *pFwVersion)
{
    if (pFwVersion == nullptr)
        return;
    for (int i = 0; i < kestaFwCount; ++i) {
        if (pKestaFwTable[i].busNumber == bus && pKestaFwTable[i].deviceNumber == device) {
            std::snprintf(pFwVersion, sizeof pKestaFwTable[i].fwPackageVerStr, "%s",
                          pKestaFwTable[i].fwPackageVerStr);
            return;
        }
    }
}

// String number 0 means "no string" in SMBIOS, so it gives the fixed text at once. The returned
// pointer leads into the record itself or to a constant, so it is not freed and lasts no longer
// than the record.
const char *_toString(char *data, int length, unsigned char str)
{
    (void)length;  // the record's own length byte bounds the formatted area
    if (data == nullptr || str == 0)
        return kUndefined;
    auto s = record_of(data);
    return s ? resolve(*s, str) : kUndefined;
}

// `pRecord` is the base of the record array, `index` the element to fill and `data` the raw
// structure; a result of -1 leaves the element untouched.
int DmiBios_Decode(unsigned char *pRecord, char *data, int index)
{
    return decode_public(SMBIOS_TYPE_BIOS, pRecord, data, index);
}
int DmiSystemInfo_decode(unsigned char *pRecord, char *data, int index)
{
    return decode_public(SMBIOS_TYPE_SYSTEM, pRecord, data, index);
}
int DmiSystemSlot_Decode(unsigned char *pRecord, char *data, int index)
{
    return decode_public(SMBIOS_TYPE_SYSTEM_SLOT, pRecord, data, index);
}
int DmiOnboardDevicesEx_decode(unsigned char *pRecord, char *data, int index)
{
    return decode_public(SMBIOS_TYPE_ONBOARD_DEVICES_EX, pRecord, data, index);
}
void DmiQVQServerSystemId_decode(unsigned char *pRecord, char *data, int index)
{
    decode_public(SMBIOS_TYPE_SERVER_SYSTEM_ID, pRecord, data, index);
}
int DmiDeviceCorrelation_decode(unsigned char *pRecord, char *data, int index)
{
    return decode_public(SMBIOS_TYPE_DEVICE_CORRELATION, pRecord, data, index);
}
int DmiQVQRackLocation_decode(unsigned char *pRecord, char *data, int index)
{
    return decode_public(SMBIOS_TYPE_RACK_LOCATION, pRecord, data, index);
}
void DmiQVQBladePortMap_decode(unsigned char *pRecord, char *data, int index)
{
    decode_public(SMBIOS_TYPE_BLADE_PORT_MAP, pRecord, data, index);
}
int DmiFWInventory_decode(unsigned char *pRecord, char *data, int index)
{
    return decode_public(SMBIOS_TYPE_FW_INVENTORY, pRecord, data, index);
}
