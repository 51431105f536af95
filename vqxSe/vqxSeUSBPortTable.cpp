// vqxSeUSBPortTable (1.3.6.1.4.1.232.1.2.15.1): the one row of the
// dual-microSD boot device (index 1), rebuilt from the device's values at
// every load; no row while the device has not been found.
#include "vqxSe.h"

#include "mibtable.h"
#include "usb_vmware.h"

namespace {

// Serves the USB boot device as a table of at most one row. At each load the loader builds the row
// anew, starting from createEntry, and the cache holds it until the next one. Requests pass
// through the handler to column, which picks the field for a column number. kDesc holds these
// parts together, and the macros supply the remaining functions.
int _cache_load(netsnmp_cache *cache, void *vmagic);
void _cache_free(netsnmp_cache *cache, void *magic);

// Expects a vqxSeUSBPortTable_entry behind the untyped pointer. Numbers run from 1 to 22 without a
// gap, and anything else gives an empty ColumnValue.
kesta::ColumnValue column(const void *row, unsigned col)
{
    const auto &e = *static_cast<const vqxSeUSBPortTable_entry *>(row);
    using kesta::ColumnValue;
    switch (col) {
    case 1: return ColumnValue::Integer(static_cast<long>(e.vqxSeUSBPortIndex));
    case 2: return ColumnValue::Integer(e.vqxSeUSBPortType);
    case 3: return kesta::octets_column(e.vqxSeUSBPortHwLocation, e.vqxSeUSBPortHwLocation_len);
    case 4: return ColumnValue::Integer(e.vqxSeUSBPortStatus);
    case 5: return kesta::octets_column(e.vqxSeUSBPortDeviceName, e.vqxSeUSBPortDeviceName_len);
    case 6: return ColumnValue::Integer(e.vqxSeUSBPortDeviceCapacity);
    case 7: return kesta::octets_column(e.vqxSeUSBPortDeviceManufacturer, e.vqxSeUSBPortDeviceManufacturer_len);
    case 8: return kesta::octets_column(e.vqxSeUSBPortDeviceModel, e.vqxSeUSBPortDeviceModel_len);
    case 9: return kesta::octets_column(e.vqxSeUSBPortDeviceFWVersion, e.vqxSeUSBPortDeviceFWVersion_len);
    case 10: return kesta::octets_column(e.vqxSeUSBPortDeviceSerialNumber, e.vqxSeUSBPortDeviceSerialNumber_len);
    case 11: return kesta::octets_column(e.vqxSeUSBPortDevicePartNumber, e.vqxSeUSBPortDevicePartNumber_len);
    case 12: return ColumnValue::Integer(e.vqxSeUSBPortDeviceCount);
    // Columns 13 to 16 are two octets each, one per card, and not numbers. Counts of 5 and 0 go
    // out as the octets 05 00.
    case 13: return kesta::octets_column(e.vqxSeUSBPortDeviceReadErrorCount, e.vqxSeUSBPortDeviceReadErrorCount_len);
    case 14: return kesta::octets_column(e.vqxSeUSBPortDeviceWriteErrorCount, e.vqxSeUSBPortDeviceWriteErrorCount_len);
    case 15: return kesta::octets_column(e.vqxSeUSBPortDeviceReadThreshold, e.vqxSeUSBPortDeviceReadThreshold_len);
    case 16: return kesta::octets_column(e.vqxSeUSBPortDeviceWriteThreshold, e.vqxSeUSBPortDeviceWriteThreshold_len);
    case 17: return ColumnValue::Integer(e.vqxSeUSBPortDeviceStatus);
    case 18: return ColumnValue::Integer(e.vqxSeUSBPortDeviceFeature);
    case 19: return ColumnValue::Integer(e.vqxSeUSBPortDeviceFailedSlot);
    case 20: return ColumnValue::Integer(e.vqxSeUSBPortDeviceLastSlotWithError);
    case 21: return ColumnValue::Integer(e.vqxSeUSBPortDeviceFaultTolerance);
    case 22: return kesta::octets_column(e.vqxSeUSBPortDevicePresent, e.vqxSeUSBPortDevicePresent_len);
    }
    return {};
}

// A new column needs its case in column and a higher max_column here. The cache timeout is 60, the
// shortest of the four tables, against 1200 for the PCI tables.
const kesta::TableDesc kDesc = {
    .name = "vqxSeUSBPortTable", .table_oid = vqxSeUSBPortTable_oid,
    .table_oid_len = OID_LENGTH(vqxSeUSBPortTable_oid), .index_count = 1, .max_column = 22,
    .cache_timeout = 60, .cache_flags = kesta::kCacheReload,
    .loader = netsnmp_arch_usbport_container_load, .handler = vqxSeUSBPortTable_handler,
    .column = column,
    .free_row = reinterpret_cast<netsnmp_container_obj_func *>(vqxSeUSBPortTable_freeEntry_cb),
    .cache_load = _cache_load, .cache_free = _cache_free};

// Gives the bodies of _cache_load and _cache_free, whose addresses kDesc already holds.
KESTA_TABLE_CACHE_FUNCTIONS()

}  // namespace

// createEntry is written by hand below, as its index parameters differ from table to table.
KESTA_TABLE_FUNCTIONS(vqxSeUSBPortTable)

vqxSeUSBPortTable_entry *vqxSeUSBPortTable_createEntry(netsnmp_container *, oid index)
{
    // The container parameter has no name because the row is not inserted here. That is left to
    // the caller, as is filling in everything but the index.
    auto *e = kesta::alloc_row<vqxSeUSBPortTable_entry>();
    if (e == nullptr)
        return nullptr;
    e->vqxSeUSBPortIndex = index;
    // With a single index oid the instance is just its value: index 1 puts the port status at
    // 1.3.6.1.4.1.232.1.2.15.1.1.4.1.
    kesta::set_row_index(e->oid_index, &e->vqxSeUSBPortIndex, 1);
    return e;
}
