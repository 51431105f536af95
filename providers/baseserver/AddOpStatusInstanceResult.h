// The result wrapper of computer-system requests: it adds the status rolled
// up from the other providers' reports to the computer-system instance on
// its way to the CIM server, replacing the instance's own status values.
// Made on the stack for one request, while the provider holds its status
// lock; instances of other classes pass through unchanged.
#pragma once

#include "CmpiCpp.h"

#include <ctime>

namespace NRX {

class AddOpStatusInstanceResult : public CmpiCpp::CmpiInstanceResult {
public:
    // `operationalStatus`: the worst status, then each reported one (uint16);
    // `classNames`: "NRX_ComputerSystem", then each reporting class.
    AddOpStatusInstanceResult(CmpiCpp::CmpiInstanceResult &wrapped,
                              CmpiCpp::CmpiArray const &operationalStatus,
                              CmpiCpp::CmpiArray const &classNames, time_t lastStateChange);
    ~AddOpStatusInstanceResult() override;
    AddOpStatusInstanceResult(AddOpStatusInstanceResult const &) = delete;
    AddOpStatusInstanceResult &operator=(AddOpStatusInstanceResult const &) = delete;

    void deliver(CmpiCpp::CmpiInstance const &instance) override;

private:
    CmpiCpp::CmpiInstanceResult &_wrapped;  // the CIM server's; not owned
    CmpiCpp::CmpiArray _operationalStatus;
    CmpiCpp::CmpiArray _classNames;
    time_t _lastStateChange;
};

}  // namespace NRX
