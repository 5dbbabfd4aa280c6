#pragma once

#include "views/clinical/GridLayout.h"
#include "views/clinical/TextMeasure.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace orvalis {

class Table;

// The attribute sheet of the selected history entry (gridAtributo): a string grid of five columns,
// row 0 holding the titles. Column 2 shows a mark, columns 3 and 4 are hidden and keep the flags and
// the attached image names for the attachment viewer.
struct AttributeSheet {
    enum Column { Atributo = 0, Valor = 1, Marca = 2, Flags = 3, Imagens = 4 };
    static constexpr std::array<int, 5> kColumnWidths = {180, 485, 16, 0, 0};
    static constexpr std::array<bool, 5> kColumnVisible = {true, true, true, false, false};

    enum class Mark { Texto = 0, Imagens = 1 };

    struct Row {
        std::array<std::string, 5> cells{};
        std::optional<Mark> mark{};
        // A table value, drawn as a picture centred in the Valor cell.
        std::optional<GridLayout> table{};
        // Pixels; none when the row is fitted to its wrapped text.
        std::optional<int> height{};
    };

    std::vector<Row> rows;
    bool fixedTitleRow = false;
    // The row the attachment viewer acts on; 0 is the title row.
    int selectedRow = 0;
    // Changes whenever the rows are rebuilt, so a view redraws only then.
    unsigned revision = 0;
};

// The sheet with only its title row; the title cell of the mark column shows the text mark.
AttributeSheet::Row AttributeSheetTitleRow();

// Rebuilds the sheet from the attributes the table shows (those of the selected entry, in position
// order). Table values are laid out with the grid's font metrics.
void BuildAttributeSheet(AttributeSheet& sheet, Table& tbAtributo, const TextMeasure& measure);

} // namespace orvalis
