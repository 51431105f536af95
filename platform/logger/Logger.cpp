#include "Logger.h"
#include "LoggerCapture.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string_view>
#include <syslog.h>
#include <thread>
#include <vector>

namespace {

using SinkPtr = std::shared_ptr<nrxlog::Sink const>;

// The installed sink, taken by each line without a lock. A line counts
// itself in one of two slots while it copies the sink's pointer (a few
// instructions, never while it calls the sink); whoever replaces the sink
// publishes the new one, then waits until every line that may still be
// copying the old one has left its slot before freeing it. Switching the
// slot new lines count in before each wait bounds it. A line already
// running when the sink is replaced or cleared finishes with the sink it
// took.
std::atomic<SinkPtr *> current_sink{nullptr};
std::atomic<unsigned> sink_phase{0};
std::atomic<unsigned> sink_readers[2];
std::mutex sink_writers;

SinkPtr takeSink()
{
    std::atomic<unsigned> &readers = sink_readers[sink_phase.load() & 1u];
    readers.fetch_add(1);
    SinkPtr *const held = current_sink.load();
    SinkPtr sink = held ? *held : SinkPtr();
    readers.fetch_sub(1);
    return sink;
}

void publishSink(SinkPtr *fresh)
{
    SinkPtr *old = nullptr;
    {
        // One replacement at a time, so that each one's two waits cover
        // both slots.
        std::lock_guard<std::mutex> lock(sink_writers);
        old = current_sink.exchange(fresh);
        for (int round = 0; round < 2; ++round) {
            std::atomic<unsigned> const &readers = sink_readers[sink_phase.fetch_add(1) & 1u];
            while (readers.load() != 0)
                std::this_thread::yield();
        }
    }
    // The old sink itself ends here or with the last line still using it.
    delete old;
}

// What one thread formats its lines into, so that a line in the steady
// state allocates nothing: the text, and the record handed to a sink.
struct LineBuffer {
    static constexpr std::size_t initial = 512;
    // A line longer than this does not keep its memory for the next ones.
    static constexpr std::size_t kept = 16 * 1024;

    std::vector<char> text = std::vector<char>(initial);
    nrxlog::Record record{nrxlog::Level::Info, {}, {}};
    bool busy = false;

    void trim()
    {
        if (text.size() > kept)
            std::vector<char>(initial).swap(text);
        if (record.source.capacity() > kept)
            std::string().swap(record.source);
        if (record.message.capacity() > kept)
            std::string().swap(record.message);
    }
};

// Each thread's buffer, made on its first line and freed when the thread
// ends. A line written after that (a static object's destructor logging at
// exit, after the main thread's own objects are gone) formats on the stack.
thread_local LineBuffer *thread_buffer = nullptr;
thread_local bool thread_buffer_gone = false;

struct BufferOwner {
    bool armed = false;
    ~BufferOwner()
    {
        delete thread_buffer;
        thread_buffer = nullptr;
        thread_buffer_gone = true;
    }
};
thread_local BufferOwner buffer_owner;

LineBuffer *threadBuffer()
{
    if (thread_buffer || thread_buffer_gone)
        return thread_buffer;
    buffer_owner.armed = true;  // registers the owner's destructor for this thread
    thread_buffer = new LineBuffer;
    return thread_buffer;
}

std::string_view format_into(std::vector<char> &text, char const *format, va_list args)
{
    if (!format)
        return {};
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(text.data(), text.size(), format, copy);
    va_end(copy);
    if (n < 0)
        return {};
    if (static_cast<std::size_t>(n) >= text.size()) {
        text.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
    }
    return {text.data(), static_cast<std::size_t>(n)};
}

void write(LineBuffer &buf, nrxlog::Level level, std::string const &source, char const *format,
           va_list args)
{
    SinkPtr const sink = takeSink();
    std::string_view const message = format_into(buf.text, format, args);
    if (sink) {
        buf.record.level = level;
        buf.record.source.assign(source);
        buf.record.message.assign(message);
        (*sink)(buf.record);
        return;
    }
    int priority = level == nrxlog::Level::Error  ? LOG_ERR
                   : level == nrxlog::Level::Warn ? LOG_WARNING
                                                  : LOG_INFO;
    syslog(LOG_USER | priority, "[%s] %s: %.*s", nrxlog::levelName(level), source.c_str(),
           static_cast<int>(message.size()), message.data());
}

void emit(nrxlog::Level level, std::string const &source, char const *format, va_list args)
{
    LineBuffer *buf = threadBuffer();
    if (!buf || buf->busy) {
        // No buffer any more, or a sink logging from inside itself: its line
        // must not overwrite the record that sink is still reading.
        LineBuffer own;
        write(own, level, source, format, args);
        return;
    }
    struct Busy {
        LineBuffer &buf;
        explicit Busy(LineBuffer &b) : buf(b) { buf.busy = true; }
        ~Busy()
        {
            buf.busy = false;
            buf.trim();
        }
    } const busy(*buf);
    write(*buf, level, source, format, args);
}

}  // namespace

namespace nrxlog {

void setSink(Sink sink)
{
    // The last sink stays installed past exit: a line logged while the
    // process ends still finds it.
    publishSink(new SinkPtr(std::make_shared<Sink const>(std::move(sink))));
}

void clearSink() { publishSink(nullptr); }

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
        try {                                                           \
            emit(level, source_, format, args);                         \
        } catch (...) {                                                 \
            va_end(args);                                               \
            throw;                                                      \
        }                                                               \
        va_end(args);                                                   \
    }

KESTA_LOGGER_LEVEL(info, nrxlog::Level::Info)
KESTA_LOGGER_LEVEL(warn, nrxlog::Level::Warn)
KESTA_LOGGER_LEVEL(error, nrxlog::Level::Error)
