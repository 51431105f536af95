/*
 * Serves system firmware records from a fixture file through the SFWMRA interface. The factory
 * hands out a library only when the file can be read; getFirstData then loads the records and
 * getNextData copies them one at a time into the caller's data object. That object keeps the
 * values as text and converts them when a getter asks, so a badly written number shows as an
 * absent value at that getter, not as a failed record.
 */
#include "SFWMRA.h"

#include "standin_text.h"

#include <cstdint>
#include <limits>

namespace {

char const *const fixturePath = "/var/lib/nrx-standin/sfw.txt";

class FixtureFirmware : public SFWMRA {
public:
    int getFirstData(SFWMRADataObject &data) override
    {
        records_.clear();
        next_ = 0;
        standin_text::read_records(fixturePath, records_);
        return getNextData(data);
    }
    int getNextData(SFWMRADataObject &data) override
    {
        // The position stays at the end, so further calls keep returning 1 until getFirstData
        // starts again.
        if (next_ >= records_.size())
            return 1;
        data.replaceAll(records_[next_++]);
        return 0;
    }

private:
    std::vector<standin_text::Record> records_;
    size_t next_ = 0;
};

}  // namespace

SFWMRADataObject::SFWMRADataObject(Logger &logger) : logger_(logger) {}

int SFWMRADataObject::text(char const *key, std::string &out) const
{
    auto it = values_.find(key);
    if (it == values_.end())
        return 1;
    out = it->second;
    return 0;
}

// Parses into 64 bits and checks the range of T before narrowing, so a number too large for an int
// is refused instead of cut short. out is written only on success.
template <class T>
int SFWMRADataObject::whole(char const *key, T &out) const
{
    std::string v;
    std::int64_t n = 0;
    if (text(key, v) || !standin_text::parse_i64(v, n) || n < std::numeric_limits<T>::min() ||
        n > std::numeric_limits<T>::max())
        return 1;
    out = static_cast<T>(n);
    return 0;
}

int SFWMRADataObject::getSFWBootIndicator(int &out) const
{
    return whole("SFWBootIndicator", out);
}

int SFWMRADataObject::getSFWReleaseDate(long &out) const { return whole("SFWReleaseDate", out); }

int SFWMRADataObject::getSFWActive(bool &out) const
{
    std::string v;
    // Turns the parser's true into the getters' 0 for success.
    return text("SFWActive", v) || !standin_text::parse_flag(v, out);
}

#define KESTA_SFW_TEXT(fn, key) \
    int SFWMRADataObject::fn(std::string &out) const { return text(key, out); }
KESTA_SFW_TEXT(getSFWCaption, "SFWCaption")
KESTA_SFW_TEXT(getSFWElementName, "SFWElementName")
KESTA_SFW_TEXT(getSFWVersion, "SFWVersion")
KESTA_SFW_TEXT(getSFWMajminVersion, "SFWMajminVersion")
KESTA_SFW_TEXT(getSFWIdentityInfo, "SFWIdentityInfo")
#undef KESTA_SFW_TEXT

SFWMRA::~SFWMRA() = default;

SFWMRA *sfwMRAFactory(Logger &)
{
    // The records read here are thrown away; a readable file without any records still gives a
    // library.
    std::vector<standin_text::Record> probe;
    if (!standin_text::read_records(fixturePath, probe))
        return nullptr;
    return new FixtureFirmware;
}
