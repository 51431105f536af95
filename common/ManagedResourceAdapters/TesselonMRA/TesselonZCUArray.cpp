/*
 * Keeps one array's identifier and drive lists and compares lists of arrays between refreshes. The
 * last-seen lists are read and written under the array's own mutex, by copying whole vectors in or
 * out, so no caller holds a reference into them; the other fields are used without it. The free
 * functions match arrays by identifier alone: findZCUArrayInVector does the search, and the new
 * and removed lists are built on it. With last {A, B} and current {B, C}, the new list is {C} and
 * the removed list {A}.
 */
#include "TesselonZCUArray.h"

#include "AutoMutex.h"
#include "TesselonMRAInternal.h"

#include <utility>

TesselonZCUArray::TesselonZCUArray() : _arrayID("Undefined")
{
    pthread_mutex_init(&_mutex, nullptr);
}

// Delegates so that the mutex is initialised in one place, before the logger is set up.
TesselonZCUArray::TesselonZCUArray(Logger &logger) : TesselonZCUArray()
{
    adoptLogger(_logger, logger, "TesselonZCUArray");
}

TesselonZCUArray::TesselonZCUArray(const TesselonZCUArray &other)
{
    // The mutex must exist before _copyFrom, which locks it at its end; the source's mutex is
    // never copied.
    pthread_mutex_init(&_mutex, nullptr);
    _copyFrom(other);
}

TesselonZCUArray &TesselonZCUArray::operator=(const TesselonZCUArray &other)
{
    // This array's mutex stays in use and is not initialised again.
    if (this != &other)
        _copyFrom(other);
    return *this;
}

TesselonZCUArray::~TesselonZCUArray()
{
    _logger.info("dxtor()");
    pthread_mutex_destroy(&_mutex);
}

// Never holds both locks: the source's last-seen drives are taken under its
// lock first, then stored under this array's.
void TesselonZCUArray::_copyFrom(const TesselonZCUArray &other)
{
    std::vector<TesselonPhysicalDisk> lastData;
    std::vector<TesselonPhysicalDisk> lastSpares;
    other.getLastDataDisks(lastData);
    other.getLastSpareDisks(lastSpares);
    _dataDisks = other._dataDisks;
    _spareDisks = other._spareDisks;
    _logger = other._logger;
    _arrayID = other._arrayID;
    // Declared after the two local vectors, so the lock is released before they destroy the old
    // drives swapped into them.
    NRX::AutoMutex lock(&_mutex);
    _lastDataDisks.swap(lastData);
    _lastSpareDisks.swap(lastSpares);
}

void TesselonZCUArray::setArrayID(std::string arrayID)
{
    _arrayID = std::move(arrayID);
}

void TesselonZCUArray::setDataDisks(const std::vector<TesselonPhysicalDisk> &disks)
{
    _dataDisks = disks;
}

void TesselonZCUArray::setSpareDisks(const std::vector<TesselonPhysicalDisk> &disks)
{
    _spareDisks = disks;
}

void TesselonZCUArray::getLastDataDisks(std::vector<TesselonPhysicalDisk> &out) const
{
    NRX::AutoMutex lock(&_mutex);
    out = _lastDataDisks;
}

void TesselonZCUArray::getLastSpareDisks(std::vector<TesselonPhysicalDisk> &out) const
{
    NRX::AutoMutex lock(&_mutex);
    out = _lastSpareDisks;
}

void TesselonZCUArray::setLastDataDisks(const std::vector<TesselonPhysicalDisk> &disks)
{
    NRX::AutoMutex lock(&_mutex);
    _lastDataDisks = disks;
}

void TesselonZCUArray::setLastSpareDisks(const std::vector<TesselonPhysicalDisk> &disks)
{
    NRX::AutoMutex lock(&_mutex);
    _lastSpareDisks = disks;
}

int findZCUArrayInVector(std::string arrayID, const std::vector<TesselonZCUArray> &arrays)
{
    for (size_t i = 0; i < arrays.size(); ++i) {
        if (arrays[i].getArrayID() == arrayID)
            return static_cast<int>(i);
    }
    // Callers test for -1, since 0 is a valid index.
    return -1;
}

bool ZKZCUArrayInVector(const TesselonZCUArray &array, const std::vector<TesselonZCUArray> &arrays)
{
    return findZCUArrayInVector(array.getArrayID(), arrays) != -1;
}

void findNewZKZCUArrays(const std::vector<TesselonZCUArray> &last,
                        const std::vector<TesselonZCUArray> &current,
                        std::vector<TesselonZCUArray> &out)
{
    // Built aside and swapped in last, so `out` may be the same vector as `last` or `current`.
    std::vector<TesselonZCUArray> found;
    for (const TesselonZCUArray &array : current) {
        if (!ZKZCUArrayInVector(array, last))
            found.push_back(array);
    }
    out.swap(found);
}

void findRemovedZKZCUArrays(const std::vector<TesselonZCUArray> &last,
                            const std::vector<TesselonZCUArray> &current,
                            std::vector<TesselonZCUArray> &out)
{
    // The search runs the other way round here: each last-seen array is looked up in `current`.
    std::vector<TesselonZCUArray> found;
    for (const TesselonZCUArray &array : last) {
        if (!ZKZCUArrayInVector(array, current))
            found.push_back(array);
    }
    out.swap(found);
}
