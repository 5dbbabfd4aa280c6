/*
 * Drives the login dialog over the account table. The combo lists each visible account's
 * Descricao, and picking one copies its NumeroSerie, Usuario and Senha into the edits. Confirming
 * can save a first account and stores the chosen account's name in the settings file. FormCreate
 * runs first to build the list and reselect the last account.
 */
#include "shell/TdlgLogin.h"

#include "core/Cp1252.h"
#include "core/Text.h"
#include "data/Table.h"
#include "shell/Accounts.h"
#include "shell/Settings.h"

#include <system_error>

namespace orvalis {

TdlgLogin::TdlgLogin(Table& tbConta, Ui& ui, std::string settingsPath, std::string accountsFolder)
    : tbConta_(tbConta), ui_(ui), settingsPath_(std::move(settingsPath)),
      accountsFolder_(std::move(accountsFolder)) {}

void TdlgLogin::FillAccounts() {
    cbContaItems.clear();
    const Column& descricao = tbConta_.fieldByName("Descricao").column();
    for (std::uint32_t row : tbConta_.visibleRows())
        cbContaItems.push_back(descricao.isNull(row) ? std::string() : std::string(descricao.textAt(row)));
}

void TdlgLogin::FormCreate() {
    FillAccounts();
    const std::string last = ReadSetting(settingsPath_, "Variaveis", "Ultimo login", "");
    if (TrimText(last).empty()) return;
    for (std::size_t i = 0; i < cbContaItems.size(); ++i) {
        if (SameText1252(cbContaItems[i], last)) {
            cbContaIndex = static_cast<int>(i);
            cbContaChange();
            return;
        }
    }
}

void TdlgLogin::FocusPasswordWhenMissing() {
    if (visible && !TrimText(edNumeroSerie).empty() && edSenha.empty()) senhaFocused = true;
}

void TdlgLogin::FormActivate() {
    FocusPasswordWhenMissing();
}

void TdlgLogin::cbContaChange() {
    // Record numbers start at 1, so index 0 moves to record 1; a negative index or a failed move
    // leaves the edits unchanged.
    if (cbContaIndex < 0 || !tbConta_.moveTo(static_cast<std::size_t>(cbContaIndex) + 1)) return;
    edNumeroSerie = tbConta_.fieldByName("NumeroSerie").asString();
    edUsuario = tbConta_.fieldByName("Usuario").asString();
    edSenha = tbConta_.fieldByName("Senha").asString();
    FocusPasswordWhenMissing();
}

void TdlgLogin::btnLimparContaClick() {
    cbContaIndex = -1;
    edNumeroSerie.clear();
    edUsuario.clear();
    edSenha.clear();
}

void TdlgLogin::btnOKClick() {
    // The offer to save appears only when the table holds no account and a serial number was
    // typed; cancelling the name box appends nothing.
    if (tbConta_.recordCount() == 0 && !TrimText(edNumeroSerie).empty() &&
        ui_.confirm("Voc\xEA n\xE3o possui nenhuma conta cadastrada. Deseja cadastrar esta conta?",
                    "Confirma\xE7\xE3o")) {
        if (const auto name =
                ui_.inputBox("Cadastrando primeira conta", "Digite um nome para esta conta:", "")) {
            tbConta_.append();
            tbConta_.fieldByName("Descricao").setAsString(*name);
            tbConta_.fieldByName("NumeroSerie").setAsString(edNumeroSerie);
            tbConta_.fieldByName("Usuario").setAsString(edUsuario);
            tbConta_.fieldByName("Senha").setAsString(edSenha);
            tbConta_.post();
            // A save error is shown but does not stop the login; the list is rebuilt and the new
            // record's 1-based number becomes the selected index.
            try {
                SaveAccounts(tbConta_, accountsFolder_);
            } catch (const std::system_error& e) {
                ui_.showMessage(e.what(), Ui::MessageKind::Error);
            }
            FillAccounts();
            cbContaIndex = static_cast<int>(tbConta_.recNo()) - 1;
        }
    }
    // Only a login through a listed account is remembered; typed credentials with no account leave
    // the stored name as it was.
    if (cbContaIndex >= 0 && cbContaIndex < static_cast<int>(cbContaItems.size())) {
        try {
            WriteSetting(settingsPath_, "Variaveis", "Ultimo login", cbContaItems[cbContaIndex]);
        } catch (const std::system_error& e) {
            ui_.showMessage(e.what(), Ui::MessageKind::Error);
        }
    }
}

} // namespace orvalis
