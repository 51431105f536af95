// The server's encapsulated objects and values.
#include "cimhost.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <sstream>

namespace cimhost {

namespace {

CMPIStatus ok() { return CMPIStatus{CMPI_RC_OK, nullptr}; }
CMPIStatus fail(CMPIrc rc) { return CMPIStatus{rc, nullptr}; }
void setRc(CMPIStatus *rc, CMPIrc code)
{
    if (rc) {
        rc->rc = code;
        rc->msg = nullptr;
    }
}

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

int foldedChar(char c) { return std::tolower(static_cast<unsigned char>(c)); }

// Names compared as lower() would make them, without making the copies.
bool sameName(std::string const &a, char const *b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (foldedChar(a[i]) != foldedChar(b[i]))
            return false;
    return i == a.size() && !b[i];
}

bool beforeName(std::string const &a, std::string const &b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return foldedChar(x) < foldedChar(y); });
}

using Named = std::vector<std::pair<std::string, Value>>;

Named::iterator findNamed(Named &list, char const *name)
{
    return std::find_if(list.begin(), list.end(),
                        [&](auto const &p) { return sameName(p.first, name ? name : ""); });
}

void putNamed(Named &list, char const *name, Value v)
{
    auto it = findNamed(list, name);
    if (it != list.end())
        it->second = std::move(v);
    else
        list.emplace_back(name ? name : "", std::move(v));
}

CMPIData notFound()
{
    CMPIData d{};
    d.type = CMPI_null;
    d.state = CMPI_notFound | CMPI_nullValue;
    return d;
}

// ---- string

struct StrObj {
    CMPIString c;
    std::string text;
};

CMPIStringFT stringFT = {
    CMPICurrentVersion,
    [](CMPIString *s) -> CMPIStatus {
        delete static_cast<StrObj *>(s->hdl);
        return ok();
    },
    [](CMPIString const *s, CMPIStatus *rc) -> CMPIString * {
        setRc(rc, CMPI_RC_OK);
        return newString(static_cast<StrObj *>(s->hdl)->text.c_str());
    },
    [](CMPIString const *s, CMPIStatus *rc) -> char const * {
        setRc(rc, CMPI_RC_OK);
        return static_cast<StrObj *>(s->hdl)->text.c_str();
    },
};

// Strings a getter hands out, freed with the object that gave them. A
// provider may read one object from several threads at once (a request
// path shared by concurrent calls), so keeping them takes a lock.
struct HandedOut {
    HandedOut() = default;
    HandedOut(HandedOut const &) = delete;
    HandedOut &operator=(HandedOut const &) = delete;
    ~HandedOut()
    {
        for (CMPIString *s : strings)
            releaseOf(s);
    }
    CMPIString *keep(CMPIString *s)
    {
        std::lock_guard<std::mutex> lock(mutex);
        strings.push_back(s);
        return s;
    }
    // A string of that text handed out before (the provider reads it and
    // never frees it), or a new one: asking again costs no new string.
    CMPIString *text(std::string const &text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (CMPIString *s : strings)
            if (static_cast<StrObj *>(s->hdl)->text == text)
                return s;
        CMPIString *s = newString(text.c_str());
        try {
            strings.push_back(s);
        } catch (...) {
            releaseOf(s);
            throw;
        }
        return s;
    }

private:
    std::mutex mutex;
    std::vector<CMPIString *> strings;
};

// ---- object path

struct PathObj {
    CMPIObjectPath c;
    std::string ns, cls, host;
    Named keys;
    HandedOut handedOut;  // strings returned by getters, freed with the path
    CMPIString *give(std::string const &text) { return handedOut.text(text); }
};

PathObj *pathOf(CMPIObjectPath const *op) { return static_cast<PathObj *>(op->hdl); }

CMPIObjectPath *copyPath(PathObj const *src);

CMPIObjectPathFT pathFT = {
    CMPICurrentVersion,
    [](CMPIObjectPath *op) -> CMPIStatus {
        delete pathOf(op);
        return ok();
    },
    [](CMPIObjectPath const *op, CMPIStatus *rc) -> CMPIObjectPath * {
        setRc(rc, CMPI_RC_OK);
        return copyPath(pathOf(op));
    },
    [](CMPIObjectPath *op, char const *ns) -> CMPIStatus {
        pathOf(op)->ns = ns ? ns : "";
        return ok();
    },
    [](CMPIObjectPath const *op, CMPIStatus *rc) -> CMPIString * {
        setRc(rc, CMPI_RC_OK);
        return pathOf(op)->give(pathOf(op)->ns);
    },
    [](CMPIObjectPath *op, char const *hn) -> CMPIStatus {
        pathOf(op)->host = hn ? hn : "";
        return ok();
    },
    [](CMPIObjectPath const *op, CMPIStatus *rc) -> CMPIString * {
        setRc(rc, CMPI_RC_OK);
        return pathOf(op)->give(pathOf(op)->host);
    },
    [](CMPIObjectPath *op, char const *cn) -> CMPIStatus {
        pathOf(op)->cls = cn ? cn : "";
        return ok();
    },
    [](CMPIObjectPath const *op, CMPIStatus *rc) -> CMPIString * {
        setRc(rc, CMPI_RC_OK);
        return pathOf(op)->give(pathOf(op)->cls);
    },
    [](CMPIObjectPath *op, char const *name, CMPIValue const *value,
       CMPIType type) -> CMPIStatus {
        if (!name)
            return fail(CMPI_RC_ERR_INVALID_PARAMETER);
        putNamed(pathOf(op)->keys, name, Value(value, type));
        return ok();
    },
    [](CMPIObjectPath const *op, char const *name, CMPIStatus *rc) -> CMPIData {
        auto it = findNamed(pathOf(op)->keys, name);
        if (it == pathOf(op)->keys.end()) {
            setRc(rc, CMPI_RC_ERR_NOT_FOUND);
            return notFound();
        }
        setRc(rc, CMPI_RC_OK);
        CMPIData d = it->second.data();
        d.state |= CMPI_keyValue;
        return d;
    },
    [](CMPIObjectPath const *op, CMPICount index, CMPIString **name,
       CMPIStatus *rc) -> CMPIData {
        PathObj *p = pathOf(op);
        if (index >= p->keys.size()) {
            setRc(rc, CMPI_RC_ERR_NOT_FOUND);
            return notFound();
        }
        if (name)
            *name = p->give(p->keys[index].first);
        setRc(rc, CMPI_RC_OK);
        CMPIData d = p->keys[index].second.data();
        d.state |= CMPI_keyValue;
        return d;
    },
    [](CMPIObjectPath const *op, CMPIStatus *rc) -> CMPICount {
        setRc(rc, CMPI_RC_OK);
        return static_cast<CMPICount>(pathOf(op)->keys.size());
    },
    [](CMPIObjectPath *op, CMPIObjectPath const *src) -> CMPIStatus {
        pathOf(op)->ns = pathOf(src)->ns;
        return ok();
    },
    [](CMPIObjectPath *op, CMPIObjectPath const *src) -> CMPIStatus {
        pathOf(op)->ns = pathOf(src)->ns;
        pathOf(op)->host = pathOf(src)->host;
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
        return pathOf(op)->give(pathText(op));
    },
};

CMPIObjectPath *copyPath(PathObj const *src)
{
    auto *p = new PathObj{{nullptr, &pathFT}, src->ns, src->cls, src->host, src->keys, {}};
    p->c.hdl = p;
    return &p->c;
}

// ---- instance

struct InstObj {
    CMPIInstance c;
    CMPIObjectPath *path;
    Named props;
    HandedOut handedOut;
    bool cloned = false;
    std::string arraySetOnClone;  // the first array property set after the clone
    ~InstObj() { releaseOf(path); }
};

InstObj *instOf(CMPIInstance const *i) { return static_cast<InstObj *>(i->hdl); }

void putProperty(CMPIInstance const *i, char const *name, CMPIValue const *value, CMPIType type)
{
    InstObj *o = instOf(i);
    if (o->cloned && (type & CMPI_ARRAY) && o->arraySetOnClone.empty())
        o->arraySetOnClone = name;
    putNamed(o->props, name, Value(value, type));
}

CMPIInstanceFT instanceFT = {
    CMPICurrentVersion,
    [](CMPIInstance *i) -> CMPIStatus {
        delete instOf(i);
        return ok();
    },
    [](CMPIInstance const *i, CMPIStatus *rc) -> CMPIInstance * {
        setRc(rc, CMPI_RC_OK);
        CMPIInstance *copy = newInstance(instOf(i)->path);
        instOf(copy)->props = instOf(i)->props;
        instOf(copy)->cloned = true;
        return copy;
    },
    [](CMPIInstance const *i, char const *name, CMPIStatus *rc) -> CMPIData {
        auto it = findNamed(instOf(i)->props, name);
        if (it == instOf(i)->props.end()) {
            setRc(rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
            return notFound();
        }
        setRc(rc, CMPI_RC_OK);
        return it->second.data();
    },
    [](CMPIInstance const *i, CMPICount index, CMPIString **name, CMPIStatus *rc) -> CMPIData {
        InstObj *o = instOf(i);
        if (index >= o->props.size()) {
            setRc(rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
            return notFound();
        }
        if (name) {
            *name = o->handedOut.keep(newString(o->props[index].first.c_str()));
        }
        setRc(rc, CMPI_RC_OK);
        return o->props[index].second.data();
    },
    [](CMPIInstance const *i, CMPIStatus *rc) -> CMPICount {
        setRc(rc, CMPI_RC_OK);
        return static_cast<CMPICount>(instOf(i)->props.size());
    },
    [](CMPIInstance const *i, char const *name, CMPIValue const *value,
       CMPIType type) -> CMPIStatus {
        if (!name)
            return fail(CMPI_RC_ERR_INVALID_PARAMETER);
        putProperty(i, name, value, type);
        return ok();
    },
    [](CMPIInstance const *i, CMPIStatus *rc) -> CMPIObjectPath * {
        setRc(rc, CMPI_RC_OK);
        return cloneOf(instOf(i)->path);
    },
    [](CMPIInstance *, char const **, char const **) -> CMPIStatus { return ok(); },
    [](CMPIInstance *i, CMPIObjectPath const *op) -> CMPIStatus {
        if (!op)
            return fail(CMPI_RC_ERR_INVALID_PARAMETER);
        CMPIObjectPath *copy = cloneOf(op);
        releaseOf(instOf(i)->path);
        instOf(i)->path = copy;
        return ok();
    },
    [](CMPIInstance const *i, char const *name, CMPIValue const *value, CMPIType type,
       char const *) -> CMPIStatus {
        putProperty(i, name, value, type);
        return ok();
    },
};

// ---- args

struct ArgsObj {
    CMPIArgs c;
    Named args;
    HandedOut handedOut;
};

ArgsObj *argsOf(CMPIArgs const *a) { return static_cast<ArgsObj *>(a->hdl); }

CMPIArgsFT argsFT = {
    CMPICurrentVersion,
    [](CMPIArgs *a) -> CMPIStatus {
        delete argsOf(a);
        return ok();
    },
    [](CMPIArgs const *a, CMPIStatus *rc) -> CMPIArgs * {
        setRc(rc, CMPI_RC_OK);
        CMPIArgs *copy = newArgs();
        argsOf(copy)->args = argsOf(a)->args;
        return copy;
    },
    [](CMPIArgs const *a, char const *name, CMPIValue const *value,
       CMPIType type) -> CMPIStatus {
        if (!name)
            return fail(CMPI_RC_ERR_INVALID_PARAMETER);
        putNamed(argsOf(a)->args, name, Value(value, type));
        return ok();
    },
    [](CMPIArgs const *a, char const *name, CMPIStatus *rc) -> CMPIData {
        auto it = findNamed(argsOf(a)->args, name);
        if (it == argsOf(a)->args.end()) {
            setRc(rc, CMPI_RC_ERR_NOT_FOUND);
            return notFound();
        }
        setRc(rc, CMPI_RC_OK);
        return it->second.data();
    },
    [](CMPIArgs const *a, CMPICount index, CMPIString **name, CMPIStatus *rc) -> CMPIData {
        ArgsObj *o = argsOf(a);
        if (index >= o->args.size()) {
            setRc(rc, CMPI_RC_ERR_NOT_FOUND);
            return notFound();
        }
        if (name) {
            *name = o->handedOut.keep(newString(o->args[index].first.c_str()));
        }
        setRc(rc, CMPI_RC_OK);
        return o->args[index].second.data();
    },
    [](CMPIArgs const *a, CMPIStatus *rc) -> CMPICount {
        setRc(rc, CMPI_RC_OK);
        return static_cast<CMPICount>(argsOf(a)->args.size());
    },
};

// ---- array

struct ArrObj {
    CMPIArray c;
    CMPIType type;
    std::vector<Value> elems;
};

ArrObj *arrOf(CMPIArray const *a) { return static_cast<ArrObj *>(a->hdl); }

CMPIArrayFT arrayFT = {
    CMPICurrentVersion,
    [](CMPIArray *a) -> CMPIStatus {
        delete arrOf(a);
        return ok();
    },
    [](CMPIArray const *a, CMPIStatus *rc) -> CMPIArray * {
        setRc(rc, CMPI_RC_OK);
        CMPIArray *copy = newArray(0, arrOf(a)->type);
        arrOf(copy)->elems = arrOf(a)->elems;
        return copy;
    },
    [](CMPIArray const *a, CMPIStatus *rc) -> CMPICount {
        setRc(rc, CMPI_RC_OK);
        return static_cast<CMPICount>(arrOf(a)->elems.size());
    },
    [](CMPIArray const *a, CMPIStatus *rc) -> CMPIType {
        setRc(rc, CMPI_RC_OK);
        return arrOf(a)->type;
    },
    [](CMPIArray const *a, CMPICount index, CMPIStatus *rc) -> CMPIData {
        if (index >= arrOf(a)->elems.size()) {
            setRc(rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
            return notFound();
        }
        setRc(rc, CMPI_RC_OK);
        return arrOf(a)->elems[index].data();
    },
    [](CMPIArray const *a, CMPICount index, CMPIValue const *value,
       CMPIType type) -> CMPIStatus {
        ArrObj *o = arrOf(a);
        if (index >= o->elems.size())
            return fail(CMPI_RC_ERR_NO_SUCH_PROPERTY);
        bool isString = o->type == CMPI_string;
        if (type != o->type && !(isString && type == CMPI_chars))
            return fail(CMPI_RC_ERR_TYPE_MISMATCH);
        o->elems[index] = Value(value, type);
        return ok();
    },
};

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
        std::snprintf(buf, sizeof buf, "%08llu%02llu%02llu%02llu.%06llu:000", secs / 86400,
                      secs / 3600 % 24, secs / 60 % 60, secs % 60, micro);
        return buf;
    }
    time_t t = static_cast<time_t>(secs);
    struct tm tm {};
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

// ---- datetime texts

namespace {

// Reads `count` decimal digits at `at`; false for anything else.
bool digits(std::string const &text, size_t at, size_t count, unsigned long long &out)
{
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
    y -= m <= 2;
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

unsigned long long daysInMonth(unsigned long long y, unsigned long long m)
{
    static unsigned char const days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

}  // namespace

bool parseDateTime(std::string const &text, unsigned long long &usec, bool &interval)
{
    if (text.size() != 25 || text[14] != '.')
        return false;
    unsigned long long a = 0, hh = 0, mm = 0, ss = 0, micro = 0, tail = 0;
    if (!digits(text, 8, 2, hh) || !digits(text, 10, 2, mm) || !digits(text, 12, 2, ss) ||
        !digits(text, 15, 6, micro) || !digits(text, 22, 3, tail) || hh > 23 || mm > 59 ||
        ss > 59)
        return false;
    char sign = text[21];
    if (sign == ':') {
        if (tail != 0 || !digits(text, 0, 8, a))
            return false;
        interval = true;
        usec = ((a * 86400 + hh * 3600 + mm * 60 + ss) * 1000000ULL) + micro;
        return true;
    }
    unsigned long long month = 0, day = 0;
    if ((sign != '+' && sign != '-') || !digits(text, 0, 4, a) || !digits(text, 4, 2, month) ||
        !digits(text, 6, 2, day) || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(a, month))
        return false;
    // The offset is the local time's distance from UTC in minutes.
    long long seconds = daysFromCivil(static_cast<long long>(a), static_cast<long long>(month),
                                      static_cast<long long>(day)) * 86400 +
                        static_cast<long long>(hh * 3600 + mm * 60 + ss) -
                        (sign == '+' ? 1 : -1) * static_cast<long long>(tail) * 60;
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
    auto *s = new StrObj{{nullptr, &stringFT}, text ? text : ""};
    s->c.hdl = s;
    return &s->c;
}

CMPIObjectPath *newObjectPath(std::string const &ns, std::string const &cls)
{
    auto *p = new PathObj{{nullptr, &pathFT}, ns, cls, "", {}, {}};
    p->c.hdl = p;
    return &p->c;
}

CMPIInstance *newInstance(CMPIObjectPath const *path)
{
    auto *i = new InstObj{{nullptr, &instanceFT}, cloneOf(path), {}, {}};
    i->c.hdl = i;
    return &i->c;
}

CMPIArgs *newArgs()
{
    auto *a = new ArgsObj{{nullptr, &argsFT}, {}, {}};
    a->c.hdl = a;
    return &a->c;
}

CMPIArray *newArray(CMPICount size, CMPIType type)
{
    auto *a = new ArrObj{{nullptr, &arrayFT}, static_cast<CMPIType>(type & ~CMPI_ARRAY), {}};
    if (a->type == CMPI_chars)
        a->type = CMPI_string;
    a->elems.resize(size);
    a->c.hdl = a;
    return &a->c;
}

CMPIDateTime *newDateTime(unsigned long long usec, bool interval)
{
    auto *d = new DtObj{{nullptr, &dateTimeFT}, usec, interval};
    d->c.hdl = d;
    return &d->c;
}

// ---- values

Value::Value() : d_{} { d_.state = CMPI_nullValue; }

Value::Value(CMPIValue const *v, CMPIType t) : d_{}
{
    d_.type = t;
    if (!v) {
        d_.state = CMPI_nullValue;
        if (t == CMPI_chars)
            d_.type = CMPI_string;
        return;
    }
    if (t & CMPI_ARRAY) {
        d_.value.array = cloneOf(v->array);
        if (!d_.value.array)
            d_.state = CMPI_nullValue;
        return;
    }
    switch (t) {
    case CMPI_chars:
        d_.type = CMPI_string;
        d_.value.string = newString(reinterpret_cast<char const *>(v));
        return;
    case CMPI_string: d_.value.string = cloneOf(v->string); break;
    case CMPI_ref: d_.value.ref = cloneOf(v->ref); break;
    case CMPI_instance: d_.value.inst = cloneOf(v->inst); break;
    case CMPI_dateTime: d_.value.dateTime = cloneOf(v->dateTime); break;
    case CMPI_args: d_.value.args = cloneOf(v->args); break;
    default:
        if (t & CMPI_ENC) {
            d_.state = CMPI_nullValue;  // kinds the server does not keep
            return;
        }
        d_.value = *v;
        return;
    }
    if (!d_.value.inst)
        d_.state = CMPI_nullValue;
}

Value::Value(CMPIData const &d) : Value()
{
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
    if (other.d_.state & CMPI_nullValue) {
        d_ = other.d_;
        return;
    }
    CMPIValue v = other.d_.value;
    Value copy(&v, other.d_.type);
    std::swap(d_, copy.d_);
}

Value &Value::operator=(Value const &other)
{
    if (this != &other) {
        Value copy(other);
        std::swap(d_, copy.d_);
    }
    return *this;
}

Value::Value(Value &&other) noexcept : d_(other.d_)
{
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
    case CMPI_instance: return "instance of " + pathText(instOf(d.value.inst)->path);
    case CMPI_dateTime: return dateTimeText(dtOf(d.value.dateTime));
    }
    return "<" + typeName(d.type) + ">";
}

}  // namespace

std::string Value::render() const
{
    if ((d_.type & CMPI_ARRAY) && !(d_.state & CMPI_nullValue)) {
        std::string out = "{";
        ArrObj const *a = arrOf(d_.value.array);
        for (size_t i = 0; i < a->elems.size(); ++i)
            out += (i ? "," : "") + a->elems[i].render();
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
    char const *p = s->ft->getCharPtr(s, &rc);
    return p ? p : "";
}

std::string pathText(CMPIObjectPath const *op)
{
    if (!op)
        return "";
    PathObj const *p = pathOf(op);
    std::string out;
    if (!p->host.empty())
        out += "//" + p->host + "/";
    if (!p->ns.empty())
        out += p->ns + ":";
    out += p->cls;
    Named keys = p->keys;
    std::sort(keys.begin(), keys.end(),
              [](auto const &a, auto const &b) { return beforeName(a.first, b.first); });
    for (size_t i = 0; i < keys.size(); ++i)
        out += (i ? "," : ".") + keys[i].first + "=" + keys[i].second.render();
    return out;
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
    std::string out = "instance " + pathText(o->path);
    Named props = o->props;
    std::sort(props.begin(), props.end(),
              [](auto const &a, auto const &b) { return beforeName(a.first, b.first); });
    for (auto const &p : props)
        out += "\n  " + p.first + " [" + typeName(p.second.data().type) + "] = " +
               p.second.render();
    return out;
}

std::string argsText(CMPIArgs const *args)
{
    if (!args)
        return "";
    Named list = argsOf(args)->args;
    std::sort(list.begin(), list.end(),
              [](auto const &a, auto const &b) { return beforeName(a.first, b.first); });
    std::string out;
    for (auto const &a : list)
        out += (out.empty() ? "" : "\n") + a.first + " [" + typeName(a.second.data().type) +
               "] = " + a.second.render();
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
    std::sort(out.begin(), out.end());
    return out;
}

// ---- parsing

namespace {

using Put = std::function<void(CMPIValue const *, CMPIType)>;

bool parseValue(std::string const &type, std::string const &text, Put const &put)
{
    CMPIValue v{};
    char *end = nullptr;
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
        put(&v, CMPI_dateTime);
        v.dateTime->ft->release(v.dateTime);
        return true;
    }
    if (type == "ref") {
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
    return [path, name](CMPIValue const *v, CMPIType t) {
        path->ft->addKey(path, name.c_str(), v, t);
    };
}

}  // namespace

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
        size_t slash = rest.find('/', 2);
        if (slash == std::string::npos)
            return bad("host without namespace");
        host = rest.substr(2, slash - 2);
        rest = rest.substr(slash + 1);
    }
    size_t colon = rest.find(':');
    if (colon == std::string::npos)
        return bad("no namespace");
    std::string ns = rest.substr(0, colon);
    rest = rest.substr(colon + 1);
    size_t dot = rest.find('.');
    std::string cls = rest.substr(0, dot);
    if (cls.empty())
        return bad("no class");
    CMPIObjectPath *op = newObjectPath(ns, cls);
    pathOf(op)->host = host;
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
                if (keys[i] == '\\' && i + 1 < keys.size())
                    ++i;
                value += keys[i++];
            }
            if (i >= keys.size()) {
                op->ft->release(op);
                return bad("unterminated string");
            }
            ++i;
            ok = parseValue("string", value, keyOf(op, name));
        } else {
            size_t comma = keys.find(',', i);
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
    size_t eq = text.find('=');
    size_t colon = eq == std::string::npos ? eq : text.find(':', eq);
    if (eq == std::string::npos || colon == std::string::npos || eq == 0) {
        if (error)
            *error = "expected Name=type:value: " + text;
        return false;
    }
    std::string name = text.substr(0, eq);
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
