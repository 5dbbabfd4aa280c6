#include "views/clinical/GridLayout.h"

#include <algorithm>
#include <climits>

namespace orvalis {
namespace {

constexpr int kGridLines = 2;
constexpr int kPictureCut = 4;

// Widths come from any digits the text holds, so sums are taken wide and stop at the largest int.
int Clamped(long long value) {
    return static_cast<int>(std::clamp<long long>(value, 0, INT_MAX));
}

class CellBuilder {
public:
    explicit CellBuilder(const GridFormatTable& table)
        : table_(table), columnCount_(static_cast<int>(table.columns.size())),
          rowCount_(static_cast<int>(table.rows.size())), bodyStart_(table.titleRow ? 1 : 0) {}

    std::vector<GridLayoutCell> Build() {
        for (int r = 0; r < rowCount_; ++r) {
            if (r == bodyStart_) AddMergedColumns();
            AddRow(r);
        }
        std::sort(cells_.begin(), cells_.end(), [](const GridLayoutCell& a, const GridLayoutCell& b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        return std::move(cells_);
    }

private:
    bool InMergedColumn(int r, int c) const { return r >= bodyStart_ && Column(c).merged; }
    const GridFormatColumn& Column(int c) const { return table_.columns[static_cast<std::size_t>(c)]; }

    // A merged column is one cell from below the title row to the end, showing the text of its first
    // row: the merge is asked for while every cell of the column is still empty.
    void AddMergedColumns() {
        const auto& firstRow = table_.rows[static_cast<std::size_t>(bodyStart_)];
        for (int c = 0; c < columnCount_; ++c) {
            if (Column(c).merged)
                Add(bodyStart_, c, rowCount_ - bodyStart_, 1, firstRow.cells[static_cast<std::size_t>(c)]);
        }
    }

    // A spanning row joins the first run of free columns from column 1, so a merged column keeps its
    // one cell and the joined cell stops before it (or starts after it when it is column 1).
    void AddRow(int r) {
        const GridFormatRow& row = table_.rows[static_cast<std::size_t>(r)];
        bool joined = false;
        int c = 0;
        while (c < columnCount_) {
            if (InMergedColumn(r, c)) {
                ++c;
                continue;
            }
            int span = 1;
            std::string text = row.cells[static_cast<std::size_t>(c)];
            if (row.spanning && c > 0) {
                if (joined) {
                    text.clear(); // the row's fields after the second are not shown
                } else {
                    while (c + span < columnCount_ && !InMergedColumn(r, c + span))
                        ++span;
                    text = row.cells[1];
                    joined = true;
                }
            }
            Add(r, c, 1, span, std::move(text));
            c += span;
        }
    }

    void Add(int r, int c, int rowSpan, int columnSpan, std::string text) {
        GridLayoutCell cell;
        cell.row = r;
        cell.column = c;
        cell.rowSpan = rowSpan;
        cell.columnSpan = columnSpan;
        cell.text = std::move(text);
        cell.alignment = Column(c).alignment;
        cell.fixed = (table_.titleRow && r == 0) || (table_.fixedFirstColumn && c == 0);
        cells_.push_back(std::move(cell));
    }

    const GridFormatTable& table_;
    const int columnCount_;
    const int rowCount_;
    const int bodyStart_;
    std::vector<GridLayoutCell> cells_;
};

// A column whose field gives no width is as wide as the widest text standing in it alone, so that
// the table still shows everything its writer put in.
int WidthWithoutDigits(int c, const std::vector<GridLayoutCell>& cells, const TextMeasure& measure) {
    int widest = 0;
    for (const GridLayoutCell& cell : cells) {
        if (cell.column == c && cell.columnSpan == 1) widest = std::max(widest, measure.TextWidth(cell.text));
    }
    return widest + 2 * kCellTextMargin;
}

} // namespace

GridLayout LayOutGridTable(const GridFormatTable& table, const TextMeasure& measure) {
    GridLayout layout;
    layout.fixedFirstColumn = table.fixedFirstColumn;
    layout.cells = CellBuilder(table).Build();

    long long x = 0;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        const GridFormatColumn& format = table.columns[c];
        const int width =
            format.width ? *format.width : WidthWithoutDigits(static_cast<int>(c), layout.cells, measure);
        layout.columns.push_back({Clamped(x), width, format.alignment});
        x += static_cast<long long>(width) + kGridLines;
    }
    layout.width = Clamped(x);

    const int rowHeight = measure.LineHeight() + 2 * kCellTextMargin;
    long long y = 0;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        layout.rows.push_back({Clamped(y), rowHeight, table.titleRow && r == 0});
        y += static_cast<long long>(rowHeight) + kGridLines;
    }
    layout.height = Clamped(y);

    for (GridLayoutCell& cell : layout.cells) {
        const GridLayoutColumn& first = layout.columns[static_cast<std::size_t>(cell.column)];
        const GridLayoutColumn& last =
            layout.columns[static_cast<std::size_t>(cell.column + cell.columnSpan - 1)];
        const GridLayoutRow& top = layout.rows[static_cast<std::size_t>(cell.row)];
        const GridLayoutRow& bottom = layout.rows[static_cast<std::size_t>(cell.row + cell.rowSpan - 1)];
        cell.x = first.x;
        cell.y = top.y;
        cell.width = Clamped(static_cast<long long>(last.x) + last.width - first.x);
        cell.height = Clamped(static_cast<long long>(bottom.y) + bottom.height - top.y);
    }

    layout.pictureWidth = std::max(0, layout.width - kPictureCut);
    layout.pictureHeight = std::max(0, layout.height - kPictureCut);
    return layout;
}

} // namespace orvalis
