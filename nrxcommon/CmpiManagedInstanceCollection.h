// The container of a provider's managed instances, and the engine that
// answers the CIM server's instance and association requests from them.
// It owns every object added to it. Each operation holds the collection's
// (non-recursive) mutex; objects must not call back into it.
//
// No two visible objects share a path: an object whose path a visible held
// object has already is refused. Object paths are looked up as the CIM
// server's requests name them, with the host set to this host.
#pragma once

#include "CmpiCpp.h"
#include "CmpiManagedInstance.h"
#include "Logger.h"

#include <pthread.h>
#include <cstddef>
#include <unordered_map>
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
    unsigned int size();

    void clear();
    // Deletes every hidden object, keeping the others in order.
    void cleanup();

    // Index of the first object with that path, or -1. Callers hold the lock.
    int _findIndex(CmpiCpp::CmpiObjectPath const &path);

private:
    // Under the lock: the first visible object held whose path is `path`,
    // among those added with the path hashed to `key`.
    CmpiManagedInstance *_visibleWithPath(CmpiCpp::CmpiObjectPath const &path, std::size_t key);
    void _forget(CmpiManagedInstance *object);
    void _deleteAll();

    pthread_mutex_t mutex_;
    std::vector<CmpiManagedInstance *> instances_;
    // The held objects by a hash of the text of the path each had when it
    // was added: where a new object's twin is looked for (and checked
    // afresh).
    std::unordered_multimap<std::size_t, CmpiManagedInstance *> byAddedPath_;
    std::unordered_map<CmpiManagedInstance *, std::size_t> addedPath_;
    std::vector<CmpiManagedInstance *> refused_;
    Logger logger_;
};

}  // namespace NRX
