#pragma once

#include "shell/ViewHost.h"

#include <QMainWindow>
#include <functional>
#include <map>
#include <string>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;

namespace orvalis {

class TfrmPrincipal;
class TdlgOpcoes;
class Table;

// The multiple-document main window: toolbar "Principal", status bar, the views as child windows. It
// draws TfrmPrincipal's state and is its ViewHost.
class MainWindow : public QMainWindow, public ViewHost {
    Q_OBJECT
public:
    using ViewFactory = std::function<QWidget*(QWidget* parent)>;

    MainWindow(TdlgOpcoes& opcoes, Table& tbConta);
    // The logic is created after the window (it needs the window as its host).
    void setLogic(TfrmPrincipal& logic);
    // A view built so far: its action can be enabled from now on.
    void registerView(const std::string& childName, ViewFactory factory);

    // Runs an action as the toolbar does, then shows the new state.
    void trigger(const std::string& actionName);
    QAction* qaction(const std::string& actionName) const { return actions_.at(actionName); }
    QMdiArea* mdi() const { return mdi_; }
    // Re-reads the logic's state: enabled actions, pressed button, status text.
    void refresh();
    // When set, the login dialog is confirmed as it opens (the screenshot tour).
    bool autoConfirmLogin = false;
    // Called with each dialog just before it runs, for the tour's pictures.
    std::function<void(QWidget*)> onDialogShown;
    // Called after each refresh, and with each child window just created (the remembered layout).
    std::function<void()> onStateShown;
    std::function<void(QMdiSubWindow*, const std::string&)> onChildCreated;

    // ViewHost
    bool ShowChild(std::string_view name) override;
    void CreateChild(std::string_view name, bool maximized) override;
    void CloseAllChildren() override;
    void SetDrawingSuspended(bool suspended) override;
    bool ShowLoginDialog(TdlgLogin& dialog) override;
    bool ShowOptionsDialog() override;
    void CloseMainWindow() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildToolbar();

    TdlgOpcoes& opcoes_;
    Table& tbConta_;
    TfrmPrincipal* logic_ = nullptr;
    QMdiArea* mdi_;
    QLabel* status_;
    std::map<std::string, QAction*> actions_;
    std::map<std::string, ViewFactory, std::less<>> factories_;
    bool activated_ = false;
};

} // namespace orvalis
