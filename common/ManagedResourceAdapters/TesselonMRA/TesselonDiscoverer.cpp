/*
 * Keeps a growing list of controller addresses and hands out their fields by index. discover()
 * registers the board table with the command library, then runs the listing calls that fit the
 * host, and append() turns each linked-list entry into one address. The getters go through at(),
 * which answers null outside the list, so they need no range check of their own.
 */
#include "TesselonDiscoverer.h"

#include "TesselonBmicTransport.h"
#include "TesselonBoardIDs.h"

#include <cstring>

TesselonDiscoverer::TesselonDiscoverer(Logger &logger) : _logger(logger) {}

TesselonDiscoverer::~TesselonDiscoverer()
{
    tesselonFreeWhitelist();
}

int TesselonDiscoverer::discover()
{
    // A row whose boardID is 0 ends the walk, so it must stay the table's last row.
    for (int row = 0; TesselonBoardIDs[row].boardID != 0; ++row) {
        const TesselonBoardID &board = TesselonBoardIDs[row];
        tesselonWhitelistBoard(board.boardID, board.whitelistModel,
                               static_cast<int>(std::strlen(board.whitelistModel)));
    }

    TesselonNativeHandle handle;
    TesselonControllerList deviceNodeList, nativeList;
    if (handle.get()) {
        tesselonDiscoverSoftwareRaidControllers(deviceNodeList);
        int status = tesselonDiscoverNativeControllers(handle.get(), nativeList);
        // The native call's status counts only when both lists are empty: one software-RAID
        // controller found and a failed native call still end in 0.
        if (deviceNodeList.empty() && nativeList.empty())
            return status;
    } else {
        int status = tesselonDiscoverLegacyControllers(deviceNodeList);
        if (deviceNodeList.empty())
            return status;
    }
    // Two device-node entries and one native entry take positions 0, 1 and 2 on a first call. On
    // the legacy path nativeList is empty, so its append adds nothing.
    append(deviceNodeList.head(), TESSELON_ADDRESS_DEVICE_NODE);
    append(nativeList.head(), TESSELON_ADDRESS_NATIVE);
    return 0;
}

// The entry's node is read only within its field (set_device_node takes
// at most 1023 characters), so a node that fills the field is cut there.
void TesselonDiscoverer::append(const bmic_controller_list_t *entries, int type)
{
    for (const bmic_controller_list_t *e = entries; e != nullptr; e = e->next) {
        TesselonControllerAddress address(_logger);
        address.set_lunaddress(e->lun_address);
        address.set_device_node(e->device_node);
        address.set_slot(static_cast<int32_t>(e->slot));
        address.set_type(type);
        _addresses.push_back(address);
    }
}

const TesselonControllerAddress *TesselonDiscoverer::at(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= _addresses.size())
        return nullptr;
    // This points into the vector, so a later discover() that grows the list can invalidate it.
    return &_addresses[static_cast<std::size_t>(index)];
}

const unsigned char *TesselonDiscoverer::get_controller_lunaddress(int index) const
{
    const TesselonControllerAddress *a = at(index);
    return a ? a->get_lunaddress() : nullptr;
}

const char *TesselonDiscoverer::get_controller_devicenode(int index) const
{
    const TesselonControllerAddress *a = at(index);
    return a ? a->get_device_node() : nullptr;
}

int TesselonDiscoverer::get_controller_slot(int index) const
{
    const TesselonControllerAddress *a = at(index);
    return a ? a->get_slot() : TESSELON_ADDRESS_NOT_SET;
}

int TesselonDiscoverer::get_controller_type(int index) const
{
    const TesselonControllerAddress *a = at(index);
    return a ? a->get_type() : TESSELON_ADDRESS_NOT_SET;
}
