/*
 * Runs one login attempt. It shows the dialog through the host, then sends the typed serial
 * number, user and password to the remote service. On success it fills the login state, loads the
 * reference tables, copies the user's rights from the user table and refreshes the host. Any
 * failure before the state is filled shows an error and returns false without touching the login
 * state. TakeUserRow runs after CarregarTabelas, and AplicarDireitos runs after TakeUserRow, so
 * the rights applied are the ones just read.
 */
#include "shell/RealizarLogin.h"

#include "core/Cp1252.h"
#include "core/Text.h"
#include "remote/RemoteError.h"
#include "shell/TdlgLogin.h"

namespace orvalis {

namespace {

// Statuses -6 and -7 share one fixed message and -1 has its own; any other nonzero status shows
// the server's own message text.
std::string RejectionMessage(const ClasseCliente& answer) {
    switch (answer.StatusRetorno) {
    case -7:
    case -6:
        return "Usu\xE1rio ou senha inv\xE1lidos";
    case -1:
        return "Tarvik n\xE3o executando no cliente ou cliente n\xE3o tem permiss\xE3o para acesso remoto";
    default:
        return answer.MsgRetorno;
    }
}

void TakeUserRow(TdmArquivo& dm, LoginState& login, Ui& ui, const std::string& typedUser) {
    Table& users = dm.tbUsuario;
    // The lookup ignores case. A failed lookup shows an error but still falls through to the
    // current-row check below.
    if (!users.locate("Codigo", typedUser, {.caseInsensitive = true}))
        ui.showMessage("Erro desconhecido ao buscar usuario", Ui::MessageKind::Error);
    if (!users.hasCurrent()) return; // no row at all: the rights stay as they were
    login.Medico = users.fieldByName("Medico").asBoolean();
    login.Administrador = users.fieldByName("Administrador").asBoolean();
    login.Grupo = UpperCase1252(users.fieldByName("Grupo").asString());
    login.CodMedico = static_cast<int>(users.fieldByName("CodMedico").asInteger());
    login.CodEspecialidade = static_cast<int>(users.fieldByName("CodEspecialidade").asInteger());
    login.Permissoes = users.fieldByName("Permissoes").asString();
}

} // namespace

bool RealizarLogin(TdmArquivo& dm, LoginState& login, Ui& ui, LoginHost& host,
                   const std::string& settingsPath, const std::string& accountsFolder) {
    TdlgLogin dialog(dm.tbConta, ui, settingsPath, accountsFolder);
    dialog.FormCreate();
    if (!host.ShowLoginDialog(dialog)) return false;

    // This stays empty when the call throws, so a RemoteError shows two messages: its own and the
    // unavailable-server one.
    std::optional<ClasseCliente> answer;
    {
        // The wait cursor's scope ends with this block, before the outcome is judged.
        WaitCursor wait(ui);
        // The dialog field itself is upper-cased, so the request and login.NS both use the
        // upper-cased serial number.
        dialog.edNumeroSerie = UpperCase1252(dialog.edNumeroSerie);
        try {
            answer = dm.servicos().ConsumidorEfetuarLogin(dialog.edNumeroSerie, dialog.edUsuario,
                                                          dialog.edSenha, std::string(TdmArquivo::kOrigem),
                                                          std::string(TdmArquivo::kPWD), dm.taskExpiry());
        } catch (const RemoteError& e) {
            ui.showMessage("Erro ao acessar servidor: " + std::string(e.what()), Ui::MessageKind::Error);
        }
    }
    if (!answer) {
        ui.showMessage("Servidor indispon\xEDvel", Ui::MessageKind::Error);
        return false;
    }
    if (answer->StatusRetorno != 0) {
        // The kept answer stays the one of the login in force: it says which agendas may be shown.
        ui.showMessage(RejectionMessage(*answer), Ui::MessageKind::Error);
        return false;
    }
    // Only a zero status gets here; the answer is kept before the state is marked as logged in.
    login.loginAnswer = *answer;

    login.Logado = true;
    login.NS = dialog.edNumeroSerie;
    login.TipoCliente = answer->TipoCliente;
    // The user name is stored upper-cased, but TakeUserRow gets the name as typed and matches it
    // through its case-insensitive lookup.
    login.Usuario = UpperCase1252(dialog.edUsuario);
    dm.CarregarTabelas(login.TipoCliente);
    TakeUserRow(dm, login, ui, dialog.edUsuario);
    login.DataHoraLogin = Now();
    host.SetStatusText("Usu\xE1rio: " + login.Usuario + " - Logado em: " + login.NS +
                       " \xE0s: " + FormatDateTime("dd/mm/yyyy - hh:nn", login.DataHoraLogin));
    host.AplicarDireitos();
    host.ResetarViews();

    // Only the stored value "S" enables the check; any other value skips both the query and the
    // prompt.
    const bool checkMessages = host.Opcao("ChecarNovasMensagens") == "S";
    Table messages("tbNovasMensagens");
    bool haveMessages = false;
    // Client type 2 never queries, so haveMessages stays false and no prompt appears; a failed
    // load also leaves it false.
    if (login.TipoCliente != 2 && checkMessages) {
        // The user name goes in as an SQL string literal: bare, it would be read as a column name.
        if (dm.LoadResultTable("SQL", "Select * from Mensagem where Destino=" + SqlLiteral(login.Usuario), "",
                               &messages, true, true))
            haveMessages = messages.recordCount() > 0;
    }
    // Success is announced before the optional prompt to open the messages.
    ui.showMessage("Login efetuado com sucesso");
    if (checkMessages && haveMessages &&
        ui.confirm("Existem mensagens pra voc\xEA. Deseja visualiz\xE1-las?", "Confirma\xE7\xE3o"))
        host.AbrirMensagens();
    return true;
}

} // namespace orvalis
