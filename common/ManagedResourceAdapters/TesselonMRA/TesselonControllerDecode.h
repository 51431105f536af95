// How a controller's data record is read from the controller-level replies
// of a freshly refreshed page: board, ports, identity, cache, battery,
// priorities, encryption and the statuses derived from them. Not part of
// the library's interface.
#pragma once

#include "TesselonControllerData.h"
#include "TesselonControllerPCIInfo.h"
#include "TesselonControllerPrivateData.h"
#include "bmic_layout.h"

#include <string>

// The replies the decode reads, copied out of the page.
struct TesselonControllerReplies {
    bmic_identify_controller_t identify{};
    bmic_posted_write_status_t postedWriteStatus{};
    unsigned char inquiry[TESSELON_INQUIRY_BYTES] = {};
    bmic_sense_subsystem_info_t subsystemInfo{};
    bmic_controller_parameters_t parameters{};
    TesselonControllerPCIInfo pci{};
};

// Sets every field the replies decide in `data`; the others keep the value
// `data` holds. The driver texts are what the refresh learned of the
// controller's driver.
void tesselonDecodeControllerReplies(const TesselonControllerReplies &replies, const std::string &driverName,
                                     const std::string &driverVersion, TesselonControllerData &data);

// The parts of the decode with outside sources or many cases of their own.
// The battery: from the posted-write-status counts and masks, or for a
// controller whose backup power the BMC watches, from the BMC's battery
// sensor and else from the SMBIOS device records.
batteryStatusEnum tesselonBatteryStatus(const bmic_posted_write_status_t &pws);
cacheStateEnum tesselonCacheState(const bmic_posted_write_status_t &pws, const bmic_identify_controller_t &ic);
