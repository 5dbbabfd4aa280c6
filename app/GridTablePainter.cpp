/*
 * Paints a GridLayout into a pixmap using the application palette, and supplies a QFont's metrics
 * as the TextMeasure the layout is computed with.
 */
#include "app/GridTablePainter.h"

#include "app/QtText.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

namespace orvalis {
namespace {

// Left and any value not listed fall through to AlignLeft.
Qt::Alignment ToQtAlignment(CellAlignment alignment) {
    switch (alignment) {
    case CellAlignment::Center:
        return Qt::AlignHCenter;
    case CellAlignment::Right:
        return Qt::AlignRight;
    case CellAlignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

} // namespace

int QtTextMeasure::TextWidth(std::string_view text) const {
    return metrics_.horizontalAdvance(ToQString(text));
}

int QtTextMeasure::LineHeight() const {
    return metrics_.height();
}

QPixmap PaintGridTable(const GridLayout& layout, const QFont& font) {
    QPixmap picture(layout.pictureWidth, layout.pictureHeight);
    // A zero or invalid size gives a null pixmap, which is returned unpainted.
    if (picture.isNull()) return picture;
    const QPalette palette = QGuiApplication::palette();
    // The grid lines are what the cells leave uncovered.
    picture.fill(palette.color(QPalette::Mid));
    QPainter painter(&picture);
    painter.setFont(font);
    for (const GridLayoutCell& cell : layout.cells) {
        const QRect rect(cell.x, cell.y, cell.width, cell.height);
        // Fixed cells take the button colours, every other cell the base colours.
        painter.fillRect(rect, palette.color(cell.fixed ? QPalette::Button : QPalette::Base));
        painter.setPen(palette.color(cell.fixed ? QPalette::ButtonText : QPalette::Text));
        // The margin is taken off all four sides, so text never touches the grid lines.
        const QRect textRect =
            rect.adjusted(kCellTextMargin, kCellTextMargin, -kCellTextMargin, -kCellTextMargin);
        // Saving and restoring keeps each cell's clip from narrowing the next cell's drawing.
        painter.save();
        painter.setClipRect(rect);
        // Top rather than centred: a text wrapped beyond the row's height keeps its first line whole.
        painter.drawText(textRect, ToQtAlignment(cell.alignment) | Qt::AlignTop | Qt::TextWordWrap,
                         ToQString(cell.text));
        painter.restore();
    }
    return picture;
}

} // namespace orvalis
