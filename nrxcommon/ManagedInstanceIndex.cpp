/*
 * Answers which objects have a given class, path or association end by combining stored hashes
 * with live checks. Objects enter through add and leave through remove, removeHidden or clear, and
 * these keep the class lists, hints, hold counts and end tables in step. A look-up by path hashes
 * the path, asks the objects last seen with that hash, and compares the path each one builds now.
 * Each such check also stores the hash just seen, so path look-ups change the index and need the
 * same lock as add and remove. Sorted order numbers tie the tables together, which is why objects
 * must be added with growing numbers.
 */
#include "ManagedInstanceIndex.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace NRX {

namespace {

using CmpiCpp::CmpiData;
using CmpiCpp::CmpiObjectPath;
using Order = ManagedInstanceIndex::Order;

// Each step can be undone (a shift-xor, or a multiplication by an odd number), so different inputs
// never give the same output. Zero stays zero.
constexpr std::uint64_t mix(std::uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

// Depends on byte order and letter case, so it suits string values; names go through nameHash
// instead.
constexpr std::uint64_t textHash(std::string_view text)
{
    std::uint64_t h = 14695981039346656037ull;
    for (char c : text) {
        // The cast keeps a char above 127 from being sign-extended, which would flip the upper 56
        // bits on platforms where char is signed.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// Declared early because the two hashes call each other: a key may be a reference, whose value is
// itself a path with keys.
std::uint64_t pathHash(CmpiObjectPath const &path);

// Equal values (as the class library compares them) hash alike: integers
// of any type by sign and value, other kinds only within their own type.
std::uint64_t valueHash(CmpiData const &value)
{
    if (value.isNull())
        return 0;
    CMPIType const type = value.getType();
    if (value.isArray())
        return mix(type) ^ textHash(value.str());
    switch (type) {
    case CMPI_uint64:
        // Read unsigned because values above the signed 64-bit maximum do not fit getSint64. The
        // tag 1 is the one used below for non-negative numbers, so a uint64 5 and a sint32 5 both
        // give mix(1 ^ mix(5)).
        return mix(1 ^ mix(value.getUint64()));
    case CMPI_uint8: case CMPI_uint16: case CMPI_uint32:
    case CMPI_sint8: case CMPI_sint16: case CMPI_sint32: case CMPI_sint64:
    case CMPI_char16: {
        long long const v = value.getSint64();
        // The tag keeps the sign apart from the bits: a sint32 -1 and the largest uint64 have the
        // same 64 bits here, but are hashed with 2 and 1.
        return mix((v < 0 ? 2 : 1) ^ mix(static_cast<std::uint64_t>(v)));
    }
    case CMPI_boolean:
        return mix(3 + (value.getBoolean() ? 1 : 0));
    case CMPI_real32:
    case CMPI_real64: {
        // Both widths are read as a double, so a real32 and a real64 of equal value hash alike.
        double d = value.getReal64();
        if (d == 0)
            d = 0;  // -0 equals 0
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        return mix(5 ^ mix(bits));
    }
    case CMPI_string:
        return textHash(value.getString());
    case CMPI_ref:
        return mix(6 ^ pathHash(value.getObjectPath()));
    }
    return mix(type) ^ textHash(value.str());
}

// Equal paths hash alike: host, namespace, class and key names in any
// case, keys in any order.
std::uint64_t pathHash(CmpiObjectPath const &path)
{
    if (path.empty())
        return 0;
    std::uint64_t h = mix(nameHash(path.getHost().str()));
    // Mixing after each part makes its place count: swapping the texts of host and namespace
    // changes the input of the next step.
    h = mix(h ^ nameHash(path.getNameSpace().str()));
    h = mix(h ^ nameHash(path.getClassName().str()));
    unsigned int const n = path.getKeyCount();
    std::uint64_t keys = 0;
    for (unsigned int i = 0; i < n; ++i) {
        std::pair<CmpiCpp::CmpiName, CmpiData> const key = path.getKeyAt(i);
        // The sum does not depend on the order of the keys. Name and value are mixed together
        // before adding, so A=1, B=2 differs from A=2, B=1.
        keys += mix(nameHash(key.first.str()) ^ mix(valueHash(key.second)));
    }
    return mix(h ^ keys ^ n);
}

// Removes a single pair even if the same one is stored twice, as for an association whose two end
// paths hash alike; forgetEnds then calls once per stored hash. A missing pair is no error, which
// the rollback in add relies on.
void eraseOne(std::unordered_multimap<std::uint64_t, Order> &map, std::uint64_t hash, Order order)
{
    auto range = map.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == order) {
            map.erase(it);
            return;
        }
}

// `orders` must be ascending for the binary search. One occurrence goes per call, and an absent
// order changes nothing.
void eraseSorted(std::vector<Order> &orders, Order order)
{
    auto it = std::lower_bound(orders.begin(), orders.end(), order);
    if (it != orders.end() && *it == order)
        orders.erase(it);
}

// Returns members.size() for an order not found, so a caller that is not sure of the order has to
// check before indexing.
std::size_t positionOf(std::vector<ManagedInstanceIndex::Member> const &members, Order order)
{
    auto it = std::lower_bound(
        members.begin(), members.end(), order,
        [](ManagedInstanceIndex::Member const &m, Order o) { return m.order < o; });
    return it != members.end() && it->order == order ? static_cast<std::size_t>(it - members.begin())
                                                     : members.size();
}

}  // namespace

std::uint64_t ManagedInstanceIndex::hashOf(CmpiObjectPath const &path) { return pathHash(path); }

// The member's order must exceed every order added before, because the lists are only appended to
// and later searched as sorted. Everything that can throw comes before the final appends, and the
// catch block undoes the entries made so far.
void ManagedInstanceIndex::add(Member member, std::uint64_t const *ownHash)
{
    std::string const className = member.object->getClassName().str();
    AssociationEnds ends;
    bool association = false;
    bool known = false;
    if (auto *pair = dynamic_cast<CmpiManagedInstanceAssociation *>(member.object)) {
        association = true;
        known = pair->getKnownEnds(ends);
    } else if (auto *multi = dynamic_cast<CmpiManagedInstanceMultiAssociation *>(member.object)) {
        association = true;
        known = multi->getKnownEnds(ends);
    }
    // An end object not held (yet) cannot be found by path here: such an
    // association is asked every time.
    for (CmpiManagedInstance *end : ends.objects)
        if (!end || held_.find(end) == held_.end())
            known = false;
    // Only hashes of the stored paths are kept. They are computed before the first table changes,
    // so a failure here needs no rollback.
    Ends indexed;
    if (known) {
        indexed.objects = ends.objects;
        for (CmpiObjectPath const &path : ends.paths)
            indexed.pathHashes.push_back(pathHash(path));
    }

    ClassMembers *c = nullptr;
    try {
        if (known) {
            // Stored before the reverse tables are filled, so that after a failure forgetEnds
            // knows which entries to look for. It tolerates those not made yet.
            Ends const &e = knownEnds_.emplace(member.order, std::move(indexed)).first->second;
            for (CmpiManagedInstance *end : e.objects)
                byEndObject_[end].push_back(member.order);
            for (std::uint64_t hash : e.pathHashes)
                byEndPath_.emplace(hash, member.order);
        } else if (association) {
            open_.push_back(member.order);
        }
        // The address stays valid when the map grows, and class entries are erased only by
        // clear(), so classOf_ can keep the pointer even while a class has no members.
        c = &classes_[className];
        reserveOneMore(c->members);
        reserveOneMore(c->hints);
        classOf_[member.order] = c;
        if (ownHash)
            c->byPath.emplace(*ownHash, member.order);
        // Last of the steps that can throw: if it does, the count was not raised and the catch
        // block has nothing to undo for it.
        ++held_[member.object];
    } catch (...) {
        forgetEnds(member.order);
        classOf_.erase(member.order);
        if (c && ownHash)
            eraseOne(c->byPath, *ownHash, member.order);
        throw;
    }
    // Space is reserved: nothing below fails.
    c->members.push_back(member);
    if (ownHash) {
        c->hints.push_back(Hint{*ownHash, true});
    } else {
        // With no hash given, the member counts as unknown and candidates offers it for every path
        // of its class until matches has learned its hash.
        c->hints.emplace_back();
        ++c->unknown;
    }
}

void ManagedInstanceIndex::remove(Member member)
{
    auto cls = classOf_.find(member.order);
    if (cls != classOf_.end()) {
        ClassMembers &c = *cls->second;
        std::size_t const pos = positionOf(c.members, member.order);
        if (pos < c.members.size()) {
            // Must run while the member is still in place, as it reads its order. It turns a known
            // hint into an unknown one, so the decrement after it fits both cases: unknown goes 2,
            // 3, 2 for a known hint and 2, 1 for one already unknown.
            dropHint(c, pos);
            --c.unknown;
            c.members.erase(c.members.begin() + static_cast<std::ptrdiff_t>(pos));
            c.hints.erase(c.hints.begin() + static_cast<std::ptrdiff_t>(pos));
        }
        classOf_.erase(cls);
        // The object counts as held until its last entry goes, since it may have been added under
        // several orders.
        auto held = held_.find(member.object);
        if (held != held_.end() && --held->second == 0)
            held_.erase(held);
    }
    forgetEnds(member.order);
}

// Compacts each class in one pass, which keeps the order. With orders 4, 7, 9 and 7 hidden, 9
// moves to position 1 and the lists shrink to two.
void ManagedInstanceIndex::removeHidden()
{
    for (auto &entry : classes_) {
        ClassMembers &c = entry.second;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < c.members.size(); ++i) {
            Member const m = c.members[i];
            if (m.object->visible()) {
                c.members[kept] = m;
                c.hints[kept] = c.hints[i];
                ++kept;
                continue;
            }
            // Slot i is still intact here: `kept` never passes i, so earlier moves wrote only to
            // slots before it.
            dropHint(c, i);
            --c.unknown;
            classOf_.erase(m.order);
            auto held = held_.find(m.object);
            if (held != held_.end() && --held->second == 0)
                held_.erase(held);
            forgetEnds(m.order);
        }
        c.members.resize(kept);
        c.hints.resize(kept);
    }
}

// classOf_ points into classes_, so the two must be emptied together.
void ManagedInstanceIndex::clear()
{
    classes_.clear();
    classOf_.clear();
    held_.clear();
    knownEnds_.clear();
    byEndObject_.clear();
    byEndPath_.clear();
    open_.clear();
}

// The reference is to the live list: a later add, remove or removeHidden changes it under the
// caller. An unknown class gives a shared empty list.
std::vector<ManagedInstanceIndex::Member> const &
ManagedInstanceIndex::ofClass(CmpiCpp::CmpiName const &className) const
{
    static std::vector<Member> const none;
    auto it = classes_.find(className.str());
    return it == classes_.end() ? none : it->second.members;
}

void ManagedInstanceIndex::setHint(ClassMembers &c, std::size_t pos, std::uint64_t hash)
{
    Hint &hint = c.hints[pos];
    // Returning early avoids a second byPath entry for the member. Each known hint has exactly
    // one, and candidates would otherwise list a position twice.
    if (hint.known && hint.hash == hash)
        return;
    // Takes out the entry under the old hash and raises `unknown`, which is lowered again below;
    // for a changed path the count goes 0, 1, 0.
    dropHint(c, pos);
    hint.hash = hash;
    hint.known = true;
    --c.unknown;
    c.byPath.emplace(hash, c.members[pos].order);
}

// Leaves the member without a hint (counted in `unknown`).
void ManagedInstanceIndex::dropHint(ClassMembers &c, std::size_t pos)
{
    Hint &hint = c.hints[pos];
    if (!hint.known)
        return;
    eraseOne(c.byPath, hint.hash, c.members[pos].order);
    hint.known = false;
    ++c.unknown;
}

// A member has either a known hint or none, so no position appears twice. The sort is needed
// because the map's order is unspecified, while callers want the earliest match first and search
// the result by halves.
std::vector<std::size_t> ManagedInstanceIndex::candidates(ClassMembers const &c,
                                                          std::uint64_t h) const
{
    std::vector<std::size_t> out;
    auto range = c.byPath.equal_range(h);
    for (auto it = range.first; it != range.second; ++it)
        out.push_back(positionOf(c.members, it->second));
    if (c.unknown)
        for (std::size_t i = 0; i < c.hints.size(); ++i)
            if (!c.hints[i].known)
                out.push_back(i);
    std::sort(out.begin(), out.end());
    return out;
}

// `h` must be the hash of `path`, as it is stored unchecked when the paths are equal. `seen` is
// overwritten even on a mismatch. Members do not move, so positions collected earlier stay valid.
bool ManagedInstanceIndex::matches(ClassMembers &c, std::size_t pos,
                                   CmpiObjectPath const &path, std::uint64_t h,
                                   CmpiObjectPath &seen)
{
    seen = c.members[pos].object->getPath();
    bool const equal = seen == path;
    setHint(c, pos, equal ? h : pathHash(seen));
    return equal;
}

// A miss is the costly case: every eligible member of the class builds its path once. With five
// members and candidates 1 and 3, the second loop asks 0, 2 and 4. `found` may hold another
// object's path when the result is false.
bool ManagedInstanceIndex::find(CmpiObjectPath const &path, Hidden hidden, Member &member,
                                CmpiObjectPath &found)
{
    auto cls = classes_.find(path.getClassName().str());
    if (cls == classes_.end())
        return false;
    ClassMembers &c = cls->second;
    std::uint64_t const h = pathHash(path);
    auto take = [&](std::size_t pos) {
        return hidden == Hidden::Include || c.members[pos].object->visible();
    };
    // Collected before any object is asked, because matches may insert into and erase from byPath.
    std::vector<std::size_t> const asked = candidates(c, h);
    for (std::size_t pos : asked)
        if (take(pos) && matches(c, pos, path, h, found)) {
            member = c.members[pos];
            return true;
        }
    // Not where its hash points: a path that changed since it was seen.
    for (std::size_t pos = 0; pos < c.members.size(); ++pos)
        if (take(pos) && !std::binary_search(asked.begin(), asked.end(), pos) &&
            matches(c, pos, path, h, found)) {
            member = c.members[pos];
            return true;
        }
    return false;
}

// Leaves out both the members without a hint and the search through the whole class, so a null
// result does not prove that no visible object has the path.
CmpiManagedInstance *ManagedInstanceIndex::visibleWithPath(CmpiObjectPath const &path,
                                                           std::uint64_t hash)
{
    auto cls = classes_.find(path.getClassName().str());
    if (cls == classes_.end())
        return nullptr;
    ClassMembers &c = cls->second;
    std::vector<std::size_t> asked;
    auto range = c.byPath.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it)
        asked.push_back(positionOf(c.members, it->second));
    std::sort(asked.begin(), asked.end());
    CmpiObjectPath seen;
    for (std::size_t pos : asked)
        if (c.members[pos].object->visible() && matches(c, pos, path, hash, seen))
            return c.members[pos].object;
    return nullptr;
}

// Goes on after a match, since a hidden and a visible object may share the path. Matches of the
// second loop are appended after those of the first, so the result need not be in collection
// order.
std::vector<ManagedInstanceIndex::Member>
ManagedInstanceIndex::findAll(CmpiObjectPath const &path, std::uint64_t h)
{
    std::vector<Member> out;
    auto cls = classes_.find(path.getClassName().str());
    if (cls == classes_.end())
        return out;
    ClassMembers &c = cls->second;
    CmpiObjectPath seen;
    std::vector<std::size_t> const asked = candidates(c, h);
    bool visibleFound = false;
    for (std::size_t pos : asked)
        if (matches(c, pos, path, h, seen)) {
            out.push_back(c.members[pos]);
            visibleFound = visibleFound || c.members[pos].object->visible();
        }
    // A hidden object keeps its path until the clean-up, while a visible one
    // may have taken that path over since it was last seen: only a visible
    // holder ends the search.
    if (!visibleFound)
        for (std::size_t pos = 0; pos < c.members.size(); ++pos)
            if (!std::binary_search(asked.begin(), asked.end(), pos) &&
                matches(c, pos, path, h, seen))
                out.push_back(c.members[pos]);
    return out;
}

// The result may hold too many: end paths are matched by hash alone and open associations are not
// checked, so the caller still has to ask each one.
std::vector<Order> ManagedInstanceIndex::associationsAt(CmpiObjectPath const &path)
{
    std::uint64_t const h = pathHash(path);
    std::vector<Order> out = open_;
    for (Member const &holder : findAll(path, h)) {
        auto it = byEndObject_.find(holder.object);
        if (it != byEndObject_.end())
            out.insert(out.end(), it->second.begin(), it->second.end());
    }
    auto range = byEndPath_.equal_range(h);
    for (auto it = range.first; it != range.second; ++it)
        out.push_back(it->second);
    // An association can come in through both ends. Open 4, object ends 2 and 7 and path end 7
    // give 4, 2, 7, 7, which becomes 2, 4, 7.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// An order is in knownEnds_, in open_ or, for a plain object, in neither; all three are handled,
// as is an entry that add filled only in part.
void ManagedInstanceIndex::forgetEnds(Order order)
{
    auto it = knownEnds_.find(order);
    if (it == knownEnds_.end()) {
        eraseSorted(open_, order);
        return;
    }
    for (CmpiManagedInstance *end : it->second.objects) {
        auto list = byEndObject_.find(end);
        if (list == byEndObject_.end())
            continue;
        eraseSorted(list->second, order);
        // An empty list is dropped so that no key is left for an object that no indexed
        // association names.
        if (list->second.empty())
            byEndObject_.erase(list);
    }
    for (std::uint64_t hash : it->second.pathHashes)
        eraseOne(byEndPath_, hash, order);
    knownEnds_.erase(it);
}

}  // namespace NRX
