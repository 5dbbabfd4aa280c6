#pragma once

#include "core/Ui.h"

#include <string>
#include <vector>

namespace orvalis {

class Table;

// The login dialog "Login - Controle de segurança": a saved account or a typed NS, user and password.
class TdlgLogin {
public:
    static constexpr const char* kCaption = "Login - Controle de seguran\xE7"
                                            "a";

    TdlgLogin(Table& tbConta, Ui& ui, std::string settingsPath, std::string accountsFolder);

    // Control state.
    std::vector<std::string> cbContaItems; // the Descricao of each saved account, in table order
    int cbContaIndex = -1;                 // -1: no account shown
    std::string edNumeroSerie;
    std::string edUsuario;
    std::string edSenha;
    bool visible = false;
    bool senhaFocused = false;

    void FormCreate();
    void FormActivate();
    void cbContaChange();
    void btnLimparContaClick();
    // Runs before the dialog closes as confirmed.
    void btnOKClick();

private:
    void FillAccounts();
    void FocusPasswordWhenMissing();

    Table& tbConta_;
    Ui& ui_;
    std::string settingsPath_;
    std::string accountsFolder_;
};

} // namespace orvalis
