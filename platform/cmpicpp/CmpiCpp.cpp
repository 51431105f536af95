/*
 * Wraps the C function tables of CMPI in C++ value classes, so that provider code works with
 * copies, exceptions and adopted handles instead of raw pointers and status structs. Each wrapper
 * holds a handle: constructing from a raw pointer clones the object, while adopt takes over one
 * that was just created. Values pass through CmpiData, which turns a CMPIData into an owned value
 * and lends it back to the C setters through toArgument. Calls into a table start from an OK
 * CMPIStatus and are checked afterwards, so a failure surfaces as a thrown CmpiStatus. The
 * unnamed-namespace helpers work on raw pointers, which lets paths be compared and printed without
 * cloning them.
 */
#include "CmpiCpp.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <ostream>
#include <sstream>
#include <string_view>
#include <vector>

namespace CmpiCpp {

namespace {

// Every call that takes a status pointer starts from this value, so a callee that leaves the
// status untouched reads as success.
CMPIStatus okStatus() { return CMPIStatus{CMPI_RC_OK, nullptr}; }

// The text of a string object, read where the object holds it; "" for no
// string or no text.
char const *charsOf(CMPIString const *s)
{
    // The result is borrowed from the string object: it is good only while that object lives, and
    // callers that keep the text must copy it, as textOf does.
    if (!s || !s->ft || !s->ft->getCharPtr)
        return "";
    CMPIStatus rc = okStatus();
    // The status is not consulted. A null text simply becomes "", so callers can build a
    // string_view or test the first character without a null check.
    char const *p = s->ft->getCharPtr(s, &rc);
    return p ? p : "";
}

std::string textOf(CMPIString const *s) { return charsOf(s); }

// CIM names are ASCII; only ASCII letters fold (as tolower does in the C
// locale the agents run in), without a locale look-up per character.
constexpr char foldChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Non-ASCII bytes are compared exactly, as foldChar leaves them alone. "Root/CIMV2" equals
// "root/cimv2", and names of different length differ without a look at their characters.
bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldChar(a[i]) != foldChar(b[i]))
            return false;
    return true;
}

// A strict order, which the key sort in appendPath relies on: for names equal but for case it is
// false both ways.
bool beforeNoCase(std::string_view a, std::string_view b)
{
    std::size_t const n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so bytes above 127 sort after the ASCII letters whether or not
        // plain char is signed.
        unsigned char const x = static_cast<unsigned char>(foldChar(a[i]));
        unsigned char const y = static_cast<unsigned char>(foldChar(b[i]));
        if (x != y)
            return x < y;
    }
    // With an equal common part the shorter name comes first: "Key" before "key2".
    return a.size() < b.size();
}

// Guards the factories, which reach the broker through its eft table. CmpiMBService has its own
// check because its calls go through bft instead.
CMPIBroker const *needBroker(CmpiBroker const &broker)
{
    if (!broker.toCMPI() || !broker.toCMPI()->eft)
        throw CmpiStatus(CMPI_RC_ERR_INVALID_HANDLE, "no broker");
    return broker.toCMPI();
}

// Text inside a quoted value has a backslash before each quote and
// backslash; a value nested in a quoted value is escaped again, and so on.
// Text written `depth` quotings deep therefore puts 2^depth - 1 backslashes
// before each quote and backslash: appended so, a nested path's text is
// escaped where it is written instead of once more for every level.
std::size_t escapesAt(unsigned int depth)
{
    // Depth 0 gives 0, 1 gives 1, 2 gives 3 and 3 gives 7. The cap at 63 keeps the shift within
    // the width of a 64-bit size_t, since a shift by the full width is undefined.
    return (std::size_t{1} << std::min(depth, 63u)) - 1;
}

// One quote or backslash written `depth` quotings deep.
void appendSpecial(std::string &out, char c, unsigned int depth)
{
    if (depth)
        out.append(escapesAt(depth), '\\');
    out += c;
}

// Copies text in runs between the characters that need escaping, so plain text costs one append
// rather than one per character. For example a"b at depth 1 becomes a\"b, and at depth 2 it
// becomes a\\\"b.
void appendEscaped(std::string &out, std::string_view text, unsigned int depth)
{
    // Outside any quoting nothing is escaped, so a host, namespace or class name of a top-level
    // path goes out as it stands.
    if (depth == 0) {
        out += text;
        return;
    }
    char const *p = text.data();
    char const *const end = p + text.size();
    // Empty text never enters the loop, so memchr is not called with a pointer that may be null.
    while (p != end) {
        auto const *quote =
            static_cast<char const *>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
        char const *const stop = quote ? quote : end;
        // The search for a backslash stops at the quote already found, so special is the first of
        // the two in the text, or end if there is neither.
        auto const *slash =
            static_cast<char const *>(std::memchr(p, '\\', static_cast<std::size_t>(stop - p)));
        char const *const special = slash ? slash : stop;
        out.append(p, static_cast<std::size_t>(special - p));
        if (special == end)
            return;
        appendSpecial(out, *special, depth);
        p = special + 1;
    }
}

// A quoted text at `depth`: its quotes at that depth, its text one deeper.
void appendQuoted(std::string &out, std::string_view text, unsigned int depth)
{
    // The enclosing quotes belong to the level outside the text. At depth 0 they stay bare while a
    // quote inside the text gets one backslash; at depth 1 the enclosing quotes get one and an
    // inner quote three.
    appendSpecial(out, '"', depth);
    appendEscaped(out, text, depth + 1);
    appendSpecial(out, '"', depth);
}

}  // namespace

// ------------------------------------------------- raw object helpers

// What the wrappers read of the objects they hold, without a clone or a
// copy of a text on the way.
namespace {

// This and the two helpers after it need a non-null path and return text the path still owns, so
// the path must stay alive and unchanged while the result is in use. A failed read shows as "",
// not as an exception.
char const *classNameOf(CMPIObjectPath const *p)
{
    CMPIStatus rc = okStatus();
    return charsOf(p->ft->getClassName(p, &rc));
}

char const *nameSpaceOf(CMPIObjectPath const *p)
{
    CMPIStatus rc = okStatus();
    return charsOf(p->ft->getNameSpace(p, &rc));
}

char const *hostOf(CMPIObjectPath const *p)
{
    CMPIStatus rc = okStatus();
    return charsOf(p->ft->getHostname(p, &rc));
}

// Unlike the name readers this one throws on failure: a count wrongly read as 0 would make paths
// with different keys look equal.
unsigned int keyCountOf(CMPIObjectPath const *p)
{
    CMPIStatus rc = okStatus();
    unsigned int const n = p->ft->getKeyCount(p, &rc);
    detail::throwIfFailed(rc);
    return n;
}

bool emptyPath(CMPIObjectPath const *p)
{
    // The host is not looked at, so a path with nothing but a host set still counts as empty.
    return !p || (!*classNameOf(p) && !*nameSpaceOf(p) && keyCountOf(p) == 0);
}

// Declared ahead because samePath and sameValue call each other when a key is itself a reference.
bool samePath(CMPIObjectPath const *a, CMPIObjectPath const *b);

// The value union may be read only when neither flag is set; otherwise it need not hold anything
// meaningful.
bool usable(CMPIData const &d) { return !(d.state & (CMPI_nullValue | CMPI_notFound)); }

// Values compare as CmpiData does; two references compare as paths
// without cloning either.
bool sameValue(CMPIData const &a, CMPIData const &b)
{
    // The usable checks come first because value.ref has a meaning only in a value that is
    // present. A null reference falls through to CmpiData, where it equals any other null.
    if (usable(a) && usable(b) && a.type == CMPI_ref && b.type == CMPI_ref)
        return samePath(a.value.ref, b.value.ref);
    return CmpiData(a) == CmpiData(b);
}

// Equal namespace, class and host (case ignored) and equal keys, whatever
// their order.
bool samePath(CMPIObjectPath const *a, CMPIObjectPath const *b)
{
    bool const aEmpty = emptyPath(a);
    bool const bEmpty = emptyPath(b);
    // Two empty paths are equal, and an empty one differs from any other. This also keeps null
    // pointers away from the readers below, which dereference the path.
    if (aEmpty || bEmpty)
        return aEmpty && bEmpty;
    if (!equalNoCase(classNameOf(a), classNameOf(b)) ||
        !equalNoCase(nameSpaceOf(a), nameSpaceOf(b)) || !equalNoCase(hostOf(a), hostOf(b)))
        return false;
    unsigned int const n = keyCountOf(a);
    // With equal counts it is enough to look up each key of a in b, as long as names within one
    // path are distinct; extra keys in b would otherwise go unnoticed.
    if (n != keyCountOf(b))
        return false;
    for (unsigned int i = 0; i < n; ++i) {
        CMPIStatus rc = okStatus();
        CMPIString *name = nullptr;
        CMPIData const mine = a->ft->getKeyAt(a, i, &name, &rc);
        detail::throwIfFailed(rc);
        // The status is reused, so it is reset to keep the result of the previous call out of this
        // one.
        rc = okStatus();
        // Looked up by name rather than by index, which is what makes the order of the keys
        // irrelevant.
        CMPIData const theirs = b->ft->getKey(b, charsOf(name), &rc);
        if (rc.rc != CMPI_RC_OK) {
            // Any failure to read their key counts as a different path.
            if (rc.msg)
                rc.msg->ft->release(rc.msg);
            return false;
        }
        detail::throwIfFailed(rc);
        // A key can also be missing with an OK status, marked only by the notFound flag, so both
        // signs are checked.
        if ((theirs.state & CMPI_notFound) || !sameValue(mine, theirs))
            return false;
    }
    return true;
}

// Declared ahead because a reference key makes appendKeyValue write a whole path inside the path
// being written.
void appendPath(std::string &out, CMPIObjectPath const *p, unsigned int depth);

template <class Integer>
void appendNumber(std::string &out, Integer v)
{
    // The longest 64-bit decimal is 20 characters, sign included, so the buffer is always large
    // enough and the error code of to_chars needs no check.
    char buf[24];
    auto const end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    out.append(buf, end);
}

// A key's value as the path's text shows it: texts, references and dates
// quoted, a nested path one quoting deeper than its key.
void appendKeyValue(std::string &out, CMPIData const &raw, unsigned int depth)
{
    // Array types are kept out here since their union member is an array pointer, whatever the
    // element type says.
    if (usable(raw) && !(raw.type & CMPI_ARRAY)) {
        switch (raw.type) {
        case CMPI_ref:
            appendSpecial(out, '"', depth);
            // The quotes sit at this depth and the nested path one deeper. A path a:B.K="v" used
            // as a key R of a top-level path comes out as R="a:B.K=\"v\"".
            if (raw.value.ref)
                appendPath(out, raw.value.ref, depth + 1);
            appendSpecial(out, '"', depth);
            return;
        case CMPI_string: appendQuoted(out, charsOf(raw.value.string), depth); return;
        case CMPI_chars: appendQuoted(out, raw.value.chars ? raw.value.chars : "", depth); return;
        case CMPI_boolean: out += raw.value.boolean ? "true" : "false"; return;
        case CMPI_uint8: appendNumber(out, raw.value.uint8); return;
        case CMPI_uint16: appendNumber(out, raw.value.uint16); return;
        case CMPI_uint32: appendNumber(out, raw.value.uint32); return;
        case CMPI_uint64: appendNumber(out, raw.value.uint64); return;
        case CMPI_sint8: appendNumber(out, raw.value.sint8); return;
        case CMPI_sint16: appendNumber(out, raw.value.sint16); return;
        case CMPI_sint32: appendNumber(out, raw.value.sint32); return;
        case CMPI_sint64: appendNumber(out, raw.value.sint64); return;
        // A char16 is written as its number, so the letter A appears as 65; CmpiData::str does the
        // same.
        case CMPI_char16: appendNumber(out, raw.value.char16); return;
        }
    }
    // CmpiData maps chars to string and marks an absent value as null, so the test below has fewer
    // cases to tell apart.
    CmpiData const value(raw);
    bool const text = value.getType() == CMPI_string || value.getType() == CMPI_ref ||
                      value.getType() == CMPI_dateTime;
    // A null is written as a bare NULL even for a text type, which keeps it distinct from the
    // quoted text "NULL".
    if (text && !value.isNull())
        appendQuoted(out, value.str(), depth);
    else
        appendEscaped(out, value.str(), depth);
}

// A path holds a few keys: their names and values are read where the path
// keeps them and sorted on the stack.
struct KeyEntry {
    // Borrowed from the name string handed out by getKeyAt, so entries must not outlive the path
    // they were read from.
    std::string_view name;
    CMPIData data;
};

// "//host/namespace:Class.Key="value",Other=3", keys sorted by name with
// case ignored; no host part without a host, no namespace part without a
// namespace. `depth`: how many quotings deep the path is nested.
void appendPath(std::string &out, CMPIObjectPath const *p, unsigned int depth)
{
    std::string_view const host = hostOf(p);
    // Missing parts take their separators with them: with neither host nor namespace the text
    // starts at the class name.
    if (!host.empty()) {
        out += "//";
        appendEscaped(out, host, depth);
        out += '/';
    }
    std::string_view const ns = nameSpaceOf(p);
    if (!ns.empty()) {
        appendEscaped(out, ns, depth);
        out += ':';
    }
    appendEscaped(out, classNameOf(p), depth);
    unsigned int const n = keyCountOf(p);
    if (!n)
        return;
    // Up to eight keys stay in this array. Beyond that the vector supplies the storage, and keys
    // points at whichever of the two is in use.
    KeyEntry few[8]{};
    std::vector<KeyEntry> many;
    KeyEntry *keys = few;
    if (n > std::size(few)) {
        many.resize(n);
        keys = many.data();
    }
    for (unsigned int i = 0; i < n; ++i) {
        CMPIStatus rc = okStatus();
        CMPIString *name = nullptr;
        keys[i].data = p->ft->getKeyAt(p, i, &name, &rc);
        detail::throwIfFailed(rc);
        keys[i].name = charsOf(name);
    }
    // Insertion sort, cheap for a handful of keys. Since beforeNoCase is strict, names that differ
    // only in case keep the order the path gave them. Keys B and a end up as a, B, though B has
    // the smaller ASCII code.
    for (unsigned int i = 1; i < n; ++i) {
        KeyEntry const key = keys[i];
        unsigned int j = i;
        for (; j > 0 && beforeNoCase(key.name, keys[j - 1].name); --j)
            keys[j] = keys[j - 1];
        keys[j] = key;
    }
    for (unsigned int i = 0; i < n; ++i) {
        // A dot separates the class from the first key and commas separate the rest, as in
        // C.a=1,B=2.
        out += i ? ',' : '.';
        appendEscaped(out, keys[i].name, depth);
        out += '=';
        appendKeyValue(out, keys[i].data, depth);
    }
}

// Shared by the wrapper and the raw helpers, so an empty handle gives the same error on either way
// in. The const is dropped because the function table takes a non-const pointer.
CMPIDateTime *needDateTime(CMPIDateTime const *d)
{
    if (!d)
        throw CmpiStatus(CMPI_RC_ERR_INVALID_HANDLE, "empty date-time");
    return const_cast<CMPIDateTime *>(d);
}

std::string dateTimeText(CMPIDateTime const *raw)
{
    CMPIDateTime *d = needDateTime(raw);
    CMPIStatus rc = okStatus();
    CMPIString *s = d->ft->getStringFormat(d, &rc);
    detail::throwIfFailed(rc);
    // The text is copied before the string object goes, as the characters belong to it. This
    // string is released here, unlike the names read from a path, which stay with the path.
    std::string text = textOf(s);
    if (s)
        s->ft->release(s);
    return text;
}

CMPIArray *needArray(CMPIArray const *a)
{
    if (!a)
        throw CmpiStatus(CMPI_RC_ERR_INVALID_HANDLE, "empty array");
    return const_cast<CMPIArray *>(a);
}

unsigned int arraySize(CMPIArray const *raw)
{
    CMPIArray *a = needArray(raw);
    CMPIStatus rc = okStatus();
    unsigned int const n = a->ft->getSize(a, &rc);
    detail::throwIfFailed(rc);
    return n;
}

// The element is turned into a CmpiData, which keeps its own text or clone, so the result may
// outlive the array.
CmpiData arrayElement(CMPIArray const *raw, unsigned int index)
{
    CMPIArray *a = needArray(raw);
    CMPIStatus rc = okStatus();
    CMPIData const d = a->ft->getElementAt(a, index, &rc);
    detail::throwIfFailed(rc);
    return CmpiData(d);
}

CMPIInstance *needInstance(CMPIInstance const *i)
{
    if (!i)
        throw CmpiStatus(CMPI_RC_ERR_INVALID_HANDLE, "empty instance");
    return const_cast<CMPIInstance *>(i);
}

CmpiObjectPath instancePath(CMPIInstance const *raw)
{
    CMPIInstance *i = needInstance(raw);
    CMPIStatus rc = okStatus();
    // getObjectPath hands out a new path that the caller owns.
    CmpiObjectPath path = CmpiObjectPath::adopt(i->ft->getObjectPath(i, &rc));
    detail::throwIfFailed(rc);
    return path;
}

}  // namespace

// ---------------------------------------------------------------- status

CmpiStatus::CmpiStatus(CMPIrc rc) : rc_(rc) {}
// Takes any number, including codes without an enumerator; rcToString then answers
// CMPI_RC_UNKNOWN.
CmpiStatus::CmpiStatus(int rc) : rc_(static_cast<CMPIrc>(rc)) {}
CmpiStatus::CmpiStatus(CMPIrc rc, std::string const &message) : rc_(rc), message_(message) {}
CmpiStatus::CmpiStatus(int rc, std::string const &message)
    : rc_(static_cast<CMPIrc>(rc)), message_(message)
{
}
// Copies the message text and leaves the raw string alone. Releasing it is up to the caller, as
// settleStatus does.
CmpiStatus::CmpiStatus(CMPIStatus const &raw) : rc_(raw.rc), message_(textOf(raw.msg)) {}

char const *CmpiStatus::rcToString(CMPIrc rc)
{
    // There is no default case, which lets a compiler warn when an enumerator lacks its name here.
    // Unlisted values drop to the return below the switch.
    switch (rc) {
    case CMPI_RC_OK: return "CMPI_RC_OK";
    case CMPI_RC_ERR_FAILED: return "CMPI_RC_ERR_FAILED";
    case CMPI_RC_ERR_ACCESS_DENIED: return "CMPI_RC_ERR_ACCESS_DENIED";
    case CMPI_RC_ERR_INVALID_NAMESPACE: return "CMPI_RC_ERR_INVALID_NAMESPACE";
    case CMPI_RC_ERR_INVALID_PARAMETER: return "CMPI_RC_ERR_INVALID_PARAMETER";
    case CMPI_RC_ERR_INVALID_CLASS: return "CMPI_RC_ERR_INVALID_CLASS";
    case CMPI_RC_ERR_NOT_FOUND: return "CMPI_RC_ERR_NOT_FOUND";
    case CMPI_RC_ERR_NOT_SUPPORTED: return "CMPI_RC_ERR_NOT_SUPPORTED";
    case CMPI_RC_ERR_CLASS_HAS_CHILDREN: return "CMPI_RC_ERR_CLASS_HAS_CHILDREN";
    case CMPI_RC_ERR_CLASS_HAS_INSTANCES: return "CMPI_RC_ERR_CLASS_HAS_INSTANCES";
    case CMPI_RC_ERR_INVALID_SUPERCLASS: return "CMPI_RC_ERR_INVALID_SUPERCLASS";
    case CMPI_RC_ERR_ALREADY_EXISTS: return "CMPI_RC_ERR_ALREADY_EXISTS";
    case CMPI_RC_ERR_NO_SUCH_PROPERTY: return "CMPI_RC_ERR_NO_SUCH_PROPERTY";
    case CMPI_RC_ERR_TYPE_MISMATCH: return "CMPI_RC_ERR_TYPE_MISMATCH";
    case CMPI_RC_ERR_QUERY_LANGUAGE_NOT_SUPPORTED: return "CMPI_RC_ERR_QUERY_LANGUAGE_NOT_SUPPORTED";
    case CMPI_RC_ERR_INVALID_QUERY: return "CMPI_RC_ERR_INVALID_QUERY";
    case CMPI_RC_ERR_METHOD_NOT_AVAILABLE: return "CMPI_RC_ERR_METHOD_NOT_AVAILABLE";
    case CMPI_RC_ERR_METHOD_NOT_FOUND: return "CMPI_RC_ERR_METHOD_NOT_FOUND";
    case CMPI_RC_DO_NOT_UNLOAD: return "CMPI_RC_DO_NOT_UNLOAD";
    case CMPI_RC_NEVER_UNLOAD: return "CMPI_RC_NEVER_UNLOAD";
    case CMPI_RC_ERR_INVALID_HANDLE: return "CMPI_RC_ERR_INVALID_HANDLE";
    case CMPI_RC_ERR_INVALID_DATA_TYPE: return "CMPI_RC_ERR_INVALID_DATA_TYPE";
    case CMPI_RC_ERROR_SYSTEM: return "CMPI_RC_ERROR_SYSTEM";
    case CMPI_RC_ERROR: return "CMPI_RC_ERROR";
    }
    return "CMPI_RC_UNKNOWN";
}

// For example "CMPI_RC_ERR_FAILED (1): newArgs returned no list". The number is there for codes
// that have no name, and the colon appears only with a message.
std::string CmpiStatus::str() const
{
    std::string s = std::string(rcToString(rc_)) + " (" + std::to_string(static_cast<int>(rc_)) + ")";
    if (!message_.empty())
        s += ": " + message_;
    return s;
}

// Takes over the message string that came with a status: releases it in either outcome, returns on
// success and throws a CmpiStatus on failure. The raw status must not be used for its message
// afterwards.
void detail::settleStatus(CMPIStatus const &rc)
{
    // A callee may attach a message to a success too; nobody reads it, so it is dropped here.
    if (rc.msg && rc.rc == CMPI_RC_OK)
        rc.msg->ft->release(rc.msg);
    if (rc.rc == CMPI_RC_OK)
        return;
    // Built before the release, because the constructor still has to read the message string.
    CmpiStatus status(rc);
    // The message string was handed to us with the status; we keep its text.
    if (rc.msg)
        rc.msg->ft->release(rc.msg);
    throw status;
}

// ------------------------------------------------------------------ name

bool CmpiName::operator==(CmpiName const &other) const { return equalNoCase(text_, other.text_); }

std::ostream &operator<<(std::ostream &os, CmpiName const &name) { return os << name.str(); }

// ------------------------------------------------------------------ data

CmpiData::CmpiData() = default;

// Makes an owned value from a raw one: texts are copied and objects cloned, so the result does not
// depend on the source staying alive. The raw value itself is neither released nor changed.
CmpiData::CmpiData(CMPIData const &raw) : type_(raw.type), state_(raw.state)
{
    if (isNull() || (raw.state & CMPI_notFound)) {
        // A value that was not found becomes an ordinary null, so isNull is the one test the other
        // methods need. The type stays, which lets mismatch report something like "null uint32".
        state_ = static_cast<CMPIValueState>(raw.state | CMPI_nullValue);
        return;
    }
    // Tested before the switch, as the array flag combined with an element type matches none of
    // its cases.
    if (raw.type & CMPI_ARRAY) {
        array_ = detail::Handle<CMPIArray>(detail::cloneHandle(raw.value.array));
        return;
    }
    switch (raw.type) {
    case CMPI_string:
        text_ = textOf(raw.value.string);
        break;
    case CMPI_chars:
        // Both raw text kinds become CMPI_string, so getString, comparison and printing deal with
        // one kind only. toCMPI and toArgument hand the text back as chars.
        type_ = CMPI_string;
        text_ = raw.value.chars ? raw.value.chars : "";
        break;
    case CMPI_ref:
        ref_ = detail::Handle<CMPIObjectPath>(detail::cloneHandle(raw.value.ref));
        break;
    case CMPI_instance:
        inst_ = detail::Handle<CMPIInstance>(detail::cloneHandle(raw.value.inst));
        break;
    case CMPI_dateTime:
        dateTime_ = detail::Handle<CMPIDateTime>(detail::cloneHandle(raw.value.dateTime));
        break;
    default:
        if (raw.type & CMPI_ENC) {
            // Other encapsulated kinds are not kept; they read as null.
            state_ = CMPI_nullValue;
            break;
        }
        scalar_ = raw.value;
        break;
    }
    // Drops the mark of a key value, so a value read from a path is not passed on with it when it
    // is later used for something else.
    state_ = static_cast<CMPIValueState>(state_ & ~CMPI_keyValue);
}

// Sets the type and a good state together. The constructors of nullable kinds call it first and
// then change the state to null if there is nothing to hold.
void CmpiData::setScalar(CMPIType type)
{
    type_ = type;
    state_ = CMPI_goodValue;
}

CmpiData::CmpiData(bool v) { setScalar(CMPI_boolean); scalar_.boolean = v ? 1 : 0; }
CmpiData::CmpiData(unsigned char v) { setScalar(CMPI_uint8); scalar_.uint8 = v; }
CmpiData::CmpiData(signed char v) { setScalar(CMPI_sint8); scalar_.sint8 = v; }
CmpiData::CmpiData(unsigned short v) { setScalar(CMPI_uint16); scalar_.uint16 = v; }
CmpiData::CmpiData(short v) { setScalar(CMPI_sint16); scalar_.sint16 = v; }
CmpiData::CmpiData(unsigned int v) { setScalar(CMPI_uint32); scalar_.uint32 = v; }
CmpiData::CmpiData(int v) { setScalar(CMPI_sint32); scalar_.sint32 = v; }
// long and long long map to the 64-bit kinds whatever the width of long on the platform, so the
// CMPI type does not vary between builds.
CmpiData::CmpiData(unsigned long v) { setScalar(CMPI_uint64); scalar_.uint64 = v; }
CmpiData::CmpiData(long v) { setScalar(CMPI_sint64); scalar_.sint64 = v; }
CmpiData::CmpiData(unsigned long long v) { setScalar(CMPI_uint64); scalar_.uint64 = v; }
CmpiData::CmpiData(long long v) { setScalar(CMPI_sint64); scalar_.sint64 = v; }
CmpiData::CmpiData(float v) { setScalar(CMPI_real32); scalar_.real32 = v; }
CmpiData::CmpiData(double v) { setScalar(CMPI_real64); scalar_.real64 = v; }
// A null pointer makes a null value of string type, which is not the same as the empty text: "" is
// a good value and the two compare as different.
CmpiData::CmpiData(char const *v)
{
    setScalar(CMPI_string);
    if (v)
        text_ = v;
    else
        state_ = CMPI_nullValue;
}
CmpiData::CmpiData(std::string const &v) : text_(v) { setScalar(CMPI_string); }
CmpiData::CmpiData(CmpiObjectPath const &v)
{
    setScalar(CMPI_ref);
    // The value keeps a clone, so later changes to v do not show in it. An empty path gives a null
    // of type ref instead of an exception.
    ref_ = detail::Handle<CMPIObjectPath>(detail::cloneHandle(v.toCMPI()));
    if (!ref_.get())
        state_ = CMPI_nullValue;
}
CmpiData::CmpiData(CmpiInstance const &v)
{
    setScalar(CMPI_instance);
    inst_ = detail::Handle<CMPIInstance>(detail::cloneHandle(v.toCMPI()));
    if (!inst_.get())
        state_ = CMPI_nullValue;
}
CmpiData::CmpiData(CmpiArray const &v)
{
    // The bare array flag stands in until the clone is known to exist, because asking an empty
    // array for its element type would throw.
    setScalar(CMPI_ARRAY);
    array_ = detail::Handle<CMPIArray>(detail::cloneHandle(v.toCMPI()));
    // The element type is merged in, so an array of uint32 carries both the array flag and
    // CMPI_uint32.
    if (array_.get())
        type_ = static_cast<CMPIType>(CMPI_ARRAY | v.getType());
    else
        state_ = CMPI_nullValue;
}
CmpiData::CmpiData(CmpiDateTime const &v)
{
    setScalar(CMPI_dateTime);
    dateTime_ = detail::Handle<CMPIDateTime>(detail::cloneHandle(v.toCMPI()));
    if (!dateTime_.get())
        state_ = CMPI_nullValue;
}

CmpiData::CmpiData(CmpiData const &other) = default;
CmpiData::CmpiData(CmpiData &&other) noexcept = default;
CmpiData &CmpiData::operator=(CmpiData const &other) = default;
CmpiData &CmpiData::operator=(CmpiData &&other) noexcept = default;
CmpiData::~CmpiData() = default;

std::string CmpiData::typeToString(CMPIType type)
{
    // The array flag is masked off, so an array yields the name of its element type; mismatch adds
    // the word "array" itself.
    switch (type & ~CMPI_ARRAY) {
    case CMPI_null: return "null";
    case CMPI_boolean: return "boolean";
    case CMPI_char16: return "char16";
    case CMPI_real32: return "real32";
    case CMPI_real64: return "real64";
    case CMPI_uint8: return "uint8";
    case CMPI_uint16: return "uint16";
    case CMPI_uint32: return "uint32";
    case CMPI_uint64: return "uint64";
    case CMPI_sint8: return "sint8";
    case CMPI_sint16: return "sint16";
    case CMPI_sint32: return "sint32";
    case CMPI_sint64: return "sint64";
    case CMPI_instance: return "instance";
    case CMPI_ref: return "ref";
    case CMPI_args: return "args";
    case CMPI_class: return "class";
    case CMPI_filter: return "filter";
    case CMPI_enumeration: return "enumeration";
    case CMPI_string: return "string";
    case CMPI_chars: return "chars";
    case CMPI_dateTime: return "dateTime";
    case CMPI_ptr: return "ptr";
    case CMPI_charsptr: return "charsptr";
    }
    return "unknown";
}

bool CmpiData::isInteger() const
{
    // An array of integers does not match here, since its type also carries the array flag. A
    // char16 counts as an integer.
    switch (type_) {
    case CMPI_uint8: case CMPI_uint16: case CMPI_uint32: case CMPI_uint64:
    case CMPI_sint8: case CMPI_sint16: case CMPI_sint32: case CMPI_sint64:
    case CMPI_char16:
        return true;
    }
    return false;
}

long long CmpiData::integerValue() const
{
    switch (type_) {
    case CMPI_uint8: return scalar_.uint8;
    case CMPI_uint16: return scalar_.uint16;
    case CMPI_uint32: return scalar_.uint32;
    // Values above the signed maximum turn negative here, so callers that must tell them apart
    // read uint64 by another route: unsignedValue, str and operator== each treat it separately.
    case CMPI_uint64: return static_cast<long long>(scalar_.uint64);
    case CMPI_sint8: return scalar_.sint8;
    case CMPI_sint16: return scalar_.sint16;
    case CMPI_sint32: return scalar_.sint32;
    case CMPI_sint64: return scalar_.sint64;
    case CMPI_char16: return scalar_.char16;
    }
    return 0;
}

unsigned long long CmpiData::unsignedValue() const
{
    if (type_ == CMPI_uint64)
        return scalar_.uint64;
    // A negative number wraps, so -1 becomes 18446744073709551615. operator== therefore compares
    // the signs as well as this result.
    return static_cast<unsigned long long>(integerValue());
}

// Always throws, which is why the getters need no return after calling it. A typical text is
// "value is null uint32, wanted string" or "value is string array, wanted ref".
void CmpiData::mismatch(char const *wanted) const
{
    throw CmpiStatus(CMPI_RC_ERR_TYPE_MISMATCH,
                     std::string("value is ") + (isNull() ? "null " : "") + typeToString(type_) +
                         (isArray() ? " array" : "") + ", wanted " + wanted);
}

bool CmpiData::getBoolean() const
{
    if (isNull() || type_ != CMPI_boolean)
        mismatch("boolean");
    return scalar_.boolean != 0;
}

// Any integer kind may be read through any integer getter; only nulls and other types are refused.
// The value goes through the 64-bit unsigned form and is then cast, so no range check takes place:
// a uint32 of 300 read with getUint8 gives 44, while -1 read with getSint32 stays -1.
#define KESTA_CMPI_INT_GETTER(fn, T, name)     \
    T CmpiData::fn() const                     \
    {                                          \
        if (isNull() || !isInteger())          \
            mismatch(name);                    \
        return static_cast<T>(unsignedValue()); \
    }

KESTA_CMPI_INT_GETTER(getUint8, unsigned char, "uint8")
KESTA_CMPI_INT_GETTER(getUint16, unsigned short, "uint16")
KESTA_CMPI_INT_GETTER(getUint32, unsigned int, "uint32")
KESTA_CMPI_INT_GETTER(getUint64, unsigned long long, "uint64")
KESTA_CMPI_INT_GETTER(getSint8, signed char, "sint8")
KESTA_CMPI_INT_GETTER(getSint16, short, "sint16")
KESTA_CMPI_INT_GETTER(getSint32, int, "sint32")
KESTA_CMPI_INT_GETTER(getSint64, long long, "sint64")
#undef KESTA_CMPI_INT_GETTER

double CmpiData::getReal64() const
{
    if (!isNull() && type_ == CMPI_real64)
        return scalar_.real64;
    // A real32 widens without loss, so it is accepted here. Integers are not converted and count
    // as a mismatch.
    if (!isNull() && type_ == CMPI_real32)
        return scalar_.real32;
    mismatch("real64");
}

float CmpiData::getReal32() const
{
    // Accepts both real kinds, and a real64 is rounded to float precision on the way.
    if (!isNull() && (type_ == CMPI_real32 || type_ == CMPI_real64))
        return static_cast<float>(getReal64());
    mismatch("real32");
}

std::string CmpiData::getString() const
{
    if (isNull() || type_ != CMPI_string)
        mismatch("string");
    return text_;
}

CmpiObjectPath CmpiData::getObjectPath() const
{
    if (isNull() || type_ != CMPI_ref)
        mismatch("ref");
    // The constructor clones, so the caller may change the returned path without touching this
    // value. The getters for instances, arrays and date-times work the same way.
    return CmpiObjectPath(ref_.get());
}

CmpiInstance CmpiData::getInstance() const
{
    if (isNull() || type_ != CMPI_instance)
        mismatch("instance");
    return CmpiInstance(inst_.get());
}

CmpiArray CmpiData::getArray() const
{
    if (isNull() || !isArray())
        mismatch("array");
    return CmpiArray(array_.get());
}

CmpiDateTime CmpiData::getDateTime() const
{
    if (isNull() || type_ != CMPI_dateTime)
        mismatch("dateTime");
    return CmpiDateTime(dateTime_.get());
}

// A borrowed view: pointers in the result lead into this object, so it must outlive the result and
// stay unchanged, and the receiver must not release them.
CMPIData CmpiData::toCMPI() const
{
    CMPIData d{};
    d.type = type_;
    d.state = state_;
    if (isNull())
        return d;
    if (isArray()) {
        d.value.array = array_.get();
        return d;
    }
    switch (type_) {
    case CMPI_string:
        // The text is held as a std::string with no CMPIString behind it, so it travels as the
        // chars kind. Feeding the result back into a CmpiData restores CMPI_string.
        d.type = CMPI_chars;
        d.value.chars = const_cast<char *>(text_.c_str());
        break;
    case CMPI_ref: d.value.ref = ref_.get(); break;
    case CMPI_instance: d.value.inst = inst_.get(); break;
    case CMPI_dateTime: d.value.dateTime = dateTime_.get(); break;
    default: d.value = scalar_; break;
    }
    return d;
}

// Prepares the value and type pair the C setters expect. The pointer leads into this object, so it
// may be used only while the object lives, typically for the very next call.
void CmpiData::toArgument(CMPIValue const *&value, CMPIType &type) const
{
    type = type_;
    // A null passes no value but keeps its type, so the receiver still learns which type the null
    // has.
    if (isNull()) {
        value = nullptr;
        return;
    }
    if (isArray()) {
        // A handle has the size of the pointer it holds, so its address serves as the address of
        // the CMPIArray*. The assertion below guards the size; giving Handle another member would
        // break this and the three object cases further down.
        value = reinterpret_cast<CMPIValue const *>(array_.get() ? &array_ : nullptr);
        // The setters take a pointer to the CMPIArray* itself.
        static_assert(sizeof(detail::Handle<CMPIArray>) == sizeof(CMPIArray *));
        return;
    }
    switch (type_) {
    case CMPI_string:
        // The chars kind passes the C string itself.
        type = CMPI_chars;
        value = reinterpret_cast<CMPIValue const *>(text_.c_str());
        return;
    case CMPI_ref:
        value = reinterpret_cast<CMPIValue const *>(&ref_);
        return;
    case CMPI_instance:
        value = reinterpret_cast<CMPIValue const *>(&inst_);
        return;
    case CMPI_dateTime:
        value = reinterpret_cast<CMPIValue const *>(&dateTime_);
        return;
    default:
        value = &scalar_;
        return;
    }
}

// The display form. appendKeyValue also uses it for values it has no direct case for, and
// operator== for kinds without a comparison of their own, so a change of format reaches both.
std::string CmpiData::str() const
{
    if (isNull())
        return "NULL";
    if (isArray()) {
        // Elements are joined recursively without quotes: 1, 2 and a null give {1,2,NULL}.
        std::string out = "{";
        unsigned int const n = arraySize(array_.get());
        for (unsigned int i = 0; i < n; ++i) {
            if (i)
                out += ",";
            out += arrayElement(array_.get(), i).str();
        }
        return out + "}";
    }
    switch (type_) {
    case CMPI_boolean: return scalar_.boolean ? "true" : "false";
    case CMPI_real32:
    case CMPI_real64: {
        std::ostringstream os;
        // The default stream format keeps six significant digits, so 3.14159265 prints as 3.14159.
        os << getReal64();
        return os.str();
    }
    // Handled apart from the other integers, because integerValue would show values above the
    // signed maximum as negative.
    case CMPI_uint64: return std::to_string(scalar_.uint64);
    case CMPI_string: return text_;
    case CMPI_ref: {
        std::string out;
        if (ref_.get())
            appendPath(out, ref_.get(), 0);
        return out;
    }
    // An instance is shown by its path only; its properties do not appear.
    case CMPI_instance: return instancePath(inst_.get()).str();
    case CMPI_dateTime: return dateTimeText(dateTime_.get());
    }
    if (isInteger())
        return std::to_string(integerValue());
    return "<" + typeToString(type_) + ">";
}

bool CmpiData::operator==(CmpiData const &other) const
{
    // Nulls are equal to each other whatever their types, and never equal to a present value.
    if (isNull() || other.isNull())
        return isNull() && other.isNull();
    if (isInteger() && other.isInteger()) {
        // Integers compare by number across widths, so a uint8 of 5 equals a sint32 of 5. The sign
        // test keeps a sint8 of -1 apart from the uint64 18446744073709551615, which has the same
        // unsigned form.
        bool neg = !(type_ == CMPI_uint64) && integerValue() < 0;
        bool otherNeg = !(other.type_ == CMPI_uint64) && other.integerValue() < 0;
        return neg == otherNeg && unsignedValue() == other.unsignedValue();
    }
    // Only integers compare across types. A real32 and a real64 differ even when both hold 1.5.
    if (type_ != other.type_)
        return false;
    switch (type_) {
    case CMPI_string: return text_ == other.text_;
    case CMPI_boolean: return (scalar_.boolean != 0) == (other.scalar_.boolean != 0);
    case CMPI_real32:
    case CMPI_real64: return getReal64() == other.getReal64();
    case CMPI_ref: return samePath(ref_.get(), other.ref_.get());
    }
    // Left for arrays, instances and date-times, which are equal when their texts are. Two
    // instances with the same path text are thus equal even if their properties differ.
    return str() == other.str();
}

// ----------------------------------------------------------- object path

CmpiObjectPath::CmpiObjectPath(CMPIObjectPath const *raw) : h_(detail::cloneHandle(raw)) {}

// Takes over the reference it is given, without a clone, so the caller must not release raw
// afterwards. A null makes an empty path. The other adopt methods follow the same rule.
CmpiObjectPath CmpiObjectPath::adopt(CMPIObjectPath *raw)
{
    CmpiObjectPath p;
    p.h_ = detail::Handle<CMPIObjectPath>(raw);
    return p;
}

// For operations that make no sense without a path, such as the setters. The readers of names and
// counts test the handle themselves and answer with an empty name or 0.
CMPIObjectPath *CmpiObjectPath::need() const
{
    if (!h_.get())
        throw CmpiStatus(CMPI_RC_ERR_INVALID_HANDLE, "empty object path");
    return h_.get();
}

CmpiName CmpiObjectPath::getClassName() const
{
    return h_.get() ? CmpiName(classNameOf(h_.get())) : CmpiName();
}

CmpiName CmpiObjectPath::getNameSpace() const
{
    return h_.get() ? CmpiName(nameSpaceOf(h_.get())) : CmpiName();
}

CmpiName CmpiObjectPath::getHost() const
{
    return h_.get() ? CmpiName(hostOf(h_.get())) : CmpiName();
}

void CmpiObjectPath::setHost(CmpiName const &host)
{
    CMPIObjectPath *p = need();
    detail::throwIfFailed(p->ft->setHostname(p, host.c_str()));
}

void CmpiObjectPath::setNameSpace(CmpiName const &nameSpace)
{
    CMPIObjectPath *p = need();
    detail::throwIfFailed(p->ft->setNameSpace(p, nameSpace.c_str()));
}

void CmpiObjectPath::addKey(CmpiName const &name, CmpiData const &value)
{
    CMPIObjectPath *p = need();
    CMPIValue const *v = nullptr;
    CMPIType t = CMPI_null;
    // The value argument outlives the call below, which is what keeps the pointer from toArgument
    // valid.
    value.toArgument(v, t);
    detail::throwIfFailed(p->ft->addKey(p, name.c_str(), v, t));
}

// The setters copy what they are given, so a text or a path goes to them
// as it stands, without a copy of our own on the way.
void CmpiObjectPath::addKey(CmpiName const &name, std::string const &value)
{
    addKey(name, value.c_str());
}

void CmpiObjectPath::addKey(CmpiName const &name, char const *value)
{
    CMPIObjectPath *p = need();
    // A C string is passed as the value pointer itself, under the chars kind. For a null text the
    // type is CMPI_string with no value, the same pair toArgument gives for a null string.
    detail::throwIfFailed(
        p->ft->addKey(p, name.c_str(), reinterpret_cast<CMPIValue const *>(value),
                      value ? CMPI_chars : CMPI_string));
}

void CmpiObjectPath::addKey(CmpiName const &name, CmpiObjectPath const &value)
{
    CMPIObjectPath *p = need();
    // The setter wants the address of a path pointer, so a local copy of the pointer supplies one.
    // An empty path is passed as a null of type ref.
    CMPIObjectPath *ref = value.toCMPI();
    detail::throwIfFailed(p->ft->addKey(p, name.c_str(),
                                        ref ? reinterpret_cast<CMPIValue const *>(&ref) : nullptr,
                                        CMPI_ref));
}

// However the missing key is reported, by either of two codes or by the notFound flag on an OK
// status, callers see the one code CMPI_RC_ERR_NO_SUCH_PROPERTY. An empty path gives it too, while
// other failures keep their own code.
CmpiData CmpiObjectPath::getKey(CmpiName const &name) const
{
    if (!h_.get())
        throw CmpiStatus(CMPI_RC_ERR_NO_SUCH_PROPERTY, "no key " + name.str());
    CMPIStatus rc = okStatus();
    CMPIData d = h_.get()->ft->getKey(h_.get(), name.c_str(), &rc);
    if (rc.rc == CMPI_RC_ERR_NOT_FOUND || rc.rc == CMPI_RC_ERR_NO_SUCH_PROPERTY ||
        (rc.rc == CMPI_RC_OK && (d.state & CMPI_notFound)))
        throw CmpiStatus(CMPI_RC_ERR_NO_SUCH_PROPERTY, "no key " + name.str());
    detail::throwIfFailed(rc);
    return CmpiData(d);
}

std::pair<CmpiName, CmpiData> CmpiObjectPath::getKeyAt(unsigned int index) const
{
    CMPIObjectPath *p = need();
    CMPIStatus rc = okStatus();
    CMPIString *name = nullptr;
    CMPIData d = p->ft->getKeyAt(p, index, &name, &rc);
    detail::throwIfFailed(rc);
    return {CmpiName(charsOf(name)), CmpiData(d)};
}

unsigned int CmpiObjectPath::getKeyCount() const
{
    return h_.get() ? keyCountOf(h_.get()) : 0;
}

bool CmpiObjectPath::empty() const { return emptyPath(h_.get()); }

bool CmpiObjectPath::operator==(CmpiObjectPath const &other) const
{
    return samePath(h_.get(), other.h_.get());
}

std::string CmpiObjectPath::str() const
{
    std::string out;
    if (h_.get()) {
        // Reserves room up front so that a path of usual length is built without the string
        // growing piece by piece.
        out.reserve(256);
        appendPath(out, h_.get(), 0);
    }
    return out;
}

bool CmpiObjectPath::classPathIsA(CmpiBroker const &broker, CmpiName const &className) const
{
    CMPIBroker const *b = needBroker(broker);
    CMPIStatus rc = okStatus();
    // Arguments are evaluated before the call, so an empty path throws from need here and the
    // broker is never asked.
    CMPIBoolean is = b->eft->classPathIsA(b, need(), className.c_str(), &rc);
    detail::throwIfFailed(rc);
    return is != 0;
}

// -------------------------------------------------------------- instance

CmpiInstance::CmpiInstance(CMPIInstance const *raw) : h_(detail::cloneHandle(raw)) {}

CmpiInstance CmpiInstance::adopt(CMPIInstance *raw)
{
    CmpiInstance i;
    i.h_ = detail::Handle<CMPIInstance>(raw);
    return i;
}

CMPIInstance *CmpiInstance::need() const { return needInstance(h_.get()); }

CmpiObjectPath CmpiInstance::getPath() const { return instancePath(h_.get()); }

// Fetches a whole path object to read one name, so it pays to keep the result when it is needed
// repeatedly.
CmpiName CmpiInstance::getClassName() const { return getPath().getClassName(); }

CmpiData CmpiInstance::getProperty(CmpiName const &name) const
{
    CMPIInstance *i = need();
    CMPIStatus rc = okStatus();
    CMPIData d = i->ft->getProperty(i, name.c_str(), &rc);
    // A missing property is reported as CMPI_RC_ERR_NOT_FOUND whichever way it was signalled. Note
    // that CmpiObjectPath::getKey settles on CMPI_RC_ERR_NO_SUCH_PROPERTY instead, so handlers
    // must test for the code that matches the call.
    if (rc.rc == CMPI_RC_ERR_NO_SUCH_PROPERTY || rc.rc == CMPI_RC_ERR_NOT_FOUND ||
        (rc.rc == CMPI_RC_OK && (d.state & CMPI_notFound)))
        throw CmpiStatus(CMPI_RC_ERR_NOT_FOUND, "no property " + name.str());
    detail::throwIfFailed(rc);
    return CmpiData(d);
}

std::pair<CmpiName, CmpiData> CmpiInstance::getPropertyAt(unsigned int index) const
{
    CMPIInstance *i = need();
    CMPIStatus rc = okStatus();
    CMPIString *name = nullptr;
    CMPIData d = i->ft->getPropertyAt(i, index, &name, &rc);
    detail::throwIfFailed(rc);
    return {CmpiName(charsOf(name)), CmpiData(d)};
}

unsigned int CmpiInstance::getPropertyCount() const
{
    CMPIInstance *i = need();
    CMPIStatus rc = okStatus();
    unsigned int n = i->ft->getPropertyCount(i, &rc);
    detail::throwIfFailed(rc);
    return n;
}

void CmpiInstance::addProperty(CmpiName const &name, CmpiData const &value)
{
    CMPIInstance *i = need();
    CMPIValue const *v = nullptr;
    CMPIType t = CMPI_null;
    value.toArgument(v, t);
    detail::throwIfFailed(i->ft->setProperty(i, name.c_str(), v, t));
}

// Same scheme as the path overload of addKey: the address of a local pointer goes to the setter,
// and no CmpiData with its clone is made on the way.
void CmpiInstance::addProperty(CmpiName const &name, CmpiObjectPath const &value)
{
    CMPIInstance *i = need();
    CMPIObjectPath *ref = value.toCMPI();
    detail::throwIfFailed(i->ft->setProperty(
        i, name.c_str(), ref ? reinterpret_cast<CMPIValue const *>(&ref) : nullptr, CMPI_ref));
}

// ----------------------------------------------------------------- array

CmpiArray::CmpiArray(CMPIArray const *raw) : h_(detail::cloneHandle(raw)) {}

CmpiArray CmpiArray::adopt(CMPIArray *raw)
{
    CmpiArray a;
    a.h_ = detail::Handle<CMPIArray>(raw);
    return a;
}

CMPIArray *CmpiArray::need() const { return needArray(h_.get()); }

unsigned int CmpiArray::getSize() const { return arraySize(h_.get()); }

CMPIType CmpiArray::getType() const
{
    CMPIArray *a = need();
    CMPIStatus rc = okStatus();
    CMPIType t = a->ft->getSimpleType(a, &rc);
    detail::throwIfFailed(rc);
    // The array flag is stripped, so callers get the plain element type. The CmpiData constructor
    // for arrays adds the flag back itself.
    return static_cast<CMPIType>(t & ~CMPI_ARRAY);
}

CmpiData CmpiArray::getElementAt(unsigned int index) const
{
    return arrayElement(h_.get(), index);
}

void CmpiArray::setElementAt(unsigned int index, CmpiData const &value)
{
    CMPIArray *a = need();
    CMPIValue const *v = nullptr;
    CMPIType t = CMPI_null;
    value.toArgument(v, t);
    // The index and the type of the value go on unchecked by this wrapper; a refusal comes back in
    // the status and is thrown.
    detail::throwIfFailed(a->ft->setElementAt(a, index, v, t));
}

// ------------------------------------------------------------- date-time

CmpiDateTime::CmpiDateTime(CMPIDateTime const *raw) : h_(detail::cloneHandle(raw)) {}

CmpiDateTime CmpiDateTime::adopt(CMPIDateTime *raw)
{
    CmpiDateTime d;
    d.h_ = detail::Handle<CMPIDateTime>(raw);
    return d;
}

CMPIDateTime *CmpiDateTime::need() const { return needDateTime(h_.get()); }

std::string CmpiDateTime::str() const { return dateTimeText(h_.get()); }

unsigned long long CmpiDateTime::getBinaryFormat() const
{
    CMPIDateTime *d = need();
    CMPIStatus rc = okStatus();
    unsigned long long v = d->ft->getBinaryFormat(d, &rc);
    detail::throwIfFailed(rc);
    return v;
}

time_t CmpiDateTime::getTimeT() const
{
    // The binary format counts microseconds, so 1500000 gives 1: fractions of a second are cut
    // off, not rounded. For an interval the result is a length in seconds, not a point in time.
    return static_cast<time_t>(getBinaryFormat() / 1000000ULL);
}

bool CmpiDateTime::isInterval() const
{
    CMPIDateTime *d = need();
    CMPIStatus rc = okStatus();
    CMPIBoolean v = d->ft->isInterval(d, &rc);
    detail::throwIfFailed(rc);
    return v != 0;
}

// ------------------------------------------------------------------ args

CmpiArgs::CmpiArgs(CMPIArgs const *raw) : h_(detail::cloneHandle(raw)) {}

CmpiArgs CmpiArgs::adopt(CMPIArgs *raw)
{
    CmpiArgs a;
    a.h_ = detail::Handle<CMPIArgs>(raw);
    return a;
}

CMPIArgs *CmpiArgs::need() const
{
    if (!h_.get())
        throw CmpiStatus(CMPI_RC_ERR_INVALID_HANDLE, "empty argument list");
    return h_.get();
}

unsigned int CmpiArgs::getArgCount() const
{
    // An empty argument list counts as having no arguments, whereas getArgAt and addArg throw on
    // it.
    if (!h_.get())
        return 0;
    CMPIStatus rc = okStatus();
    unsigned int n = h_.get()->ft->getArgCount(h_.get(), &rc);
    detail::throwIfFailed(rc);
    return n;
}

std::pair<CmpiName, CmpiData> CmpiArgs::getArgAt(unsigned int index) const
{
    CMPIArgs *a = need();
    CMPIStatus rc = okStatus();
    CMPIString *name = nullptr;
    CMPIData d = a->ft->getArgAt(a, index, &name, &rc);
    detail::throwIfFailed(rc);
    return {CmpiName(charsOf(name)), CmpiData(d)};
}

CmpiData CmpiArgs::getArg(CmpiName const &name) const
{
    if (!h_.get())
        throw CmpiStatus(CMPI_RC_ERR_NOT_FOUND, "no argument " + name.str());
    CMPIStatus rc = okStatus();
    CMPIData d = h_.get()->ft->getArg(h_.get(), name.c_str(), &rc);
    // Only the notFound flag is translated here. A failure status goes to the check below and
    // keeps the code the table returned.
    if (rc.rc == CMPI_RC_OK && (d.state & CMPI_notFound))
        throw CmpiStatus(CMPI_RC_ERR_NOT_FOUND, "no argument " + name.str());
    detail::throwIfFailed(rc);
    return CmpiData(d);
}

void CmpiArgs::addArg(CmpiName const &name, CmpiData const &value)
{
    CMPIArgs *a = need();
    CMPIValue const *v = nullptr;
    CMPIType t = CMPI_null;
    value.toArgument(v, t);
    detail::throwIfFailed(a->ft->addArg(a, name.c_str(), v, t));
}

// ----------------------------------------------------------- enumeration

CmpiEnumeration CmpiEnumeration::adopt(CMPIEnumeration *raw)
{
    CmpiEnumeration e;
    e.h_ = detail::Handle<CMPIEnumeration>(raw);
    return e;
}

bool CmpiEnumeration::hasNext() const
{
    // Without a handle there is simply nothing to iterate, so a loop that asks hasNext before each
    // getNext works on an empty enumeration. Calling getNext on one throws instead.
    if (!h_.get())
        return false;
    CMPIStatus rc = okStatus();
    CMPIBoolean more = h_.get()->ft->hasNext(h_.get(), &rc);
    detail::throwIfFailed(rc);
    return more != 0;
}

CmpiData CmpiEnumeration::getNext()
{
    if (!h_.get())
        throw CmpiStatus(CMPI_RC_ERR_NOT_FOUND, "enumeration is empty");
    CMPIStatus rc = okStatus();
    CMPIData d = h_.get()->ft->getNext(h_.get(), &rc);
    detail::throwIfFailed(rc);
    return CmpiData(d);
}

// ------------------------------------------------------------- factories

CmpiObjectPath makeCmpiObjectPath(CmpiBroker const &) { return CmpiObjectPath(); }

CmpiObjectPath makeCmpiObjectPath(CmpiBroker const &broker, CmpiName const &nameSpace,
                                  CmpiName const &className)
{
    CMPIBroker const *b = needBroker(broker);
    CMPIStatus rc = okStatus();
    CMPIObjectPath *p = b->eft->newObjectPath(b, nameSpace.c_str(), className.c_str(), &rc);
    // All factories share this order: adopt the result first, then check the status, then test for
    // null. The object is owned before anything can throw.
    CmpiObjectPath path = CmpiObjectPath::adopt(p);
    detail::throwIfFailed(rc);
    // An OK status with no object is turned into an error, so a path returned from here is never
    // an empty one.
    if (!p)
        throw CmpiStatus(CMPI_RC_ERR_FAILED, "newObjectPath returned no path");
    return path;
}

CmpiObjectPath makeCmpiObjectPath(CmpiBroker const &broker, CmpiName const &nameSpace,
                                  CmpiName const &className, CmpiName const &host)
{
    CmpiObjectPath path = makeCmpiObjectPath(broker, nameSpace, className);
    path.setHost(host);
    return path;
}

CmpiInstance makeCmpiInstance(CmpiBroker const &broker, CmpiObjectPath const &path)
{
    CMPIBroker const *b = needBroker(broker);
    // Checked here so that an empty path gives a clear error and newInstance is not called with a
    // null path.
    if (!path.toCMPI())
        throw CmpiStatus(CMPI_RC_ERR_INVALID_HANDLE, "instance of an empty path");
    CMPIStatus rc = okStatus();
    CMPIInstance *i = b->eft->newInstance(b, path.toCMPI(), &rc);
    CmpiInstance inst = CmpiInstance::adopt(i);
    detail::throwIfFailed(rc);
    if (!i)
        throw CmpiStatus(CMPI_RC_ERR_FAILED, "newInstance returned no instance");
    return inst;
}

CmpiArray makeCmpiArray(CmpiBroker const &broker, unsigned int count, CMPIType type)
{
    CMPIBroker const *b = needBroker(broker);
    CMPIStatus rc = okStatus();
    // The array flag is removed, so both the element type and the type of a whole array value can
    // be passed.
    CMPIArray *a = b->eft->newArray(b, count, static_cast<CMPIType>(type & ~CMPI_ARRAY), &rc);
    CmpiArray array = CmpiArray::adopt(a);
    detail::throwIfFailed(rc);
    if (!a)
        throw CmpiStatus(CMPI_RC_ERR_FAILED, "newArray returned no array");
    return array;
}

// Seconds alone mean a point in time; an interval has to be asked for with the longer overload.
CmpiDateTime makeCmpiDateTime(CmpiBroker const &broker, unsigned long long seconds)
{
    return makeCmpiDateTime(broker, seconds, false);
}

CmpiDateTime makeCmpiDateTime(CmpiBroker const &broker, unsigned long long seconds,
                              bool interval)
{
    CMPIBroker const *b = needBroker(broker);
    CMPIStatus rc = okStatus();
    CMPIDateTime *d =
        b->eft->newDateTimeFromBinary(b, seconds * 1000000ULL, interval ? 1 : 0, &rc);
    CmpiDateTime dt = CmpiDateTime::adopt(d);
    detail::throwIfFailed(rc);
    if (!d)
        throw CmpiStatus(CMPI_RC_ERR_FAILED, "newDateTime returned no value");
    return dt;
}

CmpiDateTime makeCmpiDateTime(CmpiBroker const &broker, std::string const &text)
{
    CMPIBroker const *b = needBroker(broker);
    CMPIStatus rc = okStatus();
    CMPIDateTime *d = b->eft->newDateTimeFromChars(b, text.c_str(), &rc);
    CmpiDateTime dt = CmpiDateTime::adopt(d);
    detail::throwIfFailed(rc);
    if (!d)
        throw CmpiStatus(CMPI_RC_ERR_FAILED, "newDateTimeFromChars returned no value");
    return dt;
}

CmpiDateTime makeCurrentDateTime(CmpiBroker const &broker)
{
    CMPIBroker const *b = needBroker(broker);
    CMPIStatus rc = okStatus();
    CMPIDateTime *d = b->eft->newDateTime(b, &rc);
    CmpiDateTime dt = CmpiDateTime::adopt(d);
    detail::throwIfFailed(rc);
    if (!d)
        throw CmpiStatus(CMPI_RC_ERR_FAILED, "newDateTime returned no value");
    return dt;
}

CmpiArgs makeCmpiArgs(CmpiBroker const &broker)
{
    CMPIBroker const *b = needBroker(broker);
    CMPIStatus rc = okStatus();
    CMPIArgs *a = b->eft->newArgs(b, &rc);
    CmpiArgs args = CmpiArgs::adopt(a);
    detail::throwIfFailed(rc);
    if (!a)
        throw CmpiStatus(CMPI_RC_ERR_FAILED, "newArgs returned no list");
    return args;
}

// ---------------------------------------------------------------- client

CmpiMBService::CmpiMBService(CMPIBroker const *broker, Logger &logger)
    : broker_(broker), logger_(logger)
{
}

// The constructor accepts a null broker, so the check happens on each call. The requests use the
// bft table, which is why that is the one tested.
CMPIBroker const *CmpiMBService::need() const
{
    if (!broker_ || !broker_->bft)
        throw CmpiStatus(CMPI_RC_ERR_INVALID_HANDLE, "no broker");
    return broker_;
}

CmpiInstance CmpiMBService::getInstance(CmpiContext const &ctx, CmpiObjectPath const &path,
                                        char const **properties)
{
    CMPIBroker const *b = need();
    CMPIStatus rc = okStatus();
    CMPIInstance *i = b->bft->getInstance(b, ctx.toCMPI(), path.toCMPI(), properties, &rc);
    CmpiInstance inst = CmpiInstance::adopt(i);
    detail::throwIfFailed(rc);
    // Success without an instance is reported as not found, with the path in the message, so
    // callers never receive an empty instance.
    if (!i)
        throw CmpiStatus(CMPI_RC_ERR_NOT_FOUND, "no instance " + path.str());
    return inst;
}

CmpiEnumeration CmpiMBService::enumInstances(CmpiContext const &ctx, CmpiObjectPath const &path,
                                             char const **properties)
{
    CMPIBroker const *b = need();
    CMPIStatus rc = okStatus();
    CMPIEnumeration *e =
        b->bft->enumerateInstances(b, ctx.toCMPI(), path.toCMPI(), properties, &rc);
    // Unlike getInstance, a null result with an OK status is accepted: hasNext answers false on
    // the empty wrapper, so callers see no results rather than an error.
    CmpiEnumeration en = CmpiEnumeration::adopt(e);
    detail::throwIfFailed(rc);
    return en;
}

CmpiEnumeration CmpiMBService::enumInstanceNames(CmpiContext const &ctx,
                                                 CmpiObjectPath const &path)
{
    CMPIBroker const *b = need();
    CMPIStatus rc = okStatus();
    CMPIEnumeration *e = b->bft->enumerateInstanceNames(b, ctx.toCMPI(), path.toCMPI(), &rc);
    CmpiEnumeration en = CmpiEnumeration::adopt(e);
    detail::throwIfFailed(rc);
    return en;
}

void CmpiMBService::deliverIndication(CmpiContext const &ctx, CmpiName const &nameSpace,
                                      CmpiInstance const &indication)
{
    CMPIBroker const *b = need();
    // The indication is lent for the call and stays owned by the caller's wrapper. There is no
    // result object, so the returned status is all there is to check.
    detail::throwIfFailed(
        b->bft->deliverIndication(b, ctx.toCMPI(), nameSpace.c_str(), indication.toCMPI()));
}

}  // namespace CmpiCpp
