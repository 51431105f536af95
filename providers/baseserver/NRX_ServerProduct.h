// One blade of the multi-partition platform, as a product, described from
// the blade's chassis record.
#pragma once

#include "BaseServerProduct.h"
#include "ComputerSystemMRA.h"

namespace NRX {

class NRX_ServerProduct : public BaseServerProduct {
public:
    NRX_ServerProduct(Logger &logger, std::string const &nameSpace,
                      ComputerSystemMRADataObject const &serverData,
                      ComputerSystemChassisMRADataObject const &bladeRecord);

private:
    Texts texts() const override;

    ComputerSystemMRADataObject _serverData;
    ComputerSystemChassisMRADataObject _bladeRecord;
};

}  // namespace NRX
