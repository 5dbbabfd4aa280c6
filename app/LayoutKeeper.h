#pragma once

#include "shell/LayoutMemory.h"

#include <QObject>
#include <functional>
#include <map>
#include <optional>
#include <string>

class QMdiSubWindow;
class QWidget;

namespace orvalis {

class MainWindow;

// Brings the windows back as the user left them, and keeps them as they close: the main window's and
// each child window's place and size, each grid's column widths and order, the chosen agenda, waiting
// list and finance page. Per account: nothing is read or kept before a login.
class LayoutKeeper : public QObject {
    Q_OBJECT
public:
    using Memory = std::function<std::optional<LayoutMemory>()>;

    LayoutKeeper(MainWindow& window, Memory memory);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void accountShown();
    void childCreated(QMdiSubWindow* child, const std::string& name);
    void saveChild(QMdiSubWindow* child);

    MainWindow& window_;
    Memory memory_;
    std::string section_; // the account whose layout the main window shows
    // Each open child window's account: a new login closes the windows of the one before after the
    // account has changed.
    std::map<const QObject*, LayoutMemory> children_;
};

// The grids and choices inside `root`, kept under keys that begin with `prefix` ("frmAgenda").
void SaveWidgets(const LayoutMemory& memory, const std::string& prefix, QWidget* root);
// Puts back what SaveWidgets kept; what is missing or damaged stays as it is.
void RestoreWidgets(const LayoutMemory& memory, const std::string& prefix, QWidget* root);

} // namespace orvalis
