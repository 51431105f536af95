// The views of a private-data page: the values the rest of the library
// reads, built from copies of the stored records, and the drive-LED
// blinking behind the provider's Identify methods.
#include "TesselonControllerPrivateData.h"

#include "TesselonBmicTransport.h"
#include "TesselonMallocPtr.h"
#include "qvbmic.h"

#include <cstring>
#include <iterator>

namespace {

// The blink set has one byte per drive number, so the highest number it can mark is its size less
// one.
constexpr int kLastBlinkDrive = TESSELON_BLINK_SET_BYTES - 1;

// Copies a record into a value field by field. The drive number is not among the fields, so a
// caller that wants it calls setId itself. A new field must be added here too, or the views show
// its default.
void physicalDiskFields(const ZK_physical_disk &record, TesselonPhysicalDisk &value)
{
    value.setEnclosureBoxNumber(record.getEnclosureBoxNumber());
    value.setBox(record.getBox());
    value.setBay(record.getBay());
    value.setPort(record.getPort());
    value.setSerialNumber(record.getSerialNumber());
    value.setModel(record.getModel());
    value.setManufacturer(record.getManufacturer());
    value.setFirmWareRevision(record.getFirmWareRevision());
    value.setStatus(record.getStatus());
    value.setConfiguration(record.getConfiguration());
    value.setInterface(record.getInterface());
    value.setPlacement(record.getPlacement());
    value.setLastFailureReason(record.getLastFailureReason());
    value.setDriveRotationalSpeed(record.getDriveRotationalSpeed());
    value.setNegotiatedWidth(record.getNegotiatedWidth());
    value.setNegotiatedSpeed(record.getNegotiatedSpeed());
    value.setBlockSize(record.getBlockSize());
    value.setTotalBlocks(record.getTotalBlocks());
    value.setRemainingBlocks(record.getRemainingBlocks());
    value.setTotalPowerOnHours(record.getTotalPowerOnHours());
    // The setter takes the raw figure in hundredths of a percent, so nothing is scaled here.
    value.setPercentEnduranceUsed(record.getPercentEnduranceUsed());
    value.setSupportsGasGauge(record.getSupportsGasGauge());
    value.setDiskStatistics(record.getDiskStatistics());
    value.setHasMNPData(record.hasMNPData());
    value.setIsActiveSpare(record.getIsActiveSpare());
    value.setIsHotSwappable(record.getIsHotSwappable());
    value.setPaths(record.getPaths());
    value.setCadrelAppFWRev(record.getCadrelAppFWRev());
    value.setCadrelBootLoaderFWRev(record.getCadrelBootLoaderFWRev());
    value.setCadrelAuthStatus(record.getCadrelAuthStatus());
    value.setEncryptionStatus(record.getEncryptionStatus());
    value.setSanitizeEraseSupported(record.getSanitizeEraseSupported());
    value.setCryptoScrambleEraseSupported(record.getCryptoScrambleEraseSupported());
    value.setBlockEraseSupported(record.getBlockEraseSupported());
    value.setOverWriteEraseSupported(record.getOverWriteEraseSupported());
}

// "d<data drives> s<spare drives>"; a bitmap without drives adds nothing.
std::string arrayID(const bmic_drive_bitmap_t &data, const bmic_drive_bitmap_t &spares)
{
    // The letters are written even when a bitmap gives no text, so an array with no text for
    // either kind has the ID "d s".
    std::string id = "d";
    tesselon::MallocPtr<char> dataText(bmic_drive_bitmap_to_str(&data));
    if (dataText)
        id += dataText.get();
    id += " s";
    tesselon::MallocPtr<char> spareText(bmic_drive_bitmap_to_str(&spares));
    if (spareText)
        id += spareText.get();
    return id;
}

// Marks one drive by setting the byte at its own number: drive 5 sets set[5]. Numbers below 0 or
// past the last byte are dropped, which keeps the write inside the array, and a drive added twice
// is still marked once.
void addToBlinkSet(uint8_t (&set)[TESSELON_BLINK_SET_BYTES], long long drive)
{
    if (drive >= 0 && drive <= kLastBlinkDrive)
        set[drive] = 1;
}

}  // namespace

// The copy comes through get_ZK_physical_disk, which also carries the
// hot-swappable flag a plain record copy leaves at its default.
bool TesselonControllerPrivateData::physicalDiskValue(uint16_t drive, TesselonPhysicalDisk &value)
{
    ZK_physical_disk record(this);
    // On failure `value` is left untouched, so the caller keeps whatever it held before.
    if (get_ZK_physical_disk(drive, &record) != 0)
        return false;
    physicalDiskFields(record, value);
    return true;
}

// Each value is built in its place: a value copied is one more value
// destroyed, and each one logs its end.
void TesselonControllerPrivateData::get_physical_disks(std::vector<TesselonPhysicalDisk> &out)
{
    // Appends to what `out` already holds, unlike get_enclosures and get_zcu_arrays, which clear
    // it first. Reserving for old and new entries together avoids reallocations while the list
    // grows, which would copy values and destroy the old ones.
    out.reserve(out.size() + _physicalDisks.size());
    for (const auto &[drive, stored] : _physicalDisks) {
        TesselonPhysicalDisk &value = out.emplace_back();
        // Set before the record is read, so a drive whose record cannot be read still appears,
        // with its number and default fields. That keeps one entry per stored drive.
        value.setId(drive);
        physicalDiskValue(drive, value);
    }
}

// `position` counts stored entries in iteration order, the order get_physical_disks appends them
// in, and is not a drive number. A position at or past the end gives an empty optional; a drive
// whose record cannot be read still gives a value, with only its id set.
std::optional<TesselonPhysicalDisk> TesselonControllerPrivateData::physical_disk_at(std::size_t position)
{
    std::optional<TesselonPhysicalDisk> value;
    if (position >= _physicalDisks.size())
        return value;
    const uint16_t drive = std::next(_physicalDisks.begin(), static_cast<std::ptrdiff_t>(position))->first;
    value.emplace();
    value->setId(drive);
    physicalDiskValue(drive, *value);
    return value;
}

// Sums the remaining space drive by drive, as block sizes may differ: 1000 blocks of 512 bytes and
// 100 of 4096 give 512000 + 409600 = 921600.
uint64_t TesselonControllerPrivateData::remaining_bytes()
{
    // A drive whose record cannot be read has a default value: no blocks.
    uint64_t total = 0;
    for (const auto &[drive, stored] : _physicalDisks) {
        ZK_physical_disk record(this);
        if (get_ZK_physical_disk(drive, &record) == 0)
            total += record.getRemainingBlocks() * record.getBlockSize();
    }
    return total;
}

// Appends like get_physical_disks, filling each value where it lies in `out`.
void TesselonControllerPrivateData::get_logical_disks(std::vector<TesselonLogicalDisk> &out)
{
    out.reserve(out.size() + _logicalDisks.size());
    for (const auto &[number, stored] : _logicalDisks)
        logicalDiskValue(number, out.emplace_back());
}

// `position` counts stored entries, not logical disk numbers; at or past the end the optional
// stays empty.
std::optional<TesselonLogicalDisk> TesselonControllerPrivateData::logical_disk_at(std::size_t position)
{
    std::optional<TesselonLogicalDisk> value;
    if (position >= _logicalDisks.size())
        return value;
    logicalDiskValue(std::next(_logicalDisks.begin(), static_cast<std::ptrdiff_t>(position))->first,
                     value.emplace());
    return value;
}

void TesselonControllerPrivateData::logicalDiskValue(int number, TesselonLogicalDisk &value)
{
    ZK_logical_disk record(this);
    get_ZK_logical_disk(number, &record);

    std::vector<uint32_t> data;
    // Starting from -1 yields the first index, and a negative result ends the walk; the spare loop
    // below works the same way.
    for (int i = record.next_data_disk_index(-1); i >= 0; i = record.next_data_disk_index(i)) {
        data.push_back(static_cast<uint32_t>(i));
        auto drive = _physicalDisks.find(static_cast<uint16_t>(i));
        // Runs for each data drive the page holds, so the last one found decides the block size.
        // The record is given it before the getters below are read.
        if (drive != _physicalDisks.end())
            record.setPhysicalDiskBlockSize(drive->second.getBlockSize());
    }
    std::vector<uint32_t> spares, replaced;
    for (int s = record.next_spare_disk_index(-1); s >= 0; s = record.next_spare_disk_index(s)) {
        spares.push_back(static_cast<uint32_t>(s));
        // Pushed together with the spare, so replaced[n] belongs to spares[n]. The cast would turn
        // a negative ID into a large number, -1 into 4294967295.
        replaced.push_back(static_cast<uint32_t>(record.getReplacedDriveID(s)));
    }
    value.setDataDiskIDs(data);
    value.setSpareDiskIDs(spares);
    value.setReplacedDiskIDs(replaced);

    value.setBlockSize(record.getBlockSize());
    value.setTotalBlocks(record.getTotalBlocks());
    value.setDriveLabel(record.getDriveLabel());
    value.setTolerance(record.getTolerance());
    value.setStatus(record.getStatus());
    value.setSerialNumber(record.getSerialNumber());
    value.setOSName(record.getOSName());
    value.setLogicalVolumeNumber(static_cast<uint32_t>(record.getLogicalVolumeNumber()));
    value.setStripeSize(record.getStripeSize());
    value.setPercentComplete(record.getPercentComplete());
    value.setAcceleratorStatus(record.getAcceleratorStatus());
    value.setConsumedPhysicalBytes(record.getConsumedPhysicalBytes());
    value.setDeleteable(record.getDeleteable());
    value.setAtLeastOneSpareAvailable(record.getAtLeastOneSpareAvailable());
    value.setMultiPathAccess(record.getMultiPathAccess());
    value.setBMICDriveToParityGroupTuples(record.getBMICDriveToParityGroupTuples());
    value.setRelatedLUN(record.getRelatedLUN());
    value.setLogicalVolumeType(record.getLogicalVolumeType());
    value.setCacheVolumeCacheState(record.getCacheVolumeCacheState());
    value.setEncryptionStatus(record.getEncryptionStatus());
    value.setRapidParityPercentComplete(record.getRapidParityPercentComplete());
    value.setSSDVelothStatus(record.getSSDVelothStatus());
}

// Rebuilds the list from nothing, one entry per stored enclosure, each read from a record fetched
// by its box key.
void TesselonControllerPrivateData::get_enclosures(std::vector<TesselonEnclosure> &out)
{
    out.clear();
    out.reserve(_enclosures.size());
    for (const auto &[box, stored] : _enclosures) {
        ZK_enclosure record(this);
        get_ZK_enclosure(box, &record);
        TesselonEnclosure &value = out.emplace_back();
        value.setFWVersion(record.getFWVersion());
        value.setManufacturer(record.getManufacturer());
        value.setModel(record.getModel());
        value.setSerialNumber(record.getSerialNumber());
        value.setBoxNumber(record.getBoxNumber());
        value.setEnclosureBoxNumber(record.getEnclosureBoxNumber());
        value.setDriveBays(record.getDriveBays());
        value.setZKPorts(record.getZKPorts());
        value.setFanStatus(record.getFanStatus());
        value.setPowerSupplyStatus(record.getPowerSupplyStatus());
        value.setTempSensorStatus(record.getTempSensorStatus());
        value.setPaths(record.getPaths());
    }
}

// Builds one entry per array from the parallel lists get_bmic_arrays fills: data[i] and spares[i]
// describe the same array, and the loop relies on `spares` being at least as long as `data`.
void TesselonControllerPrivateData::get_zcu_arrays(std::vector<TesselonZCUArray> &out)
{
    out.clear();
    std::vector<bmic_drive_bitmap_t> data, spares;
    std::vector<int> representatives;
    get_bmic_arrays(data, spares, representatives);
    // An array's drives that the page does not hold are left out.
    auto drivesOf = [this](const bmic_drive_bitmap_t &bitmap) {
        std::vector<TesselonPhysicalDisk> drives;
        for (int d = bmic_next_disk(&bitmap, -1); d >= 0; d = bmic_next_disk(&bitmap, d)) {
            // Made anew for each drive, so no field carries over from the one before.
            TesselonPhysicalDisk value;
            if (physicalDiskValue(static_cast<uint16_t>(d), value))
                drives.push_back(value);
        }
        return drives;
    };
    for (std::size_t i = 0; i < data.size(); ++i) {
        TesselonZCUArray array;
        array.setDataDisks(drivesOf(data[i]));
        array.setSpareDisks(drivesOf(spares[i]));
        // The ID comes from the bitmaps, not from the drive lists above, so it can name drives
        // that were left out of them.
        array.setArrayID(arrayID(data[i], spares[i]));
        out.push_back(array);
    }
}

// The blink methods below all end here. Blinking is stopped before the new set is started; the
// other way round, the stop could end the new blinking. The result is that of blinkDriveSet.
int TesselonControllerPrivateData::blinkSet(int fd, const uint8_t (&set)[TESSELON_BLINK_SET_BYTES],
                                            unsigned duration) const
{
    TesselonBmicTransport transport = TesselonBmicTransport::deviceNode(nullptr, fd, _lunaddress);
    transport.stopBlinking();
    return transport.blinkDriveSet(set, TESSELON_BLINK_SET_BYTES, duration);
}

int TesselonControllerPrivateData::blink_all_physical_disks(int fd, unsigned duration)
{
    // Zeroed so that only the drives added below are marked. With no drives stored, the all-zero
    // set is still sent.
    uint8_t set[TESSELON_BLINK_SET_BYTES] = {};
    for (const auto &[drive, record] : _physicalDisks)
        addToBlinkSet(set, drive);
    return blinkSet(fd, set, duration);
}

// Goes by each value's id, so the values need setId called on them first, as get_physical_disks
// and physical_disk_at do.
int TesselonControllerPrivateData::blink_physical_disks(int fd, const std::vector<TesselonPhysicalDisk> &disks,
                                                        unsigned duration)
{
    uint8_t set[TESSELON_BLINK_SET_BYTES] = {};
    for (const TesselonPhysicalDisk &disk : disks)
        addToBlinkSet(set, disk.getId());
    return blinkSet(fd, set, duration);
}

// Finds each disk's stored record by serial number and marks the data and spare drives that record
// lists, not the ID lists in the value. A serial number with no stored match adds nothing. Drives
// shared by several disks are marked once, and a single set covers all the disks.
int TesselonControllerPrivateData::blink_physical_disks(int fd, const std::vector<TesselonLogicalDisk> &disks,
                                                        unsigned duration)
{
    uint8_t set[TESSELON_BLINK_SET_BYTES] = {};
    for (const TesselonLogicalDisk &disk : disks) {
        std::string serial = disk.getSerialNumber();
        for (const auto &[number, record] : _logicalDisks) {
            if (record.getSerialNumber() != serial)
                continue;
            for (int i = record.next_data_disk_index(-1); i >= 0; i = record.next_data_disk_index(i))
                addToBlinkSet(set, i);
            for (int s = record.next_spare_disk_index(-1); s >= 0; s = record.next_spare_disk_index(s))
                addToBlinkSet(set, s);
            // The first record with the serial number settles it; later ones are not looked at.
            break;
        }
    }
    return blinkSet(fd, set, duration);
}
