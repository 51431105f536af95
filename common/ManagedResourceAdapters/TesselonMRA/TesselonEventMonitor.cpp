#include "TesselonEventMonitor.h"

#include "AutoMutex.h"
#include "NRXPhysloc.h"
#include "TesselonMRAInternal.h"
#include "kesta_clock.h"

#include <cstring>
#include <type_traits>
#include <unistd.h>

namespace {

// The physical-location service's caller value of this library.
constexpr int kPhyslocUser = 255;
// Between starting the broker and its first client.
constexpr useconds_t kBrokerHeadStartMicroseconds = 25;

bool sameNodeAndLun(const TesselonControllerAddress &a, const char *node, const unsigned char *lun)
{
    return std::strncmp(a.get_device_node(), node, TESSELON_DEVICE_NODE_BYTES) == 0 &&
           std::memcmp(a.get_lunaddress(), lun, TESSELON_LUN_ADDRESS_BYTES) == 0;
}

}  // namespace

TesselonEventMonitor::TesselonEventMonitor(Logger &logger, std::vector<TesselonController *> *controllers)
    : _controllers(controllers), _clientHandle(-1), _event_reader_threadRunning(false), _brokerRunning(false)
{
    adoptLogger(_logger, logger, "TesselonEventMonitor");
    pthread_mutex_init(&_mutex, nullptr);
    NRX::NRXPhysloc::init(kPhyslocUser);
}

TesselonEventMonitor::~TesselonEventMonitor()
{
    _logger.info("dxtor");
    _logger.info("clearing  lists");
    {
        NRX::AutoMutex lock(&_mutex);
        _addresses.clear();
        _counts.clear();
        _rescanTimes.clear();
    }
    NRX::NRXPhysloc::close(kPhyslocUser);
    pthread_mutex_destroy(&_mutex);
    _logger.info("dxtor done");
}

int TesselonEventMonitor::find(const TesselonControllerAddress &address, bool withSlot) const
{
    for (std::size_t i = 0; i < _addresses.size(); ++i) {
        const TesselonControllerAddress &entry = _addresses[i];
        if (sameNodeAndLun(entry, address.get_device_node(), address.get_lunaddress()) &&
            (!withSlot || entry.get_slot() == address.get_slot()))
            return static_cast<int>(i);
    }
    return -1;
}

int TesselonEventMonitor::addController(TesselonControllerAddress address)
{
    bool first = false;
    {
        NRX::AutoMutex lock(&_mutex);
        if (find(address, true) >= 0)
            return 1;
        _addresses.push_back(address);
        _counts.push_back(Counts{0, 1});
        _rescanTimes.push_back(0);
        first = _addresses.size() == 1;
    }
    if (first) {
        start_event_broker_thread();
        usleep(kBrokerHeadStartMicroseconds);
        start_event_reading_thread();
    }
    return 0;
}

unsigned int TesselonEventMonitor::controller_needs_rescan(TesselonControllerAddress address)
{
    NRX::AutoMutex lock(&_mutex);
    int i = find(address, true);
    if (i < 0 || _counts[i].rescanned == _counts[i].events)
        return 0;
    return _counts[i].events;
}

void TesselonEventMonitor::mark_controller_rescanned(TesselonControllerAddress address, unsigned int rescanned)
{
    NRX::AutoMutex lock(&_mutex);
    int i = find(address, true);
    if (i < 0)
        return;
    _counts[i].rescanned = rescanned;
    _rescanTimes[i] = kesta::clock_now();
}

bool TesselonEventMonitor::time_for_rescan(TesselonControllerAddress address, unsigned int seconds)
{
    std::time_t difference = 0;
    {
        NRX::AutoMutex lock(&_mutex);
        int i = find(address, false);
        if (i < 0)
            return false;
        difference = kesta::clock_now() - _rescanTimes[i];
    }
    _logger.info("time difference = %d\n", static_cast<int>(difference));
    return static_cast<std::make_unsigned_t<std::time_t>>(difference) > seconds;
}

void TesselonEventMonitor::count_significant_event(const char *deviceNode, const unsigned char *lunaddress)
{
    if (deviceNode == nullptr || lunaddress == nullptr)
        return;
    NRX::AutoMutex lock(&_mutex);
    for (std::size_t i = 0; i < _addresses.size(); ++i)
        if (sameNodeAndLun(_addresses[i], deviceNode, lunaddress))
            ++_counts[i].events;
}

// Nothing to start until the event broker's client is built in.
void TesselonEventMonitor::start_event_broker_thread() {}

void TesselonEventMonitor::start_event_reading_thread() {}
