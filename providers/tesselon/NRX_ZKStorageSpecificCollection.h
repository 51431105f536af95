// The one collection of every controller's array system; its status is
// the roll-up the worker posts to the computer system.
#pragma once

#include "ManagedObject.h"

#include <string>

namespace NRX {

class NRX_ZKStorageSpecificCollection : public ManagedInstanceObject {
public:
    NRX_ZKStorageSpecificCollection(Logger &logger, std::string const &nameSpace);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override { return keyedInstance(getPath()); }

private:
    int _status = 2;
    bool _firstPass = true;
};

}  // namespace NRX
