/*
 * Saves and restores window layouts per account through LayoutMemory. That covers the main
 * window's geometry, each MDI child's geometry, grid column widths and order, and a few chosen
 * combo or tab entries. LayoutKeeper restores through MainWindow's onStateShown and onChildCreated
 * hooks, and saves on Close events filtered from the main window and each child. The memory comes
 * fresh from the Memory callback each time and is empty before a login. Each child keeps a copy of
 * the memory from when it opened, so it saves into that account even after the login changes.
 */
#include "app/LayoutKeeper.h"

#include "app/MainWindow.h"
#include "app/QtText.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTableView>

namespace orvalis {

namespace {

// The choices worth keeping: which agenda, which waiting list, which finance page.
constexpr const char* kChoices[] = {"cmAgendaAtual", "cmMedico", "PageVisao"};

// The order x, y, width, height must match ToRect's reading.
std::vector<int> Geometry(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

QRect ToRect(const std::vector<int>& g) {
    return QRect(g[0], g[1], g[2], g[3]);
}

// Prefix "frmAgenda", widget "cmAgendaAtual" and an empty what give "frmAgenda.cmAgendaAtual",
// with no trailing dot; "Larguras" would add ".Larguras".
std::string Key(const std::string& prefix, const QObject* widget, const char* what) {
    return prefix + "." + FromQString(widget->objectName()) + (what[0] ? "." : "") + what;
}

// Only the waiting list's doctor is a list chosen: the visits' is a filter of the day.
bool KeepsChoice(const std::string& prefix, const QObject* widget) {
    const QString name = widget->objectName();
    // cmMedico is kept only under the "frmEspera" prefix and is skipped under every other prefix.
    if (name == "cmMedico") return prefix == "frmEspera";
    return std::any_of(std::begin(kChoices), std::end(kChoices), [&](const char* c) { return name == c; });
}

} // namespace

void SaveWidgets(const LayoutMemory& memory, const std::string& prefix, QWidget* root) {
    for (const QTableView* grid : root->findChildren<QTableView*>()) {
        // Unnamed grids are skipped, because the key is built from the object name.
        if (grid->objectName().isEmpty()) continue;
        const QHeaderView* header = grid->horizontalHeader();
        std::vector<int> widths, order;
        for (int i = 0; i < header->count(); ++i) {
            widths.push_back(std::max(1, header->sectionSize(i)));
            // The order stores the logical column at each visual position. If column 2 was dragged
            // to the front, it reads {2, 0, 1}.
            order.push_back(header->logicalIndex(i));
        }
        memory.setNumbers(Key(prefix, grid, "Larguras"), widths);
        memory.setNumbers(Key(prefix, grid, "Ordem"), order);
    }
    for (const QComboBox* box : root->findChildren<QComboBox*>())
        if (KeepsChoice(prefix, box) && box->currentIndex() >= 0)
            memory.setChoice(Key(prefix, box, ""), FromQString(box->currentText()));
    for (const QTabWidget* tabs : root->findChildren<QTabWidget*>())
        if (KeepsChoice(prefix, tabs) && tabs->currentIndex() >= 0)
            memory.setChoice(Key(prefix, tabs, ""), FromQString(tabs->tabText(tabs->currentIndex())));
}

void RestoreWidgets(const LayoutMemory& memory, const std::string& prefix, QWidget* root) {
    // Choices first: a new agenda or page rebuilds the grids.
    for (QComboBox* box : root->findChildren<QComboBox*>()) {
        if (!KeepsChoice(prefix, box)) continue;
        const std::optional<std::string> chosen = memory.choice(Key(prefix, box, ""));
        // When the key is missing or the text is no longer listed, the index is -1 and the box
        // stays as it is.
        const int index = chosen ? box->findText(ToQString(*chosen)) : -1;
        if (index < 0 || index == box->currentIndex()) continue;
        box->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated, so handlers connected only to the user's
        // choice would miss the restore.
        emit box->activated(index); // as if the user chose it, so the window follows
    }
    for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
        if (!KeepsChoice(prefix, tabs)) continue;
        const std::optional<std::string> chosen = memory.choice(Key(prefix, tabs, ""));
        for (int i = 0; chosen && i < tabs->count(); ++i)
            if (FromQString(tabs->tabText(i)) == *chosen) tabs->setCurrentIndex(i);
    }
    for (QTableView* grid : root->findChildren<QTableView*>()) {
        if (grid->objectName().isEmpty()) continue;
        QHeaderView* header = grid->horizontalHeader();
        const auto count = static_cast<std::size_t>(header->count());
        // The current column count is passed in. When nothing valid comes back, the widths stay as
        // they are.
        if (const auto widths = memory.columnWidths(Key(prefix, grid, "Larguras"), count))
            for (std::size_t i = 0; i < count; ++i)
                header->resizeSection(static_cast<int>(i), (*widths)[i]);
        if (const auto order = memory.columnOrder(Key(prefix, grid, "Ordem"), count))
            for (int visual = 0; visual < static_cast<int>(count); ++visual)
                header->moveSection(header->visualIndex((*order)[static_cast<std::size_t>(visual)]), visual);
    }
}

LayoutKeeper::LayoutKeeper(MainWindow& window, Memory memory)
    : QObject(&window), window_(window), memory_(std::move(memory)) {
    // The filter on the main window catches its own Close, which saves the main geometry.
    window_.installEventFilter(this);
    window_.onStateShown = [this] { accountShown(); };
    window_.onChildCreated = [this](QMdiSubWindow* child, const std::string& name) {
        childCreated(child, name);
    };
}

void LayoutKeeper::accountShown() {
    const std::optional<LayoutMemory> memory = memory_();
    // refresh() calls this hook on every update. Applying geometry only when the account changes
    // keeps later refreshes from undoing the user's moves.
    if (!memory || memory->section() == section_) return;
    section_ = memory->section();
    if (const auto g = memory->geometry("Principal")) window_.setGeometry(ToRect(*g));
}

void LayoutKeeper::childCreated(QMdiSubWindow* child, const std::string& name) {
    child->installEventFilter(this);
    const std::optional<LayoutMemory> memory = memory_();
    if (!memory) return;
    // A copy is kept, so this child saves into the account it opened under.
    children_.insert_or_assign(child, *memory);
    // Erasing on destroyed keeps closed children from being looked up. The key is a QObject*
    // because destroyed passes a QObject.
    connect(child, &QObject::destroyed, this, [this](QObject* gone) { children_.erase(gone); });
    // A maximized child fills the area, so stored geometry is applied only when it is not
    // maximized.
    if (!child->isMaximized())
        if (const auto g = memory->geometry(name)) child->setGeometry(ToRect(*g));
    if (child->widget()) RestoreWidgets(*memory, name, child->widget());
}

void LayoutKeeper::saveChild(QMdiSubWindow* child) {
    const auto found = children_.find(child);
    if (found == children_.end()) return;
    const LayoutMemory& memory = found->second;
    const std::string name = FromQString(child->objectName());
    // Geometry is saved only in the normal state, so a maximized or minimized size never
    // overwrites it.
    if (!child->isMaximized() && !child->isMinimized()) memory.setNumbers(name, Geometry(child->geometry()));
    if (child->widget()) SaveWidgets(memory, name, child->widget());
}

bool LayoutKeeper::eventFilter(QObject* watched, QEvent* event) {
    // The filter always returns false, so the close itself always proceeds.
    if (event->type() != QEvent::Close) return false;
    if (auto* child = qobject_cast<QMdiSubWindow*>(watched)) {
        saveChild(child);
    } else if (watched == &window_) {
        const std::optional<LayoutMemory> memory = memory_();
        if (memory && !window_.isMaximized() && !window_.isMinimized())
            memory->setNumbers("Principal", Geometry(window_.geometry()));
        // Closing the main window saves every open child as well.
        for (QMdiSubWindow* open : window_.mdi()->subWindowList())
            saveChild(open);
    }
    return false;
}

} // namespace orvalis
