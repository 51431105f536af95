/*
 * Answers queries about the computer system, its blades' chassis and its LEDs from three fixture
 * files. Each factory reads its file and returns a source object, or null if the file cannot be
 * read; the source then fills data objects that callers pass in. The system and chassis data
 * objects keep raw text and convert it when a getter is called, so a malformed value makes that
 * getter fail rather than the load. Blade and LED records are walked with a first call, then next
 * calls until one returns 1.
 */
#include "ComputerSystemMRA.h"

#include "mra_fixture.h"
#include "standin_text.h"

#include <climits>
#include <sstream>

namespace {

char const *const fixturePath = "/var/lib/nrx-standin/computersystem.txt";
char const *const ledFixturePath = "/var/lib/nrx-standin/computersystem-leds.txt";
char const *const bladeFixturePath = "/var/lib/nrx-standin/computersystem-blades.txt";

// Just the exact text "1" counts; a missing key or another value means the source works.
bool failing(std::map<std::string, std::string> const &values)
{
    auto fail = values.find("Fail");
    return fail != values.end() && fail->second == "1";
}

// Parses into a wide integer first and narrows afterwards, so the caller's bounds must fit the
// target type, as 0 to 255 do for an unsigned char. On failure the output is not written.
template <class Int>
bool number(std::string const &text, Int &out, long long lo, long long hi)
{
    long long n = 0;
    if (!nrx_standin::parseNumber(text, lo, hi, n))
        return false;
    out = static_cast<Int>(n);
    return true;
}

class FixtureComputerSystem : public ComputerSystemMRA {
public:
    explicit FixtureComputerSystem(std::map<std::string, std::string> values)
        : values_(std::move(values))
    {
    }
    int getFirstData(int, ComputerSystemMRADataObject &data) override
    {
        if (failing(values_))
            return 1;
        // Merges the values read by the factory into the object, whereas a refresh replaces the
        // whole set.
        for (auto const &[k, v] : values_)
            data.set(k, v);
        return 0;
    }
    int refreshData(ComputerSystemMRADataObject &data) override
    {
        // The file is read into a separate map, so a failed read or a Fail=1 in the new content
        // leaves the caller's object untouched. The snapshot in this source is not updated either.
        std::map<std::string, std::string> fresh;
        if (!nrx_standin::readKeyValues(fixturePath, fresh) || failing(fresh))
            return 1;
        data.replaceAll(std::move(fresh));
        return 0;
    }
    int getFirstBladeData(bool, ComputerSystemChassisMRADataObject &blade) override
    {
        // Restarting drops the previous pass's records and rewinds the cursor before the file is
        // read again. With no records, the call below returns 1 at once.
        blades_.clear();
        next_ = 0;
        standin_text::read_records(bladeFixturePath, blades_);
        return getNextBladeData(false, blade);
    }
    int getNextBladeData(bool, ComputerSystemChassisMRADataObject &blade) override
    {
        // Past the end the cursor stays put, so further calls keep returning 1 and the caller's
        // object keeps the last blade's values.
        if (next_ >= blades_.size())
            return 1;
        blade.replaceAll(blades_[next_++]);
        return 0;
    }

private:
    std::map<std::string, std::string> values_;
    std::vector<standin_text::Record> blades_;
    size_t next_ = 0;
};

// Turns the parser's true-on-success into the getters' 0-on-success.
template <class T>
int wholeOf(std::string const &text, T &out, long long lo, long long hi)
{
    return number(text, out, lo, hi) ? 0 : 1;
}

struct LedRecord {
    int type;
    int state;
};

// A field of an LED record line: a number, or "-" for one it lacks.
bool ledField(std::string const &word, int &out)
{
    if (word == "-") {
        // Numbers are accepted from 0 up, so -1 cannot collide with a real value. The line "- 2"
        // gives a record without a type but with state 2.
        out = -1;
        return true;
    }
    return number(word, out, 0, INT_MAX);
}

// The factory loads the records once; asking for the first one again merely rewinds the cursor and
// does not reread the file, unlike the blade records.
class FixtureLeds : public ComputerSystemLedMRA {
public:
    explicit FixtureLeds(std::vector<LedRecord> records) : records_(std::move(records)) {}
    int getFirstData(bool, ComputerSystemMRALedDataObject &data) override
    {
        next_ = 0;
        return getNextData(false, data);
    }
    int getNextData(bool, ComputerSystemMRALedDataObject &data) override
    {
        if (next_ >= records_.size())
            return 1;
        data.setRecord(records_[next_].type, records_[next_].state);
        ++next_;
        return 0;
    }

private:
    std::vector<LedRecord> records_;
    size_t next_ = 0;
};

}  // namespace

ComputerSystemMRADataObject::ComputerSystemMRADataObject(Logger &logger) : logger_(logger) {}

int ComputerSystemMRADataObject::text(char const *key, std::string &out) const
{
    // Learnt values are searched first, so they win over the source's value for the same key. They
    // also outlive a refresh, which swaps the other map alone.
    for (auto const *source : {&learnt_, &values_}) {
        auto it = source->find(key);
        if (it != source->end()) {
            out = it->second;
            return 0;
        }
    }
    return 1;
}

// A missing key short-circuits to 1; otherwise the conversion decides. Enum getters pass the full
// int range, which is valid because the enums have int as their fixed underlying type.
template <class T>
int ComputerSystemMRADataObject::whole(char const *key, T &out, long long lo, long long hi) const
{
    std::string v;
    return text(key, v) || wholeOf(v, out, lo, hi);
}

int ComputerSystemMRADataObject::flag(char const *key, bool &out) const
{
    std::string v;
    // The flag parser returns true on success, hence the negation to get 0.
    return text(key, v) || !standin_text::parse_flag(v, out);
}

// Splits the text at each "|". An empty item between two bars is kept, so "a||b" gives three
// items, but a single trailing bar adds none. A missing key returns 1 with the list unchanged.
int ComputerSystemMRADataObject::list(char const *key, std::vector<std::string> &out) const
{
    std::string v;
    if (text(key, v))
        return 1;
    out.clear();
    // A key with empty text is a known, empty list, and so a success.
    if (v.empty())
        return 0;
    std::istringstream in(v);
    for (std::string item; std::getline(in, item, '|');)
        out.push_back(item);
    return 0;
}

int ComputerSystemMRADataObject::getOSType(operatingSystemEnum &out) const
{
    return whole("OSType", out, INT_MIN, INT_MAX);
}

int ComputerSystemMRADataObject::getLastBootUpTime(long &out) const
{
    return whole("LastBootUpTime", out, LONG_MIN, LONG_MAX);
}

int ComputerSystemMRADataObject::getTPMStatus(TPMStatusEnum &out) const
{
    return whole("TPMStatus", out, INT_MIN, INT_MAX);
}

int ComputerSystemMRADataObject::getChassisType(int &out) const
{
    return whole("ChassisType", out, INT_MIN, INT_MAX);
}

int ComputerSystemMRADataObject::getChassisType(std::string &out) const
{
    return text("ChassisTypeText", out);
}

int ComputerSystemMRADataObject::getShutdownCause(shutdownCauseEnum &out) const
{
    return whole("ShutdownCause", out, INT_MIN, INT_MAX);
}

int ComputerSystemMRADataObject::getPostErrorCodes(std::vector<unsigned char> &out) const
{
    std::string v;
    if (text("PostErrorCodes", v))
        return 1;
    // Codes gather in a local vector so that one bad item fails the call without leaving the
    // caller a partial list. Empty text yields no codes and returns 0.
    std::vector<unsigned char> codes;
    std::istringstream in(v);
    for (std::string item; std::getline(in, item, ',');) {
        unsigned char code = 0;
        if (!number(item, code, 0, UCHAR_MAX))
            return 1;
        codes.push_back(code);
    }
    out = std::move(codes);
    return 0;
}

int ComputerSystemMRADataObject::getPostErrorMessages(std::vector<std::string> &out) const
{
    return list("PostErrorMessages", out);
}

int ComputerSystemMRADataObject::getCPLDFirmwareVersion(std::vector<std::string> &versions,
                                                        bool &backplane) const
{
    if (list("CPLDFirmwareVersion", versions))
        return 1;
    // The backplane flag is optional: without its key it stays false, and the call still succeeds
    // because the versions were found.
    backplane = false;
    flag("QZChassisCPLD", backplane);
    return 0;
}

void ComputerSystemMRADataObject::setLastBootUpTime(long seconds)
{
    // Stored as text under the key its getter reads, so the number passes through the same parsing
    // as a value from the file.
    learnt_["LastBootUpTime"] = std::to_string(seconds);
}

void ComputerSystemMRADataObject::setHostOSCaption(std::string const &caption)
{
    learnt_["HostOSCaption"] = caption;
}

// Generates one text getter per key; the name must match a declaration in the header. The macro is
// undefined after use because the chassis class below defines it again for itself.
#define KESTA_MRA_TEXT(fn, key) \
    int ComputerSystemMRADataObject::fn(std::string &out) const { return text(key, out); }
KESTA_MRA_TEXT(getHostOSName, "HostOSName")
KESTA_MRA_TEXT(getHostOSVersion, "HostOSVersion")
KESTA_MRA_TEXT(getHostOSDescription, "HostOSDescription")
KESTA_MRA_TEXT(getHostOSCaption, "HostOSCaption")
KESTA_MRA_TEXT(getOtherTypeDescription, "OtherTypeDescription")
KESTA_MRA_TEXT(getBiosVersion, "BiosVersion")
KESTA_MRA_TEXT(getSystemSerialNumber, "SystemSerialNumber")
KESTA_MRA_TEXT(getSystemVirtualSerialNumber, "SystemVirtualSerialNumber")
KESTA_MRA_TEXT(getSystemProductID, "SystemProductID")
KESTA_MRA_TEXT(getSystemProductName, "SystemProductName")
KESTA_MRA_TEXT(getSystemUUID, "SystemUUID")
KESTA_MRA_TEXT(getSystemVirtualUUID, "SystemVirtualUUID")
KESTA_MRA_TEXT(getSystemMACAddress, "SystemMACAddress")
KESTA_MRA_TEXT(getSystemCorrelatableId, "SystemCorrelatableId")
KESTA_MRA_TEXT(getSolutionName, "SolutionName")
KESTA_MRA_TEXT(getPrimaryOwnerName, "PrimaryOwnerName")
KESTA_MRA_TEXT(getPrimaryOwnerContact, "PrimaryOwnerContact")
KESTA_MRA_TEXT(getPrimaryOwnerPager, "PrimaryOwnerPager")
KESTA_MRA_TEXT(getSecondaryOwnerName, "SecondaryOwnerName")
KESTA_MRA_TEXT(getSecondaryOwnerContact, "SecondaryOwnerContact")
KESTA_MRA_TEXT(getSecondaryOwnerPager, "SecondaryOwnerPager")
KESTA_MRA_TEXT(getPartitionNumber, "PartitionNumber")
KESTA_MRA_TEXT(getSystemAssetTag, "SystemAssetTag")
KESTA_MRA_TEXT(getManufacturer, "Manufacturer")
KESTA_MRA_TEXT(getSystemHWVersion, "SystemHWVersion")
KESTA_MRA_TEXT(getSystemSKUNumber, "SystemSKUNumber")
#undef KESTA_MRA_TEXT

#define KESTA_MRA_FLAG(fn, key) \
    int ComputerSystemMRADataObject::fn(bool &out) const { return flag(key, out); }
KESTA_MRA_FLAG(getIncludedInSolution, "IncludedInSolution")
KESTA_MRA_FLAG(canSystemBeReset, "CanSystemBeReset")
KESTA_MRA_FLAG(get_isStormkite, "IsStormkite")
KESTA_MRA_FLAG(getPostErrOccurred, "PostErrOccurred")
#undef KESTA_MRA_FLAG

ComputerSystemChassisMRADataObject::ComputerSystemChassisMRADataObject(Logger &logger)
    : logger_(logger)
{
}

// There is no learnt map here, so a record's answers come entirely from the last replacement.
int ComputerSystemChassisMRADataObject::text(char const *key, std::string &out) const
{
    auto it = values_.find(key);
    if (it == values_.end())
        return 1;
    out = it->second;
    return 0;
}

int ComputerSystemChassisMRADataObject::getChassisOEMInformation(unsigned int &out) const
{
    std::string v;
    // The upper bound is that of an unsigned int, so words with the top bit set are accepted as
    // positive numbers.
    return text("ChassisOEMInformation", v) || wholeOf(v, out, 0, UINT_MAX);
}

int ComputerSystemChassisMRADataObject::getChassisType(int &out) const
{
    std::string v;
    return text("ChassisType", v) || wholeOf(v, out, INT_MIN, INT_MAX);
}

#define KESTA_MRA_TEXT(fn, key) \
    int ComputerSystemChassisMRADataObject::fn(std::string &out) const { return text(key, out); }
KESTA_MRA_TEXT(getChassisProductName, "ChassisProductName")
KESTA_MRA_TEXT(getManufacturer, "Manufacturer")
KESTA_MRA_TEXT(getChassisSerialNumber, "ChassisSerialNumber")
KESTA_MRA_TEXT(getChassisSKUNumber, "ChassisSKUNumber")
KESTA_MRA_TEXT(getChassisVersion, "ChassisVersion")
#undef KESTA_MRA_TEXT

ComputerSystemMRA::~ComputerSystemMRA() = default;

// Null means the file could not be read. A readable file with Fail=1 still gives a source, whose
// calls for system data then return 1.
ComputerSystemMRA *computerSystemMRAFactory(Logger &)
{
    std::map<std::string, std::string> values;
    if (!nrx_standin::readKeyValues(fixturePath, values))
        return nullptr;
    return new FixtureComputerSystem(std::move(values));
}

ComputerSystemMRALedDataObject::ComputerSystemMRALedDataObject(Logger &logger) : logger_(logger)
{
}

int ComputerSystemMRALedDataObject::getComputerSystemLedType(computerSystemLedTypeEnum &out) const
{
    // Covers a field given as "-" and an object that was not filled yet, since both hold -1.
    if (type_ < 0)
        return 1;
    out = static_cast<computerSystemLedTypeEnum>(type_);
    return 0;
}

int ComputerSystemMRALedDataObject::getComputerSystemLedState(
    computerSystemLedStateEnum &out) const
{
    if (state_ < 0)
        return 1;
    out = static_cast<computerSystemLedStateEnum>(state_);
    return 0;
}

ComputerSystemLedMRA::~ComputerSystemLedMRA() = default;

ComputerSystemLedMRA *computerSystemLedMRAFactory(Logger &)
{
    std::vector<standin_text::Line> lines;
    if (!standin_text::read_lines(ledFixturePath, lines))
        return nullptr;
    std::vector<LedRecord> records;
    for (auto const &line : lines) {
        std::vector<std::string> w = standin_text::words(line.text);
        LedRecord r{};
        // A line needs exactly two valid fields; others are skipped without failing the load. "2
        // 1" becomes type 2, state 1, while "2" alone is dropped. If no line qualifies, the source
        // exists but its first call returns 1.
        if (w.size() == 2 && ledField(w[0], r.type) && ledField(w[1], r.state))
            records.push_back(r);
    }
    return new FixtureLeds(std::move(records));
}
