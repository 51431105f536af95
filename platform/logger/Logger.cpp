#include "Logger.h"
#include "LoggerCapture.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <syslog.h>

namespace {

std::mutex sink_mutex;
std::shared_ptr<nrxlog::Sink> current_sink;

std::string format_message(char const *format, va_list args)
{
    if (!format)
        return {};
    va_list copy;
    va_copy(copy, args);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return {};
    if (static_cast<size_t>(n) < sizeof small)
        return std::string(small, static_cast<size_t>(n));
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(n));
    return text;
}

void emit(nrxlog::Level level, std::string const &source, std::string message)
{
    std::shared_ptr<nrxlog::Sink> sink;
    {
        std::lock_guard<std::mutex> lock(sink_mutex);
        sink = current_sink;
    }
    if (sink) {
        (*sink)(nrxlog::Record{level, source, std::move(message)});
        return;
    }
    int priority = level == nrxlog::Level::Error  ? LOG_ERR
                   : level == nrxlog::Level::Warn ? LOG_WARNING
                                                  : LOG_INFO;
    syslog(LOG_USER | priority, "[%s] %s: %s", nrxlog::levelName(level), source.c_str(),
           message.c_str());
}

}  // namespace

namespace nrxlog {

void setSink(Sink sink)
{
    std::lock_guard<std::mutex> lock(sink_mutex);
    current_sink = std::make_shared<Sink>(std::move(sink));
}

void clearSink()
{
    std::lock_guard<std::mutex> lock(sink_mutex);
    current_sink.reset();
}

char const *levelName(Level level)
{
    switch (level) {
    case Level::Info: return "INFO";
    case Level::Warn: return "WARN";
    case Level::Error: return "ERROR";
    }
    return "INFO";
}

}  // namespace nrxlog

Logger::Logger() = default;
Logger::Logger(std::string const &source) : source_(source) {}
Logger::Logger(Logger const &other) = default;
Logger &Logger::operator=(Logger const &other) = default;
Logger::~Logger() = default;

void Logger::appendLogSource(std::string const &text) { source_ += text; }

#define KESTA_LOGGER_LEVEL(name, level)                                 \
    void Logger::name(char const *format, ...) const                    \
    {                                                                   \
        va_list args;                                                   \
        va_start(args, format);                                         \
        std::string message = format_message(format, args);             \
        va_end(args);                                                   \
        emit(level, source_, std::move(message));                       \
    }

KESTA_LOGGER_LEVEL(info, nrxlog::Level::Info)
KESTA_LOGGER_LEVEL(warn, nrxlog::Level::Warn)
KESTA_LOGGER_LEVEL(error, nrxlog::Level::Error)
