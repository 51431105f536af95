// vqxSePcieDiskTable (1.3.6.1.4.1.232.1.2.23.1): one row per NVMe adapter,
// indexed by its PCI bus, device and function, and the overall condition
// scalar 1.3.6.1.4.1.232.1.2.23.2.2.0. Rows are never removed: a disk that
// disappears keeps its last values.
#include "vqxSe.h"

#include "mibtable.h"
#include "nvme_vmware.h"

namespace {

// Serves the NVMe disk rows and, beside them, one scalar with the condition of all disks. Rows go
// from the loader through the cache to column, as in the PCI tables, but a reload updates the rows
// in place of rebuilding them. The scalar takes another path: its handler reaches condition_value,
// which reads the global vqxSePcieDiskCondition and no row. init registers the table first, then
// the scalar.
int _cache_load(netsnmp_cache *cache, void *vmagic);
void _cache_free(netsnmp_cache *cache, void *magic);

kesta::ColumnValue column(const void *row, unsigned col)
{
    const auto &e = *static_cast<const vqxSePcieDisk_entry *>(row);
    using kesta::ColumnValue;
    // Going through uint32_t keeps a value with the top bit set from being passed on as negative.
    // The type argument marks it as a gauge or a counter.
    auto unsigned32 = [](int32_t v, u_char type) { return ColumnValue::Integer(static_cast<uint32_t>(v), type); };
    switch (col) {
    case 1: return ColumnValue::Integer(static_cast<long>(e.vqxSePCIeDiskPCIBusIndex));
    case 2: return ColumnValue::Integer(static_cast<long>(e.vqxSePCIeDiskPCIDeviceIndex));
    case 3: return ColumnValue::Integer(static_cast<long>(e.vqxSePCIeDiskPCIFunctionIndex));
    case 4: return kesta::octets_column(e.vqxSePCIeDiskModel, e.vqxSePCIeDiskModel_len);
    case 5: return kesta::octets_column(e.vqxSePCIeDiskFwRev, e.vqxSePCIeDiskFwRev_len);
    case 6: return kesta::octets_column(e.vqxSePCIeDiskSerialNumber, e.vqxSePCIeDiskSerialNumber_len);
    case 7: return unsigned32(e.vqxSePCIeDiskCapacity, ASN_GAUGE);
    case 8: return ColumnValue::Integer(e.vqxSePCIeDiskCondition);
    case 9: return ColumnValue::Integer(e.vqxSePCIeDiskCurrentTemperature);
    case 10: return ColumnValue::Integer(e.vqxSePCIeDiskThresholdTemperature);
    case 11: return kesta::octets_column(e.vqxSePCIeDiskHwLocation, e.vqxSePCIeDiskHwLocation_len);
    case 12: return kesta::octets_column(e.vqxSePCIeDiskOsName, e.vqxSePCIeDiskOsName_len);
    case 13: return ColumnValue::Integer(e.vqxSePCIeDiskWearStatus);
    case 14: return unsigned32(e.vqxSePCIeDiskPowerOnHours, ASN_COUNTER);
    case 15: return unsigned32(e.vqxSePCIeDiskPercntEndrnceUsed, ASN_GAUGE);
    }
    return {};
}

// kCacheKeepRows is what lets the diskOld fields carry over to the next load. With kCacheReload,
// as in the other tables, they would be gone.
const kesta::TableDesc kDesc = {
    .name = "vqxSePcieDiskTable", .table_oid = vqxSePcieDiskTable_oid,
    .table_oid_len = OID_LENGTH(vqxSePcieDiskTable_oid), .index_count = 3, .max_column = 15,
    .cache_timeout = 120, .cache_flags = kesta::kCacheKeepRows,
    .loader = netsnmp_arch_pcie_disk_container_load, .handler = vqxSePcieDiskTable_handler,
    .column = column,
    .free_row = reinterpret_cast<netsnmp_container_obj_func *>(vqxSePcieDiskTable_freeEntry_cb),
    .cache_load = _cache_load, .cache_free = _cache_free};

KESTA_TABLE_CACHE_FUNCTIONS()

bool condition_value(const void *, oid object, long &out)
{
    // Object 2 under kScalarOid with instance 0 is the full name 1.3.6.1.4.1.232.1.2.23.2.2.0. For
    // another object false is returned and out is left untouched.
    if (object != 2)
        return false;
    out = vqxSePcieDiskCondition;
    return true;
}

const oid kScalarOid[] = {1, 3, 6, 1, 4, 1, 232, 1, 2, 23, 2};
const kesta::ScalarGroupDesc kScalar = {
    "vqxSePcieDisk", kScalarOid, OID_LENGTH(kScalarOid), 2, 2,
    "unknown mode (%d) in vqxSePciDisk_handler\n", "unknown object (%lu) in vqxSePcieDisk_handler\n",
    condition_value};

}  // namespace

// A different macro from the other tables', as init_vqxSePcieDiskTable is written out below and
// may be defined only once.
KESTA_TABLE_FIXED_FUNCTIONS(vqxSePcieDiskTable)

void init_vqxSePcieDiskTable(void)
{
    initialize_table_vqxSePcieDiskTable();
    initialize_vqxSePCIeDisk();
}

void initialize_vqxSePCIeDisk(void)
{
    // Set before the registration, so a request that comes before any other code has stored a
    // condition is answered with 2.
    vqxSePcieDiskCondition = 2;
    kesta::register_scalar_group(kScalar, vqxSePcieDisk_handler);
}

int vqxSePcieDisk_handler(netsnmp_mib_handler *handler, netsnmp_handler_registration *reginfo,
                          netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests)
{
    return kesta::scalar_group_handler(handler, reginfo, reqinfo, requests);
}

vqxSePcieDisk_entry *vqxSePcieDiskTable_createEntry(netsnmp_container *, oid bus, oid device, oid function)
{
    auto *e = kesta::alloc_row<vqxSePcieDisk_entry>();
    // Out of memory: the caller gets nullptr and must not touch the row.
    if (e == nullptr)
        return nullptr;
    e->vqxSePCIeDiskPCIBusIndex = bus;
    e->vqxSePCIeDiskPCIDeviceIndex = device;
    e->vqxSePCIeDiskPCIFunctionIndex = function;
    // The three oids are read from the bus number on, in the order of the struct.
    kesta::set_row_index(e->oid_index, &e->vqxSePCIeDiskPCIBusIndex, 3);
    return e;
}
