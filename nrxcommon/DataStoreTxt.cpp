#include "DataStoreTxt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <sstream>
#include <vector>

#include "AutoMutex.h"
#include "Logger.h"
#include "NRXNames.h"
#include "kesta_paths.h"

namespace {

// Every store of the process logs under one source.
Logger dataStoreLogger("DataStore");

std::string errnoText(int e)
{
    char buf[256];
    // The GNU form returns the text, which may or may not live in buf.
    return strerror_r(e, buf, sizeof buf);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A key or value the line format can carry: one word of 1 to 1023 bytes,
// no white space and no NUL (which would cut the word when written).
bool isWord(std::string const& s)
{
    if (s.empty() || s.size() > NRX::DataStoreMaxWord)
        return false;
    for (char c : s)
        if (c == '\0' || isBlank(c))
            return false;
    return true;
}

struct Record {
    std::string key;
    std::string value;  // empty only for a last word without a partner
    long offset = 0;    // where the record's key starts
    bool canonical = false;  // exactly key, ' ', value, "\r\n" on the file
};

// Splits the file's text into records: any run of white space separates,
// words go in pairs. Words of any length are held whole, so nothing is cut;
// a word longer than the format allows simply never matches a valid key.
std::vector<Record> parseRecords(std::string const& text)
{
    std::vector<Record> out;
    std::size_t i = 0;
    std::size_t const n = text.size();
    auto skipBlanks = [&] {
        while (i < n && isBlank(text[i]))
            ++i;
    };
    auto word = [&] {
        std::size_t const begin = i;
        while (i < n && !isBlank(text[i]))
            ++i;
        return text.substr(begin, i - begin);
    };
    for (;;) {
        skipBlanks();
        if (i >= n)
            break;
        Record r;
        r.offset = static_cast<long>(i);
        r.key = word();
        std::size_t const sep = i;
        skipBlanks();
        bool const oneBlank = (i == sep + 1 && text[sep] == ' ');
        if (i < n)
            r.value = word();
        r.canonical = oneBlank && !r.value.empty() && text.compare(i, 2, "\r\n") == 0;
        out.push_back(std::move(r));
    }
    return out;
}

Record const* findRecord(std::vector<Record> const& records, std::string const& key)
{
    for (auto const& r : records)
        if (r.key == key)
            return &r;
    return nullptr;
}

std::string recordLine(std::string const& key, std::string const& value)
{
    return key + " " + value + "\r\n";
}

// The whole file as it is on disk. Reads through the descriptor so that
// records written by another store on the same file are always seen (the
// stream's own read buffer could be stale); every write is flushed at once.
bool readAll(std::FILE* stream, std::string& out)
{
    out.clear();
    int const fd = fileno(stream);
    char buf[4096];
    off_t pos = 0;
    for (;;) {
        ssize_t const got = pread(fd, buf, sizeof buf, pos);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        out.append(buf, static_cast<std::size_t>(got));
        pos += got;
    }
}

bool writeAt(std::FILE* stream, long offset, int whence, std::string const& bytes)
{
    if (std::fseek(stream, offset, whence) != 0)
        return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size())
        return false;
    return std::fflush(stream) == 0;
}

template <typename T>
T parseNumber(std::string const& text, T fallback)
{
    T v{};
    auto const* end = text.data() + text.size();
    auto const res = std::from_chars(text.data(), end, v);
    if (text.empty() || res.ec != std::errc() || res.ptr != end)
        return fallback;
    return v;
}

// The file's text and its records; a failed read is logged.
bool loadRecords(std::FILE* stream, std::string const& filename, std::string& text, std::vector<Record>& records)
{
    if (!readAll(stream, text)) {
        int const e = errno;
        dataStoreLogger.error("reading %s failed: %s", filename.c_str(), errnoText(e).c_str());
        return false;
    }
    records = parseRecords(text);
    return true;
}

// The records laid out again, in their order. With `line` the first record
// of `key` takes its place (appended when there is none); without, every
// record of `key` is left out. A last word without a value is dropped.
std::string renderRecords(std::vector<Record> const& records, std::string const& filename, std::string const& key,
                          std::string const* line)
{
    std::string out;
    bool replaced = false;
    for (auto const& r : records) {
        if (r.value.empty()) {
            dataStoreLogger.warn("dropping word without a value from %s", filename.c_str());
            continue;
        }
        if (r.key != key) {
            out += recordLine(r.key, r.value);
        } else if (line != nullptr && !replaced) {
            out += *line;
            replaced = true;
        }
    }
    if (line != nullptr && !replaced)
        out += *line;
    return out;
}

}  // namespace

DataStoreTxt::DataStoreTxt(std::string const& name) : _open(false), _stream(nullptr)
{
    pthread_mutex_init(&_mutex, nullptr);
    dataStoreLogger.info("cxtor()");
    _filename = kesta::path(NRX::DataStoreDirectory + name + ".txt");
    dataStoreLogger.info("_filename is %s", _filename.c_str());

    struct stat st;
    bool created = false;
    if (::stat(_filename.c_str(), &st) != 0) {
        // Created exclusively and private from the start: a store made at
        // the same moment by someone else is opened, never truncated.
        int const fd = ::open(_filename.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            created = true;
            if (::fchmod(fd, 01600) != 0) {
                int const e = errno;
                dataStoreLogger.error("file chmod failed!");
                dataStoreLogger.error("%s", errnoText(e).c_str());
            }
            _stream = ::fdopen(fd, "w+");
            if (_stream == nullptr) {
                int const e = errno;
                ::close(fd);
                errno = e;
            }
        }
    }
    if (!created)
        _stream = std::fopen(_filename.c_str(), "r+");
    if (_stream == nullptr) {
        int const e = errno;
        dataStoreLogger.error("first fopen() failed!");
        pthread_mutex_destroy(&_mutex);
        throw NRX::DataStoreError(errnoText(e));
    }
    _open = true;
    dataStoreLogger.info("fopen() success!");
}

DataStoreTxt::~DataStoreTxt()
{
    dataStoreLogger.info("dxtor()");
    if (_stream != nullptr)
        std::fclose(_stream);
    pthread_mutex_destroy(&_mutex);
}

bool DataStoreTxt::exists(std::string const& key, std::string* value, long* offset)
{
    dataStoreLogger.info("private exists():");
    std::string text;
    std::vector<Record> records;
    if (!loadRecords(_stream, _filename, text, records))
        return false;
    Record const* r = findRecord(records, key);
    if (r == nullptr)
        return false;
    if (value != nullptr)
        *value = r->value;
    if (offset != nullptr)
        *offset = r->offset;
    return true;
}

bool DataStoreTxt::rewrite(std::string const& text, char const* reopenFailure, bool& written, int& error)
{
    written = false;
    error = 0;
    std::fclose(_stream);
    _stream = nullptr;
    std::FILE* out = std::fopen(_filename.c_str(), "w");
    if (out != nullptr) {
        bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        ok = std::fflush(out) == 0 && ok;
        ok = std::fclose(out) == 0 && ok;
        written = ok;
        if (!ok)
            dataStoreLogger.error("writing %s failed!", _filename.c_str());
    } else {
        int const e = errno;
        dataStoreLogger.error("_textdb open for rewrite failed!");
        dataStoreLogger.error("%s", errnoText(e).c_str());
    }
    _stream = std::fopen(_filename.c_str(), "r+");
    if (_stream == nullptr) {
        error = errno;
        // Later calls take the not-open path instead of a closed stream.
        _open = false;
        dataStoreLogger.error("%s", reopenFailure);
        dataStoreLogger.error("%s", errnoText(error).c_str());
        return false;
    }
    return true;
}

int DataStoreTxt::storeString(std::string const& key, std::string const& value)
{
    dataStoreLogger.info("storeString():");
    if (!_open)
        return NRX::DataStoreNotOpen;
    if (!isWord(key) || !isWord(value)) {
        dataStoreLogger.error("storeString() refused: key and value must be single words of 1 to %u bytes",
                              static_cast<unsigned>(NRX::DataStoreMaxWord));
        return NRX::DataStoreRefused;
    }
    NRX::AutoMutex lock(&_mutex);
    if (!_open)
        return NRX::DataStoreNotOpen;

    std::string text;
    std::vector<Record> records;
    if (!loadRecords(_stream, _filename, text, records))
        return NRX::DataStoreFileError;
    Record const* old = findRecord(records, key);
    std::string const line = recordLine(key, value);

    if (old == nullptr) {
        dataStoreLogger.info("storeString() appending new key in db!");
        // A last word without its partner would pair with the new key, and
        // a last record without its line end would run into it.
        bool const dangling = !records.empty() && records.back().value.empty();
        if (!dangling) {
            std::string bytes = line;
            if (!text.empty() && !isBlank(text.back()))
                bytes.insert(0, "\r\n");
            if (!writeAt(_stream, 0, SEEK_END, bytes)) {
                dataStoreLogger.error("writing %s failed!", _filename.c_str());
                return NRX::DataStoreFileError;
            }
            return NRX::DataStoreOK;
        }
    } else {
        dataStoreLogger.info("storeString() replacing updated key in db!");
        if (old->canonical && old->value.size() == value.size()) {
            if (!writeAt(_stream, old->offset, SEEK_SET, line)) {
                dataStoreLogger.error("writing %s failed!", _filename.c_str());
                return NRX::DataStoreFileError;
            }
            return NRX::DataStoreOK;
        }
    }

    // Another length, or a file not in the plain layout: write every record
    // again in its order, the new value in its place, so none is damaged.
    std::string const all = renderRecords(records, _filename, key, &line);
    bool written = false;
    int error = 0;
    if (!rewrite(all, "_textdb reopen after storeString() failed!", written, error))
        return NRX::DataStoreNotOpen;
    return written ? NRX::DataStoreOK : NRX::DataStoreFileError;
}

std::string DataStoreTxt::fetchString(std::string const& key)
{
    std::string value;
    dataStoreLogger.info("fetchString():");
    if (_open) {
        bool found = false;
        if (isWord(key)) {
            NRX::AutoMutex lock(&_mutex);
            found = _open && exists(key, &value, nullptr);
        }
        dataStoreLogger.info(found ? "fetchString() found key in db!"
                                   : "fetchString() did not find key in db!");
    }
    return value;
}

bool DataStoreTxt::exists(std::string const& key)
{
    dataStoreLogger.info("public exists():");
    if (!_open || !isWord(key))
        return false;
    NRX::AutoMutex lock(&_mutex);
    return _open && exists(key, nullptr, nullptr);
}

int DataStoreTxt::remove(std::string const& key)
{
    dataStoreLogger.info("remove():");
    if (!_open)
        return NRX::DataStoreNotOpen;
    if (!isWord(key)) {
        dataStoreLogger.error("remove() refused: a key is a single word of 1 to %u bytes",
                              static_cast<unsigned>(NRX::DataStoreMaxWord));
        return NRX::DataStoreRefused;
    }
    NRX::AutoMutex lock(&_mutex);
    if (!_open)
        return NRX::DataStoreNotOpen;

    std::string text;
    std::vector<Record> records;
    if (!loadRecords(_stream, _filename, text, records))
        return NRX::DataStoreFileError;
    if (findRecord(records, key) == nullptr)
        return NRX::DataStoreOK;  // nothing to take out; the file stays as it is

    std::string const kept = renderRecords(records, _filename, key, nullptr);
    bool written = false;
    int error = 0;
    if (!rewrite(kept, "_textdb reopen after remove() failed!", written, error))
        throw NRX::DataStoreError(errnoText(error));
    return written ? NRX::DataStoreOK : NRX::DataStoreFileError;
}

int DataStoreTxt::storeUint64(std::string const& key, unsigned long long value)
{
    std::ostringstream s;
    s << value;
    return storeString(key, s.str());
}

unsigned long long DataStoreTxt::fetchUint64(std::string const& key)
{
    return parseNumber<unsigned long long>(fetchString(key), 0);
}

int DataStoreTxt::storeTimeT(std::string const& key, long value)
{
    std::ostringstream s;
    s << value;
    return storeString(key, s.str());
}

long DataStoreTxt::fetchTimeT(std::string const& key)
{
    return parseNumber<long>(fetchString(key), -1);
}

int DataStoreTxt::storeBool(std::string const& key, bool value)
{
    return storeString(key, value ? "1" : "0");
}

bool DataStoreTxt::fetchBool(std::string const& key)
{
    return fetchString(key) == "1";
}

NRX::DataStore* NRX::makeDataStore(std::string const& name)
{
    return new DataStoreTxt(name);
}
