// One array as the configuration utility sees it: an identifier and the
// data and spare drives that belong to it, with the last-seen drives the
// storage provider keeps under the array's own lock.
#pragma once

#include "Logger.h"
#include "TesselonPhysicalDisk.h"

#include <pthread.h>

#include <string>
#include <vector>

class TesselonZCUArray {
public:
    TesselonZCUArray();
    explicit TesselonZCUArray(Logger &logger);
    // Every field but the lock: a copy has a lock of its own.
    TesselonZCUArray(const TesselonZCUArray &other);
    TesselonZCUArray &operator=(const TesselonZCUArray &other);
    virtual ~TesselonZCUArray();

    std::string getArrayID() const { return _arrayID; }
    void setArrayID(std::string arrayID);
    // The drives the controller's array listing found.
    void setDataDisks(const std::vector<TesselonPhysicalDisk> &disks);
    void setSpareDisks(const std::vector<TesselonPhysicalDisk> &disks);

    // The last-seen drives, under the array's lock.
    void getLastDataDisks(std::vector<TesselonPhysicalDisk> &out) const;
    void getLastSpareDisks(std::vector<TesselonPhysicalDisk> &out) const;
    void setLastDataDisks(const std::vector<TesselonPhysicalDisk> &disks);
    void setLastSpareDisks(const std::vector<TesselonPhysicalDisk> &disks);

private:
    friend class TesselonController;  // reads the drives (ZCUArrayToPhysicals)

    void _copyFrom(const TesselonZCUArray &other);

    std::vector<TesselonPhysicalDisk> _dataDisks;
    std::vector<TesselonPhysicalDisk> _spareDisks;
    mutable pthread_mutex_t _mutex;  // guards _lastDataDisks and _lastSpareDisks
    Logger _logger;
    std::string _arrayID;
    std::vector<TesselonPhysicalDisk> _lastDataDisks;
    std::vector<TesselonPhysicalDisk> _lastSpareDisks;
};

// Whether some array of `arrays` has the identifier of `array`.
bool ZKZCUArrayInVector(const TesselonZCUArray &array, const std::vector<TesselonZCUArray> &arrays);
// Empty `out`, then append the current arrays `last` lacks, in order.
void findNewZKZCUArrays(const std::vector<TesselonZCUArray> &last,
                        const std::vector<TesselonZCUArray> &current,
                        std::vector<TesselonZCUArray> &out);
// Empty `out`, then append the last arrays `current` lacks, in order.
void findRemovedZKZCUArrays(const std::vector<TesselonZCUArray> &last,
                            const std::vector<TesselonZCUArray> &current,
                            std::vector<TesselonZCUArray> &out);
// Index of the first array with the identifier, -1 if none.
int findZCUArrayInVector(std::string arrayID, const std::vector<TesselonZCUArray> &arrays);
