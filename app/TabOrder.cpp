#include "TabOrder.h"

#include <QApplication>
#include <QEvent>
#include <QRect>
#include <QStackedWidget>
#include <QWidget>
#include <algorithm>
#include <utility>
#include <vector>

namespace orvalis {
namespace {

struct Field {
    QWidget* widget;
    QRect place;
};

// The fields Tab stops at: the inner part of a compound field (the line edit of a date box) hands its
// focus to the field and is not one of its own. Hidden ones have no place yet.
std::vector<Field> FieldsOf(QWidget* window) {
    std::vector<Field> fields;
    for (QWidget* w : window->findChildren<QWidget*>())
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && !w->isWindow() && w->isVisibleTo(window))
            fields.push_back({w, QRect(w->mapTo(window, QPoint(0, 0)), w->size())});
    return fields;
}

class TabOrderFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->property(kOrdered).toBool()) return false;
        // A page of a tab box is placed when first shown: its window is ordered again.
        QWidget* window =
            qobject_cast<QStackedWidget*>(widget->parentWidget()) ? NamedAncestor(widget) : widget;
        if (!window || !Named(window)) return false;
        widget->setProperty(kOrdered, true);
        OrderTabsByPlace(window);
        return false;
    }

private:
    static bool Named(const QWidget* w) {
        const QString name = w->objectName();
        return name.startsWith(QLatin1String("frm")) || name.startsWith(QLatin1String("dlg"));
    }
    static QWidget* NamedAncestor(QWidget* w) {
        while (w && !Named(w))
            w = w->isWindow() ? nullptr : w->parentWidget();
        return w;
    }

    static constexpr const char* kOrdered = "orvalisTabOrder";
};

// Whether a field at `b` is read before one at `a`: wholly above it, or beside it on the left.
bool ReadBefore(const QRect& b, const QRect& a) {
    if (b.bottom() < a.top()) return true;
    const bool besides = b.top() <= a.bottom() && a.top() <= b.bottom();
    return besides && b.right() < a.left();
}

bool NearerTopLeft(const Field& x, const Field& y) {
    return std::pair(x.place.top(), x.place.left()) < std::pair(y.place.top(), y.place.left());
}

} // namespace

void OrderTabsByPlace(QWidget* window) {
    std::vector<Field> left = FieldsOf(window);
    std::vector<QWidget*> order;
    while (!left.empty()) {
        // The next field is one that nothing left is read before; if the places form a circle, the
        // topmost, leftmost field breaks it.
        auto next = left.end();
        for (auto c = left.begin(); c != left.end(); ++c) {
            const bool free = std::none_of(left.begin(), left.end(),
                                           [&](const Field& o) { return ReadBefore(o.place, c->place); });
            if (free && (next == left.end() || NearerTopLeft(*c, *next))) next = c;
        }
        if (next == left.end()) next = std::min_element(left.begin(), left.end(), NearerTopLeft);
        order.push_back(next->widget);
        left.erase(next);
    }
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void InstallTabOrderByPlace(QObject* owner) {
    qApp->installEventFilter(new TabOrderFilter(owner));
}

} // namespace orvalis
