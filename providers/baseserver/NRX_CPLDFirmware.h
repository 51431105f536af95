// The firmware of one of the server's programmable logic devices, named
// from its position in the reported version list, the backplane flag and
// the server's product name.
#pragma once

#include "BaseServerObject.h"

namespace NRX {

class NRX_CPLDFirmware : public BaseServerInstance {
public:
    // `qzChassisCPLD`: the versions are those of a QZ chassis's backplane
    // CPLDs rather than the system's own.
    NRX_CPLDFirmware(Logger const &logger, std::string const &nameSpace,
                     std::string const &cpldVersion, unsigned index, bool qzChassisCPLD,
                     std::string const &productName);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;

private:
    std::string instanceID() const;
    // The device's name without its index.
    std::string prefix() const;
    std::string indexSuffix() const;

    std::string _cpldVersion;
    unsigned _index;
    bool _qzChassisCPLD;
    std::string _productName;
};

}  // namespace NRX
