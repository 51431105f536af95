/*
 * Reads a driver's statistics in a fixed order: ask for the count again, allocate for the larger
 * count, fetch the names, then the values. Each read first drops the previous buffers and codes,
 * and size_ stays 0 unless both fetches succeed, so after an early return there is no entry that
 * name or value may be asked for.
 */
#include "nic_driver_stats.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <linux/ethtool.h>

static_assert(sizeof(ethtool_gstrings) == 12);
static_assert(sizeof(ethtool_stats) == 8);

void DriverStatistics::FreeDeleter::operator()(void *p) const { std::free(p); }

DriverStatistics::DriverStatistics() = default;
DriverStatistics::~DriverStatistics() = default;

DriverStatistics::Outcome DriverStatistics::read(Request const &request, std::uint32_t counted,
                                                 std::uint32_t limit)
{
    strings_.reset();
    values_.reset();
    countError_ = result_ = error_ = 0;
    size_ = 0;

    std::uint32_t fresh = counted;
    ethtool_drvinfo info{};
    info.cmd = ETHTOOL_GDRVINFO;
    if (request(&info) == 0)
        fresh = info.n_stats;
    else
        countError_ = errno;
    room_ = std::max(counted, fresh);
    if (room_ > limit)
        return Outcome::too_many;

    strings_.reset(static_cast<ethtool_gstrings *>(
        std::calloc(1, sizeof(ethtool_gstrings) + std::size_t{room_} * ETH_GSTRING_LEN)));
    if (!strings_)
        return Outcome::no_memory_for_strings;
    values_.reset(static_cast<ethtool_stats *>(
        std::calloc(1, sizeof(ethtool_stats) + std::size_t{room_} * sizeof(std::uint64_t))));
    if (!values_)
        return Outcome::no_memory_for_stats;

    strings_->cmd = ETHTOOL_GSTRINGS;
    strings_->string_set = ETH_SS_STATS;
    strings_->len = room_;
    if ((result_ = request(strings_.get())) != 0) {
        error_ = errno;
        return Outcome::strings_failed;
    }
    values_->cmd = ETHTOOL_GSTATS;
    values_->n_stats = room_;
    if ((result_ = request(values_.get())) != 0) {
        error_ = errno;
        return Outcome::stats_failed;
    }
    // The smallest count wins: with counted 10, a fresh count of 12 and replies of 12 and 11,
    // room_ is 12 but size_ is 10.
    size_ = std::min({counted, strings_->len, values_->n_stats, room_});
    return Outcome::read;
}

std::string_view DriverStatistics::name(std::uint32_t i) const
{
    char const *text =
        reinterpret_cast<char const *>(strings_->data) + std::size_t{i} * ETH_GSTRING_LEN;
    // A name that fills its whole slot has no terminator, so the search must stop at the slot's
    // end.
    return {text, strnlen(text, ETH_GSTRING_LEN)};
}

std::uint64_t DriverStatistics::value(std::uint32_t i) const { return values_->data[i]; }
