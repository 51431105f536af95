// What the two product classes share: their keys and properties are the
// same five texts, each present only when the data library delivers it.
#pragma once

#include "BaseServerObject.h"

#include <optional>

namespace NRX {

class BaseServerProduct : public BaseServerInstance {
public:
    // Keys Vendor, Name, IdentifyingNumber, Version, each when present.
    CmpiCpp::CmpiObjectPath getPath() override;
    // Vendor, Name, SKUNumber, IdentifyingNumber, Version, each when present.
    CmpiCpp::CmpiInstance getInstance() override;

protected:
    using BaseServerInstance::BaseServerInstance;

    struct Texts {
        std::optional<std::string> vendor, name, sku, identifyingNumber, version;
    };
    virtual Texts texts() const = 0;

    // A getter's text, or nothing when it reports none.
    template <class Data>
    static std::optional<std::string> present(Data const &data,
                                              int (Data::*getter)(std::string &) const)
    {
        std::string text;
        if ((data.*getter)(text) != 0)
            return std::nullopt;
        return text;
    }
};

}  // namespace NRX
