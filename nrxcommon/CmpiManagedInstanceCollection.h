// The container of a provider's managed instances, and the engine that
// answers the CIM server's instance and association requests from them.
// It owns every object added to it. Each operation holds the collection's
// (non-recursive) mutex; objects must not call back into it.
//
// A request asks only the objects that can answer it: those of its class,
// the one with its path, the associations that can end at it (see
// ManagedInstanceIndex). An object's class name is read once, when it is
// added: it must be the class of its paths and must not change afterwards.
//
// No two visible objects share a path: an object whose path a visible held
// object has already is refused. Object paths are looked up as the CIM
// server's requests name them, with the host set to this host.
#pragma once

#include "CmpiCpp.h"
#include "CmpiManagedInstance.h"
#include "Logger.h"
#include "ManagedInstanceIndex.h"

#include <pthread.h>
#include <vector>

namespace NRX {

class CmpiManagedInstanceCollection {
public:
    explicit CmpiManagedInstanceCollection(Logger &logger);
    virtual ~CmpiManagedInstanceCollection();
    CmpiManagedInstanceCollection(CmpiManagedInstanceCollection const &) = delete;
    CmpiManagedInstanceCollection &operator=(CmpiManagedInstanceCollection const &) = delete;

    // Takes the object (unless it throws, when the caller keeps it). False
    // when a visible object with its path is held already: the refused
    // object is logged and kept aside, never served, until the collection
    // goes (objects made with it may still point at it).
    bool createInstance(CmpiManagedInstance *instance);
    // Takes the object and gives null, as createInstance does; but when a
    // visible object with its path is held already it takes nothing and
    // gives that object: the caller keeps `instance`, may hand what it made
    // with it the held one instead, and frees it.
    CmpiManagedInstance *createUnlessHeld(CmpiManagedInstance *instance);
    bool deleteInstance(CmpiCpp::CmpiObjectPath const &path);

    int enumInstanceNames(CmpiCpp::CmpiObjectPathResult &result, CmpiCpp::CmpiContext const &ctx,
                          CmpiCpp::CmpiObjectPath const &path);
    int enumInstances(CmpiCpp::CmpiInstanceResult &result, CmpiCpp::CmpiContext const &ctx,
                      CmpiCpp::CmpiObjectPath const &path, char const **properties);
    int getInstance(CmpiCpp::CmpiInstanceResult &result, CmpiCpp::CmpiContext const &ctx,
                    CmpiCpp::CmpiObjectPath const &path, char const **properties);
    int associators(CmpiCpp::CmpiInstanceResult &result, CmpiCpp::CmpiContext const &ctx,
                    CmpiCpp::CmpiObjectPath const &path, CmpiCpp::CmpiName const &assocClass,
                    CmpiCpp::CmpiName const &resultClass, CmpiCpp::CmpiName const &role,
                    CmpiCpp::CmpiName const &resultRole, char const **properties);
    int associatorNames(CmpiCpp::CmpiObjectPathResult &result, CmpiCpp::CmpiContext const &ctx,
                        CmpiCpp::CmpiObjectPath const &path, CmpiCpp::CmpiName const &assocClass,
                        CmpiCpp::CmpiName const &resultClass, CmpiCpp::CmpiName const &role,
                        CmpiCpp::CmpiName const &resultRole);
    int references(CmpiCpp::CmpiInstanceResult &result, CmpiCpp::CmpiContext const &ctx,
                   CmpiCpp::CmpiObjectPath const &path, CmpiCpp::CmpiName const &resultClass,
                   CmpiCpp::CmpiName const &role, char const **properties);
    int referenceNames(CmpiCpp::CmpiObjectPathResult &result, CmpiCpp::CmpiContext const &ctx,
                       CmpiCpp::CmpiObjectPath const &path, CmpiCpp::CmpiName const &resultClass,
                       CmpiCpp::CmpiName const &role);

    // Found by path (host set to this host) whatever its visibility; not
    // owned by the caller.
    CmpiManagedInstance *getManagedInstance(CmpiCpp::CmpiObjectPath const &path);
    // No lock: the caller keeps every other user out.
    CmpiManagedInstance *getManagedInstance(unsigned int index);
    // The held objects of the class (named in any case), hidden ones too,
    // in collection order. No lock, as above.
    std::vector<CmpiManagedInstance *> getManagedInstances(CmpiCpp::CmpiName const &className);
    unsigned int size();

    void clear();
    // Deletes every hidden object, keeping the others in order.
    void cleanup();

    // Index of the first object with that path, or -1. Callers hold the lock.
    int _findIndex(CmpiCpp::CmpiObjectPath const &path);

private:
    using Member = ManagedInstanceIndex::Member;

    // The one place where an object enters the collection: null when it
    // is taken; else the visible held object whose twin it is, and the
    // object is kept aside when `keepTwin`, left to the caller when not.
    CmpiManagedInstance *_insert(CmpiManagedInstance *instance, bool keepTwin);
    void _deleteAll();
    // The held object numbered `order`, or null.
    CmpiManagedInstance *_at(ManagedInstanceIndex::Order order) const;
    // The position of the object numbered `order`.
    std::size_t _position(ManagedInstanceIndex::Order order) const;

    pthread_mutex_t mutex_;
    // The objects in collection order, with their numbers (ascending).
    std::vector<CmpiManagedInstance *> instances_;
    std::vector<ManagedInstanceIndex::Order> orders_;
    ManagedInstanceIndex::Order nextOrder_ = 0;
    ManagedInstanceIndex index_;
    std::vector<CmpiManagedInstance *> refused_;
    Logger logger_;
};

}  // namespace NRX
