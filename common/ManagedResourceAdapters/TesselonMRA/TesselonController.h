// One storage controller as the storage provider sees it. It owns two
// pages of the controller's raw replies: a refresh fills the background
// page without any lock while every reader builds its values from the
// foreground page, then the pages swap under the data lock, so a reader
// always sees one whole refresh. Next to the current data the controller
// keeps the last-seen snapshots the provider compares against, and change
// counters with a consumed twin each, in which the provider records what
// it has processed.
//
// Locks: the refresh lock lets one refresh run at a time, whoever calls
// (the event reader, the library's rescan for the provider); it is taken
// before the data or the snapshot lock and never while the event monitor's
// mutex is held, nor held while the monitor is asked. The data lock guards
// the current data, the pages' roles and the last physical disks; the
// snapshot lock guards the other snapshots. No operation holds both. The
// counters are atomic words: the refreshing thread writes the counts, the
// consumer the consumed twins.
#pragma once

#include "Logger.h"
#include "TesselonControllerData.h"
#include "TesselonControllerPrivateData.h"
#include "TesselonEnclosure.h"
#include "TesselonLogicalDisk.h"
#include "TesselonPhysicalDisk.h"
#include "TesselonZCUArray.h"

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TesselonEventMonitor;

class TesselonController {
public:
    TesselonController();
    explicit TesselonController(Logger &logger);
    virtual ~TesselonController();
    TesselonController(const TesselonController &) = delete;
    TesselonController &operator=(const TesselonController &) = delete;

    // Refreshes the controller from `data` (which becomes its current data
    // at once): a rescan when the monitor holds unprocessed events for it.
    // 0, or 3 when the controller could not be read; then the counters,
    // the pages' roles and the foreground page stay as they were.
    int updateAll(TesselonEventMonitor *monitor, const TesselonControllerData &data);

    TesselonControllerData getZKData();
    void _setZKData(const TesselonControllerData &data);

    // Values of the foreground page.
    std::vector<TesselonEnclosure> getAllEnclosures();
    std::vector<TesselonLogicalDisk> getAllLogicalDisks();
    std::vector<TesselonPhysicalDisk> getAllPhysicalDisks();
    void getZCUArrays(std::vector<TesselonZCUArray> &out);
    // The one element at `position` of the list its whole-list reader
    // gives, built under the data lock; none past the list's end.
    std::optional<TesselonPhysicalDisk> getPhysicalDisk(std::size_t position);
    std::optional<TesselonLogicalDisk> getLogicalDisk(std::size_t position);
    bool getSupportsCadrelAuthentication();

    // The consumer's last-seen snapshots.
    void getLastZKData(TesselonControllerData &out);
    // Hands the last-seen controller data to `read` in place, under the
    // snapshot lock, and returns what `read` returns: for the many keys
    // built from one or two of its fields, which need no copy of all of
    // it. `read` must not call back into the controller.
    template <class Read>
    auto readLastZKData(Read &&read) -> decltype(read(std::declval<const TesselonControllerData &>()))
    {
        std::optional<decltype(read(std::declval<const TesselonControllerData &>()))> result;
        withLastZKData([&](const TesselonControllerData &data) { result.emplace(read(data)); });
        return std::move(*result);
    }
    void withLastZKData(const std::function<void(const TesselonControllerData &)> &read);
    // The same for the other snapshots and for one element of the logical
    // disks (the one getLastLogicalDisk copies, with its position; false
    // and `read` not called when there is none): for sums, counts and the
    // values of one instance, with no copies of the disks and their lists.
    void withLastAllPhysicalDisks(
        const std::function<void(const std::vector<TesselonPhysicalDisk> &)> &read);
    void withLastLogicalDisks(const std::function<void(const std::vector<TesselonLogicalDisk> &)> &read);
    void withLastAllEnclosures(const std::function<void(const std::vector<TesselonEnclosure> &)> &read);
    bool withLastLogicalDisk(const std::string &serialNumber,
                             const std::function<void(const TesselonLogicalDisk &, int)> &read);
    // The sum over the foreground page's physical disks of their remaining
    // blocks times their block size: what getAllPhysicalDisks' values give,
    // without building them.
    uint64_t getRemainingBytes();
    void setLastZKData(const TesselonControllerData &data);
    void getLastLogicalDisks(std::vector<TesselonLogicalDisk> &out);
    void setLastLogicalDisks(std::vector<TesselonLogicalDisk> disks);
    void getLastZCUArrays(std::vector<TesselonZCUArray> &out);
    void setLastZCUArrays(std::vector<TesselonZCUArray> arrays);
    std::vector<TesselonEnclosure> getLastAllEnclosures();
    void setLastAllEnclosures(std::vector<TesselonEnclosure> enclosures);
    std::vector<TesselonPhysicalDisk> getLastAllPhysicalDisks();
    void setLastAllPhysicalDisks(std::vector<TesselonPhysicalDisk> disks);
    // One element of a snapshot, copied under that snapshot's lock: the
    // one its vector finder (findPhysicalDiskInVector,
    // findLogicalDiskInVector, findEnclosureInVector) finds there; none
    // when it finds none. `position` receives its place in the snapshot.
    std::optional<TesselonPhysicalDisk> getLastPhysicalDisk(const std::string &serialNumber,
                                                            int enclosureBoxNumber, int bay);
    std::optional<TesselonLogicalDisk> getLastLogicalDisk(const std::string &serialNumber,
                                                          int *position = nullptr);
    std::optional<TesselonEnclosure> getLastEnclosure(unsigned int enclosureBoxNumber);

    // The array's data disks, then its spares.
    std::vector<TesselonPhysicalDisk> ZCUArrayToPhysicals(const TesselonZCUArray &array);

    // Change counters: every successful refresh advances the controller
    // data and disk vector counts, a successful rescan asked for by events
    // also the possible-significant count; nothing advances the array
    // count. The consumed twins start at 0xFFFFFFFF, so a new controller
    // reads as changed.
    uint32_t getDiskVectorCount() const { return _diskVectorCount; }
    uint32_t getControllerDataCount() const { return _controllerDataCount; }
    uint32_t getZCUArrayVectorCount() const { return _zcuArrayVectorCount; }
    uint32_t getPossibleSignificantDiskVectorChangeCount() const { return _possibleSignificantCount; }
    uint32_t getConsumedDiskVectorCount() const { return _consumedDiskVectorCount; }
    void setConsumedDiskVectorCount(unsigned int value) { _consumedDiskVectorCount = value; }
    uint32_t getConsumedControllerDataCount() const { return _consumedControllerDataCount; }
    void setConsumedControllerDataCount(unsigned int value) { _consumedControllerDataCount = value; }
    uint32_t getConsumedZCUArrayVectorCount() const { return _consumedZCUArrayVectorCount; }
    void setConsumedZCUArrayVectorCount(unsigned int value) { _consumedZCUArrayVectorCount = value; }
    uint32_t getConsumedPossibleSignificantDiskVectorChangeCount() const { return _consumedPossibleSignificantCount; }
    void setConsumedPossibleSignificantDiskVectorChangeCount(unsigned int value)
    {
        _consumedPossibleSignificantCount = value;
    }

    // Blinks drive LEDs for `duration` (the blink command's unit) through
    // the controller's device node, whatever its transport: the blink
    // command's result, or -1 when the node cannot be opened.
    int identifyPhysicalDisks(std::vector<TesselonPhysicalDisk> disks, unsigned int duration);
    int identifyAllPhysicalDisks(unsigned int duration);
    int identifyLogicalDisks(std::vector<TesselonLogicalDisk> disks, unsigned int duration);

private:
    void _initialize();
    TesselonControllerPrivateData *_background_page() const { return _pages[_pageIndex].get(); }
    TesselonControllerPrivateData *_foreground_page() const { return _pages[1 - _pageIndex].get(); }
    // The page just filled becomes the foreground page; the background page
    // becomes a copy of it.
    void _flip_private_data();
    // The refresh proper, under the refresh lock; `rescan` is what the
    // monitor answered for the controller before it.
    int _refresh(const TesselonControllerData &start, unsigned int rescan);
    // Runs `blink` on the foreground page with the device node open.
    template <class Blink>
    int identify(Blink blink);

    pthread_mutex_t _refreshMutex;
    mutable pthread_mutex_t _dataMutex;
    mutable pthread_mutex_t _snapshotMutex;
    TesselonControllerData _data;
    TesselonControllerData _lastData;
    Logger _logger;
    std::unique_ptr<TesselonControllerPrivateData> _pages[2];
    int _pageIndex;
    std::vector<TesselonPhysicalDisk> _lastPhysicalDisks;
    std::vector<TesselonLogicalDisk> _lastLogicalDisks;
    std::vector<TesselonZCUArray> _lastZCUArrays;
    std::vector<TesselonEnclosure> _lastEnclosures;
    std::atomic<uint32_t> _diskVectorCount;
    std::atomic<uint32_t> _consumedDiskVectorCount;
    std::atomic<uint32_t> _controllerDataCount;
    std::atomic<uint32_t> _consumedControllerDataCount;
    std::atomic<uint32_t> _zcuArrayVectorCount;
    std::atomic<uint32_t> _consumedZCUArrayVectorCount;
    std::atomic<uint32_t> _possibleSignificantCount;
    std::atomic<uint32_t> _consumedPossibleSignificantCount;
};
