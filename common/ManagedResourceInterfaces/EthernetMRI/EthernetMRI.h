// libEthernetMRI: an inventory of the host's physical network adapters.
// One EthernetMRI object asked for get_network_data() builds one net_if
// record per NIC from the NIC management library, with the PCI address and
// ids from the PCI inventory; an older path fills records through the
// drivers' device controls, and three checks tell whether an adapter is
// partitioned into several PCI functions.
//
// The PCI inventory (PCIMRI) and the physical-location library are not
// linked in: the process that loads this library must have loaded them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Logger.h"
#include "NRXPhysloc.h"
#include "nicmgmt.h"
#include "vmkmgmt.h"

class PCIMRI;

// Texts of net_if::link_status.
extern const char link_status_text[5][20];

// A PCI function address.
struct pcidev_t {
    int32_t segment;
    int32_t bus;
    int32_t device;
    int32_t function;
};

// One NIC's record. On the 32-bit target the record is packed; here the
// members keep their order and widths but are aligned by the compiler, as
// packed std::string members would sit misaligned.
class net_if {
public:
    explicit net_if(Logger &logger);
    net_if(net_if const &other);
    net_if &operator=(net_if const &other);
    ~net_if();  // leaves sock_desc open: the EthernetMRI object closes its records' nodes

    // Every member but the logger back to its initial value.
    void _init_netif_data();
    // The record on standard output, one item a line.
    void print();

    int32_t sock_desc;  // the device node opened by the older path; -1 when none
    uint32_t n_stats;   // 64-bit statistics the driver reports (older path)
    std::string if_name;
    std::string driver;
    std::string version;
    std::string fw_version;
    std::string bus_info;
    int32_t domain;
    int32_t bus;
    int32_t slot;
    int32_t func;
    int32_t link_status;  // index into link_status_text: 0 unknown, 1 up, 2 down
    uint16_t link_speed;  // Mb/s; 65535 unknown
    uint16_t reserved;
    int8_t duplex;  // 1 full, 0 half, -1 unknown
    uint8_t port_type;  // as the ethtool port field: 0 twisted pair, 3 fibre
    uint8_t auto_neg;
    uint8_t wakeOnLanSupported;
    uint8_t wakeOnLanEnabled;
    uint32_t mtu;
    uint32_t sample_interval;
    uint64_t rx_bytes;
    uint64_t tx_bytes;
    uint64_t rx_packets;
    uint64_t tx_packets;
    uint64_t align_errors;
    uint64_t deferred_tx;
    uint64_t excessive_collisions;
    uint64_t fcs_errors;
    uint64_t int_mac_rx_errors;
    uint64_t int_mac_tx_errors;
    uint64_t late_collisions;
    uint64_t multi_collisions;
    uint64_t single_collisions;
    std::string curr_mac;
    std::string perm_mac;
    uint32_t pci_vendor_id;
    uint32_t pci_device_id;
    std::string pci_name;     // the inventory's second name of the function
    std::string module_name;  // printed; filled by no operation of the library
    Logger logger;
};

class EthernetMRI {
public:
    explicit EthernetMRI(Logger &logger);
    ~EthernetMRI();
    EthernetMRI(EthernetMRI const &) = delete;
    EthernetMRI &operator=(EthernetMRI const &) = delete;

    // Status results: 0 success, 1 failure, unless stated.

    // Rebuilds netIfList and netIfCount from the NIC management library.
    int get_network_data();
    void _init_network_data();
    int _get_interface_list_650(std::vector<std::string> &names);
    int _get_eth_pci_info_650(net_if *pinfo);
    int _get_eth_properties_650(net_if *pinfo);
    int _get_driver_info_650(net_if *pinfo);
    int _get_normal_coalesce_params_info_650(net_if *pinfo);
    int _get_eth_stats_650(net_if *pinfo);
    void _fill_eth_properties_650(net_if *pinfo, NicMgmtProperties *props);

    // The first listed record of that name, or null.
    net_if *_find_interface(std::string name);
    // The listed record after refreshing its properties (the first two) or
    // its counters; null, refreshing nothing, for a name not listed.
    net_if *_get_link_status(std::string name);
    net_if *_get_eth_settings(std::string name);
    net_if *_get_eth_stats(std::string name);

    physloc_t get_dev_loc(pcidev_t const &pcidev);

    // The older path, through the drivers' device controls.
    bool getNetworkNicList();
    int _get_interface_list(std::vector<std::string> &names);
    int _get_socket_desc(net_if *pinfo);  // 0, or -1 when the node cannot be opened
    int _get_driver_info(net_if *pinfo);
    int _get_link_status(net_if *pinfo);
    int _get_eth_settings(net_if *pinfo);
    int _get_coalesce(net_if *pinfo);
    int _get_wol_settings(net_if *pinfo);
    int _get_perm_MAC(net_if *pinfo);
    int _get_curr_MAC(net_if *pinfo);
    int _get_mtu(net_if *pinfo);
    int _get_eth_stats(net_if *pinfo);

    // Partition checks.
    int _getNtXnPartitionInfo(std::string name, unsigned int &partitioned);
    int _getBrcmPartitionInfo(unsigned int deviceId, pcidev_t pcidev, unsigned int &partitioned);
    bool isAdapterPartitioned(pcidev_t pcidev);

    void print();

    // Read directly by callers after get_network_data().
    std::vector<net_if> netIfList;
    int32_t netIfCount;
    std::unique_ptr<PCIMRI> pciMRI;
    bool NicListread;
    std::vector<std::string> ifdevnameNicList;
    Logger logger;
};

// The management-interface signature of a NIC driver's kernel module and its
// kernel-side callbacks, exported for callers; nothing in the library uses them.
extern vmk_MgmtCallbackInfo elxnet_mgmtCallbacks[13];
extern vmk_MgmtApiSignature mgmtSig;
