// The compiled-in rows of the alert text database, one row set per
// indication class. Internal to libNRXCommon: IndicationDB.cpp picks a
// class's rows from here and turns them into NRX::IndDBRec values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace NRX::IndicationDBRows {

// One row as literals. The columns follow the order of the row lists
// (key, published id, numbers, provider, summary) rather than the
// constructor of NRX::IndDBRec; the class name comes from the caller and the
// two reserved texts are empty in every row, so neither is stored.
struct RowText {
    std::int32_t eventId;
    std::string_view eventIdText;
    std::int32_t perceivedSeverity;
    std::uint32_t eventCategory;
    std::uint32_t eventSubCategory;
    std::uint16_t alertType;
    std::uint16_t probableCause;
    std::string_view providerName;
    std::string_view summary;
    std::string_view description;
    std::string_view probableCauseDescription;
    std::string_view recommendedActions;
    std::string_view otherEventCategory = {};
};

// The rows one class receives, in the order they are appended.
struct ClassRows {
    std::string_view className;
    std::span<RowText const> rows;
};

// Server platform classes.
extern ClassRows const fan, fanBastion;
extern ClassRows const powerSupply, powerSupplyBastion;
extern ClassRows const baseServer, baseServerBastion;
extern ClassRows const cpu, cpuBastion;
extern ClassRows const memory, memoryBastion;
extern ClassRows const sensor, sensorBastion;
extern ClassRows const configRecordLog;
extern ClassRows const scInstaller;
// Storage controller classes (one row set for both kinds of host, but for
// the physical drives).
extern ClassRows const tesselon, tesselonCntlr, storageVolume;
extern ClassRows const diskDrive, diskDriveBastion;
extern ClassRows const storageEnclosure, storageEnclosureTemp;
// Network, host bus adapter and management processor classes.
extern ClassRows const ethernet, ethernetBastion;
extern ClassRows const fcPort;
extern ClassRows const sas;
extern ClassRows const mp, mpBastion;
// Classes only an "ia64" host has.
extern ClassRows const mcaRecordLog, selRecordLog;

// The heartbeat row of a class, built from the class's word: key 100.
#define INDICATIONDB_HEARTBEAT_ROW(word, provider, alert_type)                              \
    NRX::IndicationDBRows::RowText {                                                        \
        100, "100", 2, 1, 0, alert_type, 1, provider, word " Heart Beat indication Id:",    \
            word " Heart Beat test indication", word " Heart Beat", "No action is recommended" \
    }

inline constexpr std::string_view kPolicyCauseDescription =
    "This group status policy change is caused by activation or deactivation of State "
    "Propagation Filtering for existing managed elements in QV_GroupSystemSpecificCollection";

// The consolidated-status policy row that several classes carry under their
// own key and published id.
constexpr RowText consolidatedPolicyRow(std::int32_t key, std::string_view idText,
                                        std::string_view causeDescription = kPolicyCauseDescription) {
    return RowText{key,
                   idText,
                   2,
                   1,
                   0,
                   7,
                   1,
                   "QV Consolidated Status",
                   "Consolidated Status Collection operational status policy has changed.",
                   "QV_GroupSystemSpecificCollection operational status policy has been modified to "
                   "monitor operational status from a different set of managed elements.",
                   causeDescription,
                   "Inspect members of collection to discover whether each managed element status "
                   "is included in collection operational status.",
                   "Consolidated Status Policy Changed"};
}

// The row of `key` in `from`; a key that is missing stops the build when
// this runs at compile time.
constexpr RowText const& rowWithKey(std::span<RowText const> from, std::int32_t key) {
    for (RowText const& row : from) {
        if (row.eventId == key) {
            return row;
        }
    }
    throw "no row with this key";
}

// Copies of the rows of `keys`, in the order of `keys`. Used at compile time
// to derive the "ia64" row sets from the other rows.
template <std::size_t N>
constexpr std::array<RowText, N> pickRows(std::span<RowText const> from,
                                          std::array<std::int32_t, N> const& keys) {
    std::array<RowText, N> picked{};
    for (std::size_t i = 0; i < N; ++i) {
        picked[i] = rowWithKey(from, keys[i]);
    }
    return picked;
}

// The row of `key` in `rows`, for changing texts of a derived row set.
template <std::size_t N>
constexpr RowText& rowToChange(std::array<RowText, N>& rows, std::int32_t key) {
    for (RowText& row : rows) {
        if (row.eventId == key) {
            return row;
        }
    }
    throw "no row with this key";
}

// No two rows of one class share a key; checked at compile time per class.
constexpr bool keysDistinct(std::span<RowText const> rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
            if (rows[i].eventId == rows[j].eventId) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace NRX::IndicationDBRows
