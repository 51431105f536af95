/*
 * Holds a path's port, box and status, and answers questions about lists of paths. Equality rests
 * on port and box alone, and isPathInPaths and findNewZKPhysicalPaths build on it, so a path whose
 * status alone changed is not new. Port lookups go through findPortInPathsList, which ignores the
 * box. Nothing here takes a lock, so callers must keep a list unchanged while it is read.
 */
#include "TesselonPhysicalPath.h"

#include "TesselonMRAInternal.h"

#include <utility>

TesselonPhysicalPath::TesselonPhysicalPath() : _status(PATH_STATUS_UNKNOWN), _boxNumber(0)
{
}

// Delegating first gives status and box their defaults before the logger is adopted.
TesselonPhysicalPath::TesselonPhysicalPath(Logger &logger) : TesselonPhysicalPath()
{
    adoptLogger(_logger, logger, "TesselonPhysicalPath");
}

// _logger is absent from the list, so a copy does not take over the source's logger.
TesselonPhysicalPath::TesselonPhysicalPath(const TesselonPhysicalPath &other)
    : _status(other._status), _port(other._port), _boxNumber(other._boxNumber)
{
}

TesselonPhysicalPath &TesselonPhysicalPath::operator=(const TesselonPhysicalPath &other)
{
    _status = other._status;
    _port = other._port;
    _boxNumber = other._boxNumber;
    return *this;
}

TesselonPhysicalPath::~TesselonPhysicalPath()
{
    // Runs for temporaries and by-value arguments too, such as the path handed to isPathInPaths,
    // so each copy adds a log call.
    _logger.info("dxtor()");
}

bool TesselonPhysicalPath::operator==(const TesselonPhysicalPath &other) const
{
    return _port == other._port && _boxNumber == other._boxNumber;
}

bool TesselonPhysicalPath::operator!=(const TesselonPhysicalPath &other) const
{
    return !(*this == other);
}

void TesselonPhysicalPath::setPort(const std::string &port)
{
    _port = port;
}

void TesselonPhysicalPath::setBoxNumber(const unsigned int &boxNumber)
{
    _boxNumber = boxNumber;
}

void TesselonPhysicalPath::setStatus(TesselonPhysicalPathStatusEnum status)
{
    _status = status;
}

const char *TesselonPhysicalPath::statusToStr(TesselonPhysicalPathStatusEnum status)
{
    switch (status) {
    case PATH_STATUS_ACTIVE: return "Active";
    case PATH_STATUS_PASSIVE: return "Passive";
    case PATH_STATUS_ERROR: return "Error";
    case PATH_STATUS_NOT_CONFIGURED: return "Not Configured";
    default: return "Unknown";
    }
}

std::string pathsToPortStr(const std::vector<TesselonPhysicalPath> &paths)
{
    std::string text;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (i > 0)
            text += ',';
        text += paths[i].getPort();
    }
    return text;
}

std::string pathsToUserStr(const std::vector<TesselonPhysicalPath> &paths, int bay)
{
    std::string text;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (i > 0)
            text += ',';
        // The same bay follows every path; a bay of 0 is printed, -1 is not.
        text += "Port: " + paths[i].getPort() + " Box: " + std::to_string(paths[i].getBoxNumber());
        if (bay >= 0)
            text += " Bay: " + std::to_string(bay);
    }
    return text;
}

int findPortInPathsList(std::string port, const std::vector<TesselonPhysicalPath> &paths)
{
    for (size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].getPort() == port)
            return static_cast<int>(i);
    }
    return -1;
}

bool isPortInPaths(std::string port, const std::vector<TesselonPhysicalPath> &paths)
{
    return findPortInPathsList(std::move(port), paths) != -1;
}

bool isPathInPaths(TesselonPhysicalPath path, const std::vector<TesselonPhysicalPath> &paths)
{
    for (const TesselonPhysicalPath &candidate : paths) {
        if (candidate == path)
            return true;
    }
    return false;
}

void findNewZKPhysicalPaths(const std::vector<TesselonPhysicalPath> &last,
                            const std::vector<TesselonPhysicalPath> &current,
                            std::vector<TesselonPhysicalPath> &out)
{
    // Collected apart and swapped in at the end, so `out` may be the same vector as `last` or
    // `current`. A path listed twice in `current` and absent from `last` is appended twice.
    std::vector<TesselonPhysicalPath> found;
    for (const TesselonPhysicalPath &path : current) {
        if (!isPathInPaths(path, last))
            found.push_back(path);
    }
    out.swap(found);
}
