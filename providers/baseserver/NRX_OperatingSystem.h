// The hypervisor as the server's operating system: one NRX_OperatingSystem
// instance, built from a copy of the computer-system data that carries the
// hypervisor's own caption and last boot time.
#pragma once

#include "BaseServerObject.h"
#include "ComputerSystemMRA.h"

namespace NRX {

class NRX_OperatingSystem : public BaseServerInstance {
public:
    NRX_OperatingSystem(Logger &logger, std::string const &nameSpace,
                        ComputerSystemMRADataObject const &data);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;

    // The CIM OSType of the data's operating-system kind, 0 when unknown.
    static unsigned short cimOSType(ComputerSystemMRADataObject const &data);

private:
    ComputerSystemMRADataObject _data;
};

}  // namespace NRX
