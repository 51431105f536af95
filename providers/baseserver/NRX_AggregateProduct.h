// The multi-partition platform as a whole, as a product.
#pragma once

#include "BaseServerProduct.h"
#include "ComputerSystemMRA.h"

namespace NRX {

class NRX_AggregateProduct : public BaseServerProduct {
public:
    NRX_AggregateProduct(Logger &logger, std::string const &nameSpace,
                         ComputerSystemMRADataObject const &serverData);

private:
    Texts texts() const override;

    ComputerSystemMRADataObject _serverData;
};

}  // namespace NRX
