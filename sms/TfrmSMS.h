#pragma once

#include "core/DateTime.h"
#include "core/Ui.h"
#include "sms/Composicao.h"
#include "sms/HttpGet.h"
#include "sms/SmsServidores.h"

#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>

namespace orvalis {

struct LoginState;
class TdlgOpcoes;

// The SMS reminders window: composing reminder texts with their confirmation links, the SMS gateway
// client (balance, send, detailed report) and the test panel. Options come from the options dialog
// ("Chave", "DDDPadrao", "EncurtaURL"); every text is Windows-1252.
class TfrmSMS {
public:
    static constexpr const char* kRemetenteTeste = "Zuq";
    // The URL-shortening service's own key.
    static constexpr const char* kApiKeyEncurtador = "Kq3vN8tRw2Lm5Xz9Pb4Hc7Jd1Fg6Ys0Ua8Ve3Wn5Tq2M";

    TfrmSMS(Ui& ui, const LoginState& login, TdlgOpcoes& opcoes, SmsServidores servidores,
            std::unique_ptr<HttpGet> httpSMS, std::unique_ptr<HttpGet> httpEncurtaUrl);

    // Controls.
    DateTime cmData;                 // "Data agendamentos para envio"
    std::string edCredito;           // the balance as the gateway gives it
    std::string edNumeroTeste;       // test panel: "Número:"
    std::string MemoMensagemTeste;   // test panel: "Mensagem:"
    pugi::xml_document xmlDocumento; // the last answer read

    // Parses the body into xmlDocumento; the root element's text when it holds only text, else "".
    std::string LerRespostaXML(const std::string& corpo);

    // One request to the URL-shortening service; at most one of the two results is filled. A missing
    // TLS library leaves both empty; any other failure throws.
    void EncurtarURL(const std::string& url, DateTime validade, std::string& erro, std::string& linkCurto);

    // The reminder text for one appointment from the template and the phone's digits.
    std::string MontarTextoEnvio(const std::string& texto, const std::string& telefone,
                                 const LinhaSMS& linha);

    // Puts the balance into edCredito; false only when the TLS library is missing (any other failure
    // throws).
    bool LerSaldoCreditos();
    void acAtualizaCreditoExecute();

    // The status text of one send: the gateway's answer, or the message of what kept it from being sent.
    std::string EnviarSMS(const std::string& remetente, const std::string& destinatario,
                          const std::string& conteudo);

    void btTesteClick();

    // The gateway's report of the messages sent from the first day's start to the last day's end.
    std::string UrlRelatorioDetalhado(DateTime inicio, DateTime fim);

    HttpGet& HTTPSMS() { return *httpSMS_; }

private:
    std::optional<std::string> LerXML(const std::string& corpo);
    std::string Pedir(HttpGet& client, const std::string& url);
    std::string BaseGateway();
    std::string Confirmacao(const std::string& link, const std::string& texto, std::string_view macro,
                            const LinhaSMS& linha);

    Ui& ui_;
    const LoginState& login_;
    TdlgOpcoes& opcoes_;
    SmsServidores servidores_;
    std::unique_ptr<HttpGet> httpSMS_;
    std::unique_ptr<HttpGet> httpEncurtaUrl_;
};

} // namespace orvalis
