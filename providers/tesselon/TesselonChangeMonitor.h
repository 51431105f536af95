// The controller change monitor, NRX_ZKArrayController::manageDynamic: on
// each worker pass it tells what changed on one storage controller since
// the pass before. It compares the data library's current data with the
// last-seen snapshots it keeps in the library's controller, raises the
// alerts of the changes through the senders, hands the worker the current,
// new, removed and changed enclosures, logical disks and physical disks, and
// stores the current data as last seen.
//
// It runs under the provider mutex, in the worker's thread; it takes no lock
// of its own and reads the controller only through the library's copying
// accessors. It creates and removes no CIM objects. An exception (a CMPI
// call, a path, memory) leaves the call; the pass it interrupted runs again
// on the next call.
#pragma once

#include "Logger.h"
#include "TesselonEnclosure.h"
#include "TesselonLogicalDisk.h"
#include "TesselonPhysicalDisk.h"
#include "TesselonZCUArray.h"

#include <vector>

namespace NRX {

// What one monitor call hands the worker, in the order the worker logs it.
// The call empties the current, new, removed, configuration-changed and
// spare-changed lists and the snapshots of the pass before; the two
// path-changed lists it only appends to, so the caller empties them.
struct TesselonChangeLists {
    std::vector<TesselonEnclosure> enclosures;  // all now
    std::vector<TesselonEnclosure> newEnclosures;
    std::vector<TesselonEnclosure> removedEnclosures;
    std::vector<TesselonEnclosure> pathChangedEnclosures;
    std::vector<TesselonLogicalDisk> logicalDisks;  // all now
    std::vector<TesselonLogicalDisk> newLogicalDisks;
    std::vector<TesselonLogicalDisk> removedLogicalDisks;
    std::vector<TesselonPhysicalDisk> physicalDisks;  // all now
    std::vector<TesselonPhysicalDisk> newPhysicalDisks;
    std::vector<TesselonPhysicalDisk> removedPhysicalDisks;
    std::vector<TesselonPhysicalDisk> configChangedPhysicalDisks;
    std::vector<TesselonPhysicalDisk> spareChangedPhysicalDisks;
    std::vector<TesselonPhysicalDisk> pathChangedPhysicalDisks;

    // The physical and logical disks as the pass before left them, with
    // their last paths and last members: the snapshots the monitor
    // compared the fresh lists against. Kept only when it listed the disks
    // afresh; otherwise the current lists are those snapshots themselves.
    bool listedAfresh = false;
    std::vector<TesselonPhysicalDisk> lastPhysicalDisks;
    std::vector<TesselonLogicalDisk> lastLogicalDisks;
    std::vector<TesselonPhysicalDisk> const &previousPhysicalDisks() const
    {
        return listedAfresh ? lastPhysicalDisks : physicalDisks;
    }
    std::vector<TesselonLogicalDisk> const &previousLogicalDisks() const
    {
        return listedAfresh ? lastLogicalDisks : logicalDisks;
    }

    // All thirteen emptied, and the snapshots of the pass before.
    void clear();
};

namespace tesselon {

// The worker's lines for the sizes of the thirteen lists, in their order.
void logChangeListSizes(Logger const &logger, TesselonChangeLists const &lists);

// The worker's array record of a controller: array "1" with the current
// data disks as its last data disks and the current spares as its last
// spares, in list order.
TesselonZCUArray arrayRecord(std::vector<TesselonPhysicalDisk> const &physicalDisks);

}  // namespace tesselon

}  // namespace NRX
