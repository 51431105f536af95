// The one collection of every controller's array system; its status is the
// worst of theirs, which the worker posts to the computer system.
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
    // The key, the consolidated texts and the stored status with its text.
    CmpiCpp::CmpiInstance getInstance() override;
    // The worker's roll-up of the array systems' stored statuses: 2 and 3
    // count as they are, anything else as 6; the worst is kept. A change is
    // logged (the first one as "bad"); the "Send " lines are log lines only.
    // The context is not used.
    void manageDynamic(bool sendIndications, CmpiCpp::CmpiContext ctx,
                       std::vector<NRX_ZKArraySystem *> arraySystems);

    int getStatus() const { return _status; }

private:
    bool _firstChange = true;
    int _status = 2;
};

}  // namespace NRX
