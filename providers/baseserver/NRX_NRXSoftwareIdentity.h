// The provider set itself as software installed on the server: its name,
// vendor, version and parts, classification and target operating system.
#pragma once

#include "BaseServerObject.h"
#include "ComputerSystemMRA.h"

namespace NRX {

class NRX_NRXSoftwareIdentity : public BaseServerInstance {
public:
    NRX_NRXSoftwareIdentity(Logger &logger, std::string const &nameSpace,
                            ComputerSystemMRADataObject const &data);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;

private:
    ComputerSystemMRADataObject _data;  // only its operating-system type is read
};

}  // namespace NRX
