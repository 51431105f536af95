// Inside the change monitor: what its three stages share. The state of one
// call, the alert texts several alerts carry, the tables that choose an
// alert from a status, and one send per sender kind (each logs "Send
// Indication" first; event 0 sends and logs nothing).
#pragma once

#include "CmpiCpp.h"
#include "Logger.h"
#include "TesselonChangeMonitor.h"
#include "TesselonController.h"
#include "TesselonControllerData.h"
#include "TesselonDiskDriveIndicationSender.h"
#include "TesselonEnclosure.h"
#include "TesselonLogicalDisk.h"
#include "TesselonPhysicalDisk.h"

#include <string>
#include <vector>

namespace NRX::tesselon {

// One monitor call as its stages see it.
struct MonitorCall {
    Logger &logger;
    int controllerIndex;
    TesselonController &controller;
    bool indicationsEnabled;
    CmpiCpp::CmpiContext const &context;
    // The last-seen controller data and its serial number as the
    // controller-data pass read them at its start; the disk-vector pass
    // builds its paths and log lines from them.
    TesselonControllerData lastData;
    std::string serial;
};

// ---- stages

void firstStatusCheck(MonitorCall &call);
void controllerDataPass(MonitorCall &call);
void diskVectorPass(MonitorCall &call, TesselonChangeLists &lists);

// ---- reading the controller data

// A value of the record through its getter; the type's zero (or an empty
// text) when the getter fails.
template <class T>
T value(TesselonControllerData const &data, int (TesselonControllerData::*getter)(T &) const)
{
    T out{};
    if ((data.*getter)(out) != 0)
        out = T{};
    return out;
}

// ---- alert texts

// "<model> in Slot <n>": the model "Tesselon" when unknown, the slot
// "Unknown" when it cannot be read.
std::string controllerLocationText(TesselonControllerData const &data);

struct ControllerTexts {
    std::string serialNumber, firmwareVersion, manufacturer, model, cacheSerialNumber;
    unsigned int cacheSizeInBytes = 0;
    unsigned short cacheState = 0;
    int slot = 0;  // 0 when unknown
    std::string location;
};
ControllerTexts controllerTexts(TesselonControllerData const &data);
// The text form of the array controller's path.
std::string controllerPathText(TesselonControllerData const &data, int controllerIndex);

// "Logical Volume <number + 1> (<fault tolerance>)".
std::string volumeLocationText(TesselonLogicalDisk const &disk);

struct DiskTexts {
    std::string firmware, location, physicalLocation, controllerLocation, serialNumber, model;
    unsigned short interfaceType = 0, lastFailureReason = 0;
    std::string lastFailureReasonText;
    int driveIndex = 0;  // enclosure box number times 65536 plus bay
    int boxNumber = 0;   // the enclosure box number
};
DiskTexts diskTexts(TesselonPhysicalDisk const &disk, std::string const &controllerLocation);

struct EnclosureTexts {
    std::string location, controllerLocation, serialNumber, model, manufacturer, path;
    int boxNumber = 0;  // the enclosure box number
};
EnclosureTexts enclosureTexts(TesselonEnclosure const &enclosure, int controllerIndex,
                              std::string const &controllerLocation);

// ---- alert tables

struct VolumeAlert {
    unsigned int event = 0;              // 0: no alert
    std::vector<unsigned int> current;   // the alert's current operational status
};
// The alert of a logical disk now in `status`.
VolumeAlert volumeAlert(TesselonLogicalDiskStatusEnum status);
// The operational status a logical disk had in `status`.
std::vector<unsigned int> previousVolumeStatus(TesselonLogicalDiskStatusEnum status);
// The alert of a physical disk in `status`: as first seen, or on a change to it.
unsigned int diskStatusEvent(TesselonPhysicalDiskStatusEnum status, bool firstSeen);
unsigned int ssdWearEvent(TesselonPhysicalDiskSSDWearStatusEnum status);

// ---- sends

void sendControllerAlert(MonitorCall const &call, unsigned int event, ControllerTexts const &texts,
                         char const *failureDescription, std::string const &path);
void sendArrayAlert(MonitorCall const &call, unsigned int event, ControllerTexts const &texts,
                    char const *failureDescription, std::string const &path);
void sendDiskAlert(MonitorCall const &call, TesselonDiskDriveIndicationSender &sender,
                   unsigned int event, unsigned short previous, unsigned short current,
                   DiskTexts const &texts, char const *failureDescription, std::string const &path);

// Logs "Send Indication <event>"; false, with nothing logged, for event 0.
bool announce(MonitorCall const &call, unsigned int event);

}  // namespace NRX::tesselon
