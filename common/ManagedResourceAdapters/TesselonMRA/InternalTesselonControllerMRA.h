// The entry of the storage-controller data library. The storage provider
// makes one with internalTesselonControllerMRAFactory and walks the host's
// controllers with getFirstData (which discovers them) and getNextData.
// Each controller handed out is registered with the event monitor, refreshed
// once, and its last-seen snapshots are primed for the provider to compare
// against; the entry owns it (and the monitor) for the rest of its life.
//
// getFirstData, getNextData, setDriverInfo and getDriverInfo run in the
// caller's thread, one call at a time. The monitor's reader thread refreshes
// the listed controllers; a new controller's first refresh runs here before
// it joins the list, under the monitor's mutex.
#pragma once

#include "Driverinfo.h"
#include "Logger.h"
#include "TesselonController.h"
#include "TesselonControllerData.h"
#include "TesselonDiscoverer.h"
#include "TesselonEventMonitor.h"

#include <memory>
#include <vector>

class InternalTesselonControllerMRA {
public:
    explicit InternalTesselonControllerMRA(Logger &logger);
    // The monitor goes first (its threads stop), then the controllers.
    virtual ~InternalTesselonControllerMRA();
    InternalTesselonControllerMRA(const InternalTesselonControllerMRA &) = delete;
    InternalTesselonControllerMRA &operator=(const InternalTesselonControllerMRA &) = delete;

    // Discovers the controllers and hands out instance 0, or null.
    TesselonController *getFirstData();
    // The controller of the next instance id, or null at the end.
    TesselonController *getNextData(TesselonController *previous);

    // Whether the event monitor holds unprocessed events for the controller.
    bool controllerNeedsRescan(TesselonController *controller);
    // Refreshes the controller from its current data: 0, or 3 on failure.
    // Not while the monitor's reader may refresh the same controller.
    int rescanController(TesselonController *controller);

    // One more entry of the controllers' driver information: the
    // manufacturer's first word and the model, the driver's name and version.
    void setDriverInfo(TesselonControllerData &data);
    // Replaces `out` with the entries so far; 0.
    int getDriverInfo(std::vector<Driverinfo> &out);

private:
    TesselonController *handOut(int instance, bool first);
    // The last-seen snapshots the consumer compares against.
    void primeSnapshots(TesselonController &controller, bool first);

    Logger _logger;
    TesselonDiscoverer _discoverer;
    std::unique_ptr<TesselonEventMonitor> _monitor;
    std::vector<TesselonController *> _controllers;
    std::vector<Driverinfo> _driverInfo;
};

// A new entry on the logger (the caller deletes it), or null when memory
// runs out.
InternalTesselonControllerMRA *internalTesselonControllerMRAFactory(Logger &logger);
