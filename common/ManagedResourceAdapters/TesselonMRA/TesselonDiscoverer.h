// Finds the host's controllers through the command library: the supported
// boards go to its whitelist, then the native driver's controllers are
// listed behind the software-RAID driver's, or, without the native driver,
// the legacy driver's. Every controller found is one address, in discovery
// order; its position is the controller's instance id. The list only grows:
// another discovery appends what it finds behind the earlier addresses.
#pragma once

#include "Logger.h"
#include "TesselonControllerAddress.h"

#include <vector>

struct bmic_controller_list_t;

class TesselonDiscoverer {
public:
    explicit TesselonDiscoverer(Logger &logger);
    // Frees the command library's whitelist.
    virtual ~TesselonDiscoverer();
    TesselonDiscoverer(const TesselonDiscoverer &) = delete;
    TesselonDiscoverer &operator=(const TesselonDiscoverer &) = delete;

    // 0 when this call listed at least one controller, else the status of
    // the last discovery call made.
    int discover();

    // Of the address at `index`; null, null, -1 and -1 for an index outside
    // the list.
    const unsigned char *get_controller_lunaddress(int index) const;
    const char *get_controller_devicenode(int index) const;
    int get_controller_slot(int index) const;
    int get_controller_type(int index) const;

private:
    const TesselonControllerAddress *at(int index) const;
    void append(const bmic_controller_list_t *entries, int type);

    Logger _logger;
    std::vector<TesselonControllerAddress> _addresses;
};
