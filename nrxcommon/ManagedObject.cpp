/*
 * Builds the CIM paths, instances and arrays shared by managed objects, all through the broker
 * from NRXUtil. An association asks its two ends for their paths on each call, combines them into
 * its own path under the two role names, and finds the opposite end by comparing paths. Its ends
 * may be redirected only until it is handed to the collection, which reads them at that point.
 */
#include "ManagedObject.h"

#include "NRXUtil.h"

namespace NRX {

CmpiCpp::CmpiBroker managedObjectBroker() { return CmpiCpp::CmpiBroker(NRXUtil::getBroker()); }

namespace {

// `type` must be the CMPI type that CmpiData gives a T, since the array is created with one and
// filled with the other. The size is fixed at creation; an empty list gives an array without
// elements.
template <class T>
CmpiCpp::CmpiArray arrayOf(std::initializer_list<T> items, CMPIType type)
{
    CmpiCpp::CmpiArray array = CmpiCpp::makeCmpiArray(
        managedObjectBroker(), static_cast<unsigned int>(items.size()), type);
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

// The host is set because it takes part in path comparison and in the index's path hash.
template <class Base>
CmpiCpp::CmpiObjectPath ManagedObject<Base>::newPath() const
{
    CmpiCpp::CmpiObjectPath path =
        CmpiCpp::makeCmpiObjectPath(managedObjectBroker(), _nameSpace, _className);
    path.setHost(CmpiCpp::CmpiName(NRXUtil::getHostName()));
    return path;
}

// Reads the keys from `path`, so they must have been added before the call; a path without keys
// gives an instance to which no property is added.
template <class Base>
CmpiCpp::CmpiInstance ManagedObject<Base>::keyedInstance(CmpiCpp::CmpiObjectPath const &path)
{
    CmpiCpp::CmpiInstance instance = CmpiCpp::makeCmpiInstance(managedObjectBroker(), path);
    for (unsigned int i = 0; i < path.getKeyCount(); ++i) {
        std::pair<CmpiCpp::CmpiName, CmpiCpp::CmpiData> key = path.getKeyAt(i);
        instance.addProperty(key.first, key.second);
    }
    return instance;
}

// The member templates are defined only in this source, so a further Base needs its own line here
// or its users fail to link.
template class ManagedObject<CmpiManagedInstance>;
template class ManagedObject<CmpiManagedInstanceAssociation>;
template class ManagedObject<CmpiManagedInstanceMultiAssociation>;

ManagedAssociation::ManagedAssociation(Logger const &logger, std::string const &nameSpace,
                                       std::string const &className, AssociationEnd first,
                                       AssociationEnd second, EntryLog entryLog)
    : ManagedObject(logger, nameSpace, className),
      _first(std::move(first)),
      _second(std::move(second)),
      _entryLog(entryLog)
{
}

void ManagedAssociation::entered(char const *operation) const
{
    if (_entryLog == EntryLog::Logged)
        _logger.info("%s()", operation);
}

CmpiCpp::CmpiObjectPath ManagedAssociation::pathOf(CmpiCpp::CmpiObjectPath const &first,
                                                   CmpiCpp::CmpiObjectPath const &second) const
{
    CmpiCpp::CmpiObjectPath path = newPath();
    path.addKey(_first.role(), first);
    path.addKey(_second.role(), second);
    return path;
}

CmpiCpp::CmpiObjectPath ManagedAssociation::getPath()
{
    entered("getPath");
    return pathOf(_first.path(), _second.path());
}

// Logs getPath too although it does not call it: the end paths are fetched once and serve both as
// keys and as properties, which therefore agree.
CmpiCpp::CmpiInstance ManagedAssociation::getInstance()
{
    entered("getInstance");
    entered("getPath");
    CmpiCpp::CmpiObjectPath const first = _first.path();
    CmpiCpp::CmpiObjectPath const second = _second.path();
    CmpiCpp::CmpiInstance instance =
        CmpiCpp::makeCmpiInstance(managedObjectBroker(), pathOf(first, second));
    instance.addProperty(_first.role(), first);
    instance.addProperty(_second.role(), second);
    return instance;
}

// The first end is compared first, so if both ends have the path `end`, the second's path is
// returned. The second end is asked only when needed.
CmpiCpp::CmpiObjectPath ManagedAssociation::getAssociatedPath(CmpiCpp::CmpiObjectPath const &end)
{
    entered("getAssociatedPath");
    CmpiCpp::CmpiObjectPath first = _first.path();
    if (end == first)
        return _second.path();
    CmpiCpp::CmpiObjectPath second = _second.path();
    if (end == second)
        return first;
    return CmpiCpp::makeCmpiObjectPath(managedObjectBroker());
}

// Both ends are tried, so an object linked to itself is replaced on both sides. Ends stored as
// paths stay as they are.
void ManagedAssociation::repointEnd(CmpiManagedInstance const *from, CmpiManagedInstance *to)
{
    _first.repoint(from, to);
    _second.repoint(from, to);
}

// On false `ends` is untouched, and the index then lists the association as open. On true the ends
// are appended to what `ends` already holds.
bool ManagedAssociation::getKnownEnds(AssociationEnds &ends)
{
    if (_entryLog == EntryLog::Logged)
        return false;
    _first.addTo(ends);
    _second.addTo(ends);
    return true;
}

}  // namespace NRX
