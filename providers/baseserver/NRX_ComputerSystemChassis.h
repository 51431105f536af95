// The server's physical package: on an ordinary server one chassis tagged
// "1", described from the computer-system data; on the multi-partition
// platform one per blade, described from the blade's chassis record and
// tagged with its bay number. Its path is the system-wide chassis path.
#pragma once

#include "BaseServerObject.h"
#include "ComputerSystemMRA.h"

namespace NRX {

class NRX_ComputerSystemChassis : public BaseServerInstance {
public:
    // On an ordinary server `blade` is a record nobody filled.
    NRX_ComputerSystemChassis(Logger &logger, std::string const &nameSpace,
                              ComputerSystemChassisMRADataObject const &blade,
                              ComputerSystemMRADataObject const &data);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;

private:
    bool multiPartition() const;
    // The blade's bay number as text; false when it has no OEM information.
    bool bayTag(std::string &tag, unsigned int &oem) const;
    void addBladeProperties(CmpiCpp::CmpiInstance &instance);
    void addSystemProperties(CmpiCpp::CmpiInstance &instance);

    ComputerSystemMRADataObject _data;
    ComputerSystemChassisMRADataObject _blade;
};

}  // namespace NRX
