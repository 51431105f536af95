#include "BaseServerObject.h"

#include "NRXUtil.h"

namespace NRX {

CmpiCpp::CmpiBroker baseServerBroker() { return CmpiCpp::CmpiBroker(NRXUtil::getBroker()); }

template <class Base>
CmpiCpp::CmpiObjectPath BaseServerObject<Base>::newPath() const
{
    CmpiCpp::CmpiObjectPath path =
        CmpiCpp::makeCmpiObjectPath(baseServerBroker(), _nameSpace, _className);
    path.setHost(CmpiCpp::CmpiName(NRXUtil::getHostName()));
    return path;
}

template class BaseServerObject<CmpiManagedInstance>;
template class BaseServerObject<CmpiManagedInstanceAssociation>;

BaseServerAssociation::BaseServerAssociation(Logger &logger, std::string const &nameSpace,
                                             std::string const &className, AssociationEnd first,
                                             AssociationEnd second)
    : BaseServerObject(logger, nameSpace, className),
      _first(std::move(first)),
      _second(std::move(second))
{
}

CmpiCpp::CmpiObjectPath BaseServerAssociation::getPath()
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey(_first.role(), CmpiCpp::CmpiData(_first.path()));
    path.addKey(_second.role(), CmpiCpp::CmpiData(_second.path()));
    return path;
}

CmpiCpp::CmpiInstance BaseServerAssociation::getInstance()
{
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(baseServerBroker(), getPath());
    instance.addProperty(_first.role(), CmpiCpp::CmpiData(_first.path()));
    instance.addProperty(_second.role(), CmpiCpp::CmpiData(_second.path()));
    return instance;
}

CmpiCpp::CmpiObjectPath BaseServerAssociation::getAssociatedPath(CmpiCpp::CmpiObjectPath const &end)
{
    CmpiCpp::CmpiObjectPath first = _first.path();
    if (end == first)
        return _second.path();
    CmpiCpp::CmpiObjectPath second = _second.path();
    if (end == second)
        return first;
    return CmpiCpp::makeCmpiObjectPath(baseServerBroker());
}

}  // namespace NRX
