/*
 * Draws the six status pictures once, on the first call to StatusPicture, and from then on hands
 * out copies from a function-local array. Draw paints one picture per index on a transparent
 * 16-by-16 pixmap. Indexes 0 to 4 are a coloured disc with a white mark, and index 5 is a hatched
 * square. The cache is filled by calling Draw for indexes 0 to 5 in order.
 */
#include "app/StatusPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <array>

namespace orvalis {

namespace {

constexpr int kSize = 16;

// Returns a null pixmap for any index outside 0 to 5.
QPixmap Draw(int index) {
    QPixmap pixmap(kSize, kSize);
    // The transparent fill lets the corners outside the disc show the background the picture is
    // drawn on.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The disc spans pixels 1 to 15 on each axis, which leaves a one-pixel margin so the
    // antialiased edge is not cut off.
    const QRectF disc(1, 1, kSize - 2, kSize - 2);
    QPen mark(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (index) {
    case 0: // attended: a check mark on green
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(46, 139, 87));
        p.drawEllipse(disc);
        p.setPen(mark);
        p.drawPolyline(QPolygonF({{4.5, 8.5}, {7, 11}, {11.5, 5}}));
        break;
    case 1: // cancelled: a cross on red
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 40, 40));
        p.drawEllipse(disc);
        p.setPen(mark);
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
        break;
    case 2: // a clock on blue
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 100, 200));
        p.drawEllipse(disc);
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 8), QPointF(8, 4));
        p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
        break;
    case 3: // a bar on grey
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(128, 128, 128));
        p.drawEllipse(disc);
        p.setPen(mark);
        p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
        break;
    case 4: { // an arrow on purple
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(130, 60, 170));
        p.drawEllipse(disc);
        p.setPen(mark);
        p.drawLine(QPointF(4, 8), QPointF(11, 8));
        p.drawPolyline(QPolygonF({{8.5, 5}, {11.5, 8}, {8.5, 11}}));
        break;
    }
    case 5: { // blocked: a hatched square
        const QRectF square(1.5, 1.5, kSize - 3, kSize - 3);
        p.setPen(QPen(QColor(60, 60, 60), 1.2));
        p.setBrush(QColor(250, 220, 120));
        p.drawRect(square);
        QPainterPath clip;
        clip.addRect(square);
        // The hatch lines run past the square on purpose, and the clip keeps them inside it.
        p.setClipPath(clip);
        p.setPen(QPen(QColor(60, 60, 60), 1.2));
        // x steps through -16, -12 and so on up to 12. Each line rises at 45 degrees from (x, 16)
        // to (x + 16, 0). Starting left of the picture covers its lower-left corner, and the lines
        // are 4 pixels apart.
        for (int x = -kSize; x < kSize; x += 4)
            p.drawLine(QPointF(x, kSize), QPointF(x + kSize, 0));
        break;
    }
    default:
        return {};
    }
    return pixmap;
}

} // namespace

QPixmap StatusPicture(int index) {
    // The lambda runs only on the first call, as a function-local static's initialiser. Later
    // calls return copies of the cached pixmaps.
    static const std::array<QPixmap, 6> pictures = [] {
        std::array<QPixmap, 6> out;
        for (int i = 0; i < 6; ++i)
            out[static_cast<std::size_t>(i)] = Draw(i);
        return out;
    }();
    // Indexes out of range give a null pixmap, the same as Draw's default.
    if (index < 0 || index >= static_cast<int>(pictures.size())) return {};
    return pictures[static_cast<std::size_t>(index)];
}

} // namespace orvalis
