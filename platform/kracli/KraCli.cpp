/*
 * Implements the BMC and KRA_CLI_Exec calls without any hardware, answering from settings held in
 * memory and from a fixture file. A test sets the answers with configure, runs the code that makes
 * the calls, reads what was recorded through calls and clears both with reset. Opening and sensor
 * reads load the fixture afresh each time, so edits to it take effect on the next call, while
 * command execution uses the settings alone. Where both sources give a failure, the one in the
 * settings wins.
 */
#include "KraCli.h"
#include "KraCliStandin.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "standin_text.h"

namespace {

constexpr char kSensorFixture[] = "/fixture/kracli/sensors.conf";
// Differs from the -1 returned for null arguments, so BMC_strerror can give it its own text.
constexpr int kNoSuchSensor = -2;

// The BMC is reached from the storage library's refresh thread as well as
// the caller's: one lock around the settings and the record of calls.
std::mutex mutex;
kracli_standin::Settings settings;
kracli_standin::Calls recorded;

struct Fixture {
    std::vector<kracli_standin::Sensor> sensors;
    int openFail = 0;
    int readFail = 0;
};

Fixture load_fixture()
{
    Fixture f;
    std::vector<standin_text::Line> lines;
    if (!standin_text::read_lines(kSensorFixture, lines))
        return f;
    for (const auto &line : lines) {
        std::vector<std::string> w = standin_text::words(line.text);
        std::uint64_t v[4] = {};
        std::int64_t code = 0;
        bool ok = false;
        // The first three numbers must fit a byte and the fourth 16 bits, which keeps the casts
        // below from cutting off anything. A sixth word is the optional name.
        if (w[0] == "sensor" && (w.size() == 5 || w.size() == 6) && standin_text::parse_u64(w[1], v[0], 255) &&
            standin_text::parse_u64(w[2], v[1], 255) && standin_text::parse_u64(w[3], v[2], 255) &&
            standin_text::parse_u64(w[4], v[3], 0xFFFF)) {
            f.sensors.push_back({static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1]),
                                 static_cast<std::uint8_t>(v[2]), static_cast<std::uint16_t>(v[3]),
                                 w.size() == 6 ? w[5] : std::string()});
            ok = true;
        } else if ((w[0] == "open-fail" || w[0] == "read-fail") && w.size() == 2 &&
                   standin_text::parse_i64(w[1], code) && code != 0 && code >= INT32_MIN && code <= INT32_MAX) {
            (w[0] == "open-fail" ? f.openFail : f.readFail) = static_cast<int>(code);
            ok = true;
        }
        // A bad line is reported and skipped; the lines around it still count.
        if (!ok)
            std::fprintf(stderr, "BMC stand-in: %s line %d not understood: %s\n", kSensorFixture, line.number,
                         line.text.c_str());
    }
    return f;
}

// Reads the shared settings, so the caller must hold the mutex. Configured sensors come first and
// therefore win over fixture sensors with the same number and type.
std::vector<kracli_standin::Sensor> all_sensors(const Fixture &f)
{
    std::vector<kracli_standin::Sensor> all = settings.sensors;
    all.insert(all.end(), f.sensors.begin(), f.sensors.end());
    return all;
}

}  // namespace

namespace kracli_standin {

void configure(Settings const &s)
{
    std::lock_guard<std::mutex> lock(mutex);
    settings = s;
}

Calls calls()
{
    std::lock_guard<std::mutex> lock(mutex);
    return recorded;
}

void reset()
{
    std::lock_guard<std::mutex> lock(mutex);
    settings = Settings{};
    recorded = Calls{};
}

}  // namespace kracli_standin

extern "C" {

int BMC_open(BMC_RECORD *bmc, char const *, int flags)
{
    // The file is read before the lock is taken, so other threads do not wait on file access.
    Fixture f = load_fixture();
    std::lock_guard<std::mutex> lock(mutex);
    ++recorded.opens;
    recorded.openFlags = flags;
    if (!bmc)
        return -1;
    // Cleared before the failure returns, so a failed open leaves a zeroed record, not old data.
    std::memset(bmc, 0, sizeof *bmc);
    if (settings.openResult != 0)
        return settings.openResult;
    if (f.openFail != 0)
        return f.openFail;
    bmc->manufacturerId = settings.manufacturerId;
    bmc->productId = settings.productId;
    // Copies at most one byte less than the array; the memset above supplies the terminator when
    // the text is cut.
    std::strncpy(bmc->systemGuid, settings.systemGuid.c_str(), sizeof bmc->systemGuid - 1);
    for (const kracli_standin::Sensor &s : all_sensors(f)) {
        // Sensors beyond the record's capacity are dropped and the open still succeeds.
        if (bmc->sensorCount == BMC_MAX_SENSORS)
            break;
        BMC_SENSOR &out = bmc->sensors[bmc->sensorCount++];
        out.number = s.number;
        out.sensorType = s.sensorType;
        out.readingType = s.readingType;
        std::snprintf(out.name, sizeof out.name, "%s", s.name.c_str());
    }
    return 0;
}

char const *BMC_strerror(int error)
{
    if (error == 0)
        return "no error";
    if (error == kNoSuchSensor)
        return "no such sensor";
    return "BMC not reachable";
}

void BMC_close(BMC_RECORD *)
{
    std::lock_guard<std::mutex> lock(mutex);
    ++recorded.closes;
}

int BMC_sensor_read(BMC_RECORD *bmc, BMC_SENSOR const *sensor, BMC_SENSOR_READING *reading)
{
    Fixture f = load_fixture();
    std::lock_guard<std::mutex> lock(mutex);
    ++recorded.sensorReads;
    if (!bmc || !sensor || !reading)
        return -1;
    *reading = BMC_SENSOR_READING{};
    if (settings.sensorReadResult != 0)
        return settings.sensorReadResult;
    if (f.readFail != 0)
        return f.readFail;
    for (const kracli_standin::Sensor &s : all_sensors(f))
        if (s.number == sensor->number && s.sensorType == sensor->sensorType) {
            reading->flags = 1;
            reading->states = s.states;
            return 0;
        }
    return kNoSuchSensor;
}

int KRA_CLI_Exec(BMC_RECORD *, KRA_CLI_REQUEST *request, std::uint8_t *responseCode,
                 KRA_CLI_BUFFER *out, KRA_CLI_BUFFER *err)
{
    std::lock_guard<std::mutex> lock(mutex);
    ++recorded.execs;
    if (request) {
        // strnlen stops at the end of the array, so a header that fills it without a terminator is
        // still read within bounds.
        recorded.header.assign(request->header, strnlen(request->header, sizeof request->header));
        recorded.command.assign(request->command,
                                strnlen(request->command, sizeof request->command));
        recorded.commands.push_back(recorded.command);
    }
    // Only the buffer sizes are noted, with 0 for a null buffer; nothing is written to either one.
    recorded.outSize = out ? out->size : 0;
    recorded.errSize = err ? err->size : 0;
    if (responseCode)
        *responseCode = settings.responseCode;
    return settings.execResult;
}
}
