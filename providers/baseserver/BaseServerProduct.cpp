/*
 * Fills a product's path and instance from the optional texts a derived class supplies, leaving
 * out those that are absent.
 */
#include "BaseServerProduct.h"

#include <utility>

namespace NRX {

namespace {

using Named = std::pair<char const *, std::optional<std::string> const *>;

}  // namespace

CmpiCpp::CmpiObjectPath BaseServerProduct::getPath()
{
    Texts const t = texts();
    CmpiCpp::CmpiObjectPath path = newPath();
    // The pairs point into t, so t must outlive the loop. An empty string still counts as present
    // and becomes a key; nullopt leaves the key out.
    for (Named const &key : {Named{"Vendor", &t.vendor}, Named{"Name", &t.name},
                             Named{"IdentifyingNumber", &t.identifyingNumber},
                             Named{"Version", &t.version}})
        if (*key.second)
            path.addKey(key.first, **key.second);
    return path;
}

CmpiCpp::CmpiInstance BaseServerProduct::getInstance()
{
    // getPath asks for the texts again, so texts() runs twice for one instance.
    Texts const t = texts();
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(baseServerBroker(), getPath());
    for (Named const &property :
         {Named{"Vendor", &t.vendor}, Named{"Name", &t.name}, Named{"SKUNumber", &t.sku},
          Named{"IdentifyingNumber", &t.identifyingNumber}, Named{"Version", &t.version}})
        if (*property.second)
            instance.addProperty(property.first, CmpiCpp::CmpiData(**property.second));
    return instance;
}

}  // namespace NRX
