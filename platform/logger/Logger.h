// The maker's logging class, as the providers and libNRXCommon use it: a
// value with a log source; each copy writes to the same place under its
// own source. Lines go to syslog (facility user) with their level and
// source; a test may capture them instead (LoggerCapture.h).
#pragma once

#include <string>

class Logger {
public:
    Logger();
    explicit Logger(std::string const &source);
    Logger(Logger const &other);
    Logger &operator=(Logger const &other);
    ~Logger();

    // Appends to this copy's source only.
    void appendLogSource(std::string const &text);
    std::string const &getLogSource() const { return source_; }

    // One message each, printf-style; no trailing newline needed.
    void info(char const *format, ...) const __attribute__((format(printf, 2, 3)));
    void warn(char const *format, ...) const __attribute__((format(printf, 2, 3)));
    void error(char const *format, ...) const __attribute__((format(printf, 2, 3)));

private:
    std::string source_;
};
