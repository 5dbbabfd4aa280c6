/*
 * Builds one SMS window per process, over a scripted UI, a default relay endpoint and a fixed
 * folder path, and passes each fuzzed input to its XML answer reader as a string.
 */
#include "data/Table.h"
#include "remote/Arquivo.h"
#include "remote/LoginState.h"
#include "shell/TdlgOpcoes.h"
#include "sms/TfrmSMS.h"
#include "support/ScriptedUi.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The SMS gateway's and the URL shortener's answers: one window reads them all.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // These statics live across runs, so whatever one input leaves in the window is seen by the
    // next.
    static orvalis::testing::ScriptedUi ui;
    static orvalis::LoginState login;
    static orvalis::Table tbConta;
    static orvalis::TdlgOpcoes opcoes{tbConta, ui, "/nonexistent/"};
    static orvalis::TdmArquivo dm{ui, login,
                                  std::make_unique<orvalis::ServicosSoap>(orvalis::RelayEndpoint{})};
    static orvalis::TfrmSMS frm(dm, opcoes, orvalis::SmsServidores{}, nullptr, nullptr, "/nonexistent/");
    (void)frm.LerRespostaXML(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
