// The statistics of a legacy NIC driver, through its driver-information,
// string-set and statistics device controls; the one reader both NIC
// callers use.
//
// A driver writes as many names and values as it has now, whatever room the
// request gives, and that may be more than when its count was read: the
// buffers are sized by the larger of that count and one asked afresh, and
// only the counted entries that both replies vouch for are read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

struct ethtool_gstrings;
struct ethtool_stats;

class DriverStatistics {
public:
    // How far a read came.
    enum class Outcome {
        read,
        too_many,  // the larger count passes the limit: nothing asked
        no_memory_for_strings,
        no_memory_for_stats,
        strings_failed,  // the string-set request failed: error() tells why
        stats_failed,    // the statistics request failed: error() tells why
    };

    // One ethtool request on the driver's handle: 0 on success, else
    // non-zero with errno set.
    using Request = std::function<int(void *command)>;

    DriverStatistics();
    ~DriverStatistics();
    DriverStatistics(DriverStatistics const &) = delete;
    DriverStatistics &operator=(DriverStatistics const &) = delete;

    // `counted`: the count the driver reported earlier; more than `limit`
    // statistics are not believed.
    Outcome read(Request const &request, std::uint32_t counted, std::uint32_t limit);

    // errno of a failed fresh count (its count is then `counted`), else 0.
    int countError() const { return countError_; }
    // The failed string-set or statistics request: what it returned, and errno.
    int result() const { return result_; }
    int error() const { return error_; }
    // The entries the buffers hold: the larger of the two counts.
    std::uint32_t room() const { return room_; }
    // The entries that may be read.
    std::uint32_t size() const { return size_; }
    // Entry i (below size()): its name, at most 32 characters, and its value.
    std::string_view name(std::uint32_t i) const;
    std::uint64_t value(std::uint32_t i) const;

private:
    struct FreeDeleter {
        void operator()(void *p) const;
    };
    std::unique_ptr<ethtool_gstrings, FreeDeleter> strings_;
    std::unique_ptr<ethtool_stats, FreeDeleter> values_;
    int countError_ = 0;
    int result_ = 0;
    int error_ = 0;
    std::uint32_t room_ = 0;
    std::uint32_t size_ = 0;
};
