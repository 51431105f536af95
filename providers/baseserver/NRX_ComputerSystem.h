// The server itself: the one NRX_ComputerSystem instance, keyed by the host
// name, built from a copy of the computer-system data and the host's LED
// records. Its path is the system-wide path of the computer system.
#pragma once

#include "BaseServerObject.h"
#include "ComputerSystemMRA.h"

namespace NRX {

class NRX_ComputerSystem : public BaseServerInstance {
public:
    // `mra` (may be null) is owned by the provider; it refreshes the copy.
    NRX_ComputerSystem(Logger &logger, std::string const &nameSpace,
                       ComputerSystemMRADataObject const &data, ComputerSystemMRA *mra);

    CmpiCpp::CmpiObjectPath getPath() override;
    // Refreshes the data copy in place before its solution properties.
    CmpiCpp::CmpiInstance getInstance() override;

private:
    ComputerSystemMRADataObject _data;
    ComputerSystemMRA *_mra;
};

}  // namespace NRX
