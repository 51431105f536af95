// The managed-instance collection's look-ups: its objects by class, by path
// and by the ends of associations, so that a request asks only the objects
// that can answer it instead of every object of the provider.
//
// The index owns nothing. The collection tells it of every object it adds
// and removes, under the collection's mutex, and numbers the objects in
// collection order: a number grows with every add and is never reused.
//
// What it keeps, and how far that is trusted:
// - the class name an object gave when it was added (a class does not
//   change);
// - the known ends of an association (getKnownEnds), read when it was
//   added, and only while every end object was already held;
// - a hash of each object's path as last seen. Paths are built from live
//   data and may change: a path found through its hash is built again and
//   compared before an answer relies on it, and a path found nowhere under
//   its hash is looked for among every object of its class.
#pragma once

#include "CmpiCpp.h"
#include "CmpiManagedInstance.h"
#include "NameCompare.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace NRX {

// Room for one more element, growing as push_back would, so that the
// push_back after it cannot fail.
template <class T>
void reserveOneMore(std::vector<T> &v)
{
    if (v.size() == v.capacity())
        v.reserve(v.empty() ? 8 : 2 * v.size());
}

class ManagedInstanceIndex {
public:
    using Order = std::uint64_t;
    struct Member {
        Order order;
        CmpiManagedInstance *object;
    };
    // Whether a look-up by path considers hidden objects.
    enum class Hidden { Skip, Include };

    ManagedInstanceIndex() = default;
    ManagedInstanceIndex(ManagedInstanceIndex const &) = delete;
    ManagedInstanceIndex &operator=(ManagedInstanceIndex const &) = delete;

    // The hash the index keeps of a path: equal paths hash alike.
    static std::uint64_t hashOf(CmpiCpp::CmpiObjectPath const &path);

    // Reads the object's class name and, for an association, its known
    // ends; `ownHash`, when given, is that of the object's path now. On a
    // failure the index is as before and the failure goes on.
    void add(Member member, std::uint64_t const *ownHash = nullptr);
    void remove(Member member);
    // Forgets every object hidden at this moment (before they are deleted).
    void removeHidden();
    void clear();

    // The objects of the class (named in any case), in collection order.
    std::vector<Member> const &ofClass(CmpiCpp::CmpiName const &className) const;

    // The first object in collection order whose path equals `path`, with
    // that path in `found`; false when none does.
    bool find(CmpiCpp::CmpiObjectPath const &path, Hidden hidden, Member &member,
              CmpiCpp::CmpiObjectPath &found);

    // A visible object whose path was last seen with hash `hash` (of
    // `path`) and, built again, equals `path`; null when none. Only the
    // objects so hashed are asked: a path that changed unseen, or that
    // could not be built, is not found here.
    CmpiManagedInstance *visibleWithPath(CmpiCpp::CmpiObjectPath const &path, std::uint64_t hash);

    // The associations that may have `path` (host set) as an end, in
    // collection order: those whose known ends hold an object with that
    // path or a path equal to it, and every one whose ends are not known.
    std::vector<Order> associationsAt(CmpiCpp::CmpiObjectPath const &path);

private:
    struct Hint {
        std::uint64_t hash = 0;
        bool known = false;
    };
    struct ClassMembers {
        std::vector<Member> members;  // collection order
        std::vector<Hint> hints;      // one per member
        std::unordered_multimap<std::uint64_t, Order> byPath;  // the known hints
        std::size_t unknown = 0;  // members without a hint
    };
    struct Ends {
        std::vector<CmpiManagedInstance *> objects;
        std::vector<std::uint64_t> pathHashes;
    };

    // Positions in `c` of the members to ask first for a path of hash `h`.
    std::vector<std::size_t> candidates(ClassMembers const &c, std::uint64_t h) const;
    // Asks the member at `pos` for its path and keeps its hash as the hint;
    // `h` when the path equals `path` (equal paths hash alike).
    bool matches(ClassMembers &c, std::size_t pos, CmpiCpp::CmpiObjectPath const &path,
                 std::uint64_t h, CmpiCpp::CmpiObjectPath &seen);
    // The held objects whose path equals `path`, any visibility: those found
    // through its hash and, unless one of them is visible, every other one
    // of the class with that path now.
    std::vector<Member> findAll(CmpiCpp::CmpiObjectPath const &path, std::uint64_t h);
    static void setHint(ClassMembers &c, std::size_t pos, std::uint64_t hash);
    static void dropHint(ClassMembers &c, std::size_t pos);
    void forgetEnds(Order order);

    std::unordered_map<std::string, ClassMembers, NameHash, NameEqual> classes_;
    std::unordered_map<Order, ClassMembers *> classOf_;
    // How often each object is held (the same one may be added twice).
    std::unordered_map<CmpiManagedInstance const *, unsigned int> held_;
    // Associations with known ends, and what they are found by.
    std::unordered_map<Order, Ends> knownEnds_;
    std::unordered_map<CmpiManagedInstance const *, std::vector<Order>> byEndObject_;
    std::unordered_multimap<std::uint64_t, Order> byEndPath_;
    // Associations asked at every request, in collection order.
    std::vector<Order> open_;
};

}  // namespace NRX
