// The shape the CIM classes of the provider plug-ins share: their
// namespace, their own logger (the caller's source, ":" and the class name)
// that logs "cxtor()" and "dxtor()", their class name, and paths and
// instances made in their namespace on this host. Two-ended associations
// add their two ends, each a managed object of the collection or a path
// copied when the association was made.
#pragma once

#include "CmpiCpp.h"
#include "CmpiManagedInstance.h"
#include "Logger.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace NRX {

// The broker the provider was built with.
CmpiCpp::CmpiBroker managedObjectBroker();

// Array values of instances: texts, and CIM uint16 numbers.
CmpiCpp::CmpiArray stringArray(std::initializer_list<std::string> items);
CmpiCpp::CmpiArray uint16Array(std::initializer_list<unsigned short> items);

template <class Base>
class ManagedObject : public Base {
public:
    ~ManagedObject() override { logDestruction(); }
    ManagedObject(ManagedObject const &) = delete;
    ManagedObject &operator=(ManagedObject const &) = delete;

    CmpiCpp::CmpiName getClassName() override { return CmpiCpp::CmpiName(_className); }

protected:
    ManagedObject(Logger const &logger, std::string const &nameSpace, std::string const &className)
        : _nameSpace(nameSpace), _className(className)
    {
        _logger = logger;
        _logger.appendLogSource(":" + className);
        _logger.info("cxtor()");
    }

    // "dxtor()", once: a class that frees what it owns logs it before that.
    void logDestruction()
    {
        if (_destructionLogged)
            return;
        _destructionLogged = true;
        _logger.info("dxtor()");
    }

    // A new path of this class in the object's namespace, host set, no key.
    CmpiCpp::CmpiObjectPath newPath() const;
    // A new instance at the path whose properties are the path's keys.
    static CmpiCpp::CmpiInstance keyedInstance(CmpiCpp::CmpiObjectPath const &path);

    std::string _nameSpace;
    Logger _logger;

private:
    std::string _className;
    bool _destructionLogged = false;
};

using ManagedInstanceObject = ManagedObject<CmpiManagedInstance>;

// One end of a two-ended association.
class AssociationEnd {
public:
    AssociationEnd(std::string role, CmpiManagedInstance *object)
        : _role(std::move(role)), _object(object)
    {
    }
    AssociationEnd(std::string role, CmpiCpp::CmpiObjectPath path)
        : _role(std::move(role)), _path(std::move(path))
    {
    }

    std::string const &role() const { return _role; }
    // The end object's path, asked for anew, or the stored one.
    CmpiCpp::CmpiObjectPath path() const { return _object ? _object->getPath() : _path; }
    // Points the end at `to` when its object is `from`; whether it did.
    bool repoint(CmpiManagedInstance const *from, CmpiManagedInstance *to)
    {
        if (!_object || _object != from)
            return false;
        _object = to;
        return true;
    }
    // The end object, or the stored path, in `ends`.
    void addTo(AssociationEnds &ends) const
    {
        if (_object)
            ends.objects.push_back(_object);
        else
            ends.paths.push_back(_path);
    }

private:
    std::string _role;
    CmpiManagedInstance *_object = nullptr;  // owned by the collection
    CmpiCpp::CmpiObjectPath _path;
};

class ManagedAssociation : public ManagedObject<CmpiManagedInstanceAssociation> {
public:
    // Whether getPath, getInstance and getAssociatedPath log their names
    // on entry.
    enum class EntryLog { Quiet, Logged };

    // Keys and references: the first end's role and path, then the second's.
    // The instance is made on the same path, each end's path built once.
    CmpiCpp::CmpiObjectPath getPath() final;
    CmpiCpp::CmpiInstance getInstance() override;
    // The other end for either end; an empty path for any other path.
    CmpiCpp::CmpiObjectPath getAssociatedPath(CmpiCpp::CmpiObjectPath const &end) override;
    // Its two ends, unless it logs its entries: then the collection asks it
    // at every request, and every request still logs them.
    bool getKnownEnds(AssociationEnds &ends) override;
    // An end that is `from` is `to` from now on: a link made with an object
    // whose twin the collection holds is handed the held one. Only before
    // the association is added (the collection reads its ends then).
    void repointEnd(CmpiManagedInstance const *from, CmpiManagedInstance *to);

protected:
    // `first` and `second` in key order.
    ManagedAssociation(Logger const &logger, std::string const &nameSpace,
                       std::string const &className, AssociationEnd first, AssociationEnd second,
                       EntryLog entryLog = EntryLog::Quiet);

private:
    void entered(char const *operation) const;
    CmpiCpp::CmpiObjectPath pathOf(CmpiCpp::CmpiObjectPath const &first,
                                   CmpiCpp::CmpiObjectPath const &second) const;

    AssociationEnd _first;
    AssociationEnd _second;
    EntryLog _entryLog;
};

}  // namespace NRX
