#include "alerts_host.h"

#include "LoggerCapture.h"
#include "NRXUtil.h"

namespace alerttest {

std::string Delivered::at(std::string const &name) const
{
    auto it = properties.find(name);
    return it == properties.end() ? "<absent>" : it->second;
}

AlertHost::AlertHost() : rawCtx_(server.newContext()), ctx_(rawCtx_)
{
    NRX::NRXUtil::setBroker(CmpiCpp::CmpiBroker(server.broker()));
    trapResult(0);
    nrxlog::setSink([this](nrxlog::Record const &r) {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.push_back({nrxlog::levelName(r.level), r.source, r.message});
    });
    mpmra_standin::setTrapSink([this](mpmra_standin::PassedTrap const &t) {
        std::lock_guard<std::mutex> lock(mutex_);
        traps_.push_back(t);
    });
}

// Both sinks capture this, so they go before the vectors and the mutex they use are destroyed, and
// the broker is reset while the server still exists.
AlertHost::~AlertHost()
{
    mpmra_standin::clearTrapSink();
    nrxlog::clearSink();
    NRX::NRXUtil::setBroker(CmpiCpp::CmpiBroker(nullptr));
    rawCtx_->ft->release(rawCtx_);
}

void AlertHost::trapResult(int result)
{
    fixture.write("/var/lib/nrx-standin/mpmra.txt", "TrapResult=" + std::to_string(result) + "\n");
}

std::vector<Delivered> AlertHost::delivered()
{
    auto namespaces = server.deliveries();
    auto instances = server.deliveredInstances();
    std::vector<Delivered> out;
    // The two lists are read by the same index; everything before deliveredBefore_ was delivered
    // before the last clear().
    for (size_t i = deliveredBefore_; i < instances.size(); ++i) {
        CmpiCpp::CmpiInstance inst(instances[i].data().value.inst);
        Delivered d;
        d.nameSpace = namespaces[i].first;
        d.className = inst.getClassName().str();
        for (unsigned int k = 0; k < inst.getPropertyCount(); ++k) {
            auto p = inst.getPropertyAt(k);
            d.properties[p.first.str()] = CmpiCpp::CmpiData::typeToString(p.second.getType()) +
                                          (p.second.isArray() ? "[]" : "") + " " +
                                          p.second.str();
            if (p.first == CmpiCpp::CmpiName("IndicationOIDs") && p.second.isArray()) {
                CmpiCpp::CmpiArray a = p.second.getArray();
                for (unsigned int e = 0; e < a.getSize(); ++e)
                    d.oids.push_back(a.getElementAt(e).str());
            }
        }
        out.push_back(std::move(d));
    }
    return out;
}

std::vector<mpmra_standin::PassedTrap> AlertHost::traps()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return traps_;
}

std::vector<LogLine> AlertHost::log()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

std::vector<std::string> AlertHost::messages(std::string const &source)
{
    std::vector<std::string> out;
    for (LogLine const &l : log())
        if (l.source == source)
            out.push_back(l.message);
    return out;
}

void AlertHost::clear()
{
    // With three deliveries so far, the next delivered() starts at index 3. The trap result stays
    // as it was set.
    deliveredBefore_ = server.deliveredInstances().size();
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
    traps_.clear();
}

}  // namespace alerttest
