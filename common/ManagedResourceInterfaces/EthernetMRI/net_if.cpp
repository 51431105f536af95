/*
 * Gives a NIC record its starting values and prints it. The constructor keeps the logger and runs
 * _init_netif_data(), which can be called again on a record in use; copies take every member as it
 * stands and log nothing. The reset and the destructor leave sock_desc unclosed, so the code that
 * opened a descriptor must close it before either runs. print() reads the record alone and asks no
 * driver.
 */
#include "EthernetMRI.h"

#include <cinttypes>
#include <cstdio>

// Indexed by link_status. print() checks the index against a literal 5, so a new row needs that
// bound changed too; row 0 also serves values outside the table.
const char link_status_text[5][20] = {"unknown", "up", "down", "failed", "degraded"};

net_if::net_if(Logger &l) : logger(l)
{
    logger.info("net_if cxtor()");
    _init_netif_data();
}

// A copy holds the same descriptor number as its source, so only one of the two may close it.
net_if::net_if(net_if const &other) = default;
net_if &net_if::operator=(net_if const &other) = default;

net_if::~net_if()
{
    logger.info("net_if dxtor()");
}

void net_if::_init_netif_data()
{
    logger.info("_init_netif_data");
    // -1 means no open node; 0 would be a valid descriptor.
    sock_desc = -1;
    n_stats = 0;
    if_name.clear();
    driver.clear();
    version.clear();
    fw_version.clear();
    bus_info.clear();
    domain = bus = slot = func = 0;
    link_status = 0;
    link_speed = 65535;
    reserved = 0;
    // -1 is unknown, 0 half and 1 full, so the member has to be signed.
    duplex = -1;
    port_type = 0;
    auto_neg = 0;
    wakeOnLanSupported = 0;
    wakeOnLanEnabled = 0;
    mtu = 0;
    sample_interval = 0;
    rx_bytes = tx_bytes = rx_packets = tx_packets = 0;
    align_errors = deferred_tx = excessive_collisions = fcs_errors = 0;
    int_mac_rx_errors = int_mac_tx_errors = 0;
    late_collisions = multi_collisions = single_collisions = 0;
    curr_mac.clear();
    perm_mac.clear();
    pci_vendor_id = 0;
    pci_device_id = 0;
    pci_name.clear();
    module_name.clear();
}

void net_if::print()
{
    // A status no operation sets prints as unknown rather than reading past
    // the table.
    const bool known = link_status >= 0 && link_status < 5;
    std::printf("net_if print()\n");
    std::printf("Number of u64s returned for GSTATS: %" PRIu32 "\n", n_stats);
    std::printf("interface name:  %s\n", if_name.c_str());
    std::printf("driver:          %s\n", driver.c_str());
    std::printf("driver version:  %s\n", version.c_str());
    std::printf("fw version:      %s\n", fw_version.c_str());
    std::printf("bus info string: %s\n", bus_info.c_str());
    std::printf("bus info values: \n");
    std::printf("  domain= %" PRId32 ", bus= %" PRId32 ", slot= %" PRId32 ", func= %" PRId32 "\n", domain, bus,
                slot, func);
    std::printf("Module name: %s\n", module_name.c_str());
    std::printf("Current MAC address:   %s\n", curr_mac.c_str());
    std::printf("Permanent MAC address: %s\n", perm_mac.c_str());
    std::printf("physical link status: %d %s\n", static_cast<int>(link_status),
                link_status_text[known ? link_status : 0]);
    // Only status 2 hides the speed. A freshly reset record has status 0 and so prints 65535 Mb/s.
    if (link_status == 2)
        std::printf("link Speed is UNKNOWN\n");
    else
        std::printf("link Speed is %u Mb/s\n", static_cast<unsigned>(link_speed));
    // Any value but -1 and 0 prints as Full.
    if (duplex == -1)
        std::printf("Duplex is UNKNOWN\n");
    else
        std::printf("Duplex  = %s\n", duplex != 0 ? "Full" : "Half");
    std::printf("port    = %d\n", port_type);
    std::printf("autoneg = %d\n", auto_neg);
    std::printf("wakeOnLanSupported = %d\n", wakeOnLanSupported);
    std::printf("wakeOnLanEnabled   = %d\n", wakeOnLanEnabled);
    std::printf("mtu = %" PRIu32 "\n", mtu);
    std::printf("sample Interval = %" PRIu32 "\n", sample_interval);
    std::printf("Statistics\n");
    // Rows print in table order, and each label brings its own spacing.
    const struct {
        char const *label;
        uint64_t value;
    } counters[] = {
        {"Bytes Received = ", rx_bytes},
        {"Bytes Transmitted = ", tx_bytes},
        {"Packets Received = ", rx_packets},
        {"Packets Transmitted = ", tx_packets},
        {"Alignment Errors = ", align_errors},
        {"Deferred Transmissions = ", deferred_tx},
        {"Excessive Collisions = ", excessive_collisions},
        {"FCS Errors = ", fcs_errors},
        {"Internal MAC Receive Errors = ", int_mac_rx_errors},
        {"Internal MAC Transmit Errors = ", int_mac_tx_errors},
        {"Late Collisions = ", late_collisions},
        {"Multiple Collision Frames = ", multi_collisions},
        {"Single Collision Frames = ", single_collisions},
    };
    for (auto const &c : counters)
        std::printf("%s%" PRIu64 "\n", c.label, c.value);
    std::fflush(stdout);
}
