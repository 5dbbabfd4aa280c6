#include "listing/GridXlsx.h"

#include "core/Cp1252.h"
#include "core/Utf8Path.h"

#include <chrono>
#include <filesystem>
#include <xlsxwriter.h>

namespace orvalis {

namespace {

// Excel keeps number formats in their English form and shows them in the reader's own: this one is
// "R$ #.##0,00" on a Brazilian machine.
constexpr const char* kMoneyFormat = "[$R$-416] #,##0.00";
constexpr std::size_t kSheetNameLength = 31;

// Excel refuses sheet names longer than 31 characters or holding any of []:*?/\.
std::string SheetName(const std::string& cp1252) {
    std::string name;
    for (const char c : cp1252)
        if (std::string_view("[]:*?/\\").find(c) == std::string_view::npos) name.push_back(c);
    if (name.size() > kSheetNameLength) name.resize(kSheetNameLength);
    return name.empty() ? "Lista" : Cp1252ToUtf8(name);
}

// Moves the finished workbook to where the user chose, across volumes too.
bool MoveTo(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (error) {
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
        std::error_code ignored;
        std::filesystem::remove(from, ignored);
    }
    return !error;
}

} // namespace

bool WriteGridXlsx(const std::string& path, const GridContent& content, const std::string& sheet) {
    // The library opens its files by narrow names, read in the system's code page on Windows, where a
    // UTF-8 name beyond ASCII would come out garbled. So the workbook is written under a plain name in
    // the user's temporary folder (the library's scratch files go there too: its default, tmpfile(),
    // writes to the root of drive C: on Windows) and moved to the chosen name when complete, which also
    // leaves a file of that name whole until then.
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::filesystem::path written =
        folder /
        ("orvalis-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".xlsx");
    std::string scratch = folder.string();
    lxw_workbook_options options{};
    options.tmpdir = scratch.data();
    lxw_workbook* workbook = workbook_new_opt(written.string().c_str(), &options);
    if (!workbook) return false;
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, SheetName(sheet).c_str());
    lxw_format* title = workbook_add_format(workbook);
    format_set_bold(title);
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* dateTime = workbook_add_format(workbook);
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm:ss");
    lxw_format* time = workbook_add_format(workbook);
    format_set_num_format(time, "hh:mm:ss");
    lxw_format* money = workbook_add_format(workbook);
    format_set_num_format(money, kMoneyFormat);
    lxw_format* integer = workbook_add_format(workbook);
    format_set_num_format(integer, "0");
    const auto formatOf = [&](CellType type) -> lxw_format* {
        switch (type) {
        case CellType::Date:
            return date;
        case CellType::DateTime:
            return dateTime;
        case CellType::Time:
            return time;
        case CellType::Money:
            return money;
        case CellType::Integer:
            return integer;
        case CellType::Number:
        case CellType::Text:
            break;
        }
        return nullptr;
    };

    for (std::size_t c = 0; c < content.columns.size(); ++c) {
        const GridColumn& column = content.columns[c];
        const auto col = static_cast<lxw_col_t>(c);
        worksheet_set_column(worksheet, col, col, column.width + 1, nullptr);
        worksheet_write_string(worksheet, 0, col, Cp1252ToUtf8(column.title).c_str(), title);
    }
    worksheet_freeze_panes(worksheet, 1, 0);
    for (std::size_t r = 0; r < content.rows.size(); ++r) {
        const auto row = static_cast<lxw_row_t>(r + 1);
        const auto& cells = content.rows[r];
        for (std::size_t c = 0; c < content.columns.size() && c < cells.size(); ++c) {
            const GridCell& cell = cells[c];
            const auto col = static_cast<lxw_col_t>(c);
            const CellType type = content.columns[c].type;
            if (type != CellType::Text && cell.value)
                worksheet_write_number(worksheet, row, col, *cell.value, formatOf(type));
            else if (!cell.text.empty())
                worksheet_write_string(worksheet, row, col, Cp1252ToUtf8(cell.text).c_str(), nullptr);
        }
    }
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        std::error_code ignored;
        std::filesystem::remove(written, ignored);
        return false;
    }
    return MoveTo(written, PathFromUtf8(path));
}

} // namespace orvalis
