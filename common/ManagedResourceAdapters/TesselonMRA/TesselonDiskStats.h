// A drive's monitor-and-performance counters, named after the CIM
// properties that carry them. A counter the controller did not report has
// all 64 bits set.
#pragma once

#include <cstdint>

struct TesselonDiskStats {
    uint64_t AbortedCommands;
    uint64_t BadTargetErrors;
    uint64_t ECCRecoveredReadErrors;
    uint64_t FormatErrors;
    uint64_t HardReadErrors;
    uint64_t HardWriteErrors;
    uint64_t HardwareErrors;
    uint64_t HotPlugCount;
    uint64_t MediaFailures;
    uint64_t NotReadyErrors;
    uint64_t OtherTimeOuts;
    uint64_t SCSIBusFaults;
    uint64_t SectorsRead;
    uint64_t SectorsWritten;
    uint64_t SeekCount;
    uint64_t SeekErrors;
    uint64_t SpinUpErrors;
    uint64_t DRQTimeOuts;
    uint64_t RetryRecoveredReadErrors;
    uint64_t RetryRecoveredWriteErrors;
    uint64_t FailedReadRecovers;
    uint64_t FailedWriteRecovers;
    uint64_t ServiceHours;
};

inline constexpr uint64_t TESSELON_STAT_NOT_REPORTED = ~uint64_t{0};

static_assert(sizeof(TesselonDiskStats) == 23 * sizeof(uint64_t));
