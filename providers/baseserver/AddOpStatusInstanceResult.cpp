#include "AddOpStatusInstanceResult.h"

#include "NRXUtil.h"
#include "OperationalStatus.h"

namespace NRX {

namespace {

std::string const computerSystemClass = "NRX_ComputerSystem";
std::string const subsystemsPrefix = "One or more of the subsystems that make up this computer "
                                     "system have an Operational status value of ";

}  // namespace

AddOpStatusInstanceResult::AddOpStatusInstanceResult(CmpiCpp::CmpiInstanceResult &wrapped,
                                                     CmpiCpp::CmpiArray const &operationalStatus,
                                                     CmpiCpp::CmpiArray const &classNames,
                                                     time_t lastStateChange)
    : _wrapped(wrapped),
      _operationalStatus(operationalStatus),
      _classNames(classNames),
      _lastStateChange(lastStateChange)
{
}

AddOpStatusInstanceResult::~AddOpStatusInstanceResult() = default;

void AddOpStatusInstanceResult::deliver(CmpiCpp::CmpiInstance const &instance)
{
    if (!(instance.getClassName() == CmpiCpp::CmpiName(computerSystemClass))) {
        _wrapped.deliver(instance);
        return;
    }
    CmpiCpp::CmpiBroker broker(NRXUtil::getBroker());
    unsigned int const count = _operationalStatus.getSize();
    // Element 0 is the rolled-up worst; the rest are the reported ones.
    operationalStatus worst =
        count ? opstatusFromUint16(_operationalStatus.getElementAt(0).getUint16()) : OPSTATUS_OK;

    CmpiCpp::CmpiArray descriptions = CmpiCpp::makeCmpiArray(broker, count, CMPI_string);
    for (unsigned int i = 0; i < count; ++i) {
        operationalStatus s = opstatusFromUint16(_operationalStatus.getElementAt(i).getUint16());
        std::string text = opstatusToString(s);
        if (i == 0 && s != OPSTATUS_OK)
            text = subsystemsPrefix + text;
        descriptions.setElementAt(i, CmpiCpp::CmpiData(text));
    }

    // Before any report only the computer system's own element is there.
    bool reported = count >= 2;
    unsigned short health = reported ? NRXUtil::opstatusToHealthState(worst) : 0;
    std::string status = "OK";
    if (reported && worst != OPSTATUS_OK)
        status = worst == OPSTATUS_ERROR || worst == OPSTATUS_NON_RECOVERABLE_ERROR ? "Error"
                                                                                    : "Degraded";

    // The six go onto the very instance handed in: a copy would be a clone,
    // and array properties set on a clone bring down the provider process
    // of at least one CIM server. Setting properties changes the CMPI
    // instance the handle refers to, not the handle itself.
    CmpiCpp::CmpiInstance &decorated = const_cast<CmpiCpp::CmpiInstance &>(instance);
    decorated.addProperty("OperationalStatus", CmpiCpp::CmpiData(_operationalStatus));
    decorated.addProperty("OperationalStatusClassNames", CmpiCpp::CmpiData(_classNames));
    decorated.addProperty("StatusDescriptions", CmpiCpp::CmpiData(descriptions));
    decorated.addProperty("HealthState", CmpiCpp::CmpiData(health));
    decorated.addProperty("Status", CmpiCpp::CmpiData(status));
    decorated.addProperty("TimeOfLastStateChange",
                          CmpiCpp::CmpiData(CmpiCpp::makeCmpiDateTime(
                              broker, static_cast<unsigned long long>(_lastStateChange))));
    _wrapped.deliver(decorated);
}

}  // namespace NRX
