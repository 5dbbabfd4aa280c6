/*
 * Runs the main window over a data module, the login state, the options dialog and a ViewHost that
 * owns the real windows. FormActivate loads the options and starts the first login.
 * AplicarDireitos enables view actions after a login, and Execute dispatches each action by name.
 * Views are opened through the host and shown again when they already exist. Options read by key
 * pass through to the options dialog.
 */
#include "shell/TfrmPrincipal.h"

#include "core/ConversionError.h"
#include "core/Cp1252.h"
#include "core/Text.h"
#include "shell/Settings.h"
#include "shell/TdlgOpcoes.h"
#include "shell/ViewRights.h"

#include <stdexcept>

namespace orvalis {

TfrmPrincipal::TfrmPrincipal(TdmArquivo& dm, LoginState& login, Ui& ui, ViewHost& host, TdlgOpcoes& opcoes,
                             std::string folder)
    : Caption(std::string("Clinivox - Acesso ao sistema ") + kSite), dm_(dm), login_(login), ui_(ui),
      host_(host), opcoes_(opcoes), folder_(std::move(folder)) {
    // Only login, options, exit and about start enabled; the view actions wait for
    // AplicarDireitos. Biblioteca, Medicamento, Financeiro and Sobre start with hidden buttons.
    actions = {
        {"acLogin", "Login/Entrar", "", "", true, true},
        {"acPaciente", "Pacientes", "frmPaciente", "cmPaciente", false, true},
        {"acAgenda", "Agenda", "frmAgenda", "cmAgenda", false, true},
        {"acTelefone", "Telefones", "frmTelefone", "cmTelefone", false, true},
        {"acEspera", "Espera", "frmEspera", "cmEspera", false, true},
        {"acVisita", "Atendimentos", "frmVisita", "cmVisita", false, true},
        {"acMensagem", "Mensagens", "frmMensagem", "cmMensagem", false, true},
        {"acBiblioteca", "Biblioteca", "", "cmBiblioteca", false, false},
        {"acMedicamento", "Medicamentos", "frmMedicamento", "cmMedicamento", false, false},
        {"acFinanceiro", "Financeiro", "frmFinanceiro", "cmFinanceiro", false, false},
        {"acSMS", "SMS", "frmSMS", "cmSMS", false, true},
        {"acOpcao",
         "Op\xE7\xF5"
         "es",
         "", "", true, true},
        {"acSair", "Sair", "", "", true, true},
        {"acSobre", "Sobre o Orvalis", "", "", true, false},
    };
}

TfrmPrincipal::Action& TfrmPrincipal::action(std::string_view name) {
    for (auto& a : actions)
        if (a.name == name) return a;
    // An unknown name throws instead of yielding a dummy action.
    throw std::out_of_range("no action " + std::string(name));
}

bool TfrmPrincipal::HasView(std::string_view childName) const {
    for (const auto& v : views_)
        if (SameText1252(v, childName)) return true;
    return false;
}

void TfrmPrincipal::FormActivate() {
    // Later activations return here, so the start-up runs once.
    if (activated_) return;
    activated_ = true;
    opcoes_.activePage = TdlgOpcoes::ContasParaLogin;
    // Options load before anything reads them; an expiry that is no integer stops the sequence
    // before the concurrency setting and the login.
    opcoes_.CarregarOpcoes();
    MostrarModulosExtras();
    if (!LerTempoExpiracao()) return;
    LerChamadasSimultaneas();
    RealizarLogin(dm_, login_, ui_, *this, SettingsPath(folder_), folder_);
}

void TfrmPrincipal::Execute(std::string_view actionName) {
    Action& a = action(actionName);
    if (!a.enabled) return;
    if (a.name == "acLogin") {
        RealizarLogin(dm_, login_, ui_, *this, SettingsPath(folder_), folder_);
    } else if (a.name == "acOpcao") {
        // The dialog's values are applied only when it was confirmed and saving succeeded; a
        // failed save leaves the current settings in force.
        if (host_.ShowOptionsDialog() && opcoes_.GravarOpcoes()) {
            MostrarModulosExtras();
            LerTempoExpiracao();
            LerChamadasSimultaneas();
        }
    } else if (a.name == "acSobre") {
        ui_.showMessage("Orvalis 1.0");
    } else if (a.name == "acSair") {
        host_.CloseMainWindow();
    } else if (!a.child.empty()) {
        // Agenda alone suspends drawing while its view is built.
        pressedButton = a.button;
        AbrirView(a.child, a.name == "acAgenda");
    }
}

void TfrmPrincipal::AbrirView(std::string_view childName, bool suspendDrawing) {
    // An existing view is shown again instead of a second copy being created.
    if (host_.ShowChild(childName)) return;
    WaitCursor wait(ui_);
    if (suspendDrawing) host_.SetDrawingSuspended(true);
    try {
        host_.CreateChild(childName, true);
    } catch (const std::exception& e) {
        // Drawing is resumed on both paths, before the message when creation fails.
        if (suspendDrawing) host_.SetDrawingSuspended(false);
        ui_.showMessage(e.what(), Ui::MessageKind::Error);
        return;
    }
    if (suspendDrawing) host_.SetDrawingSuspended(false);
}

void TfrmPrincipal::AbrirPaciente() {
    if (!host_.ShowChild("frmPaciente")) {
        WaitCursor wait(ui_);
        host_.CreateChild("frmPaciente", false);
    }
    ui_.processEvents();
}

void TfrmPrincipal::MostrarModulosExtras() {
    const bool mostrar = Opcao("ModulosExtras") == "S";
    action("acMedicamento").buttonVisible = mostrar;
    action("acFinanceiro").buttonVisible = mostrar;
}

bool TfrmPrincipal::LerTempoExpiracao() {
    try {
        dm_.setTaskExpiry(ToInteger(Opcao("WebServiceTimeOut")));
        return true;
    } catch (const ConversionError& e) {
        ui_.showMessage(e.what(), Ui::MessageKind::Error);
        return false;
    }
}

void TfrmPrincipal::LerChamadasSimultaneas() {
    dm_.servicos().setCallsInFlight(IntOrZero(Opcao("ChamadasSimultaneas")));
}

bool TfrmPrincipal::ShowLoginDialog(TdlgLogin& dialog) {
    return host_.ShowLoginDialog(dialog);
}

void TfrmPrincipal::SetStatusText(const std::string& text) {
    BarraStatus = text;
}

void TfrmPrincipal::AplicarDireitos() {
    const ViewRights r = RightsFor(login_);
    const std::pair<const char*, bool> rules[] = {
        {"acPaciente", r.acPaciente},     {"acAgenda", r.acAgenda},
        {"acTelefone", r.acTelefone},     {"acEspera", r.acEspera},
        {"acVisita", r.acVisita},         {"acMensagem", r.acMensagem},
        {"acBiblioteca", r.acBiblioteca}, {"acMedicamento", r.acMedicamento},
        {"acFinanceiro", r.acFinanceiro}, {"acSMS", r.acSMS},
    };
    for (const auto& [name, enabled] : rules) {
        Action& a = action(name);
        // A right enables an action only when a view of its child name has also been registered;
        // before a login RightsFor allows nothing, so every listed view action is disabled.
        a.enabled = enabled && HasView(a.child);
    }
}

void TfrmPrincipal::ResetarViews() {
    host_.CloseAllChildren();
    pressedButton.clear();
}

void TfrmPrincipal::AbrirMensagens() {
    // Goes through Execute, so a disabled Mensagens action does nothing.
    Execute("acMensagem");
}

std::string TfrmPrincipal::Opcao(std::string_view key) {
    return opcoes_.Opcao(key);
}

} // namespace orvalis
