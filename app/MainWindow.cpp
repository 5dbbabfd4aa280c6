/*
 * Main MDI window driven by a TfrmPrincipal logic object. View factories are registered by name
 * and create child windows on request. The toolbar is built from the logic's action list, and each
 * button forwards to Execute; refresh() then copies the enabled, visible and pressed state back
 * and updates the status bar. setLogic must run before the window is first shown, because the
 * deferred start-up in showEvent uses logic_ unchecked. The hooks onStateShown, onChildCreated and
 * onDialogShown let other code follow state changes, new children and opened dialogs.
 */
#include "app/MainWindow.h"

#include "app/LoginDialog.h"
#include "app/OptionsDialog.h"
#include "app/QtText.h"
#include "app/ShortcutKeys.h"
#include "core/Cp1252.h"
#include "shell/TfrmPrincipal.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <stdexcept>

namespace orvalis {

namespace {

QMdiSubWindow* FindChildWindow(QMdiArea* mdi, std::string_view name) {
    // Names are compared with SameText1252 on each subwindow's object name, and the first match is
    // returned.
    for (QMdiSubWindow* w : mdi->subWindowList())
        if (SameText1252(FromQString(w->objectName()), name)) return w;
    return nullptr;
}

} // namespace

MainWindow::MainWindow(TdlgOpcoes& opcoes, Table& tbConta)
    : opcoes_(opcoes), tbConta_(tbConta), mdi_(new QMdiArea(this)), status_(new QLabel(this)) {
    setObjectName("frmPrincipal");
    setCentralWidget(mdi_);
    statusBar()->setObjectName("BarraStatus");
    statusBar()->addWidget(status_, 1);
    resize(1100, 720);
}

void MainWindow::setLogic(TfrmPrincipal& logic) {
    logic_ = &logic;
    setWindowTitle(ToQString(logic.Caption));
    // Factories registered before setLogic are announced here, and later ones in registerView, so
    // the order of the two calls does not matter.
    for (const auto& [name, factory] : factories_)
        logic.RegisterView(name);
    buildToolbar();
    refresh();
}

void MainWindow::registerView(const std::string& childName, ViewFactory factory) {
    factories_[childName] = std::move(factory);
    if (logic_) logic_->RegisterView(childName);
}

void MainWindow::buildToolbar() {
    auto* bar = addToolBar(QStringLiteral("Principal"));
    bar->setObjectName("Principal");
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(32, 32));
    auto* views = new QActionGroup(this);
    // ExclusiveOptional allows at most one view button to be checked, and also none.
    views->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const std::map<std::string, QStyle::StandardPixmap> pictures = {
        {"acLogin", QStyle::SP_DialogYesButton},
        {"acPaciente", QStyle::SP_FileDialogContentsView},
        {"acAgenda", QStyle::SP_FileDialogDetailedView},
        {"acTelefone", QStyle::SP_DirHomeIcon},
        {"acEspera", QStyle::SP_BrowserReload},
        {"acVisita", QStyle::SP_FileDialogListView},
        {"acMensagem", QStyle::SP_MessageBoxInformation},
        {"acBiblioteca", QStyle::SP_DirIcon},
        {"acMedicamento", QStyle::SP_DriveCDIcon},
        {"acFinanceiro", QStyle::SP_DriveHDIcon},
        {"acSMS", QStyle::SP_ArrowForward},
        {"acOpcao", QStyle::SP_FileDialogInfoView},
        {"acSair", QStyle::SP_DialogCloseButton},
        {"acSobre", QStyle::SP_MessageBoxQuestion},
    };
    for (const auto& a : logic_->actions) {
        // at() throws if the logic lists an action with no picture in the map.
        auto* action = new QAction(style()->standardIcon(pictures.at(a.name)), ToQString(a.caption), this);
        action->setObjectName(ToQString(a.name));
        actions_[a.name] = action;
        if (a.name == "acPaciente" || a.name == "acOpcao" || a.name == "acSair") bar->addSeparator();
        // Only actions with a button name become checkable and join the exclusive group.
        if (!a.button.empty()) {
            action->setCheckable(true);
            views->addAction(action);
        }
        // Every button sits on the bar; refresh() shows those the logic wants seen.
        if (a.name != "acSobre") bar->addAction(action);
        const std::string name = a.name;
        // The name is copied because `a` is a loop reference that the lambda would outlive.
        connect(action, &QAction::triggered, this, [this, name] { trigger(name); });
    }
    // The menu bar exists for its shortcuts but stays hidden.
    QMenu* arquivo = menuBar()->addMenu(QStringLiteral("Arquivo"));
    // at() requires acAgenda, acPaciente and acSobre to be among the logic's actions.
    arquivo->addAction(actions_.at("acAgenda"));
    arquivo->addAction(actions_.at("acPaciente"));
    menuBar()->addMenu(QStringLiteral("Ajuda"))->addAction(actions_.at("acSobre"));
    menuBar()->setVisible(false);
    AddShortcutKeys(*this, actions_);
}

void MainWindow::trigger(const std::string& actionName) {
    logic_->Execute(actionName);
    refresh();
}

void MainWindow::refresh() {
    if (!logic_) return;
    for (const auto& a : logic_->actions) {
        QAction* action = actions_.at(a.name);
        action->setEnabled(a.enabled);
        if (a.name != "acSobre") action->setVisible(a.buttonVisible);
        // A button is checked only when its non-empty button name equals pressedButton.
        if (action->isCheckable()) action->setChecked(!a.button.empty() && a.button == logic_->pressedButton);
    }
    status_->setText(ToQString(logic_->BarraStatus));
    // This hook fires on every refresh, not only when the account changes.
    if (onStateShown) onStateShown();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The guard makes the start-up run only on the first show.
    if (activated_) return;
    activated_ = true;
    // The start-up sequence runs once the window is on screen, so the login dialog has a parent to sit on.
    QTimer::singleShot(0, this, [this] {
        logic_->FormActivate();
        refresh();
    });
}

bool MainWindow::ShowChild(std::string_view name) {
    QMdiSubWindow* w = FindChildWindow(mdi_, name);
    if (!w) return false;
    // A minimized child is restored before it is activated.
    if (w->isMinimized()) w->showNormal();
    w->show();
    mdi_->setActiveSubWindow(w);
    return true;
}

void MainWindow::CreateChild(std::string_view name, bool maximized) {
    const auto factory = factories_.find(name);
    // An unregistered name throws instead of opening an empty child.
    if (factory == factories_.end())
        throw std::runtime_error("View " + std::string(name) + " is not available");
    QWidget* view = factory->second(mdi_);
    QMdiSubWindow* w = mdi_->addSubWindow(view);
    w->setObjectName(ToQString(name));
    // Closing deletes the subwindow and its view.
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (maximized)
        w->showMaximized();
    else
        w->show();
    // The hook runs after the child is shown, so a saved geometry it applies replaces the default
    // placement.
    if (onChildCreated) onChildCreated(w, std::string(name));
}

void MainWindow::CloseAllChildren() {
    mdi_->closeAllSubWindows();
}

void MainWindow::SetDrawingSuspended(bool suspended) {
    // Turning updates off stops all painting of the window until they are turned back on.
    setUpdatesEnabled(!suspended);
}

bool MainWindow::ShowLoginDialog(TdlgLogin& dialog) {
    LoginDialog window(dialog, this);
    // In auto-confirm mode the dialog is shown without exec(), and true is returned whatever the
    // logic decided.
    if (autoConfirmLogin) { // the tour: show the dialog as it opens, then confirm what it holds
        window.show();
        if (onDialogShown) onDialogShown(&window);
        window.confirm();
        return true;
    }
    // The timer fires once exec()'s loop has started, so the hook sees the dialog open. Using
    // &window as the context cancels the timer if the dialog is gone.
    if (onDialogShown) QTimer::singleShot(0, &window, [this, &window] { onDialogShown(&window); });
    return window.exec() == QDialog::Accepted;
}

bool MainWindow::ShowOptionsDialog() {
    OptionsDialog window(opcoes_, tbConta_, this);
    if (onDialogShown) QTimer::singleShot(0, &window, [this, &window] { onDialogShown(&window); });
    return window.exec() == QDialog::Accepted;
}

void MainWindow::CloseMainWindow() {
    close();
}

} // namespace orvalis
