/*
 * Builds the CMPI arrays, paths and instances that the base server's classes hand out. Paths start
 * from newPath, which sets namespace, class and host; an association then adds its two ends as
 * keys, and its instance repeats them as properties. The ends are asked for their paths on each
 * call, so an association keeps no finished path here.
 */
#include "BaseServerObject.h"

#include "NRXUtil.h"

namespace NRX {

CmpiCpp::CmpiBroker baseServerBroker() { return CmpiCpp::CmpiBroker(NRXUtil::getBroker()); }

namespace {

// The caller must pair T with the matching type, as the array is created for type while the
// elements are built from T. An empty list gives an array of size 0.
template <class T>
CmpiCpp::CmpiArray arrayOf(std::initializer_list<T> items, CMPIType type)
{
    CmpiCpp::CmpiArray array = CmpiCpp::makeCmpiArray(
        baseServerBroker(), static_cast<unsigned int>(items.size()), type);
    unsigned int i = 0;
    for (T const &item : items)
        array.setElementAt(i++, CmpiCpp::CmpiData(item));
    return array;
}

}  // namespace

CmpiCpp::CmpiArray stringArray(std::initializer_list<std::string> items)
{
    return arrayOf(items, CMPI_string);
}

CmpiCpp::CmpiArray uint16Array(std::initializer_list<unsigned short> items)
{
    return arrayOf(items, CMPI_uint16);
}

template <class Base>
CmpiCpp::CmpiObjectPath BaseServerObject<Base>::newPath() const
{
    CmpiCpp::CmpiObjectPath path =
        CmpiCpp::makeCmpiObjectPath(baseServerBroker(), _nameSpace, _className);
    path.setHost(CmpiCpp::CmpiName(NRXUtil::getHostName()));
    return path;
}

// The template's body is in this source file, so other files can link against it just for the
// bases instantiated here.
template class BaseServerObject<CmpiManagedInstance>;
template class BaseServerObject<CmpiManagedInstanceAssociation>;

BaseServerAssociation::BaseServerAssociation(Logger const &logger, std::string const &nameSpace,
                                             std::string const &className, AssociationEnd first,
                                             AssociationEnd second, EntryLog entryLog)
    : BaseServerObject(logger, nameSpace, className),
      _first(std::move(first)),
      _second(std::move(second)),
      _entryLog(entryLog)
{
}

void BaseServerAssociation::entered(char const *operation) const
{
    if (_entryLog == EntryLog::Logged)
        _logger.info("%s()", operation);
}

CmpiCpp::CmpiObjectPath BaseServerAssociation::getPath()
{
    entered("getPath");
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey(_first.role(), CmpiCpp::CmpiData(_first.path()));
    path.addKey(_second.role(), CmpiCpp::CmpiData(_second.path()));
    return path;
}

CmpiCpp::CmpiInstance BaseServerAssociation::getInstance()
{
    entered("getInstance");
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(baseServerBroker(), getPath());
    instance.addProperty(_first.role(), CmpiCpp::CmpiData(_first.path()));
    instance.addProperty(_second.role(), CmpiCpp::CmpiData(_second.path()));
    return instance;
}

// The ends are compared in order, and the second path is built only when the first did not match.
// A path that is neither end gives an object path made from the broker alone, not an error.
CmpiCpp::CmpiObjectPath BaseServerAssociation::getAssociatedPath(CmpiCpp::CmpiObjectPath const &end)
{
    entered("getAssociatedPath");
    CmpiCpp::CmpiObjectPath first = _first.path();
    if (end == first)
        return _second.path();
    CmpiCpp::CmpiObjectPath second = _second.path();
    if (end == second)
        return first;
    return CmpiCpp::makeCmpiObjectPath(baseServerBroker());
}

}  // namespace NRX
