// The server's encapsulated objects and values.
//
// Objects are cheap to clone: a clone is one allocation that shares its
// source's texts and its lists of keys, properties, arguments or array
// elements. A shared list is copied by the first holder that changes it,
// so a change to one object never shows in another.
//
// A reference, instance, array or arguments a value holds is the value's
// own clone, sealed: its setters refuse with CMPI_RC_ERR_FAILED, so
// nothing changes it through the data a getter handed out, and a list
// holding it can be shared as a list of texts is. A clone of a sealed
// object is an ordinary object, changeable as any other.
#include "cimhost.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <new>
#include <sstream>
#include <utility>

namespace cimhost {

namespace {

CMPIStatus ok() { return CMPIStatus{CMPI_RC_OK, nullptr}; }
CMPIStatus fail(CMPIrc rc) { return CMPIStatus{rc, nullptr}; }
// Callers may pass a null `rc` when they don't want the status. The message is cleared with the
// code, so a status variable used for an earlier call keeps no old message pointer.
void setRc(CMPIStatus *rc, CMPIrc code)
{
    if (rc) {
        rc->rc = code;
        rc->msg = nullptr;
    }
}

// Clones through the object's own function table, so it works for an object of any maker. Null
// gives null, which the Value constructor relies on to turn a null pointer into a null value.
template <class T>
T *cloneOf(T const *p)
{
    if (!p)
        return nullptr;
    CMPIStatus rc = ok();
    return p->ft->clone(p, &rc);
}

template <class T>
void releaseOf(T *p)
{
    if (p)
        p->ft->release(p);
}

// CIM names are ASCII and compare without regard to case.
unsigned char foldedChar(char c)
{
    auto const u = static_cast<unsigned char>(c);
    // Folds A to Z only, whatever the locale, so bytes above 127 are left as they are. The
    // unsigned result makes those bytes sort after the ASCII ones even where plain char is signed.
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// ---- shared parts

// A part several objects may hold at once; the last holder frees it.
class Counted {
public:
    Counted() = default;
    Counted(Counted const &) = delete;
    Counted &operator=(Counted const &) = delete;

    // Relaxed order is enough here: whoever adds a hold already has one, so the part cannot be
    // freed meanwhile and nothing is read on the strength of the new count.
    void hold() const noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
    void drop() const noexcept
    {
        // fetch_sub returns the count before the drop, so 1 means this was the last hold. The
        // acquire-release order lets the thread that frees the part see everything the other
        // holders did with it.
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            destroy();
    }
    // No other holder: the caller may change the part in place.
    bool alone() const noexcept { return refs_.load(std::memory_order_acquire) == 1; }

protected:
    virtual ~Counted() = default;
    // Virtual so that a part with its own allocation scheme can free itself to match: StrObj
    // overrides this, since its block is larger than the object.
    virtual void destroy() const noexcept { delete this; }

private:
    // Starts at 1: the maker has the first hold, and Ref::adopt takes it over without counting
    // again. Calling hold() on a new part as well would leak it.
    mutable std::atomic<unsigned> refs_{1};
};

// One hold on a counted part.
template <class T>
class Ref {
public:
    Ref() = default;
    // Takes over a hold that already exists, such as the first one of a new part or one taken just
    // before. The count is not raised.
    static Ref adopt(T *p) noexcept
    {
        Ref r;
        r.p_ = p;
        return r;
    }
    Ref(Ref const &other) noexcept : p_(other.p_)
    {
        if (p_)
            p_->hold();
    }
    Ref(Ref &&other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    // The argument is taken by value, so copying or moving happens before the swap and the old
    // part is dropped when `other` goes out of scope. Assigning a Ref to itself therefore never
    // frees its part midway.
    Ref &operator=(Ref other) noexcept
    {
        std::swap(p_, other.p_);
        return *this;
    }
    ~Ref()
    {
        if (p_)
            p_->drop();
    }
    T *get() const noexcept { return p_; }
    T *operator->() const noexcept { return p_; }
    T &operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    // Hands the hold to the caller.
    T *release() noexcept { return std::exchange(p_, nullptr); }

private:
    T *p_ = nullptr;
};

// What an object's getters hand out stays valid until the object is
// released: once a getter gave anything, the parts the object replaces
// afterwards are kept, not freed. Getters may run on several threads at
// once; changes to the object may not.
class Keeper {
public:
    Keeper() = default;
    Keeper(Keeper const &) = delete;
    Keeper &operator=(Keeper const &) = delete;
    ~Keeper()
    {
        for (Counted const *part : kept_)
            part->drop();
    }
    // Const and atomic because getters call it, perhaps from several threads at once. The flag is
    // only ever set, not cleared: after the first getter every retired part is kept until the
    // object is gone.
    void gave() const noexcept { gave_.store(true, std::memory_order_relaxed); }
    // Takes over the hold on a part the object no longer uses.
    void retire(Counted const *part)
    {
        if (!part)
            return;
        // Nothing was handed out yet, so no caller can have a pointer into this part and it can be
        // dropped at once. This keeps an object that is still being filled from piling up old
        // parts.
        if (!gave_.load(std::memory_order_relaxed)) {
            part->drop();
            return;
        }
        try {
            kept_.push_back(part);
        } catch (...) {
            // The caller has already given up its hold, so if the vector cannot grow the part must
            // be dropped here or it would leak.
            part->drop();
            throw;
        }
    }

private:
    mutable std::atomic<bool> gave_{false};
    std::vector<Counted const *> kept_;
};

// ---- string

extern CMPIStringFT stringFT;

// A text and its CMPIString in one allocation. Texts never change, so the
// objects that hold one (names, namespaces, values) share it.
struct StrObj final : Counted {
    CMPIString c{};
    std::size_t size = 0;

    // The characters start right behind the object, in the same block; this holds only for a
    // StrObj that make() built.
    char const *chars() const { return reinterpret_cast<char const *>(this + 1); }
    bool is(char const *text, std::size_t n) const
    {
        return size == n && std::memcmp(chars(), text, n) == 0;
    }

    // Allocates object, text and terminator as one block: for "abc" that is sizeof(StrObj) + 4
    // bytes. `text` need not be terminated, since `n` rules and the zero is added here. The result
    // carries one hold, which belongs to the caller.
    static StrObj *make(char const *text, std::size_t n)
    {
        void *block = ::operator new(sizeof(StrObj) + n + 1);
        auto *s = new (block) StrObj;
        s->c.hdl = s;
        s->c.ft = &stringFT;
        s->size = n;
        char *out = reinterpret_cast<char *>(s + 1);
        if (n)
            std::memcpy(out, text, n);
        out[n] = '\0';
        return s;
    }

private:
    void destroy() const noexcept override
    {
        // The block came from plain operator new with extra room for the text, so it is destroyed
        // and freed by hand in the same way. An ordinary delete would go by the size of StrObj,
        // which is not the size of the block.
        auto *s = const_cast<StrObj *>(this);
        s->~StrObj();
        ::operator delete(static_cast<void *>(s));
    }
};

// Valid only for strings made by StrObj::make, whose `hdl` points back at the StrObj. Check with
// isOurString first where the string may come from elsewhere.
StrObj *strOf(CMPIString const *s) { return static_cast<StrObj *>(s->hdl); }
// The address of the function table tells the server's own strings from others; only behind those
// is `hdl` a StrObj.
bool isOurString(CMPIString const *s) { return s && s->ft == &stringFT; }

using Text = Ref<StrObj>;

// The empty text, held for the life of the process.
Text emptyText()
{
    // The first hold, from make(), is never dropped, so the count cannot reach zero however often
    // the shared empty text is released. Each call adds a hold for the Text it returns.
    static StrObj const *const empty = StrObj::make("", 0);
    empty->hold();
    return Text::adopt(const_cast<StrObj *>(empty));
}

Text textOf(char const *text, std::size_t n)
{
    return n ? Text::adopt(StrObj::make(text, n)) : emptyText();
}
// A null text counts as an empty one.
Text textOf(char const *text) { return textOf(text ? text : "", text ? std::strlen(text) : 0); }
Text textOf(std::string const &text) { return textOf(text.data(), text.size()); }

std::string_view viewOf(StrObj const &s) { return {s.chars(), s.size}; }

// Names, namespaces, class names and hosts come from a small set: a text
// made lately on this thread is held again instead of made anew.
Text nameText(char const *text, std::size_t n)
{
    if (!n)
        return emptyText();
    constexpr std::size_t kSlots = 256;
    // Each thread has its own slots, so they need no lock. The texts in them may still be shared
    // with objects on other threads, because the hold count is atomic. A slot keeps its text held
    // until another text takes the slot or the thread ends.
    thread_local Text recent[kSlots];
    std::size_t const h = std::hash<std::string_view>()(std::string_view(text, n));
    Text &slot = recent[h % kSlots];
    // Different texts can fall into one slot, so the text itself is compared. On a mismatch the
    // newer text replaces the older, which lives on in the objects holding it. The comparison
    // minds case: "Name" and "NAME" are two texts.
    if (!slot || !slot->is(text, n))
        slot = textOf(text, n);
    return slot;
}
Text nameText(std::string const &text) { return nameText(text.data(), text.size()); }

CMPIStringFT stringFT = {
    CMPICurrentVersion,
    [](CMPIString *s) -> CMPIStatus {
        // Only this hold goes. The text stays while other objects or values still share it.
        strOf(s)->drop();
        return ok();
    },
    [](CMPIString const *s, CMPIStatus *rc) -> CMPIString * {
        setRc(rc, CMPI_RC_OK);
        // A clone is the caller's own object, as a provider expects.
        StrObj const *from = strOf(s);
        return &StrObj::make(from->chars(), from->size)->c;
    },
    [](CMPIString const *s, CMPIStatus *rc) -> char const * {
        setRc(rc, CMPI_RC_OK);
        return strOf(s)->chars();
    },
};

// Names compared as CIM compares them.
bool sameName(StrObj const &a, char const *b)
{
    char const *p = a.chars();
    for (std::size_t i = 0; i < a.size; ++i)
        if (foldedChar(p[i]) != foldedChar(b[i]))
            return false;  // also where `b` ends first
    // The first a.size characters agree, so `b` is the same name only if it ends here: "Name"
    // against "NameSpace" gets this far and fails.
    return b[a.size] == '\0';
}

bool beforeName(StrObj const &a, StrObj const &b) { return NoCaseLess()(viewOf(a), viewOf(b)); }

// Strings a getter makes on request (a path's text), freed with the object
// that gave them. A provider may read one object from several threads at
// once (a request path shared by concurrent calls), so keeping them takes
// a lock.
struct HandedOut {
    HandedOut() = default;
    HandedOut(HandedOut const &) = delete;
    HandedOut &operator=(HandedOut const &) = delete;
    ~HandedOut()
    {
        for (StrObj const *s : strings)
            s->drop();
    }
    // A string of that text handed out before (the provider reads it and
    // never frees it), or a new one: asking again costs no new string.
    CMPIString *text(std::string const &text)
    {
        // Covers both the search and the insertion, so two threads asking for the same new text
        // get one string between them.
        std::lock_guard<std::mutex> lock(mutex);
        for (StrObj *s : strings)
            if (s->is(text.data(), text.size()))
                return &s->c;
        // The Text holds the new string while the vector grows; if push_back throws, it frees the
        // string. Only after that does release() pass the hold on to the vector.
        Text s = textOf(text);
        strings.push_back(s.get());
        return &s.release()->c;
    }

private:
    std::mutex mutex;
    std::vector<StrObj *> strings;
};

// ---- named values

struct Entry {
    Text name;
    Value value;
};
using Named = std::vector<Entry>;

// Declared ahead because the answer needs the function tables and object types defined further
// down.
bool sealedData(CMPIData const &d);

// What a provider could change in place through what a getter gave it: a
// nested object that is not sealed (not one the server made).
bool changeable(Value const &v)
{
    // Strings and date-times are left out since their function tables have no setter. The array
    // flag is tested as a bit, because an array's type also carries the type of its elements.
    CMPIData const &d = v.data();
    return !(d.state & CMPI_nullValue) &&
           ((d.type & CMPI_ARRAY) || d.type == CMPI_ref || d.type == CMPI_instance ||
            d.type == CMPI_args) &&
           !sealedData(d);
}
bool holdsChangeable(Named const &list)
{
    return std::any_of(list.begin(), list.end(),
                       [](Entry const &e) { return changeable(e.value); });
}
bool holdsChangeable(std::vector<Value> const &list)
{
    return std::any_of(list.begin(), list.end(), changeable);
}

// Puts a hold count on a plain list so that several Cow objects can share it.
template <class T>
struct Part final : Counted {
    Part() = default;
    explicit Part(T const &v) : value(v) {}
    T value;
};

// A list an object holds. A copy shares it while nothing in it can be
// changed in place: texts, plain values and sealed nested objects. One
// holding a nested object the server did not seal is copied at once, since
// a provider may change that through a getter's data and the change must
// stay with the object it was read from. The first holder to change a
// shared list copies it.
template <class T>
class Cow {
public:
    Cow() = default;
    // Usually this only adds a hold, which makes cloning an object cheap. If an entry is
    // changeable the whole list is copied instead, and copying its Values clones the nested
    // objects.
    Cow(Cow const &other) : p_(other.p_ && holdsChangeable(other.p_->value)
                                   ? Ref<Part<T>>::adopt(new Part<T>(other.p_->value))
                                   : other.p_)
    {
    }
    Cow(Cow &&) noexcept = default;
    Cow &operator=(Cow other) noexcept
    {
        std::swap(p_, other.p_);
        return *this;
    }
    ~Cow() = default;

    T const &read() const
    {
        // An object that was never written to has no list at all; all such objects read this one
        // empty list.
        static T const none;
        return p_ ? p_->value : none;
    }
    // The list to change, this object's own; a shared one it stops using
    // goes to `keeper`.
    T &write(Keeper &keeper)
    {
        if (!p_) {
            p_ = Ref<Part<T>>::adopt(new Part<T>());
            p_->value.reserve(4);  // most lists are short; spares early regrowth
        } else if (!p_->alone()) {
            // The copy is made before the shared list is let go, so a failed copy leaves the
            // object as it was. Example: a path and its clone share one list with two holds;
            // addKey on the clone copies the list for the clone, and the original keeps the old
            // one unchanged.
            auto own = Ref<Part<T>>::adopt(new Part<T>(p_->value));
            keeper.retire(p_.release());
            p_ = std::move(own);
        }
        return p_->value;
    }

private:
    Ref<Part<T>> p_;
};

// The entry named `name` (`n` characters long). Lengths are compared
// first; a name handed out of this list is found by its address.
Named::const_iterator findNamed(Named const &list, char const *name, std::size_t n)
{
    return std::find_if(list.begin(), list.end(), [&](Entry const &e) {
        return e.name->size == n && (e.name->chars() == name || sameName(*e.name, name));
    });
}
Named::const_iterator findNamed(Named const &list, char const *name)
{
    char const *const wanted = name ? name : "";
    return findNamed(list, wanted, std::strlen(wanted));
}

// Adds the entry or replaces the value of one with the same name. A replaced entry keeps its
// position and the spelling it was first added with: "Size" set again as "SIZE" stays "Size". So
// names in a list are unique without regard to case. `v` is taken by value, so the caller's Value
// is complete before the list changes.
void putNamed(Named &list, char const *name, Value v)
{
    char const *const wanted = name ? name : "";
    std::size_t const n = std::strlen(wanted);
    auto const it = findNamed(list, wanted, n);
    if (it != list.end())
        list[static_cast<std::size_t>(it - list.begin())].value = std::move(v);
    else
        list.push_back(Entry{nameText(wanted, n), std::move(v)});
}

// Entries in name order, for the printed texts.
std::vector<Entry const *> sortedByName(Named const &list)
{
    // Holds pointers into `list`, which must not change while the result is in use. Names are
    // unique in a list, so the order is the same whatever order the entries were added in.
    std::vector<Entry const *> out;
    out.reserve(list.size());
    for (Entry const &e : list)
        out.push_back(&e);
    std::sort(out.begin(), out.end(),
              [](Entry const *a, Entry const *b) { return beforeName(*a->name, *b->name); });
    return out;
}

// A replaced text goes to `keeper`; the same text again changes nothing.
void replaceText(Text &field, char const *text, Keeper &keeper)
{
    char const *const t = text ? text : "";
    std::size_t const n = std::strlen(t);
    // Compared byte by byte, not as names, so setting the same name in another case does replace
    // the text.
    if (field->is(t, n))
        return;
    // Made before the old text is retired, since `text` may point into the very field being
    // replaced.
    Text fresh = nameText(t, n);
    keeper.retire(field.release());
    field = std::move(fresh);
}

// What a sealed object's setters answer.
CMPIStatus refused() { return fail(CMPI_RC_ERR_FAILED); }

// What getters return next to an error code. Both flags are set, so a caller that looks only at
// the null flag still won't use the value, and a Value built from it is a null value.
CMPIData notFound()
{
    CMPIData d{};
    d.type = CMPI_null;
    d.state = CMPI_notFound | CMPI_nullValue;
    return d;
}

// ---- object path

// What names one object: also the path an instance carries.
struct PathCore {
    Text ns = emptyText();
    Text cls = emptyText();
    Text host = emptyText();
    Cow<Named> keys;
};

// The parts are joined only where present: host h, namespace root/qvq, class C and keys B="x" and
// A=1 give //h/root/qvq:C.A=1,B="x", while a path without host, namespace and keys gives just C.
// Keys are sorted, so two paths with the same keys in another order print alike.
std::string coreText(PathCore const &p)
{
    std::string out;
    if (p.host->size) {
        out += "//";
        out += viewOf(*p.host);
        out += '/';
    }
    if (p.ns->size) {
        out += viewOf(*p.ns);
        out += ':';
    }
    out += viewOf(*p.cls);
    std::vector<Entry const *> const keys = sortedByName(p.keys.read());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The first key follows the class after a dot, the later ones follow a comma.
        out += i ? ',' : '.';
        out += viewOf(*keys[i]->name);
        out += '=';
        out += keys[i]->value.render();
    }
    return out;
}

struct PathObj {
    explicit PathObj(PathCore from) : core(std::move(from)) {}
    CMPIObjectPath c{};
    PathCore core;
    bool sealed = false;  // a value's own: the setters refuse
    Keeper keeper;
    HandedOut texts;  // the path's text, as toString gave it
};

PathObj *pathOf(CMPIObjectPath const *op) { return static_cast<PathObj *>(op->hdl); }

CMPIObjectPath *makePath(PathCore core);

// Hands out the path's own string without adding a hold: it belongs to the path and the caller
// must not release it. The keeper is told first, so a later setter keeps the old text instead of
// freeing it.
CMPIString *given(PathObj const *p, Text const &field)
{
    p->keeper.gave();
    return &field->c;
}

CMPIData keyData(PathObj const *p, Value const &v)
{
    p->keeper.gave();
    // A copy of the descriptor gets the key mark; the stored value stays unmarked, and nested
    // objects in it are still the path's own.
    CMPIData d = v.data();
    d.state |= CMPI_keyValue;
    return d;
}

// The entries are matched to the table by position alone. Several have the same signature, such as
// the getters for namespace, host and class, so swapping two of them would still compile and mix
// up the answers.
CMPIObjectPathFT pathFT = {
    CMPICurrentVersion,
    [](CMPIObjectPath *op) -> CMPIStatus {
        delete pathOf(op);
        return ok();
    },
    [](CMPIObjectPath const *op, CMPIStatus *rc) -> CMPIObjectPath * {
        setRc(rc, CMPI_RC_OK);
        // Only the core is copied, sharing texts and key list. Seal, keeper and handed-out texts
        // start anew, so a clone of a sealed path can be changed.
        return makePath(pathOf(op)->core);
    },
    [](CMPIObjectPath *op, char const *ns) -> CMPIStatus {
        if (pathOf(op)->sealed)
            return refused();
        replaceText(pathOf(op)->core.ns, ns, pathOf(op)->keeper);
        return ok();
    },
    [](CMPIObjectPath const *op, CMPIStatus *rc) -> CMPIString * {
        setRc(rc, CMPI_RC_OK);
        return given(pathOf(op), pathOf(op)->core.ns);
    },
    [](CMPIObjectPath *op, char const *hn) -> CMPIStatus {
        if (pathOf(op)->sealed)
            return refused();
        replaceText(pathOf(op)->core.host, hn, pathOf(op)->keeper);
        return ok();
    },
    [](CMPIObjectPath const *op, CMPIStatus *rc) -> CMPIString * {
        setRc(rc, CMPI_RC_OK);
        return given(pathOf(op), pathOf(op)->core.host);
    },
    [](CMPIObjectPath *op, char const *cn) -> CMPIStatus {
        if (pathOf(op)->sealed)
            return refused();
        replaceText(pathOf(op)->core.cls, cn, pathOf(op)->keeper);
        return ok();
    },
    [](CMPIObjectPath const *op, CMPIStatus *rc) -> CMPIString * {
        setRc(rc, CMPI_RC_OK);
        return given(pathOf(op), pathOf(op)->core.cls);
    },
    [](CMPIObjectPath *op, char const *name, CMPIValue const *value,
       CMPIType type) -> CMPIStatus {
        if (!name)
            return fail(CMPI_RC_ERR_INVALID_PARAMETER);
        PathObj *p = pathOf(op);
        if (p->sealed)
            return refused();
        Value v(value, type);  // before the change: `value` may be the path's own
        putNamed(p->core.keys.write(p->keeper), name, std::move(v));
        return ok();
    },
    [](CMPIObjectPath const *op, char const *name, CMPIStatus *rc) -> CMPIData {
        Named const &keys = pathOf(op)->core.keys.read();
        auto it = findNamed(keys, name);
        if (it == keys.end()) {
            setRc(rc, CMPI_RC_ERR_NOT_FOUND);
            return notFound();
        }
        setRc(rc, CMPI_RC_OK);
        return keyData(pathOf(op), it->value);
    },
    [](CMPIObjectPath const *op, CMPICount index, CMPIString **name,
       CMPIStatus *rc) -> CMPIData {
        PathObj const *p = pathOf(op);
        Named const &keys = p->core.keys.read();
        // An index equal to the count is already past the end. Indexes follow the order in which
        // the keys were first added, not the sorted order of the printed text.
        if (index >= keys.size()) {
            setRc(rc, CMPI_RC_ERR_NOT_FOUND);
            return notFound();
        }
        if (name)
            *name = given(p, keys[index].name);
        setRc(rc, CMPI_RC_OK);
        return keyData(p, keys[index].value);
    },
    [](CMPIObjectPath const *op, CMPIStatus *rc) -> CMPICount {
        setRc(rc, CMPI_RC_OK);
        return static_cast<CMPICount>(pathOf(op)->core.keys.read().size());
    },
    [](CMPIObjectPath *op, CMPIObjectPath const *src) -> CMPIStatus {
        PathObj *p = pathOf(op);
        if (p->sealed)
            return refused();
        // Takes a hold on the source's namespace first. `src` may be `op` itself, and then
        // retiring the old text before this would free what is about to be stored.
        Text ns = pathOf(src)->core.ns;
        p->keeper.retire(p->core.ns.release());
        p->core.ns = std::move(ns);
        return ok();
    },
    [](CMPIObjectPath *op, CMPIObjectPath const *src) -> CMPIStatus {
        PathObj *p = pathOf(op);
        if (p->sealed)
            return refused();
        // Both texts are held before either field changes, for the same reason: source and target
        // can be one path.
        Text ns = pathOf(src)->core.ns;
        Text host = pathOf(src)->core.host;
        p->keeper.retire(p->core.ns.release());
        p->core.ns = std::move(ns);
        p->keeper.retire(p->core.host.release());
        p->core.host = std::move(host);
        return ok();
    },
    [](CMPIObjectPath const *, char const *, CMPIStatus *rc) -> CMPIData {
        setRc(rc, CMPI_RC_ERR_NOT_SUPPORTED);
        return notFound();
    },
    [](CMPIObjectPath const *, char const *, char const *, CMPIStatus *rc) -> CMPIData {
        setRc(rc, CMPI_RC_ERR_NOT_SUPPORTED);
        return notFound();
    },
    [](CMPIObjectPath const *, char const *, char const *, CMPIStatus *rc) -> CMPIData {
        setRc(rc, CMPI_RC_ERR_NOT_SUPPORTED);
        return notFound();
    },
    [](CMPIObjectPath const *, char const *, char const *, char const *,
       CMPIStatus *rc) -> CMPIData {
        setRc(rc, CMPI_RC_ERR_NOT_SUPPORTED);
        return notFound();
    },
    [](CMPIObjectPath const *op, CMPIStatus *rc) -> CMPIString * {
        setRc(rc, CMPI_RC_OK);
        // The text is built afresh on each call, so it follows changes to the path. An unchanged
        // path gives the same string again; after a change there is a new one, and the strings
        // given earlier stay until the path is released.
        return pathOf(op)->texts.text(coreText(pathOf(op)->core));
    },
};

// Links object and handle both ways: `hdl` leads from the CMPI handle back to the PathObj, `ft` to
// its functions. The handle is a member of the object, so releasing the path frees both.
CMPIObjectPath *makePath(PathCore core)
{
    auto *p = new PathObj(std::move(core));
    p->c.hdl = p;
    p->c.ft = &pathFT;
    return &p->c;
}

// ---- instance

struct InstObj {
    CMPIInstance c{};
    bool hasPath = false;  // made with a null path
    PathCore path;
    Cow<Named> props;
    bool sealed = false;  // a value's own: the setters refuse
    Keeper keeper;
    bool cloned = false;
    std::string arraySetOnClone;  // the first array property set after the clone
};

InstObj *instOf(CMPIInstance const *i) { return static_cast<InstObj *>(i->hdl); }

CMPIInstance *makeInstance(InstObj *o);

// The instance is const because the CMPI setters take it so; the object behind `hdl` is changed
// all the same. Callers check the seal beforehand, as this does not.
void putProperty(CMPIInstance const *i, char const *name, CMPIValue const *value, CMPIType type)
{
    InstObj *o = instOf(i);
    Value v(value, type);  // before the change: `value` may be the instance's own
    // Only the first array property after the clone is noted; later ones don't replace it. For a
    // clone given "Count" as uint32, then "Tags" and "Modes" as arrays, the note is "Tags".
    if (o->cloned && (type & CMPI_ARRAY) && o->arraySetOnClone.empty())
        o->arraySetOnClone = name ? name : "";
    putNamed(o->props.write(o->keeper), name, std::move(v));
}

CMPIInstanceFT instanceFT = {
    CMPICurrentVersion,
    [](CMPIInstance *i) -> CMPIStatus {
        delete instOf(i);
        return ok();
    },
    [](CMPIInstance const *i, CMPIStatus *rc) -> CMPIInstance * {
        setRc(rc, CMPI_RC_OK);
        InstObj const *from = instOf(i);
        auto *copy = new InstObj;
        copy->hasPath = from->hasPath;
        copy->path = from->path;
        copy->props = from->props;
        // Marks the copy even if nothing else differs from the source. The note about array
        // properties is not carried over, so a clone of a clone starts without one, though it is
        // marked as a clone itself.
        copy->cloned = true;
        return makeInstance(copy);
    },
    [](CMPIInstance const *i, char const *name, CMPIStatus *rc) -> CMPIData {
        Named const &props = instOf(i)->props.read();
        auto it = findNamed(props, name);
        // Instances answer an unknown name with CMPI_RC_ERR_NO_SUCH_PROPERTY, where paths and
        // arguments answer CMPI_RC_ERR_NOT_FOUND.
        if (it == props.end()) {
            setRc(rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
            return notFound();
        }
        setRc(rc, CMPI_RC_OK);
        instOf(i)->keeper.gave();
        return it->value.data();
    },
    [](CMPIInstance const *i, CMPICount index, CMPIString **name, CMPIStatus *rc) -> CMPIData {
        InstObj const *o = instOf(i);
        Named const &props = o->props.read();
        if (index >= props.size()) {
            setRc(rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
            return notFound();
        }
        o->keeper.gave();
        if (name)
            *name = &props[index].name->c;
        setRc(rc, CMPI_RC_OK);
        return props[index].value.data();
    },
    [](CMPIInstance const *i, CMPIStatus *rc) -> CMPICount {
        setRc(rc, CMPI_RC_OK);
        return static_cast<CMPICount>(instOf(i)->props.read().size());
    },
    [](CMPIInstance const *i, char const *name, CMPIValue const *value,
       CMPIType type) -> CMPIStatus {
        if (!name)
            return fail(CMPI_RC_ERR_INVALID_PARAMETER);
        if (instOf(i)->sealed)
            return refused();
        putProperty(i, name, value, type);
        return ok();
    },
    [](CMPIInstance const *i, CMPIStatus *rc) -> CMPIObjectPath * {
        setRc(rc, CMPI_RC_OK);
        InstObj const *o = instOf(i);
        // Makes a new path on each call, which shares texts and keys with the instance; changing
        // it does not change the instance. An instance without a path gives null, still with
        // CMPI_RC_OK.
        return o->hasPath ? makePath(o->path) : nullptr;
    },
    [](CMPIInstance *i, char const **, char const **) -> CMPIStatus {
        return instOf(i)->sealed ? refused() : ok();
    },
    [](CMPIInstance *i, CMPIObjectPath const *op) -> CMPIStatus {
        if (!op)
            return fail(CMPI_RC_ERR_INVALID_PARAMETER);
        if (instOf(i)->sealed)
            return refused();
        // Nothing an instance's getters hand out points into its path.
        instOf(i)->path = pathOf(op)->core;
        instOf(i)->hasPath = true;
        return ok();
    },
    [](CMPIInstance const *i, char const *name, CMPIValue const *value, CMPIType type,
       char const *) -> CMPIStatus {
        if (instOf(i)->sealed)
            return refused();
        putProperty(i, name, value, type);
        return ok();
    },
};

CMPIInstance *makeInstance(InstObj *o)
{
    o->c.hdl = o;
    o->c.ft = &instanceFT;
    return &o->c;
}

// An empty text stands for an instance that has no path, so printing one needs no check by the
// caller.
std::string instancePathText(InstObj const *o) { return o->hasPath ? coreText(o->path) : std::string(); }

// ---- args

struct ArgsObj {
    CMPIArgs c{};
    Cow<Named> args;
    bool sealed = false;  // a value's own: the setters refuse
    Keeper keeper;
};

ArgsObj *argsOf(CMPIArgs const *a) { return static_cast<ArgsObj *>(a->hdl); }

CMPIArgs *makeArgs(ArgsObj *o);

CMPIArgsFT argsFT = {
    CMPICurrentVersion,
    [](CMPIArgs *a) -> CMPIStatus {
        delete argsOf(a);
        return ok();
    },
    [](CMPIArgs const *a, CMPIStatus *rc) -> CMPIArgs * {
        setRc(rc, CMPI_RC_OK);
        auto *copy = new ArgsObj;
        // Shares the argument list until one side changes it. The seal is not copied, so the clone
        // takes addArg again.
        copy->args = argsOf(a)->args;
        return makeArgs(copy);
    },
    [](CMPIArgs const *a, char const *name, CMPIValue const *value,
       CMPIType type) -> CMPIStatus {
        if (!name)
            return fail(CMPI_RC_ERR_INVALID_PARAMETER);
        ArgsObj *o = argsOf(a);
        if (o->sealed)
            return refused();
        // Built in full before write(), because `value` may lie in this very list, as when an
        // argument read by a getter is added under another name.
        Value v(value, type);
        putNamed(o->args.write(o->keeper), name, std::move(v));
        return ok();
    },
    [](CMPIArgs const *a, char const *name, CMPIStatus *rc) -> CMPIData {
        Named const &args = argsOf(a)->args.read();
        auto it = findNamed(args, name);
        if (it == args.end()) {
            setRc(rc, CMPI_RC_ERR_NOT_FOUND);
            return notFound();
        }
        setRc(rc, CMPI_RC_OK);
        argsOf(a)->keeper.gave();
        return it->value.data();
    },
    [](CMPIArgs const *a, CMPICount index, CMPIString **name, CMPIStatus *rc) -> CMPIData {
        ArgsObj const *o = argsOf(a);
        Named const &args = o->args.read();
        if (index >= args.size()) {
            setRc(rc, CMPI_RC_ERR_NOT_FOUND);
            return notFound();
        }
        o->keeper.gave();
        if (name)
            *name = &args[index].name->c;
        setRc(rc, CMPI_RC_OK);
        return args[index].value.data();
    },
    [](CMPIArgs const *a, CMPIStatus *rc) -> CMPICount {
        setRc(rc, CMPI_RC_OK);
        return static_cast<CMPICount>(argsOf(a)->args.read().size());
    },
};

CMPIArgs *makeArgs(ArgsObj *o)
{
    o->c.hdl = o;
    o->c.ft = &argsFT;
    return &o->c;
}

// ---- array

struct ArrObj {
    CMPIArray c{};
    // The type of one element, without the array flag; setters compare against it.
    CMPIType type = CMPI_null;
    Cow<std::vector<Value>> elems;
    bool sealed = false;  // a value's own: the setters refuse
    Keeper keeper;
};

ArrObj *arrOf(CMPIArray const *a) { return static_cast<ArrObj *>(a->hdl); }

CMPIArray *makeArray(ArrObj *o);

CMPIArrayFT arrayFT = {
    CMPICurrentVersion,
    [](CMPIArray *a) -> CMPIStatus {
        delete arrOf(a);
        return ok();
    },
    [](CMPIArray const *a, CMPIStatus *rc) -> CMPIArray * {
        setRc(rc, CMPI_RC_OK);
        auto *copy = new ArrObj;
        copy->type = arrOf(a)->type;
        copy->elems = arrOf(a)->elems;
        return makeArray(copy);
    },
    [](CMPIArray const *a, CMPIStatus *rc) -> CMPICount {
        setRc(rc, CMPI_RC_OK);
        return static_cast<CMPICount>(arrOf(a)->elems.read().size());
    },
    [](CMPIArray const *a, CMPIStatus *rc) -> CMPIType {
        setRc(rc, CMPI_RC_OK);
        return arrOf(a)->type;
    },
    [](CMPIArray const *a, CMPICount index, CMPIStatus *rc) -> CMPIData {
        std::vector<Value> const &elems = arrOf(a)->elems.read();
        if (index >= elems.size()) {
            setRc(rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
            return notFound();
        }
        setRc(rc, CMPI_RC_OK);
        arrOf(a)->keeper.gave();
        return elems[index].data();
    },
    [](CMPIArray const *a, CMPICount index, CMPIValue const *value,
       CMPIType type) -> CMPIStatus {
        ArrObj *o = arrOf(a);
        if (o->sealed)
            return refused();
        // The size is fixed when the array is made: setting an element past the end is refused and
        // never makes the array grow.
        if (index >= o->elems.read().size())
            return fail(CMPI_RC_ERR_NO_SUCH_PROPERTY);
        bool isString = o->type == CMPI_string;
        // A string array also takes plain chars, since the Value constructor turns them into a
        // string. Other mismatches are refused, without converting even between integer types.
        if (type != o->type && !(isString && type == CMPI_chars))
            return fail(CMPI_RC_ERR_TYPE_MISMATCH);
        // The new element is finished before write() may copy the list, as `value` can point at an
        // element of this array.
        Value v(value, type);
        o->elems.write(o->keeper)[index] = std::move(v);
        return ok();
    },
};

CMPIArray *makeArray(ArrObj *o)
{
    o->c.hdl = o;
    o->c.ft = &arrayFT;
    return &o->c;
}

// ---- sealing

// The sealed mark of the nested object `d` holds; null for a null value,
// any other kind, and an object the server did not make.
bool *sealMark(CMPIData const &d)
{
    if (d.state & CMPI_nullValue)
        return nullptr;
    // Arrays come first: an array of references has the reference type with the array flag added
    // and would match no case below. The table address is checked before arrOf, because `hdl` of a
    // foreign object leads to something else.
    if (d.type & CMPI_ARRAY)
        return d.value.array->ft == &arrayFT ? &arrOf(d.value.array)->sealed : nullptr;
    switch (d.type) {
    case CMPI_ref: return d.value.ref->ft == &pathFT ? &pathOf(d.value.ref)->sealed : nullptr;
    case CMPI_instance:
        return d.value.inst->ft == &instanceFT ? &instOf(d.value.inst)->sealed : nullptr;
    case CMPI_args: return d.value.args->ft == &argsFT ? &argsOf(d.value.args)->sealed : nullptr;
    }
    return nullptr;
}

bool sealedData(CMPIData const &d)
{
    bool const *mark = sealMark(d);
    return mark && *mark;
}

// Seals the nested object of a value's own clone; one the server did not
// make stays as it is, and the lists holding it are copied at clone time.
void seal(CMPIData const &d)
{
    // One level is enough: elements of an array and properties of an instance are Values
    // themselves, and their nested objects were sealed when those Values were made.
    if (bool *mark = sealMark(d))
        *mark = true;
}

// ---- date-time

struct DtObj {
    CMPIDateTime c;
    unsigned long long usec;
    bool interval;
};

DtObj *dtOf(CMPIDateTime const *d) { return static_cast<DtObj *>(d->hdl); }

std::string dateTimeText(DtObj const *d)
{
    char buf[96];
    unsigned long long secs = d->usec / 1000000ULL;
    unsigned long long micro = d->usec % 1000000ULL;
    if (d->interval) {
        // For 90061000005 microseconds secs is 90061 and micro is 5: 1 day, 1 hour, 1 minute and 1
        // second, printed as 00000001010101.000005:000.
        std::snprintf(buf, sizeof buf, "%08llu%02llu%02llu%02llu.%06llu:000", secs / 86400,
                      secs / 3600 % 24, secs / 60 % 60, secs % 60, micro);
        return buf;
    }
    time_t t = static_cast<time_t>(secs);
    struct tm tm {};
    // The variant that fills the caller's buffer, so threads printing times at once don't share a
    // result. Zero microseconds give 19700101000000.000000+000.
    gmtime_r(&t, &tm);
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d.%06llu+000", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, micro);
    return buf;
}

CMPIDateTimeFT dateTimeFT = {
    CMPICurrentVersion,
    [](CMPIDateTime *d) -> CMPIStatus {
        delete dtOf(d);
        return ok();
    },
    [](CMPIDateTime const *d, CMPIStatus *rc) -> CMPIDateTime * {
        setRc(rc, CMPI_RC_OK);
        return newDateTime(dtOf(d)->usec, dtOf(d)->interval);
    },
    [](CMPIDateTime const *d, CMPIStatus *rc) -> CMPIUint64 {
        setRc(rc, CMPI_RC_OK);
        return dtOf(d)->usec;
    },
    [](CMPIDateTime const *d, CMPIStatus *rc) -> CMPIString * {
        setRc(rc, CMPI_RC_OK);
        return newString(dateTimeText(dtOf(d)).c_str());
    },
    [](CMPIDateTime const *d, CMPIStatus *rc) -> CMPIBoolean {
        setRc(rc, CMPI_RC_OK);
        return dtOf(d)->interval ? 1 : 0;
    },
};

}  // namespace

// ---- names

bool NoCaseLess::operator()(std::string_view a, std::string_view b) const
{
    // The shorter name comes first where one is the start of the other. Names that sameNoCase
    // calls equal are neither before nor after each other here, as the maps keyed by class name
    // need.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return foldedChar(x) < foldedChar(y); });
}

bool sameNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return foldedChar(x) == foldedChar(y);
           });
}

// ---- datetime texts

namespace {

// Reads `count` decimal digits at `at`; false for anything else.
bool digits(std::string const &text, size_t at, size_t count, unsigned long long &out)
{
    // The caller must make sure that at + count lies within the text; parseDateTime does so by
    // checking the length first. On failure `out` may hold a partial number.
    out = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        out = out * 10 + static_cast<unsigned long long>(text[i] - '0');
    }
    return true;
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
long long daysFromCivil(long long y, long long m, long long d)
{
    // Counts years from March, so January and February belong to the year before and the leap day
    // becomes the last day of a year.
    y -= m <= 2;
    // An era is 400 years, always 146097 days. Subtracting 399 rounds negative years down instead
    // of toward zero; January of year 0 needs this, as it counts as year -1 here.
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    // The fraction gives the days before a month counted from March: 0 for March, 155 / 5 = 31 for
    // April, 308 / 5 = 61 for May.
    long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the distance from 0000-03-01 to 1970-01-01. For 1970-01-01 itself y is 1969, era
    // 4, yoe 369, doy 306 and doe 135080, and 584388 + 135080 - 719468 is 0.
    return era * 146097 + doe - 719468;
}

unsigned long long daysInMonth(unsigned long long y, unsigned long long m)
{
    static unsigned char const days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Every fourth year is a leap year, but full centuries only if divisible by 400: 1900 has 28
    // days in February, 2000 has 29. `m` must be 1 to 12, since it indexes the table.
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

}  // namespace

bool parseDateTime(std::string const &text, unsigned long long &usec, bool &interval)
{
    // Both forms have 14 digits, a point, 6 digits, one sign character and 3 digits, 25 in all.
    // This check must stay first, as everything below reads fixed positions. `usec` and `interval`
    // are written only on success.
    if (text.size() != 25 || text[14] != '.')
        return false;
    unsigned long long a = 0, hh = 0, mm = 0, ss = 0, micro = 0, tail = 0;
    // These fields sit in the same places in both forms. What the first eight digits mean, days or
    // a date, depends on the sign character and is read afterwards.
    if (!digits(text, 8, 2, hh) || !digits(text, 10, 2, mm) || !digits(text, 12, 2, ss) ||
        !digits(text, 15, 6, micro) || !digits(text, 22, 3, tail) || hh > 23 || mm > 59 ||
        ss > 59)
        return false;
    char sign = text[21];
    if (sign == ':') {
        if (tail != 0 || !digits(text, 0, 8, a))
            return false;
        interval = true;
        // Cannot overflow: the largest interval, 99999999 days and 23:59:59.999999, is about
        // 8.64e18 microseconds, and 64 bits hold over 1.8e19.
        usec = ((a * 86400 + hh * 3600 + mm * 60 + ss) * 1000000ULL) + micro;
        return true;
    }
    unsigned long long month = 0, day = 0;
    // The order of the tests matters: the month is known to be 1 to 12 before daysInMonth uses it
    // as an index.
    if ((sign != '+' && sign != '-') || !digits(text, 0, 4, a) || !digits(text, 4, 2, month) ||
        !digits(text, 6, 2, day) || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(a, month))
        return false;
    // The offset is the local time's distance from UTC in minutes.
    long long seconds = daysFromCivil(static_cast<long long>(a), static_cast<long long>(month),
                                      static_cast<long long>(day)) * 86400 +
                        static_cast<long long>(hh * 3600 + mm * 60 + ss) -
                        (sign == '+' ? 1 : -1) * static_cast<long long>(tail) * 60;
    // With offset +060, 01:00 on 1970-01-01 is 3600 - 3600 = 0 seconds and is accepted; with +120
    // it is 3600 - 7200 = -3600, before the epoch, and is refused.
    if (seconds < 0)
        return false;  // the binary form counts from the epoch
    interval = false;
    usec = static_cast<unsigned long long>(seconds) * 1000000ULL + micro;
    return true;
}

std::string dateTimeText(CMPIDateTime const *dt)
{
    return dt ? dateTimeText(dtOf(dt)) : std::string();
}

// ---- public object makers

CMPIString *newString(char const *text)
{
    // Hands the hold to the caller, who must release the string. A null text gives the empty
    // string, not a null pointer.
    return &textOf(text).release()->c;
}

CMPIObjectPath *newObjectPath(std::string const &ns, std::string const &cls)
{
    PathCore core;
    core.ns = nameText(ns);
    core.cls = nameText(cls);
    return makePath(std::move(core));
}

CMPIInstance *newInstance(CMPIObjectPath const *path)
{
    auto *i = new InstObj;
    if (path) {
        // Copies the core, so the caller may change or release `path` afterwards without any
        // effect on the instance.
        i->path = pathOf(path)->core;
        i->hasPath = true;
    }
    return makeInstance(i);
}

CMPIArgs *newArgs() { return makeArgs(new ArgsObj); }

CMPIArray *newArray(CMPICount size, CMPIType type)
{
    auto *a = new ArrObj;
    // Callers may give the type with or without the array flag. Chars become strings, as that is
    // how Value stores them, and an element of the other type would not match on reading.
    a->type = static_cast<CMPIType>(type & ~CMPI_ARRAY);
    if (a->type == CMPI_chars)
        a->type = CMPI_string;
    // Linked to its handle before the elements are allocated, so that the handler below can free
    // it through the ordinary release.
    CMPIArray *out = makeArray(a);
    try {
        // An array of size zero gets no list of its own and reads the common empty one. Otherwise
        // every element starts as a null value until it is set.
        if (size)
            a->elems.write(a->keeper).resize(size);
    } catch (...) {
        releaseOf(out);
        throw;
    }
    return out;
}

CMPIDateTime *newDateTime(unsigned long long usec, bool interval)
{
    auto *d = new DtObj{{nullptr, &dateTimeFT}, usec, interval};
    d->c.hdl = d;
    return &d->c;
}

// ---- values

Value::Value() : d_{} { d_.state = CMPI_nullValue; }

// Takes ownership by cloning: the caller keeps `v` and may release it right after. Plain values
// are copied, encapsulated ones cloned through their own tables, and the nested clones are sealed.
// A null `v`, or a null pointer inside it, gives a null value that still remembers its type.
Value::Value(CMPIValue const *v, CMPIType t) : d_{}
{
    d_.type = t;
    if (!v) {
        d_.state = CMPI_nullValue;
        if (t == CMPI_chars)
            d_.type = CMPI_string;
        return;
    }
    // Tested before the switch, because the rest of the type bits name the element type.
    if (t & CMPI_ARRAY) {
        d_.value.array = cloneOf(v->array);
        if (!d_.value.array)
            d_.state = CMPI_nullValue;
        seal(d_);
        return;
    }
    switch (t) {
    case CMPI_chars:
        d_.type = CMPI_string;
        // For chars `v` is itself the address of the text, not a union holding a pointer, so it is
        // cast and not read through.
        d_.value.string = newString(reinterpret_cast<char const *>(v));
        return;
    case CMPI_string: d_.value.string = cloneOf(v->string); break;
    case CMPI_ref: d_.value.ref = cloneOf(v->ref); break;
    case CMPI_instance: d_.value.inst = cloneOf(v->inst); break;
    case CMPI_dateTime: d_.value.dateTime = cloneOf(v->dateTime); break;
    case CMPI_args: d_.value.args = cloneOf(v->args); break;
    default:
        // Other encapsulated kinds would fall through to the plain copy below and leave a pointer
        // this value does not own. They become null values instead.
        if (t & CMPI_ENC) {
            d_.state = CMPI_nullValue;  // kinds the server does not keep
            return;
        }
        d_.value = *v;
        return;
    }
    // The encapsulated members are all pointers in one union, so testing `inst` tests whichever of
    // them was set above.
    if (!d_.value.inst)
        d_.state = CMPI_nullValue;
    seal(d_);
}

Value::Value(CMPIData const &d) : Value()
{
    // A not-found result counts as null too; its type is kept, but its value is not looked at.
    if (d.state & (CMPI_nullValue | CMPI_notFound)) {
        d_.type = d.type;
        return;
    }
    CMPIValue v = d.value;
    if (d.type == CMPI_chars) {
        *this = Value(reinterpret_cast<CMPIValue const *>(d.value.chars), CMPI_chars);
        return;
    }
    *this = Value(&v, d.type);
}

Value::Value(Value const &other) : Value()
{
    // Nothing is owned behind a null value, so copying the descriptor is enough.
    if (other.d_.state & CMPI_nullValue) {
        d_ = other.d_;
        return;
    }
    if (other.d_.type == CMPI_string && isOurString(other.d_.value.string)) {
        // Texts never change: the copy holds the same one.
        strOf(other.d_.value.string)->hold();
        d_ = other.d_;
        return;
    }
    // Everything else goes through the cloning constructor, strings of another maker included. A
    // clone of a sealed object comes out unsealed, and that constructor seals it again.
    CMPIValue v = other.d_.value;
    Value copy(&v, other.d_.type);
    std::swap(d_, copy.d_);
}

Value &Value::operator=(Value const &other)
{
    if (this != &other) {
        // The copy is made before anything is given up, so if cloning throws this value is
        // unchanged. After the swap `copy` frees the old content.
        Value copy(other);
        std::swap(d_, copy.d_);
    }
    return *this;
}

Value::Value(Value &&other) noexcept : d_(other.d_)
{
    // The source must forget the pointer, or both values would release the same object.
    other.d_ = CMPIData{};
    other.d_.state = CMPI_nullValue;
}

Value &Value::operator=(Value &&other) noexcept
{
    if (this != &other) {
        reset();
        d_ = other.d_;
        other.d_ = CMPIData{};
        other.d_.state = CMPI_nullValue;
    }
    return *this;
}

Value::~Value() { reset(); }

void Value::reset()
{
    // A null value owns nothing, and its pointer may be unset, so it must not be released. The end
    // of this function leaves the same state, which makes a second reset harmless.
    if (d_.state & CMPI_nullValue)
        return;
    if (d_.type & CMPI_ARRAY) {
        releaseOf(d_.value.array);
    } else {
        switch (d_.type) {
        case CMPI_string: releaseOf(d_.value.string); break;
        case CMPI_ref: releaseOf(d_.value.ref); break;
        case CMPI_instance: releaseOf(d_.value.inst); break;
        case CMPI_dateTime: releaseOf(d_.value.dateTime); break;
        case CMPI_args: releaseOf(d_.value.args); break;
        }
    }
    d_ = CMPIData{};
    d_.state = CMPI_nullValue;
}

namespace {

std::string typeName(CMPIType t)
{
    std::string base;
    switch (t & ~CMPI_ARRAY) {
    case CMPI_boolean: base = "boolean"; break;
    case CMPI_char16: base = "char16"; break;
    case CMPI_real32: base = "real32"; break;
    case CMPI_real64: base = "real64"; break;
    case CMPI_uint8: base = "uint8"; break;
    case CMPI_uint16: base = "uint16"; break;
    case CMPI_uint32: base = "uint32"; break;
    case CMPI_uint64: base = "uint64"; break;
    case CMPI_sint8: base = "sint8"; break;
    case CMPI_sint16: base = "sint16"; break;
    case CMPI_sint32: base = "sint32"; break;
    case CMPI_sint64: base = "sint64"; break;
    case CMPI_string: base = "string"; break;
    case CMPI_ref: base = "ref"; break;
    case CMPI_instance: base = "instance"; break;
    case CMPI_dateTime: base = "datetime"; break;
    case CMPI_args: base = "args"; break;
    default: base = "type" + std::to_string(t & ~CMPI_ARRAY); break;
    }
    // The array flag shows as a suffix: an array of uint32 prints as uint32[].
    return (t & CMPI_ARRAY) ? base + "[]" : base;
}

std::string scalarText(CMPIData const &d)
{
    if (d.state & CMPI_nullValue)
        return "NULL";
    switch (d.type) {
    case CMPI_boolean: return d.value.boolean ? "true" : "false";
    case CMPI_char16: return std::to_string(d.value.char16);
    case CMPI_real32:
    case CMPI_real64: {
        std::ostringstream os;
        // The stream's default precision applies, six significant digits, so 1.23456789 prints as
        // 1.23457.
        os << (d.type == CMPI_real32 ? d.value.real32 : d.value.real64);
        return os.str();
    }
    case CMPI_uint8: return std::to_string(d.value.uint8);
    case CMPI_uint16: return std::to_string(d.value.uint16);
    case CMPI_uint32: return std::to_string(d.value.uint32);
    case CMPI_uint64: return std::to_string(d.value.uint64);
    case CMPI_sint8: return std::to_string(d.value.sint8);
    case CMPI_sint16: return std::to_string(d.value.sint16);
    case CMPI_sint32: return std::to_string(d.value.sint32);
    case CMPI_sint64: return std::to_string(d.value.sint64);
    case CMPI_string: return "\"" + stringText(d.value.string) + "\"";
    case CMPI_ref: return "\"" + pathText(d.value.ref) + "\"";
    case CMPI_instance: return "instance of " + instancePathText(instOf(d.value.inst));
    case CMPI_dateTime: return dateTimeText(dtOf(d.value.dateTime));
    }
    return "<" + typeName(d.type) + ">";
}

}  // namespace

std::string Value::render() const
{
    // Elements print through render() in turn: the uint32 elements 1 and 2 give {1,2}, an element
    // never set gives NULL, and an array of size zero gives {}. A null array goes on to scalarText
    // and prints as NULL.
    if ((d_.type & CMPI_ARRAY) && !(d_.state & CMPI_nullValue)) {
        std::string out = "{";
        std::vector<Value> const &elems = arrOf(d_.value.array)->elems.read();
        for (size_t i = 0; i < elems.size(); ++i)
            out += (i ? "," : "") + elems[i].render();
        return out + "}";
    }
    return scalarText(d_);
}

// ---- texts

std::string stringText(CMPIString const *s)
{
    if (!s)
        return {};
    CMPIStatus rc = ok();
    // Asks through the string's own table instead of strOf, so strings of other makers can be
    // printed too.
    char const *p = s->ft->getCharPtr(s, &rc);
    return p ? p : "";
}

std::string pathText(CMPIObjectPath const *op)
{
    if (!op)
        return "";
    // Reads the server's own object behind `hdl`, so the path must be one the server made.
    return coreText(pathOf(op)->core);
}

std::string arraySetOnClone(CMPIInstance const *instance)
{
    return instance ? instOf(instance)->arraySetOnClone : std::string();
}

std::string instanceText(CMPIInstance const *inst)
{
    if (!inst)
        return "";
    InstObj const *o = instOf(inst);
    std::string out = "instance " + instancePathText(o);
    // One property a line, indented by two spaces and sorted by name, such as Size [uint32] = 5.
    // Sorting makes texts of equal instances comparable whatever order a provider set the
    // properties in.
    for (Entry const *p : sortedByName(o->props.read()))
        out += "\n  " + std::string(viewOf(*p->name)) + " [" +
               typeName(p->value.data().type) + "] = " + p->value.render();
    return out;
}

std::string argsText(CMPIArgs const *args)
{
    if (!args)
        return "";
    std::string out;
    // The separator goes before every entry but the first, so the text has no newline at its end
    // and is empty when there are no arguments.
    for (Entry const *a : sortedByName(argsOf(args)->args.read()))
        out += (out.empty() ? "" : "\n") + std::string(viewOf(*a->name)) + " [" +
               typeName(a->value.data().type) + "] = " + a->value.render();
    return out;
}

std::vector<std::string> Reply::lines() const
{
    std::vector<std::string> out;
    for (Value const &v : items) {
        CMPIData const &d = v.data();
        if (d.type == CMPI_instance && !(d.state & CMPI_nullValue))
            out.push_back(instanceText(d.value.inst));
        else if (d.type == CMPI_ref && !(d.state & CMPI_nullValue))
            out.push_back("path " + pathText(d.value.ref));
        else
            out.push_back("value " + v.render());
    }
    // Sorted bytewise, so replies can be compared without depending on the order of delivery;
    // `items` keeps that order.
    std::sort(out.begin(), out.end());
    return out;
}

// ---- parsing

namespace {

using Put = std::function<void(CMPIValue const *, CMPIType)>;

// Calls `put` once when the text parses and not at all otherwise. The value passed to it lives
// only during the call, so `put` must copy it, as the CMPI setters above do by building a Value.
bool parseValue(std::string const &type, std::string const &text, Put const &put)
{
    CMPIValue v{};
    char *end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a value left from an
    // earlier call would make a good integer look bad.
    errno = 0;
    if (type == "string") {
        put(reinterpret_cast<CMPIValue const *>(text.c_str()), CMPI_chars);
        return true;
    }
    if (type == "boolean") {
        if (text != "true" && text != "false")
            return false;
        v.boolean = text == "true";
        put(&v, CMPI_boolean);
        return true;
    }
    if (type == "datetime") {
        unsigned long long usec = 0;
        bool interval = false;
        if (!parseDateTime(text, usec, interval))
            return false;
        v.dateTime = newDateTime(usec, interval);
        // The setter clones the date-time, so the one made here is released straight after.
        put(&v, CMPI_dateTime);
        v.dateTime->ft->release(v.dateTime);
        return true;
    }
    if (type == "ref") {
        // A reference is itself a path text, so this goes back into parsePath, which may come here
        // again for its keys.
        CMPIObjectPath *ref = parsePath(text);
        if (!ref)
            return false;
        v.ref = ref;
        put(&v, CMPI_ref);
        ref->ft->release(ref);
        return true;
    }
    if (type == "real32" || type == "real64") {
        double d = std::strtod(text.c_str(), &end);
        // An empty text needs its own test: `end` would then point at the terminator, just as
        // after a number read in full. Anything left over, as in 1.5x, is refused.
        if (text.empty() || *end)
            return false;
        if (type == "real32") {
            v.real32 = static_cast<float>(d);
            put(&v, CMPI_real32);
        } else {
            v.real64 = d;
            put(&v, CMPI_real64);
        }
        return true;
    }
    struct IntType {
        char const *name;
        CMPIType type;
    };
    static IntType const ints[] = {
        {"uint8", CMPI_uint8},   {"uint16", CMPI_uint16}, {"uint32", CMPI_uint32},
        {"uint64", CMPI_uint64}, {"sint8", CMPI_sint8},   {"sint16", CMPI_sint16},
        {"sint32", CMPI_sint32}, {"sint64", CMPI_sint64},
    };
    for (auto const &it : ints) {
        if (type != it.name)
            continue;
        long long n = std::strtoll(text.c_str(), &end, 10);
        // Refuses an empty text, left-over characters such as in 12a, and a number outside the
        // range of long long.
        if (text.empty() || *end || errno)
            return false;
        switch (it.type) {
        case CMPI_uint8: v.uint8 = static_cast<CMPIUint8>(n); break;
        case CMPI_uint16: v.uint16 = static_cast<CMPIUint16>(n); break;
        case CMPI_uint32: v.uint32 = static_cast<CMPIUint32>(n); break;
        case CMPI_uint64: v.uint64 = static_cast<CMPIUint64>(n); break;
        case CMPI_sint8: v.sint8 = static_cast<CMPISint8>(n); break;
        case CMPI_sint16: v.sint16 = static_cast<CMPISint16>(n); break;
        case CMPI_sint32: v.sint32 = static_cast<CMPISint32>(n); break;
        default: v.sint64 = n; break;
        }
        put(&v, it.type);
        return true;
    }
    return false;
}

Put keyOf(CMPIObjectPath *path, std::string const &name)
{
    // The name is captured by value, as the function may be called after the caller's string is
    // gone. The path is captured as a pointer and must outlive the function.
    return [path, name](CMPIValue const *v, CMPIType t) {
        path->ft->addKey(path, name.c_str(), v, t);
    };
}

}  // namespace

// Cuts the text from the left: host, namespace, class, then the keys one by one. For
// //h/root/qvq:C.K="v",N=3 that is h, root/qvq, C, the string key K and the sint64 key N. The
// caller owns the path returned; on every error a path already begun is released first.
CMPIObjectPath *parsePath(std::string const &text, std::string *error)
{
    auto bad = [&](char const *why) -> CMPIObjectPath * {
        if (error)
            *error = std::string(why) + ": " + text;
        return nullptr;
    };
    std::string rest = text;
    std::string host;
    if (rest.rfind("//", 0) == 0) {
        // The search starts behind the two leading slashes. The first slash after them ends the
        // host, and later ones belong to the namespace.
        size_t slash = rest.find('/', 2);
        if (slash == std::string::npos)
            return bad("host without namespace");
        host = rest.substr(2, slash - 2);
        rest = rest.substr(slash + 1);
    }
    // The host is already cut off, so a colon in it cannot be taken for the end of the namespace.
    size_t colon = rest.find(':');
    if (colon == std::string::npos)
        return bad("no namespace");
    std::string ns = rest.substr(0, colon);
    rest = rest.substr(colon + 1);
    size_t dot = rest.find('.');
    // Without a dot the position is npos and substr takes the whole rest, which is then all class
    // name.
    std::string cls = rest.substr(0, dot);
    if (cls.empty())
        return bad("no class");
    CMPIObjectPath *op = newObjectPath(ns, cls);
    // Set directly, past the setter: the path is new and no getter has handed out its old host, so
    // there is nothing for the keeper to keep.
    pathOf(op)->core.host = nameText(host);
    if (dot == std::string::npos)
        return op;
    std::string keys = rest.substr(dot + 1);
    size_t i = 0;
    while (i < keys.size()) {
        size_t eq = keys.find('=', i);
        if (eq == std::string::npos) {
            op->ft->release(op);
            return bad("key without value");
        }
        std::string name = keys.substr(i, eq - i);
        i = eq + 1;
        std::string value;
        bool ok = true;
        if (i < keys.size() && keys[i] == '"') {
            ++i;
            while (i < keys.size() && keys[i] != '"') {
                // A backslash makes the next character part of the value as it is, so an escaped
                // quote does not end the text. A backslash at the very end stands for itself, and
                // the missing quote is then reported below.
                if (keys[i] == '\\' && i + 1 < keys.size())
                    ++i;
                value += keys[i++];
            }
            if (i >= keys.size()) {
                op->ft->release(op);
                return bad("unterminated string");
            }
            // Steps over the closing quote, so that `i` stands on the comma or at the end, as it
            // does after an unquoted value.
            ++i;
            ok = parseValue("string", value, keyOf(op, name));
        } else {
            size_t comma = keys.find(',', i);
            // An unquoted value runs to the next comma or the end. The words true and false make a
            // boolean key, anything else must be a decimal integer and becomes sint64.
            value = keys.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
            i = comma == std::string::npos ? keys.size() : comma;
            if (value == "true" || value == "false")
                ok = parseValue("boolean", value, keyOf(op, name));
            else
                ok = parseValue("sint64", value, keyOf(op, name));
        }
        if (!ok) {
            op->ft->release(op);
            return bad("bad key value");
        }
        if (i < keys.size()) {
            // Only a quoted value can get here with something else, as in K="v"x; an unquoted one
            // has already run up to the comma.
            if (keys[i] != ',') {
                op->ft->release(op);
                return bad("expected ,");
            }
            ++i;
        }
    }
    return op;
}

namespace {

// Splits "Name=type:value" and parses the value into `put`.
bool namedValue(std::string const &text, std::string *error,
                std::function<Put(std::string const &)> const &target)
{
    // The colon is looked for after the first equals sign, so the value may contain both
    // characters again. In Owner=ref:root/qvq:C.K=1 eq is 5 and colon is 9, which gives the type
    // ref and the value root/qvq:C.K=1.
    size_t eq = text.find('=');
    size_t colon = eq == std::string::npos ? eq : text.find(':', eq);
    if (eq == std::string::npos || colon == std::string::npos || eq == 0) {
        if (error)
            *error = "expected Name=type:value: " + text;
        return false;
    }
    std::string name = text.substr(0, eq);
    // The name is known only now, so `target` builds the setter for it here and parseValue calls
    // that setter if the value is good.
    if (!parseValue(text.substr(eq + 1, colon - eq - 1), text.substr(colon + 1), target(name))) {
        if (error)
            *error = "bad value: " + text;
        return false;
    }
    return true;
}

}  // namespace

bool addArgText(CMPIArgs *args, std::string const &text, std::string *error)
{
    // Two functions in one: the outer takes the name and returns the setter bound to it. `args` is
    // only borrowed for the length of this call.
    return namedValue(text, error, [args](std::string const &name) -> Put {
        return [args, name](CMPIValue const *v, CMPIType t) {
            args->ft->addArg(args, name.c_str(), v, t);
        };
    });
}

bool addPropertyText(CMPIInstance *instance, std::string const &text, std::string *error)
{
    return namedValue(text, error, [instance](std::string const &name) -> Put {
        return [instance, name](CMPIValue const *v, CMPIType t) {
            instance->ft->setProperty(instance, name.c_str(), v, t);
        };
    });
}

}  // namespace cimhost
