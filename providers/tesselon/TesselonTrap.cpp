/*
 * Builds a storage trap once and uses it twice: as properties of the CIM alert and as records
 * passed to the management processor. The constructor puts the flags and host name first, and the
 * chained calls append further variables, whose order decides their places in both outputs.
 * trapStep ties it together, writing the alert's properties before it passes the records through.
 */
#include "TesselonTrap.h"

#include "AlertSender.h"
#include "NRXUtil.h"

#include <span>

namespace NRX::tesselon {

namespace {

std::span<std::uint32_t const> components(std::initializer_list<std::uint32_t> oid)
{
    // The span only points into the caller's braced list, which lives until the end of the calling
    // expression, so it must be used at once and not stored.
    return {oid.begin(), oid.size()};
}

std::string oidText(varbind const &record)
{
    std::string text;
    // Bounded by the array size as well as by the recorded length; components 1, 3, 6 give
    // "1.3.6".
    for (std::uint32_t i = 0; i < record.oidLength && i < varbindMaxOid; ++i)
        text += (i ? "." : "") + std::to_string(record.oid[i]);
    return text;
}

}  // namespace

TesselonTrap::TesselonTrap(unsigned int number, std::int32_t flags)
    : number_(number), flags_(flags)
{
    std::string const host = NRXUtil::getHostName();
    // These two must stay first and in this order, because addTo treats positions 1 and 2 of the
    // OID list as theirs.
    variables_.push_back({nullptr, CmpiCpp::CmpiData(flags), trapFlagsRecord(flags)});
    variables_.push_back({"sysName", CmpiCpp::CmpiData(host), sysNameRecord(host)});
}

TesselonTrap &TesselonTrap::integer(char const *property, std::initializer_list<std::uint32_t> oid,
                                    std::int32_t value)
{
    variables_.push_back(
        {property, CmpiCpp::CmpiData(value), integerVarbind(components(oid), value)});
    return *this;
}

TesselonTrap &TesselonTrap::integer16(char const *property,
                                      std::initializer_list<std::uint32_t> oid,
                                      std::uint16_t value)
{
    variables_.push_back({property, CmpiCpp::CmpiData(static_cast<int>(value)),
                          integer16Varbind(components(oid), value)});
    return *this;
}

TesselonTrap &TesselonTrap::text(char const *property, std::initializer_list<std::uint32_t> oid,
                                 std::string const &value)
{
    variables_.push_back({property, CmpiCpp::CmpiData(value), textVarbind(components(oid), value)});
    return *this;
}

void TesselonTrap::addTo(CmpiCpp::CmpiInstance &instance, unsigned int elements) const
{
    instance.addProperty("TrapID", CmpiCpp::CmpiData(static_cast<int>(number_)));
    instance.addProperty("vqxHoTrapFlags", CmpiCpp::CmpiData(flags_));
    for (Variable const &v : variables_)
        if (v.property)
            instance.addProperty(v.property, v.value);

    CmpiCpp::CmpiArray oids =
        CmpiCpp::makeCmpiArray(CmpiCpp::CmpiBroker(NRXUtil::getBroker()), elements, CMPI_string);
    // Element k belongs to variable k - 1, as element 0 is the trap itself. With three variables
    // and four elements, element 3 takes the OID of variables_[2]; a fifth element would be "-1".
    for (unsigned int k = 0; k < elements; ++k) {
        if (k == 0)
            oids.setElementAt(k, CmpiCpp::CmpiData(trapOidText(number_)));
        else if (k <= 2)
            oids.setElementAt(k, CmpiCpp::CmpiData(""));
        else if (k <= variables_.size())
            oids.setElementAt(k, CmpiCpp::CmpiData(oidText(variables_[k - 1].record)));
        else
            oids.setElementAt(k, CmpiCpp::CmpiData("-1"));
    }
    instance.addProperty("IndicationOIDs", oids);
}

void TesselonTrap::passThrough(Logger &logger) const
{
    std::vector<varbind> records;
    records.reserve(variables_.size());
    for (Variable const &v : variables_)
        records.push_back(v.record);
    passTrapThrough(logger, number_, records);
}

void trapStep(CmpiCpp::CmpiInstance &instance, std::optional<TesselonTrap> const &trap,
              unsigned int elements, Logger &logger)
{
    // Even without a trap the alert gets its OID list, of the same length.
    if (!trap) {
        addNoTrapOids(instance, elements);
        return;
    }
    trap->addTo(instance, elements);
    trap->passThrough(logger);
}

}  // namespace NRX::tesselon
