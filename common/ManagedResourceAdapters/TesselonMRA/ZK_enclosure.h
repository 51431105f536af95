// The sense-bus-parameters reply of one drive enclosure (box) exactly as
// the controller gave it, refreshed on every refresh and decoded on demand.
// A record lives in a private-data page (TesselonControllerPrivateData).
#pragma once

#include "TesselonEnclosure.h"
#include "TesselonPhysicalPath.h"
#include "bmic_layout.h"
#include "vmkmgmt.h"

#include <cstdint>
#include <string>
#include <vector>

class TesselonBmicTransport;
class TesselonControllerPrivateData;

inline constexpr uint32_t ZK_BOX_NOT_SET = 0xFFFFFFFFu;

class ZK_enclosure {
public:
    ZK_enclosure();
    explicit ZK_enclosure(TesselonControllerPrivateData *page);
    ZK_enclosure(TesselonControllerPrivateData *page, uint32_t box);
    // Everything, the page binding included.
    ZK_enclosure(const ZK_enclosure &other);
    ZK_enclosure &operator=(const ZK_enclosure &other);
    virtual ~ZK_enclosure();

    void set_host_ctlrptr(TesselonControllerPrivateData *page) { _page = page; }

    // 0, or -1 when the command fails or no enclosure (no drive bay) is at
    // the box. `previous` (may be null) is the box's record of the last
    // refresh, whose reply stands in for a short answer.
    int update_all(int fd, const unsigned char *lun, bool rescan, const ZK_enclosure *previous);
    int update_all(vmk_MgmtUserHandle handle, int slot, bool rescan, const ZK_enclosure *previous);

    // The box index the record was made for.
    uint32_t getEnclosureBoxNumber() const { return _box; }
    unsigned int getBoxNumber() const;
    unsigned int getDriveBays() const;
    std::string getManufacturer() const;
    std::string getModel() const;
    std::string getFWVersion() const;
    // The letters and digits of the serial-number field, in order.
    std::string getSerialNumber() const;
    std::vector<std::string> getZKPorts() const;
    EnclosureFanStatusTypeEnum getFanStatus() const;
    EnclosurePowerSupplyStatusTypeEnum getPowerSupplyStatus() const;
    EnclosureTempSensorStatusTypeEnum getTempSensorStatus() const;
    std::vector<TesselonPhysicalPath> getPaths() const;

private:
    friend class TesselonControllerPrivateData;

    int _update_all(const TesselonBmicTransport &transport, const ZK_enclosure *previous);

    uint32_t _box;
    bmic_sense_bus_parameters_t _reply;
    TesselonControllerPrivateData *_page;
};
