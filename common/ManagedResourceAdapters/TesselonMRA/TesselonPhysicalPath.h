// One path, a controller port and the box at its end, over which a drive or
// an enclosure is reached; with the functions over lists of paths.
#pragma once

#include "Logger.h"

#include <cstdint>
#include <string>
#include <vector>

enum TesselonPhysicalPathStatusEnum : int32_t {
    PATH_STATUS_UNKNOWN = 0,
    PATH_STATUS_ACTIVE = 2,
    PATH_STATUS_PASSIVE = 3,
    PATH_STATUS_ERROR = 5,
    PATH_STATUS_NOT_CONFIGURED = 6,  // the single path of a drive that reports no path bitmap
};

class TesselonPhysicalPath {
public:
    TesselonPhysicalPath();
    explicit TesselonPhysicalPath(Logger &logger);
    // Copies status, port and box; the logger stays the object's own.
    TesselonPhysicalPath(const TesselonPhysicalPath &other);
    TesselonPhysicalPath &operator=(const TesselonPhysicalPath &other);
    virtual ~TesselonPhysicalPath();

    // Same port and same box; the status does not count.
    bool operator==(const TesselonPhysicalPath &other) const;
    bool operator!=(const TesselonPhysicalPath &other) const;

    std::string getPort() const { return _port; }
    void setPort(const std::string &port);
    unsigned int getBoxNumber() const { return _boxNumber; }
    void setBoxNumber(const unsigned int &boxNumber);
    TesselonPhysicalPathStatusEnum getStatus() const { return _status; }
    void setStatus(TesselonPhysicalPathStatusEnum status);

    static const char *statusToStr(TesselonPhysicalPathStatusEnum status);

private:
    Logger _logger;
    TesselonPhysicalPathStatusEnum _status;
    std::string _port;
    uint32_t _boxNumber;
};

// The ports in order, joined by ",": "1I,2I".
std::string pathsToPortStr(const std::vector<TesselonPhysicalPath> &paths);
// "Port: 1I Box: 2 Bay: 5" per path, joined by ","; the bay part only for
// a bay of 0 or more.
std::string pathsToUserStr(const std::vector<TesselonPhysicalPath> &paths, int bay);
// Index of the first path on `port`, -1 if none.
int findPortInPathsList(std::string port, const std::vector<TesselonPhysicalPath> &paths);
bool isPortInPaths(std::string port, const std::vector<TesselonPhysicalPath> &paths);
// Whether some path has the same port and box as `path`.
bool isPathInPaths(TesselonPhysicalPath path, const std::vector<TesselonPhysicalPath> &paths);
// Empties `out`, then appends the current paths that `last` lacks, in order.
void findNewZKPhysicalPaths(const std::vector<TesselonPhysicalPath> &last,
                            const std::vector<TesselonPhysicalPath> &current,
                            std::vector<TesselonPhysicalPath> &out);
