// The one collection of every controller's array system; its status is
// the roll-up the worker posts to the computer system.
#pragma once

#include "ManagedObject.h"

#include <string>
#include <vector>

namespace NRX {

class NRX_ZKArraySystem;

class NRX_ZKStorageSpecificCollection : public ManagedInstanceObject {
public:
    NRX_ZKStorageSpecificCollection(Logger &logger, std::string const &nameSpace);

    CmpiCpp::CmpiObjectPath getPath() override;
    // The keys and "GroupOperationalStatus", the stored status.
    CmpiCpp::CmpiInstance getInstance() override;
    // The worker's roll-up of the array systems' statuses; its minimal form
    // keeps the stored status as it is.
    void manageDynamic(bool sendIndications, CmpiCpp::CmpiContext ctx,
                       std::vector<NRX_ZKArraySystem *> arraySystems);

private:
    int _status = 2;
    bool _firstPass = true;
};

}  // namespace NRX
