// One system firmware image of the server, from a copy of its record in
// the system-firmware data library, numbered from 1 in delivery order.
#pragma once

#include "BaseServerObject.h"
#include "SFWMRA.h"

namespace NRX {

class NRX_SystemFirmware : public BaseServerInstance {
public:
    NRX_SystemFirmware(Logger const &logger, std::string const &nameSpace,
                       SFWMRADataObject const &record, int const &index);

    // Both log their names on entry.
    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;

private:
    std::string instanceID() const;

    SFWMRADataObject _record;
    int _index;
};

}  // namespace NRX
