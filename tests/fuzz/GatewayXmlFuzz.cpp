#include "data/Table.h"
#include "remote/LoginState.h"
#include "shell/TdlgOpcoes.h"
#include "sms/TfrmSMS.h"
#include "support/ScriptedUi.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The SMS gateway's and the URL shortener's answers: one window reads them all.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static orvalis::testing::ScriptedUi ui;
    static orvalis::LoginState login;
    static orvalis::Table tbConta;
    static orvalis::TdlgOpcoes opcoes{tbConta, ui, "/nonexistent/"};
    static orvalis::TfrmSMS frm(ui, login, opcoes, orvalis::SmsServidores{}, nullptr, nullptr);
    (void)frm.LerRespostaXML(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
