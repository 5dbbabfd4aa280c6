#pragma once

#include "views/clinical/GridLayout.h"
#include "views/clinical/TextMeasure.h"

#include <QFontMetrics>
#include <QPixmap>

namespace orvalis {

// The grid's font metrics for the layout.
class QtTextMeasure : public TextMeasure {
public:
    explicit QtTextMeasure(const QFont& font) : metrics_(font) {}
    int TextWidth(std::string_view text) const override;
    int LineHeight() const override;

private:
    QFontMetrics metrics_;
};

// The laid-out table as the picture put into a Valor cell, exactly the layout's picture size:
// grid lines, title cells in the button colour, each cell's text wrapped inside its rectangle.
QPixmap PaintGridTable(const GridLayout& layout, const QFont& font);

} // namespace orvalis
