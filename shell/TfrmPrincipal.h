#pragma once

#include "core/Ui.h"
#include "remote/Arquivo.h"
#include "shell/RealizarLogin.h"
#include "shell/ViewHost.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvalis {

class TdlgOpcoes;

// The main window: the start-up sequence, the toolbar actions, the rights that enable the views, and
// each view opened at most once.
class TfrmPrincipal : public LoginHost {
public:
    // The site of the service, shown in the caption.
    static constexpr const char* kSite = "https://orvalis.example";

    struct Action {
        std::string name;    // acPaciente, ...
        std::string caption; // "Pacientes", ...
        std::string child;   // the view's child window name; "" for actions that open none
        std::string button;  // the toolbar button, cmPaciente, ...; "" when the action has none
        bool enabled = false;
        bool buttonVisible = true;
    };

    TfrmPrincipal(TdmArquivo& dm, LoginState& login, Ui& ui, ViewHost& host, TdlgOpcoes& opcoes,
                  std::string folder);

    std::string Caption;
    std::string BarraStatus;
    // The toolbar's actions in button order, then acSobre (on no bar).
    std::vector<Action> actions;
    // The pressed view button of the group, "" when none.
    std::string pressedButton;

    Action& action(std::string_view name);
    // Views are built one by one; an action whose view does not exist yet stays disabled.
    void RegisterView(std::string_view childName) { views_.emplace_back(childName); }
    bool HasView(std::string_view childName) const;

    // The start-up sequence, run on the first activation only.
    void FormActivate();
    // Runs an action as its button or menu item would.
    void Execute(std::string_view actionName);

    void AbrirView(std::string_view childName, bool suspendDrawing = false);
    // Shows or creates (not maximized) the patient view; the caller presses its button.
    void AbrirPaciente();
    // Makes the option "WebServiceTimeOut" the task expiry; false, after showing why, when it is no
    // integer (the previous expiry stays).
    bool LerTempoExpiracao();
    // Makes the option "ChamadasSimultaneas" the bound of relay calls in flight; 1 for what is no number.
    void LerChamadasSimultaneas();

    // LoginHost
    bool ShowLoginDialog(TdlgLogin& dialog) override;
    void SetStatusText(const std::string& text) override;
    void AplicarDireitos() override;
    void ResetarViews() override;
    void AbrirMensagens() override;
    std::string Opcao(std::string_view key) override;

private:
    // The medication and finance buttons stay hidden unless the option "ModulosExtras" shows them.
    void MostrarModulosExtras();

    TdmArquivo& dm_;
    LoginState& login_;
    Ui& ui_;
    ViewHost& host_;
    TdlgOpcoes& opcoes_;
    std::string folder_;
    bool activated_ = false;
    std::vector<std::string> views_;
};

} // namespace orvalis
