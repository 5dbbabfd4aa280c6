#include "app/ColumnFitter.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace orvalis {

namespace {

// A value wider than this many characters is left to the grid's ellipsis rather than take the room of
// the other columns.
constexpr int kMostCharacters = 40;

} // namespace

ColumnFitter::ColumnFitter(QTableView* grid, int elasticColumn)
    : QObject(grid), grid_(grid), viewport_(grid->viewport()), elastic_(elasticColumn) {
    QHeaderView* header = grid->horizontalHeader();
    for (int c = 0; c < header->count(); ++c)
        least_.push_back(header->sectionSize(c));
    QAbstractItemModel* model = grid->model();
    connect(model, &QAbstractItemModel::modelReset, this, &ColumnFitter::refitLater);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ColumnFitter::refitLater);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ColumnFitter::refitLater);
    connect(model, &QAbstractItemModel::dataChanged, this, &ColumnFitter::refitLater);
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (!fitting_ && column >= 0 && static_cast<std::size_t>(column) < least_.size() &&
            column != elastic_)
            least_[static_cast<std::size_t>(column)] = size;
    });
    viewport_->installEventFilter(this);
    refit();
}

bool ColumnFitter::eventFilter(QObject* watched, QEvent* event) {
    // The viewport as kept: while the grid is being destroyed its events still come, and the grid may no
    // longer be asked for anything.
    if (watched == viewport_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) refit();
    return QObject::eventFilter(watched, event);
}

void ColumnFitter::refitLater() {
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            pending_ = false;
            refit();
        },
        Qt::QueuedConnection);
}

void ColumnFitter::refit() {
    if (fitting_) return;
    QHeaderView* header = grid_->horizontalHeader();
    const int count = std::min<int>(header->count(), static_cast<int>(least_.size()));
    const int cap = kMostCharacters * grid_->fontMetrics().averageCharWidth();
    std::vector<int> widths(static_cast<std::size_t>(count), 0);
    std::vector<int> wanted(static_cast<std::size_t>(count), 0);
    int used = 0;
    for (int c = 0; c < count; ++c) {
        const auto i = static_cast<std::size_t>(c);
        if (header->isSectionHidden(c)) continue;
        if (header->sectionResizeMode(c) != QHeaderView::Interactive) {
            used += header->sectionSize(c); // sized by the header itself
            continue;
        }
        widths[i] = std::max(least_[i], header->sectionSizeHint(c)); // the title whole, always
        wanted[i] =
            std::max(widths[i], std::min(static_cast<const QAbstractItemView*>(grid_)->sizeHintForColumn(c),
                                         std::max(cap, least_[i])));
        used += widths[i];
    }
    // Room left for the values, column by column, the elastic column last.
    int spare = grid_->viewport()->width() - used;
    for (int c = 0; c < count && spare > 0; ++c) {
        const auto i = static_cast<std::size_t>(c);
        if (c == elastic_) continue;
        const int more = std::min(spare, wanted[i] - widths[i]);
        if (more > 0) {
            widths[i] += more;
            spare -= more;
        }
    }
    if (elastic_ >= 0 && elastic_ < count && widths[static_cast<std::size_t>(elastic_)] > 0)
        widths[static_cast<std::size_t>(elastic_)] += std::max(spare, 0);
    fitting_ = true;
    for (int c = 0; c < count; ++c)
        if (widths[static_cast<std::size_t>(c)] > 0 &&
            header->sectionSize(c) != widths[static_cast<std::size_t>(c)])
            header->resizeSection(c, widths[static_cast<std::size_t>(c)]);
    fitting_ = false;
}

} // namespace orvalis
