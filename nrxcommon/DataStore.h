// A small persistent key/value store for CIM providers: values that must
// survive a restart of the CIM server. makeDataStore() opens (or creates)
// "/etc/cim/<name>.txt" and hands it out behind this interface.
#pragma once

#include <cstddef>
#include <string>

namespace NRX {

// Results of the storing operations and of remove().
inline constexpr int DataStoreOK = 0;
inline constexpr int DataStoreNotOpen = 1;
// The key or value cannot be kept: empty, longer than
// DataStoreMaxWord bytes, or holding white space.
inline constexpr int DataStoreRefused = 2;
// Reading or writing the file failed; what was on disk is kept where possible.
inline constexpr int DataStoreFileError = 3;

// Keys and values are single words of at most this many bytes.
inline constexpr std::size_t DataStoreMaxWord = 1023;

class DataStore {
public:
    virtual ~DataStore() = default;

    // 0 stored, 1 the store is not open (2 refused word, 3 file error).
    virtual int storeString(std::string const& key, std::string const& value) = 0;
    // The value, or an empty text when the key is absent or the store closed.
    virtual std::string fetchString(std::string const& key) = 0;
    // 0 done (also when the key was absent), 1 the store is not open.
    virtual int remove(std::string const& key) = 0;
    virtual bool exists(std::string const& key) = 0;

    virtual int storeUint64(std::string const& key, unsigned long long value) = 0;
    // 0 when the key is absent.
    virtual unsigned long long fetchUint64(std::string const& key) = 0;
    virtual int storeTimeT(std::string const& key, long value) = 0;
    // -1 when the key is absent.
    virtual long fetchTimeT(std::string const& key) = 0;
    virtual int storeBool(std::string const& key, bool value) = 0;
    // false when the key is absent.
    virtual bool fetchBool(std::string const& key) = 0;

protected:
    DataStore() = default;
    DataStore(DataStore const&) = default;
    DataStore& operator=(DataStore const&) = default;
};

// Thrown by value when a store's file cannot be opened, or cannot be opened
// again after a rewrite.
class DataStoreError {
public:
    explicit DataStoreError(std::string const& message) : _message(message) {}
    std::string const& getMessage() const { return _message; }

private:
    std::string _message;
};

// A new store on "/etc/cim/" + name + ".txt"; the caller owns it and deletes
// it through the virtual destructor. Throws DataStoreError.
DataStore* makeDataStore(std::string const& name);

}  // namespace NRX
