// Alert rows of the two classes that only an "ia64" host has: the MCA and
// the SEL record log.
#include "IndicationDB_rows.h"

namespace NRX::IndicationDBRows {
namespace {

// One row of bracketed field names, which the record log's provider fills
// in from the record.
constexpr RowText recordLogRow(std::string_view provider) {
    return RowText{1, "201", 2, 6, 0, 5, 1, provider, "<Summary>", "<Description>",
                   "<Probable Cause>", "<Recommended Action>"};
}

constexpr RowText mcaRecordLogRows[] = {recordLogRow("QV MCA Record Log")};
constexpr RowText selRecordLogRows[] = {recordLogRow("QV SEL Record Log")};

}  // namespace

constinit ClassRows const mcaRecordLog{"NRX_MCARecordLogIndication", mcaRecordLogRows};
constinit ClassRows const selRecordLog{"NRX_SELRecordLogIndication", selRecordLogRows};

}  // namespace NRX::IndicationDBRows
