/*
 * Holds a provider's managed objects and answers CIM instance and association requests from them.
 * Objects enter through _insert(), which gives each a rising number and records it in instances_,
 * orders_ and index_. Requests ask index_ for candidates, turn what it finds into objects through
 * _at() or _findIndex() where needed, then filter and deliver them while mutex_ is held.
 * instances_ and orders_ run in parallel and must change together, and an object must leave index_
 * before it is deleted. The four association requests share farEnds() to decide which association
 * objects touch the requested path.
 */
#include "CmpiManagedInstanceCollection.h"

#include "AutoMutex.h"
#include "NRXUtil.h"
#include "NameCompare.h"

#include <algorithm>
#include <cstdint>

namespace NRX {

namespace {

// Is-a test with an optional class name: an empty one matches anything.
bool isA(CmpiCpp::CmpiObjectPath const &path, CmpiCpp::CmpiName const &cls)
{
    if (cls.empty())
        return true;
    // The broker decides the class relation, so a path whose class is derived from `cls` passes as
    // well as one of `cls` itself.
    return path.classPathIsA(CmpiCpp::CmpiBroker(NRXUtil::getBroker()), cls.str());
}

CmpiCpp::CmpiObjectPath hostedCopy(CmpiCpp::CmpiObjectPath const &path)
{
    // Works on a copy because the request's path is const. setHost() replaces whatever host the
    // request named, so the same object is found whether the client gave another host name or
    // none.
    CmpiCpp::CmpiObjectPath copy(path);
    copy.setHost(CmpiCpp::CmpiName(NRXUtil::getHostName()));
    return copy;
}

// Hands every visible object of the request's class and namespace to
// `deliver` and counts them; both enumerations walk the same set.
template <class Deliver>
int deliverMatching(ManagedInstanceIndex const &index, CmpiCpp::CmpiObjectPath const &path,
                    Logger &logger, Deliver deliver)
{
    // The class is settled by the index, while visibility and namespace are tested here for each
    // member, since the index also lists hidden objects. Callers hold the collection's lock for
    // the whole walk. An exception from an object or from `deliver` ends the walk and the count is
    // lost, though objects already delivered stay delivered.
    CmpiCpp::CmpiName const nameSpace = path.getNameSpace();
    int count = 0;
    for (ManagedInstanceIndex::Member const &member : index.ofClass(path.getClassName())) {
        CmpiManagedInstance *object = member.object;
        if (!object->visible())
            continue;
        CmpiCpp::CmpiObjectPath own = object->getPath();
        if (!sameName(nameSpace.str(), own.getNameSpace().str()))
            continue;
        // Logged before delivering, so that after a failure the last such line names the object
        // that was being served.
        logger.info("deliver: %s", own.str().c_str());
        deliver(object, own);
        ++count;
    }
    return count;
}

// Associators wants each far end of an association. References only needs to know whether the
// association touches the path, so farEnds() gives at most one end for it and its callers look
// only at empty().
enum class Walk { Associators, References };

bool sameNameSpace(CmpiCpp::CmpiObjectPath const &a, CmpiCpp::CmpiObjectPath const &b)
{
    return sameName(a.getNameSpace().str(), b.getNameSpace().str());
}

// The far ends of one association object for a request path (`hosted`:
// its hosted copy); nothing for hidden objects or objects that are no
// association.
std::vector<CmpiCpp::CmpiObjectPath> farEnds(CmpiManagedInstance *object,
                                             CmpiCpp::CmpiObjectPath const &hosted, Walk walk)
{
    std::vector<CmpiCpp::CmpiObjectPath> ends;
    // Null can come in here: _at() gives it for a number that is no longer held.
    if (!object || !object->visible())
        return ends;
    // The two-ended kind is tried first, so an object that is both kinds is treated as a pair. For
    // a pair, both walks demand that the association lies in the request's namespace, and an empty
    // associated path means that it has no far end for this request.
    if (auto *pair = dynamic_cast<CmpiManagedInstanceAssociation *>(object)) {
        if (walk == Walk::Associators) {
            CmpiCpp::CmpiObjectPath end = pair->getAssociatedPath(hosted);
            if (sameNameSpace(pair->getPath(), hosted) && !end.empty())
                ends.push_back(end);
        } else if (sameNameSpace(pair->getPath(), hosted)) {
            CmpiCpp::CmpiObjectPath end = pair->getAssociatedPath(hosted);
            if (!end.empty())
                ends.push_back(end);
        }
    } else if (auto *multi = dynamic_cast<CmpiManagedInstanceMultiAssociation *>(object)) {
        // With ends A, an empty path and B, Associators gives A and B, while References gives A
        // alone. References tests only the first entry, because one end is enough to report the
        // association.
        std::vector<CmpiCpp::CmpiObjectPath> all = multi->getAssociatedPaths(hosted);
        if (walk == Walk::References) {
            // Each such association is reported once, through its first end.
            if (!all.empty() && !all.front().empty())
                ends.push_back(all.front());
        } else {
            for (auto &end : all)
                if (!end.empty())
                    ends.push_back(end);
        }
    }
    return ends;
}

// Called after the lock has been released, and only when the walk ended without an exception; a
// failed request logs its own line instead.
void closing(Logger &logger, char const *operation, int count)
{
    if (count)
        logger.info("%s() delivered: %d", operation, count);
    else
        logger.info("%s() nothing to deliver", operation);
}

}  // namespace

CmpiManagedInstanceCollection::CmpiManagedInstanceCollection(Logger &logger)
{
    logger_ = logger;
    logger_.appendLogSource(":");
    logger_.appendLogSource("CmpiManagedInstanceCollection");
    logger_.info("cxtor()");
    pthread_mutex_init(&mutex_, nullptr);
}

// Takes no lock, so every other user must be done with the collection before it is destroyed.
CmpiManagedInstanceCollection::~CmpiManagedInstanceCollection()
{
    logger_.info("dxtor()");
    _deleteAll();
    pthread_mutex_destroy(&mutex_);
}

// Does not lock: clear() holds the mutex around it and the destructor runs alone. The index is
// emptied first because its members point at the objects deleted next. nextOrder_ is not reset, so
// numbers keep rising after a clear() and an old number never comes to name a new object.
void CmpiManagedInstanceCollection::_deleteAll()
{
    index_.clear();
    for (CmpiManagedInstance *object : instances_)
        delete object;
    instances_.clear();
    orders_.clear();
    // Only now that nothing held can point at them.
    for (CmpiManagedInstance *object : refused_)
        delete object;
    refused_.clear();
}

bool CmpiManagedInstanceCollection::createInstance(CmpiManagedInstance *instance)
{
    // The collection never holds a null pointer.
    if (!instance)
        return true;
    AutoMutex lock(&mutex_);
    return _insert(instance, true) == nullptr;
}

CmpiManagedInstance *CmpiManagedInstanceCollection::createUnlessHeld(CmpiManagedInstance *instance)
{
    // The same answer as for an object that was taken, so the caller has nothing to free in either
    // case.
    if (!instance)
        return nullptr;
    AutoMutex lock(&mutex_);
    return _insert(instance, false);
}

// Runs under the caller's lock. Works in two steps: look for a visible twin, then enter the object
// in all three containers. An exception other than CmpiStatus from the first step goes out to the
// caller before anything is stored.
CmpiManagedInstance *CmpiManagedInstanceCollection::_insert(CmpiManagedInstance *instance,
                                                            bool keepTwin)
{
    std::uint64_t hash = 0;
    bool known = false;
    try {
        CmpiCpp::CmpiObjectPath const path = instance->getPath();
        hash = ManagedInstanceIndex::hashOf(path);
        // Set once the hash is good. If getPath() or hashOf() throws a CmpiStatus it stays false,
        // and the index is given a null hash below; if only the twin lookup throws, the hash is
        // still used.
        known = true;
        // Only visible objects are compared. A hidden newcomer is taken even when its path is
        // held, and a hidden held object does not keep a newcomer out.
        CmpiManagedInstance *const held =
            instance->visible() ? index_.visibleWithPath(path, hash) : nullptr;
        if (held) {
            if (keepTwin) {
                // Room is made before the refusal is logged, so the push_back that takes ownership
                // does not have to allocate.
                reserveOneMore(refused_);
                logger_.error("createInstance() refused, path held already: %s",
                              path.str().c_str());
                refused_.push_back(instance);
            }
            return held;
        }
    } catch (CmpiCpp::CmpiStatus const &e) {
        // Held as it is: its requests will tell the same failure.
        logger_.error("createInstance() path failed: %s", e.str().c_str());
    }
    // A number is used up even if a later step throws. Gaps do no harm, because lookups need
    // orders_ to be ascending, not consecutive.
    ManagedInstanceIndex::Order const order = nextOrder_++;
    // Both vectors get their room before the index is touched. Once index_.add() has succeeded,
    // the two push_back calls need no memory, so the index cannot end up naming an object that the
    // vectors lack.
    reserveOneMore(instances_);
    reserveOneMore(orders_);
    // When the index fails the object stays the caller's.
    index_.add(Member{order, instance}, known ? &hash : nullptr);
    instances_.push_back(instance);
    orders_.push_back(order);
    return nullptr;
}

// Binary search, which relies on orders_ being ascending. For a number not held it gives the place
// of the next larger one, or the size. With orders 0, 2, 5, number 2 gives position 1, number 3
// gives 2 and number 9 gives 3.
std::size_t CmpiManagedInstanceCollection::_position(ManagedInstanceIndex::Order order) const
{
    return static_cast<std::size_t>(std::lower_bound(orders_.begin(), orders_.end(), order) -
                                    orders_.begin());
}

CmpiManagedInstance *CmpiManagedInstanceCollection::_at(ManagedInstanceIndex::Order order) const
{
    std::size_t const i = _position(order);
    // Sorts out the numbers that are not held: with orders 0, 2, 5, number 3 lands on the 5 and
    // does not match, and number 9 lands past the end. Both give null.
    return i < orders_.size() && orders_[i] == order ? instances_[i] : nullptr;
}

int CmpiManagedInstanceCollection::_findIndex(CmpiCpp::CmpiObjectPath const &path)
{
    Member member{};
    CmpiCpp::CmpiObjectPath found;
    if (!index_.find(path, ManagedInstanceIndex::Hidden::Include, member, found))
        return -1;
    // No check as in _at() is made: the index lists only held objects, so the number is in
    // orders_. This holds as long as index and vectors are changed under the same lock.
    return static_cast<int>(_position(member.order));
}

bool CmpiManagedInstanceCollection::deleteInstance(CmpiCpp::CmpiObjectPath const &path)
{
    AutoMutex lock(&mutex_);
    // The path is looked up as given, without hostedCopy(), unlike in getManagedInstance().
    int i = _findIndex(path);
    if (i < 0)
        return false;
    std::size_t const at = static_cast<std::size_t>(i);
    CmpiManagedInstance *object = instances_[at];
    // The index entry goes first, while number and pointer can still be read from the vectors.
    // Both vectors then lose the same position, which keeps them parallel and orders_ ascending.
    // The object is deleted last, still under the lock, so its destructor must not call into the
    // collection.
    index_.remove(Member{orders_[at], object});
    instances_.erase(instances_.begin() + i);
    orders_.erase(orders_.begin() + i);
    delete object;
    return true;
}

CmpiManagedInstance *CmpiManagedInstanceCollection::getManagedInstance(
    CmpiCpp::CmpiObjectPath const &path)
{
    AutoMutex lock(&mutex_);
    try {
        // Hidden objects are found too, unlike in getInstance(). The lock ends on return, so the
        // pointer is good only until deleteInstance(), cleanup(), clear() or the destructor
        // deletes the object.
        int i = _findIndex(hostedCopy(path));
        return i < 0 ? nullptr : instances_[static_cast<size_t>(i)];
    } catch (...) {
        logger_.error("getManagedInstance() exception");
        throw;
    }
}

CmpiManagedInstance *CmpiManagedInstanceCollection::getManagedInstance(unsigned int index)
{
    // Positions are not lasting names: after the object at 1 is deleted, the one that was at 2
    // answers to 1. An index past the end gives null, so a loop may also run until null.
    return index < instances_.size() ? instances_[index] : nullptr;
}

std::vector<CmpiManagedInstance *> CmpiManagedInstanceCollection::getManagedInstances(
    CmpiCpp::CmpiName const &className)
{
    // The pointers are copied out, so the caller's list does not change when the index does, but
    // the objects remain the collection's.
    std::vector<Member> const &members = index_.ofClass(className);
    std::vector<CmpiManagedInstance *> objects;
    objects.reserve(members.size());
    for (Member const &member : members)
        objects.push_back(member.object);
    return objects;
}

unsigned int CmpiManagedInstanceCollection::size()
{
    return static_cast<unsigned int>(instances_.size());
}

void CmpiManagedInstanceCollection::clear()
{
    AutoMutex lock(&mutex_);
    _deleteAll();
}

void CmpiManagedInstanceCollection::cleanup()
{
    AutoMutex lock(&mutex_);
    // The index lets go of the hidden objects before the loop deletes them. Objects kept aside in
    // refused_ are not touched here.
    index_.removeHidden();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < instances_.size(); ++i) {
        CmpiManagedInstance *object = instances_[i];
        if (object->visible()) {
            // Closes the gaps in place. `kept` never passes `i`, so no unread entry is
            // overwritten. With visible, hidden, visible and orders 4, 5, 6, the third object
            // moves to position 1, orders_ becomes 4, 6 and both vectors shrink to 2.
            instances_[kept] = object;
            orders_[kept] = orders_[i];
            ++kept;
        } else {
            delete object;
        }
    }
    instances_.resize(kept);
    orders_.resize(kept);
}

int CmpiManagedInstanceCollection::enumInstanceNames(CmpiCpp::CmpiObjectPathResult &result,
                                                     CmpiCpp::CmpiContext const &,
                                                     CmpiCpp::CmpiObjectPath const &path)
{
    logger_.info("enumInstanceNames() for class: %s", path.getClassName().c_str());
    int count = 0;
    {
        // Held over the whole walk, so no object can be deleted between its visibility test and
        // its delivery. The inner block releases it before the closing log line.
        AutoMutex lock(&mutex_);
        try {
            count = deliverMatching(index_, path, logger_,
                                    [&](CmpiManagedInstance *, CmpiCpp::CmpiObjectPath const &own) {
                                        result.deliver(own);
                                    });
        } catch (...) {
            logger_.error("enumInstanceNames() exception");
            throw;
        }
    }
    closing(logger_, "enumInstanceNames", count);
    return count;
}

int CmpiManagedInstanceCollection::enumInstances(CmpiCpp::CmpiInstanceResult &result,
                                                 CmpiCpp::CmpiContext const &,
                                                 CmpiCpp::CmpiObjectPath const &path,
                                                 char const **properties)
{
    logger_.info("enumInstances() for class:%s", path.getClassName().c_str());
    // A property list is only warned about, and the whole instance is delivered; associators() and
    // references() refuse such a request instead.
    if (properties)
        logger_.warn("property filters not supported! No exception.");
    int count = 0;
    {
        AutoMutex lock(&mutex_);
        try {
            count = deliverMatching(index_, path, logger_,
                                    [&](CmpiManagedInstance *object, CmpiCpp::CmpiObjectPath const &) {
                                        result.deliver(object->getInstance());
                                    });
        } catch (...) {
            logger_.error("enumInstances() exception:");
            throw;
        }
    }
    closing(logger_, "enumInstances", count);
    return count;
}

int CmpiManagedInstanceCollection::getInstance(CmpiCpp::CmpiInstanceResult &result,
                                               CmpiCpp::CmpiContext const &,
                                               CmpiCpp::CmpiObjectPath const &path,
                                               char const **properties)
{
    logger_.info("getInstance() for path: %s", path.str().c_str());
    if (properties)
        logger_.warn("property filters not supported! No exception.");
    AutoMutex lock(&mutex_);
    try {
        Member member{};
        CmpiCpp::CmpiObjectPath own;
        // Hidden::Skip makes a hidden object look absent to clients. A miss is reported by the
        // return value 0, not by an exception.
        if (index_.find(hostedCopy(path), ManagedInstanceIndex::Hidden::Skip, member, own)) {
            logger_.info("deliver: %s", own.str().c_str());
            result.deliver(member.object->getInstance());
            return 1;
        }
    } catch (...) {
        logger_.error("getInstance() exception:");
        throw;
    }
    logger_.warn("instance not found");
    return 0;
}

namespace {

// Called before the lock is taken and before anything is delivered, so a refused request has no
// partial result. References requests have no result role and pass null for it; the name-only
// operations have no property list and pass false for `takesProperties`.
void checkFilters(Logger &logger, CmpiCpp::CmpiName const &role,
                  CmpiCpp::CmpiName const *resultRole, char const **properties,
                  bool takesProperties)
{
    if (!role.empty()) {
        logger.warn("role filter not supported");
        throw CmpiCpp::CmpiStatus(CMPI_RC_ERR_NOT_SUPPORTED, "role filters not supported");
    }
    if (resultRole && !resultRole->empty()) {
        logger.warn("resultRole filter not supported");
        throw CmpiCpp::CmpiStatus(CMPI_RC_ERR_NOT_SUPPORTED, "resultRole filters not supported");
    }
    if (takesProperties && properties) {
        logger.warn("property filters not supported!");
        throw CmpiCpp::CmpiStatus(CMPI_RC_ERR_NOT_SUPPORTED, "property filters not supported");
    }
}

}  // namespace

int CmpiManagedInstanceCollection::associators(
    CmpiCpp::CmpiInstanceResult &result, CmpiCpp::CmpiContext const &ctx,
    CmpiCpp::CmpiObjectPath const &path, CmpiCpp::CmpiName const &assocClass,
    CmpiCpp::CmpiName const &resultClass, CmpiCpp::CmpiName const &role,
    CmpiCpp::CmpiName const &resultRole, char const **properties)
{
    checkFilters(logger_, role, &resultRole, properties, true);
    int count = 0;
    {
        AutoMutex lock(&mutex_);
        try {
            CmpiCpp::CmpiObjectPath const hosted = hostedCopy(path);
            for (ManagedInstanceIndex::Order order : index_.associationsAt(hosted)) {
                // The index gives numbers, not objects. A number without a held object becomes
                // null here, and farEnds() then gives no ends, so the loop body never uses the
                // null pointer.
                CmpiManagedInstance *object = _at(order);
                for (CmpiCpp::CmpiObjectPath const &end : farEnds(object, hosted, Walk::Associators)) {
                    CmpiCpp::CmpiObjectPath assocPath = object->getPath();
                    // Tests the association's own class, so when it fails, it fails for each end
                    // of this object.
                    if (!isA(assocPath, assocClass))
                        continue;
                    // An end held here is answered from the collection. The `continue` below also
                    // applies when the result class does not fit, so a held object never leads to
                    // an upcall.
                    int found = _findIndex(end);
                    if (found >= 0) {
                        CmpiManagedInstance *target = instances_[static_cast<size_t>(found)];
                        CmpiCpp::CmpiObjectPath targetPath = target->getPath();
                        if (isA(targetPath, resultClass)) {
                            logger_.info("deliver: %s", targetPath.str().c_str());
                            result.deliver(target->getInstance());
                            ++count;
                        } else {
                            logger_.info("%s result class filter failed",
                                         assocPath.getClassName().c_str());
                        }
                        continue;
                    }
                    logger_.info("%s references path %s, not owned by this provider. Performing "
                                 "Upcall",
                                 assocPath.getClassName().c_str(), end.str().c_str());
                    // A failure in here costs only this end: it is logged and the walk goes on,
                    // whereas a failure with a held object ends the request. That includes a
                    // failure to deliver the fetched instance.
                    try {
                        CmpiCpp::CmpiMBService mb(NRXUtil::getBroker(), logger_);
                        // `properties` is null by now, since checkFilters() throws on any list, so
                        // the full instance is asked for. The lock is held during the upcall, and
                        // the mutex is not recursive, so the call must not lead back into this
                        // collection on the same thread.
                        CmpiCpp::CmpiInstance far = mb.getInstance(ctx, end, properties);
                        logger_.info("got instance via upcall");
                        CmpiCpp::CmpiObjectPath farPath = far.getPath();
                        if (isA(farPath, resultClass)) {
                            logger_.info("deliver upcall instance: %s", farPath.str().c_str());
                            result.deliver(far);
                            ++count;
                        } else {
                            logger_.info("%s result class filter failed on upcall instance",
                                         farPath.getClassName().c_str());
                        }
                    } catch (...) {
                        logger_.error("upcall failed!");
                    }
                }
            }
        } catch (...) {
            logger_.error("associators() exception:");
            throw;
        }
    }
    closing(logger_, "associators", count);
    return count;
}

int CmpiManagedInstanceCollection::associatorNames(
    CmpiCpp::CmpiObjectPathResult &result, CmpiCpp::CmpiContext const &,
    CmpiCpp::CmpiObjectPath const &path, CmpiCpp::CmpiName const &assocClass,
    CmpiCpp::CmpiName const &resultClass, CmpiCpp::CmpiName const &role,
    CmpiCpp::CmpiName const &resultRole)
{
    checkFilters(logger_, role, &resultRole, nullptr, false);
    int count = 0;
    {
        AutoMutex lock(&mutex_);
        try {
            CmpiCpp::CmpiObjectPath const hosted = hostedCopy(path);
            for (ManagedInstanceIndex::Order order : index_.associationsAt(hosted)) {
                CmpiManagedInstance *object = _at(order);
                for (CmpiCpp::CmpiObjectPath const &end : farEnds(object, hosted, Walk::Associators)) {
                    if (!isA(object->getPath(), assocClass))
                        continue;
                    // The end is judged and delivered by its path alone, with no lookup and no
                    // upcall. A name can therefore be given for an object that associators() would
                    // fail to fetch.
                    if (isA(end, resultClass)) {
                        logger_.info("deliver: %s", end.str().c_str());
                        result.deliver(end);
                        ++count;
                    } else {
                        logger_.info("%s result class filter failed",
                                     end.getClassName().c_str());
                    }
                }
            }
        } catch (...) {
            logger_.error("associatorNames() exception:");
            throw;
        }
    }
    closing(logger_, "associatorNames", count);
    return count;
}

int CmpiManagedInstanceCollection::references(CmpiCpp::CmpiInstanceResult &result,
                                              CmpiCpp::CmpiContext const &,
                                              CmpiCpp::CmpiObjectPath const &path,
                                              CmpiCpp::CmpiName const &resultClass,
                                              CmpiCpp::CmpiName const &role,
                                              char const **properties)
{
    checkFilters(logger_, role, nullptr, properties, true);
    int count = 0;
    {
        AutoMutex lock(&mutex_);
        try {
            CmpiCpp::CmpiObjectPath const hosted = hostedCopy(path);
            for (ManagedInstanceIndex::Order order : index_.associationsAt(hosted)) {
                CmpiManagedInstance *object = _at(order);
                // The ends serve only as a yes or no, so an association with three far ends is
                // delivered once and counts as 1.
                if (farEnds(object, hosted, Walk::References).empty())
                    continue;
                CmpiCpp::CmpiObjectPath own = object->getPath();
                // Here the result class filters the association itself, not the object at its far
                // end as in associators().
                if (isA(own, resultClass)) {
                    result.deliver(object->getInstance());
                    ++count;
                } else {
                    logger_.info("%s result class filter failed", own.getClassName().c_str());
                }
            }
        } catch (...) {
            logger_.error("references exception:");
            throw;
        }
    }
    closing(logger_, "references", count);
    return count;
}

int CmpiManagedInstanceCollection::referenceNames(CmpiCpp::CmpiObjectPathResult &result,
                                                  CmpiCpp::CmpiContext const &,
                                                  CmpiCpp::CmpiObjectPath const &path,
                                                  CmpiCpp::CmpiName const &resultClass,
                                                  CmpiCpp::CmpiName const &role)
{
    checkFilters(logger_, role, nullptr, nullptr, false);
    int count = 0;
    {
        AutoMutex lock(&mutex_);
        try {
            CmpiCpp::CmpiObjectPath const hosted = hostedCopy(path);
            for (ManagedInstanceIndex::Order order : index_.associationsAt(hosted)) {
                CmpiManagedInstance *object = _at(order);
                // The same choice as in references(), so both report the same associations for the
                // same state; only the path is delivered, and getInstance() is not called on the
                // object.
                if (farEnds(object, hosted, Walk::References).empty())
                    continue;
                CmpiCpp::CmpiObjectPath own = object->getPath();
                if (isA(own, resultClass)) {
                    result.deliver(own);
                    ++count;
                } else {
                    logger_.info("%s result class filter failed", own.getClassName().c_str());
                }
            }
        } catch (...) {
            logger_.error("referenceNames exception:");
            throw;
        }
    }
    closing(logger_, "referenceNames", count);
    return count;
}

}  // namespace NRX
