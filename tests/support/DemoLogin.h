/*
 * Logs one user into the DEMO office over a real ServicosSoap at url, with the user name as
 * password too, and fills LoginState from the answer. The user name is stored in upper case. ok
 * holds only when the status is zero and the tables load, so tests check it first.
 */
#pragma once

#include "app/QtUi.h"
#include "core/Cp1252.h"
#include "remote/Arquivo.h"
#include "remote/LoginState.h"
#include "remote/ServicosSoap.h"

#include <memory>
#include <string>

namespace orvalis::testing {

// One user of the demo office logged in, the reference tables loaded.
struct DemoLogin {
    DemoLogin(const std::string& url, const std::string& user)
        : dm(ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{.url = url})) {
        const ClasseCliente answer =
            dm.servicos().ConsumidorEfetuarLogin("DEMO", user, user, "Windows", "9617", 20);
        login.Logado = answer.StatusRetorno == 0;
        login.NS = "DEMO";
        login.Usuario = UpperCase1252(user);
        login.TipoCliente = answer.TipoCliente;
        login.loginAnswer = answer;
        ok = login.Logado && dm.CarregarTabelas(answer.TipoCliente);
    }
    // Declared before dm, which the constructor builds from ui and login.
    QtUi ui{false};
    LoginState login;
    TdmArquivo dm;
    bool ok = false;
};

} // namespace orvalis::testing
