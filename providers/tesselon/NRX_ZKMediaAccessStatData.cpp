/*
 * Publishes the error and usage counters of one disk as CIM statistics. getPath() derives the key
 * from the disk's identity. getInstance() finds the disk through lastSeenDisk(), takes its
 * statistics once and passes each field through a small filter that drops counters the controller
 * did not report.
 */
#include "NRX_ZKMediaAccessStatData.h"

#include "NRXUtil.h"
#include "TesselonHelpers.h"
#include "TesselonNames.h"

#include <cstdint>

namespace NRX {

namespace {

std::string const className = "NRX_ZKMediaAccessStatData";

}  // namespace

// The disk must not be null, because it is dereferenced to initialise the base.
NRX_ZKMediaAccessStatData::NRX_ZKMediaAccessStatData(Logger &logger, std::string const &nameSpace,
                                                     int controllerIndex,
                                                     TesselonPhysicalDisk *disk,
                                                     TesselonController *controller)
    : ZKDiskObject(logger, nameSpace, className, controllerIndex, *disk, controller)
{
}

CmpiCpp::CmpiObjectPath NRX_ZKMediaAccessStatData::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey("InstanceID", className + "-" + identity(indexBoxBay()));
    return path;
}

CmpiCpp::CmpiInstance NRX_ZKMediaAccessStatData::getInstance()
{
    CmpiCpp::CmpiInstance instance = keyedInstance(getPath());
    std::optional<TesselonPhysicalDisk> const found = lastSeenDisk(
        "getInstance,findPhysicalDiskInVector could not find drive based on serial # or location");
    TesselonPhysicalDisk const &disk = *found;
    CmpiCpp::CmpiBroker const broker(NRXUtil::getBroker());
    // The interval is a constant 0 and not a measured sampling period.
    instance.addProperty("SampleInterval", CmpiCpp::makeCmpiDateTime(broker, 0, true));
    instance.addProperty("ElementName", pathsToUserStr(disk.getPaths(), disk.getBay()));
    // One copy serves all the counters below, so they come from the same call.
    TesselonDiskStats const stats = disk.getDiskStatistics();
    // A counter the controller did not report has all its bits set.
    auto counter = [&instance](char const *name, std::uint64_t value) {
        // Only the marker value is dropped; a real count of 0 is still published. Without the
        // test, an unreported counter would appear as 18446744073709551615. The cast gives
        // addProperty() the same argument type on platforms where std::uint64_t is unsigned long.
        if (value != TESSELON_STAT_NOT_REPORTED)
            instance.addProperty(name, static_cast<unsigned long long>(value));
    };
// The field name serves as both the property name and the structure member: ZK_COUNTER(SeekCount)
// becomes counter("SeekCount", stats.SeekCount). Renaming a member therefore also renames the
// property that clients read.
#define ZK_COUNTER(field) counter(#field, stats.field)
    ZK_COUNTER(AbortedCommands);
    ZK_COUNTER(BadTargetErrors);
    ZK_COUNTER(ECCRecoveredReadErrors);
    ZK_COUNTER(FormatErrors);
    ZK_COUNTER(HardReadErrors);
    ZK_COUNTER(HardWriteErrors);
    ZK_COUNTER(HardwareErrors);
    ZK_COUNTER(HotPlugCount);
    ZK_COUNTER(MediaFailures);
    ZK_COUNTER(NotReadyErrors);
    ZK_COUNTER(OtherTimeOuts);
    ZK_COUNTER(SCSIBusFaults);
    ZK_COUNTER(SectorsRead);
    ZK_COUNTER(SectorsWritten);
    ZK_COUNTER(SeekCount);
    ZK_COUNTER(SeekErrors);
    ZK_COUNTER(SpinUpErrors);
    ZK_COUNTER(DRQTimeOuts);
    ZK_COUNTER(RetryRecoveredReadErrors);
    ZK_COUNTER(RetryRecoveredWriteErrors);
    ZK_COUNTER(FailedReadRecovers);
    ZK_COUNTER(FailedWriteRecovers);
    ZK_COUNTER(ServiceHours);
#undef ZK_COUNTER
    return instance;
}

}  // namespace NRX
