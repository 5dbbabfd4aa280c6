/*
 * Paints the two 16 by 16 marks at run time with QPainter on transparent pixmaps: a white page
 * with blue text lines, and a framed sky with a sun and green hills. AttachmentMarkIcon picks the
 * page for Texto and the landscape for every other mark.
 */
#include "app/AttachmentMarks.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orvalis {

namespace {

constexpr int kSize = 16;

QPixmap TextPage() {
    QPixmap pixmap(kSize, kSize);
    // Filled transparent first so the parts left unpainted show whatever lies behind the icon.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(70, 70, 70));
    p.setBrush(Qt::white);
    p.drawRect(2, 1, 11, 13);
    p.setPen(QColor(40, 90, 170));
    for (int y = 4; y <= 11; y += 2)
        p.drawLine(4, y, y == 11 ? 8 : 11, y);
    return pixmap;
}

QPixmap Landscape() {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(70, 70, 70));
    p.setBrush(QColor(200, 225, 250));
    // Half-pixel offsets with antialiasing keep the one-pixel frame sharp instead of blurred
    // across two pixels.
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 190, 40));
    p.drawEllipse(QPointF(10.5, 6), 1.8, 1.8);
    QPainterPath hill;
    hill.moveTo(2, 13);
    hill.lineTo(6, 7);
    hill.lineTo(9, 11);
    hill.lineTo(11, 9);
    hill.lineTo(14, 13);
    hill.closeSubpath();
    p.setBrush(QColor(60, 140, 70));
    p.drawPath(hill);
    return pixmap;
}

} // namespace

QIcon AttachmentMarkIcon(AttributeSheet::Mark mark) {
    return QIcon(mark == AttributeSheet::Mark::Texto ? TextPage() : Landscape());
}

} // namespace orvalis
