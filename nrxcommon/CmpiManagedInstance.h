// Base classes of every CIM object a provider serves: an ordinary
// instance, a two-ended association and an association with more ends.
// The collection (CmpiManagedInstanceCollection) owns them and asks them
// for their path, instance, class name and far ends when a request comes.
#pragma once

#include "CmpiCpp.h"

#include <vector>

namespace NRX {

class CmpiManagedInstance {
public:
    CmpiManagedInstance() = default;
    virtual ~CmpiManagedInstance();
    CmpiManagedInstance(CmpiManagedInstance const &) = delete;
    CmpiManagedInstance &operator=(CmpiManagedInstance const &) = delete;

    // The full path: namespace, class, this host's name and every key.
    virtual CmpiCpp::CmpiObjectPath getPath() = 0;
    // A fresh instance whose own path equals getPath().
    virtual CmpiCpp::CmpiInstance getInstance() = 0;
    // Extrinsic methods on the instance; none by default (code 17).
    virtual void invokeMethod(CmpiCpp::CmpiName const &methodName, CmpiCpp::CmpiArgs const &in,
                              CmpiCpp::CmpiMethodResult &result);
    virtual CmpiCpp::CmpiName getClassName() = 0;

    // Hidden objects take part in no query and go at the next cleanup.
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

private:
    bool visible_ = true;
};

// What an association compares a given end with, known when it is made:
// objects (through their path at the time of asking) and fixed paths. The
// collection indexes associations by them, so that a request asks only the
// associations that can have its path as an end.
struct AssociationEnds {
    std::vector<CmpiManagedInstance *> objects;
    std::vector<CmpiCpp::CmpiObjectPath> paths;
};

class CmpiManagedInstanceAssociation : public CmpiManagedInstance {
public:
    // Given one end (host set), the other end; an empty path otherwise.
    virtual CmpiCpp::CmpiObjectPath getAssociatedPath(CmpiCpp::CmpiObjectPath const &end) = 0;
    // True, with `ends` filled, when getAssociatedPath answers an end only
    // if it equals the path of one of `ends.objects` or one of `ends.paths`,
    // for the association's whole life. False (the default): the ends are
    // not known ahead, and the collection asks the association every time.
    virtual bool getKnownEnds(AssociationEnds &ends);
};

class CmpiManagedInstanceMultiAssociation : public CmpiManagedInstance {
public:
    // Given one end, every other end in the class's fixed order; an empty
    // list otherwise.
    virtual std::vector<CmpiCpp::CmpiObjectPath>
    getAssociatedPaths(CmpiCpp::CmpiObjectPath const &end) = 0;
    // As for the two-ended kind, for getAssociatedPaths.
    virtual bool getKnownEnds(AssociationEnds &ends);
};

}  // namespace NRX
