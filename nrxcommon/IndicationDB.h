// The alert text table of one indication class: every alert a provider
// raises takes its texts and numbers from one row of it.
#pragma once

#include <string>
#include <vector>

#include "IndDBRec.h"
#include "Logger.h"

namespace NRX {

class IndicationDB {
public:
    // Builds the rows of `indicationClass` for this host's machine type
    // ("ia64" hosts have their own row set). A class the row set lacks, or a
    // host that cannot be identified, gives a table holding the placeholder
    // row alone (event 0, class "NONE"); nothing is reported to the caller.
    IndicationDB(Logger& logger, std::string const& indicationClass);
    IndicationDB(IndicationDB const&) = delete;
    IndicationDB& operator=(IndicationDB const&) = delete;
    IndicationDB(IndicationDB&&) = delete;
    IndicationDB& operator=(IndicationDB&&) = delete;
    ~IndicationDB();

    // Copies the first row of `eventId` into `out` and returns 0, or returns
    // 4 and leaves `out` as it was when the table has no such row.
    int getRecord(int eventId, IndDBRec& out) const;

protected:
    // Appends a copy of `row`; only construction fills the table.
    void make(IndDBRec const& row);

    std::vector<IndDBRec> rows;
    Logger logger;
};

}  // namespace NRX
