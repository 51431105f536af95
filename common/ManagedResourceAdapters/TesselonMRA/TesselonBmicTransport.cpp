/*
 * Sends each controller query down one of two routes: the native driver's calls, addressed by
 * management handle and slot, or the device node's calls, addressed by file descriptor and LUN
 * address. The two factories fix the route and its address, and the query methods then choose by
 * _native and return the library's result unchanged, so callers need not know the route. The free
 * functions and small owner types below wrap what is not tied to one controller: driver texts, the
 * board whitelist, the native handle and the discovered lists.
 */
#include "TesselonBmicTransport.h"

#include "qvbmic.h"

#include <cstring>

namespace {

constexpr int kStandardInquiry = 0;
constexpr int kStatisticsPage = 0;
// The driver-information calls below get no buffer sizes, so these two must cover what the library
// writes. They are also part of driverTexts' parameter types: a buffer of another size does not
// compile.
constexpr std::size_t kDriverNameBytes = 16;
constexpr std::size_t kDriverVersionBytes = 64;

// Texts of fixed buffers that a driver may fill to the last byte.
void driverTexts(const char (&name)[kDriverNameBytes], const char (&version)[kDriverVersionBytes],
                 std::string &nameOut, std::string &versionOut)
{
    // The length is bounded by the array, so a name filling all 16 bytes without a terminator
    // gives 16 characters instead of a read past the end.
    nameOut.assign(name, strnlen(name, sizeof name));
    versionOut.assign(version, strnlen(version, sizeof version));
}

}  // namespace

TesselonBmicTransport TesselonBmicTransport::deviceNode(const char *node, int fd, const uint8_t *lun)
{
    // _native keeps its default here, and the queries take the descriptor route only if that
    // default is false. The descriptor is supplied by the caller, not opened here.
    TesselonBmicTransport t;
    t._node = node;
    t._fd = fd;
    t._lun = lun;
    return t;
}

TesselonBmicTransport TesselonBmicTransport::native(vmk_MgmtUserHandle handle, int slot)
{
    // Only handle and slot are set; the native branches below use nothing else of the transport.
    TesselonBmicTransport t;
    t._native = true;
    t._handle = handle;
    t._slot = slot;
    return t;
}

int TesselonBmicTransport::getPciInfo(bmic_pci_info_t *info) const
{
    // The one query whose device-node form needs no LUN address: the descriptor alone is enough.
    return _native ? bmic_nqvzk_get_pci_info(_handle, _slot, info) : bmic_get_pci_info(_fd, info);
}

int TesselonBmicTransport::identifyController(bmic_identify_controller_t *reply, tesselon_error_info_t *error) const
{
    // The pattern of the queries that follow: same reply and error buffers, same meaning of the
    // result, only the addressing differs. A query added for one route needs its counterpart or an
    // explicit refusal for the other.
    return _native ? bmic_nqvzk_identify_controller(_handle, _slot, reply, error)
                   : bmic_identify_controller(_fd, _lun, reply, error);
}

int TesselonBmicTransport::postedWriteStatus(bmic_posted_write_status_t *reply, tesselon_error_info_t *error) const
{
    return _native ? bmic_nqvzk_posted_write_status(_handle, _slot, reply, error)
                   : bmic_posted_write_status(_fd, _lun, reply, error);
}

int TesselonBmicTransport::senseSubsystemInfo(bmic_sense_subsystem_info_t *reply,
                                              tesselon_error_info_t *error) const
{
    return _native ? bmic_nqvzk_sense_subsystem_info(_handle, _slot, reply, error)
                   : bmic_sense_subsystem_info(_fd, _lun, reply, error);
}

int TesselonBmicTransport::senseControllerParameters(bmic_controller_parameters_t *reply,
                                                     tesselon_error_info_t *error) const
{
    return _native ? bmic_nqvzk_sense_controller_parameters(_handle, _slot, reply, error)
                   : bmic_sense_controller_parameters(_fd, _lun, reply, error);
}

int TesselonBmicTransport::inquiry(void *reply, int length, tesselon_error_info_t *error) const
{
    // Both routes ask for the same inquiry page; the caller's length must not exceed the reply
    // buffer, which arrives here as an untyped pointer.
    return _native ? bmic_nqvzk_inquiry(_handle, _slot, kStandardInquiry, reply, length, error)
                   : bmic_inquiry(_fd, _lun, kStandardInquiry, reply, length, error);
}

int TesselonBmicTransport::senseEraseProgress(bmic_sense_erase_progress_t *reply,
                                              tesselon_error_info_t *error) const
{
    return _native ? bmic_nqvzk_sense_erase_progress(_handle, _slot, reply, error)
                   : bmic_sense_erase_progress(_fd, _lun, reply, error);
}

int TesselonBmicTransport::senseConfiguration(int number, bmic_sense_configuration_t *reply,
                                              tesselon_error_info_t *error) const
{
    return _native ? bmic_nqvzk_sense_configuration(_handle, _slot, number, reply, error)
                   : bmic_sense_configuration(_fd, _lun, number, reply, error);
}

int TesselonBmicTransport::identifyLogicalDrive(int number, bmic_identify_logical_drive_t *reply,
                                                tesselon_error_info_t *error) const
{
    return _native ? bmic_nqvzk_identify_logical_drive(_handle, _slot, number, reply, error)
                   : bmic_identify_logical_drive(_fd, _lun, number, reply, error);
}

int TesselonBmicTransport::logicalDriveStatus(int number, bmic_identify_logical_drive_status_t **reply,
                                              uint32_t *size, tesselon_error_info_t *error) const
{
    // Unlike the fixed-size replies, this one is allocated by the library and returned through
    // reply, with its length in size. Nothing here frees it, so that is left to the caller.
    return _native ? bmic_nqvzk_identify_logical_drive_status_alloc(_handle, _slot, number, reply, size, error)
                   : bmic_identify_logical_drive_status_alloc(_fd, _lun, number, reply, size, error);
}

int TesselonBmicTransport::parityGroups(int number, void **data, uint16_t *size, tesselon_error_info_t *error) const
{
    // Also allocated by the library and handed to the caller, as a block without a type whose
    // length is in size.
    return _native ? bmic_nqvzk_allocate_and_get_mirror_drive_pairs_and_parity_drive_groups(_handle, _slot, number,
                                                                                            data, size, error)
                   : bmic_allocate_and_get_mirror_drive_pairs_and_parity_drive_groups(_fd, _lun, number, data,
                                                                                      size, error);
}

void TesselonBmicTransport::logicalDriveOsName(int number, char *name) const
{
    // The native route has no counterpart and leaves name as it was, and there is no result to
    // tell, so the caller should put an empty string there beforehand.
    if (!_native)
        bmic_logical_drive_os_name(_fd, _node, _lun, number, name);
}

int TesselonBmicTransport::identifyPhysicalDevice(int drive, bmic_identify_physical_device_t *reply,
                                                  tesselon_error_info_t *error) const
{
    return _native ? bmic_nqvzk_identify_physical_device(_handle, _slot, drive, reply, error)
                   : bmic_identify_physical_device(_fd, _lun, drive, reply, error);
}

int TesselonBmicTransport::senseStatistics(int drive, bmic_monitor_performance_statistics_t *reply,
                                           tesselon_error_info_t *error) const
{
    // Both routes ask for the same statistics page, so the replies can be read alike.
    return _native ? bmic_nqvzk_sense_monitor_and_performance_statistics(_handle, _slot, drive, kStatisticsPage,
                                                                         reply, error)
                   : bmic_sense_monitor_and_performance_statistics(_fd, _lun, drive, kStatisticsPage, reply,
                                                                   error);
}

int TesselonBmicTransport::senseBusParameters(int box, bmic_sense_bus_parameters_t *reply,
                                              tesselon_error_info_t *error) const
{
    uint32_t word = 0;
    // The box number has to be packed into a word before the query. The range is tested first, so
    // 255 is passed on while 256 or -1 ends here with -1, reply and error untouched.
    if (box < 0 || box > 255 || bmic_sense_bus_parameters_init_sas_box_index(&word, box) != 0)
        return -1;
    return _native ? bmic_nqvzk_sense_bus_parameters(_handle, _slot, word, reply, error)
                   : bmic_sense_bus_parameters(_fd, _lun, word, reply, error);
}

int TesselonBmicTransport::stopBlinking() const
{
    // Blinking is offered on the device-node route only; a native transport answers -1 without
    // contacting the controller.
    return _native ? -1 : bmic_stop_blinking_drives(_fd, _lun);
}

int TesselonBmicTransport::blinkDriveSet(const uint8_t *set, int setSize, unsigned duration) const
{
    // As with stopBlinking, -1 on a native transport means not supported here, not that a drive
    // failed to respond.
    return _native ? -1 : bmic_blink_physical_drive_set(_fd, _lun, set, setSize, duration);
}

// Opens the management handle for as long as this object lives; transports made from the handle
// must not be used after it.
TesselonNativeHandle::TesselonNativeHandle() : _handle(init_nqvzk()) {}

TesselonNativeHandle::~TesselonNativeHandle()
{
    // Opening may have yielded no handle, and then there is nothing to destroy.
    if (_handle)
        vmk_MgmtUserDestroy(_handle);
}

void tesselonIdentifyDriverInfo(vmk_MgmtUserHandle handle, std::string &name, std::string &version)
{
    // Zeroed first, so a call that writes nothing gives two empty strings instead of leftover
    // memory.
    char nameBuffer[kDriverNameBytes] = {};
    char versionBuffer[kDriverVersionBytes] = {};
    bmic_nqvzk_identify_driver_info(handle, nameBuffer, versionBuffer);
    driverTexts(nameBuffer, versionBuffer, name, version);
}

void tesselonIdentifyDriverInfo(uint32_t pciWord, std::string &name, std::string &version)
{
    // Same steps as the overload above, but the driver is found by the controller's PCI word
    // instead of a management handle.
    char nameBuffer[kDriverNameBytes] = {};
    char versionBuffer[kDriverVersionBytes] = {};
    bmic_identify_driver_info(pciWord, nameBuffer, versionBuffer);
    driverTexts(nameBuffer, versionBuffer, name, version);
}

void tesselonWhitelistBoard(uint32_t boardID, const char *model, int length)
{
    // The whitelist is kept inside the library and not in a transport, so an added board stays
    // until tesselonFreeWhitelist is called.
    bmic_whitelist_add_board(boardID, model, length);
}

void tesselonFreeWhitelist()
{
    bmic_free_whitelist();
}

TesselonControllerList::~TesselonControllerList()
{
    // The head stays null when no discovery filled the list, so a list can be declared first and
    // dropped unused.
    if (_head)
        bmic_free_controller_list(_head);
}

int tesselonDiscoverLegacyControllers(TesselonControllerList &list)
{
    // The library writes the head straight into the list object, whose destructor then frees the
    // whole chain; the caller must not keep entries beyond the list's life.
    return bmic_discover_controllers(&list._head);
}

int tesselonDiscoverSoftwareRaidControllers(TesselonControllerList &list)
{
    return bmic_qvdzk_discover_controllers(&list._head);
}

int tesselonDiscoverNativeControllers(vmk_MgmtUserHandle handle, TesselonControllerList &list)
{
    // The native call demands an error block, but its content is dropped here: the caller learns
    // of a failure only through the returned status.
    tesselon_error_info_t error{};
    return bmic_nqvzk_discover_controllers(handle, &list._head, &error);
}
