#pragma once

#include "core/Ui.h"
#include "remote/Arquivo.h"
#include "remote/LoginState.h"

#include <string>
#include <string_view>

namespace orvalis {

class TdlgLogin;

// What the login needs from the main window.
class LoginHost {
public:
    virtual ~LoginHost() = default;
    // Shows the dialog modally; true when it closed as confirmed (its btnOKClick has run).
    virtual bool ShowLoginDialog(TdlgLogin& dialog) = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    // Enables the view actions from the login state's rights, then closes every view.
    virtual void AplicarDireitos() = 0;
    virtual void ResetarViews() = 0;
    virtual void AbrirMensagens() = 0;
    // The current value of an option item, found by its key.
    virtual std::string Opcao(std::string_view key) = 0;
};

// Runs the login: the dialog, the relay's answer, the login state, the reference tables, the rights,
// the new messages. True when the user is logged in by this attempt.
bool RealizarLogin(TdmArquivo& dm, LoginState& login, Ui& ui, LoginHost& host,
                   const std::string& settingsPath, const std::string& accountsFolder);

} // namespace orvalis
