#include "remote/ResultTableText.h"

#include "core/ConversionError.h"
#include "core/DateRoutines.h"
#include "data/FieldConversion.h"
#include "data/Table.h"
#include "data/TableLoader.h"
#include "remote/ResultHeader.h"
#include "remote/ResultLineScanner.h"
#include "remote/ResultValueText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace orvalis {

namespace {

constexpr std::size_t kNoField = SIZE_MAX;

// Where the values of one header column go.
struct ColumnPlan {
    std::size_t field = kNoField;
    bool dateColumn = false;  // the header names the column DATE
    bool stringField = false; // the receiving field keeps dates as yyyymmdd text
};

// Keeps the table's screen controls quiet while it loads, whatever happens.
class ControlsSuspended {
public:
    explicit ControlsSuspended(Table& table) : table_(table) { table_.disableControls(); }
    ~ControlsSuspended() { table_.enableControls(); }
    ControlsSuspended(const ControlsSuspended&) = delete;
    ControlsSuspended& operator=(const ControlsSuspended&) = delete;

private:
    Table& table_;
};

// Stores the values the scanner finds into the table, column by column.
class RowStore {
public:
    RowStore(const std::vector<ColumnPlan>& plans, TableLoader& loader) : plans_(plans), loader_(loader) {}

    void value(std::size_t column, std::string_view raw, unsigned marks) {
        if (column >= plans_.size()) return; // beyond the header
        const ColumnPlan& plan = plans_[column];
        if (plan.field == kNoField) return;
        if (marks == resultlines::kPlainAscii && !plan.dateColumn) {
            loader_.store(plan.field, raw);
        } else {
            storeDecodedOrDate(plan,
                               marks == resultlines::kPlainAscii
                                   ? raw
                                   : DecodeResultValue(raw, (marks & resultlines::kHighBytes) != 0,
                                                       (marks & resultlines::kEscapeStart) != 0, scratch_));
        }
    }

    void endRow(std::size_t values) {
        for (std::size_t k = values; k < plans_.size(); ++k)
            value(k, {}, resultlines::kPlainAscii); // a short row's missing values are empty
        loader_.endRow();
    }

private:
    void storeDecodedOrDate(const ColumnPlan& plan, std::string_view text) {
        if (!plan.dateColumn) {
            loader_.store(plan.field, text);
            return;
        }
        // Dates are short: a plain search beats a call to memchr.
        const auto blank = std::find(text.begin(), text.end(), ' ');
        storeDate(plan, text.substr(0, static_cast<std::size_t>(blank - text.begin())));
    }

    // A date column's value, cut before any time: as yyyymmdd in a string field, in another field as
    // it is, except the zero date "01/01/0001", which is no date.
    void storeDate(const ColumnPlan& plan, std::string_view date) {
        if (!plan.stringField) {
            loader_.store(plan.field, date == "01/01/0001" ? std::string_view() : date);
            return;
        }
        if (date.empty()) return; // no date to rewrite: the field stays empty
        DateTime exists;
        if (TryParsePlainDate(date, exists)) { // the general routine would give these same digits
            const std::array<char, 8> ymd = {date[6], date[7], date[8], date[9],
                                             date[3], date[4], date[0], date[1]};
            loader_.store(plan.field, std::string_view(ymd.data(), ymd.size()));
            return;
        }
        try {
            loader_.store(plan.field, DmyToYmd(NormalizeDate(date)));
        } catch (const ConversionError&) {
            // not a d/m/y date: the field stays empty
        }
    }

    const std::vector<ColumnPlan>& plans_;
    TableLoader& loader_;
    std::string scratch_;
};

// The header line and where the rows begin: after CR LF, LF or CR.
std::string_view SplitHeader(std::string_view text, std::string_view& rows) {
    const std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
        rows = {};
        return text;
    }
    const bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    rows = text.substr(end + (crLf ? 2 : 1));
    return text.substr(0, end);
}

// Reads the header's columns, defining a field for each described one when the fields are rebuilt.
// A size that is not an integer stops it with the fields before it defined.
std::vector<ResultColumn> ReadHeader(std::string_view header, Table& table, bool defineFields) {
    std::vector<ResultColumn> columns;
    for (std::size_t start = 0;;) {
        const std::size_t bar = header.find('|', start);
        columns.push_back(ReadResultColumn(header.substr(start, bar - start)));
        const ResultColumn& column = columns.back();
        // A name the table already has, or none at all, defines no second field: its values go to
        // the field of that name, as in a table with declared fields.
        if (defineFields && column.described && !column.name.empty() &&
            table.findField(column.name) == nullptr)
            table.addField(ResultFieldDef(column));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return columns;
}

std::vector<ColumnPlan> PlanColumns(const std::vector<ResultColumn>& columns, Table& table) {
    std::vector<ColumnPlan> plans(columns.size());
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (!columns[k].described) continue;
        const Field* field = table.findField(columns[k].name);
        if (field == nullptr) continue;
        plans[k].field = field->index();
        plans[k].dateColumn = columns[k].typeName == "DATE";
        plans[k].stringField = IsSizedText(field->type());
    }
    return plans;
}

} // namespace

std::string AnswerText(const ClasseResultado& result) {
    switch (result.TipoResultado) {
    case 0:
        return result.Resultado;
    case 1: {
        const std::string& bytes = result.ResultadoByteArray;
        std::string text;
        text.reserve(bytes.size());
        for (std::size_t start = 0; start < bytes.size();) {
            const void* zero = std::memchr(bytes.data() + start, '\0', bytes.size() - start);
            const std::size_t end =
                zero == nullptr ? bytes.size()
                                : static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.data());
            text.append(bytes, start, end - start);
            start = end + 1;
        }
        return text;
    }
    default:
        return {};
    }
}

void DecodeResultTable(std::string_view text, Table& table, ResultLoadMode mode) {
    if (mode.rebuildFields) {
        table.clearFields();
    } else if (mode.emptyOnly) {
        table.emptyTable();
    }
    if (text.empty()) return;
    std::string_view rows;
    const std::string_view header = SplitHeader(text, rows);
    const std::vector<ResultColumn> columns = ReadHeader(header, table, mode.rebuildFields);
    table.open();
    const ControlsSuspended quiet(table);
    const std::vector<ColumnPlan> plans = PlanColumns(columns, table);
    TableLoader loader(table, resultlines::EstimateLines(rows));
    RowStore store(plans, loader);
    resultlines::ScanRows(rows, store);
    loader.finish();
    table.refresh();
}

} // namespace orvalis
