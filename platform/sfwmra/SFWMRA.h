// Stand-in for the maker's system-firmware data library: the server's
// system firmware images, read from a fixture file under KESTA_ROOT
// ("/var/lib/nrx-standin/sfw.txt"), one record per image in delivery
// order, each begun by a heading line in square brackets and holding
// "Key = Value" lines named after the getters: SFWBootIndicator (a number),
// SFWCaption, SFWElementName, SFWVersion, SFWMajminVersion, SFWIdentityInfo
// (texts), SFWReleaseDate (seconds since 1970) and SFWActive (1 or 0). A
// missing key is a value the library does not have; without the file there
// is no library.
// Every getter returns 0 when it filled its argument.
#pragma once

#include "Logger.h"

#include <map>
#include <string>
#include <vector>

class SFWMRADataObject {
public:
    explicit SFWMRADataObject(Logger &logger);

    // 1 legacy BIOS, 2 UEFI.
    int getSFWBootIndicator(int &out) const;
    int getSFWCaption(std::string &out) const;
    int getSFWElementName(std::string &out) const;
    int getSFWVersion(std::string &out) const;
    // The version as "major.minor".
    int getSFWMajminVersion(std::string &out) const;
    int getSFWIdentityInfo(std::string &out) const;
    int getSFWReleaseDate(long &out) const;
    // Whether this is the image the server runs.
    int getSFWActive(bool &out) const;

    // Filled by the library.
    void replaceAll(std::map<std::string, std::string> values) { values_ = std::move(values); }

private:
    int text(char const *key, std::string &out) const;
    template <class T>
    int whole(char const *key, T &out) const;

    Logger logger_;
    std::map<std::string, std::string> values_;
};

class SFWMRA {
public:
    SFWMRA() = default;
    virtual ~SFWMRA();
    SFWMRA(SFWMRA const &) = delete;
    SFWMRA &operator=(SFWMRA const &) = delete;

    // Fill `data` with the first or the next image's record (the first
    // reads the file afresh); 0 while one was given.
    virtual int getFirstData(SFWMRADataObject &data) = 0;
    virtual int getNextData(SFWMRADataObject &data) = 0;
};

// The library, or null when the host offers none. The caller deletes it.
SFWMRA *sfwMRAFactory(Logger &logger);
