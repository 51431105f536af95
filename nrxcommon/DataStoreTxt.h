// The text-file data store: one record per line, "key value\r\n".
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "DataStore.h"

class DataStoreTxt : public NRX::DataStore {
public:
    // Opens "/etc/cim/" + name + ".txt" (under KESTA_ROOT), creating it empty
    // with mode 01600 when missing. Throws NRX::DataStoreError.
    explicit DataStoreTxt(std::string const& name);
    ~DataStoreTxt() override;
    DataStoreTxt(DataStoreTxt const&) = delete;
    DataStoreTxt& operator=(DataStoreTxt const&) = delete;

    int storeString(std::string const& key, std::string const& value) override;
    std::string fetchString(std::string const& key) override;
    int remove(std::string const& key) override;
    bool exists(std::string const& key) override;
    int storeUint64(std::string const& key, unsigned long long value) override;
    unsigned long long fetchUint64(std::string const& key) override;
    int storeTimeT(std::string const& key, long value) override;
    long fetchTimeT(std::string const& key) override;
    int storeBool(std::string const& key, bool value) override;
    bool fetchBool(std::string const& key) override;

private:
    // Looks the key up from the start of the file; with the mutex held.
    // `offset` receives where the matching record's line starts.
    bool exists(std::string const& key, std::string* value, long* offset);
    // Replaces the whole content by `text` (truncate, write, reopen for
    // update), with the mutex held. False when the stream could not be
    // reopened: the store is closed then and `error` holds the errno.
    // `written` tells whether the content reached the file.
    bool rewrite(std::string const& text, char const* reopenFailure, bool& written, int& error);

    pthread_mutex_t _mutex;
    std::string _filename;
    // Tested before the lock is taken, so read and written atomically.
    std::atomic<bool> _open;
    std::FILE* _stream;
};
