/*
 * Implements the SMS window's requests to the gateway and the URL shortener and the composing of
 * reminder texts. Every request goes through Pedir, which runs the call off the window's thread
 * and turns the user's cancel into the run's flags. AnteciparEncurtamentos can fetch one message's
 * links in parallel, leaving the answers in antecipados_ for Pedir to take by URL.
 * MontarTextoEnvio builds the confirmation links, gets them shortened through Confirmacao and
 * EncurtarURL, and replaces the macros.
 */
#include "sms/TfrmSMS.h"

#include "core/Cancellation.h"
#include "core/Cp1252.h"
#include "core/PendingWork.h"
#include "core/Text.h"
#include "remote/Arquivo.h"
#include "remote/LoginState.h"
#include "remote/RemoteError.h"
#include "shell/TdlgOpcoes.h"
#include "sms/Celular.h"
#include "sms/MessageRules.h"
#include "sms/QueryEncoding.h"
#include "sms/RelatorioSMS.h"

#include <atomic>
#include <optional>
#include <thread>

namespace orvalis {
namespace {

// A gateway answer that is no XML at all (an error page, a proxy's notice), or whose text is no UTF-8,
// did not come from the gateway's service: it is neither a send's status nor a balance.
constexpr const char* kRespostaInvalida = "Resposta inv\xE1lida do gateway de SMS";

} // namespace

TfrmSMS::TfrmSMS(TdmArquivo& dm, TdlgOpcoes& opcoes, SmsServidores servidores,
                 std::unique_ptr<HttpGet> httpSMS, std::unique_ptr<HttpGet> httpEncurtaUrl, std::string pasta)
    : cmData(Today()), cmInicioRelatorio(Today()), cmFimRelatorio(Today()), dm_(dm), ui_(dm.ui()),
      login_(dm.login()), opcoes_(opcoes), servidores_(std::move(servidores)), httpSMS_(std::move(httpSMS)),
      httpEncurtaUrl_(std::move(httpEncurtaUrl)), pasta_(std::move(pasta)) {
    DeclararTabelas();
    DeclareRelatorioSMSFields(tbRelatorioSMS);
}

// There are three outcomes. It returns nullopt for a body that is no XML, has no root element, or
// whose text is not UTF-8, and "" when the root holds anything but a single text or CDATA child.
// Otherwise it returns that text in Windows-1252: <r>ok</r> gives "ok", <r><a/></r> gives "".
std::optional<std::string> TfrmSMS::LerXML(const std::string& corpo) {
    xmlDocumento.reset();
    if (!xmlDocumento.load_buffer(corpo.data(), corpo.size())) {
        // Reset again after a failed parse so that xmlDocumento ends up empty.
        xmlDocumento.reset();
        return std::nullopt;
    }
    const pugi::xml_node root = xmlDocumento.document_element();
    if (!root) return std::nullopt;
    const pugi::xml_node text = root.first_child();
    const bool onlyText =
        text && !text.next_sibling() && (text.type() == pugi::node_pcdata || text.type() == pugi::node_cdata);
    if (!onlyText) return std::string();
    std::string texto;
    if (!Utf8ToCp1252(text.value(), texto)) return std::nullopt; // a broken text is no answer either
    return texto;
}

std::string TfrmSMS::LerRespostaXML(const std::string& corpo) {
    return LerXML(corpo).value_or(std::string());
}

// A URL that was fetched in advance is answered once from antecipados_ and then removed, and its
// stored failure is rethrown. Any other URL runs as PendingWork under ui_.await. With ateOFim, a
// CancelScope over a flag that is never set keeps the user's cancel away from client.get.
std::string TfrmSMS::Pedir(HttpGet& client, const std::string& url, bool ateOFim) {
    if (const auto found = antecipados_.find(url); found != antecipados_.end()) {
        const Antecipado antecipado = std::move(found->second);
        antecipados_.erase(found);
        if (antecipado.falha) std::rethrow_exception(antecipado.falha);
        return antecipado.corpo;
    }
    WaitCursor wait(ui_);
    std::string corpo;
    PendingWork pedido([&] {
        const std::atomic<bool> nunca{false};
        std::optional<CancelScope> semCancelar;
        if (ateOFim) semCancelar.emplace(nunca);
        corpo = client.get(url);
    });
    ui_.await(pedido);
    // Makes sure the worker, which writes corpo through a reference, has ended before corpo is
    // read or destroyed.
    pedido.wait();
    if (pedido.cancelled()) {
        // The flags are set before the rethrow below, so a cancelled request marks the run even
        // when it then fails.
        if (acCancelar.enabled) CancelarEnvio = true;
        if (ateOFim) canceladoNoEnvio_ = true;
    }
    pedido.rethrow();
    return corpo;
}

// With fewer than two URLs, or a client that takes one request at a time, each Confirmacao asks on
// its own. Otherwise URL i gets its own thread for i of 1 and up, and URL 0 runs on the worker
// itself. Each outcome, body or exception, goes into respostas[i].
void TfrmSMS::AnteciparEncurtamentos(const std::vector<std::string>& urls) {
    if (urls.size() < 2 || !httpEncurtaUrl_->concurrent()) return;
    WaitCursor wait(ui_);
    std::vector<Antecipado> respostas(urls.size());
    PendingWork pedidos([&] {
        const std::atomic<bool>* cancel = CurrentCancelFlag();
        std::vector<std::thread> outros;
        const auto pedir = [&](std::size_t i) {
            std::optional<CancelScope> scope;
            if (cancel) scope.emplace(*cancel);
            try {
                respostas[i].corpo = httpEncurtaUrl_->get(urls[i]);
            } catch (...) {
                respostas[i].falha = std::current_exception();
            }
        };
        for (std::size_t i = 1; i < urls.size(); ++i)
            outros.emplace_back(pedir, i);
        pedir(0);
        for (std::thread& outro : outros)
            outro.join();
    });
    ui_.await(pedidos);
    pedidos.wait();
    if (pedidos.cancelled() && acCancelar.enabled) CancelarEnvio = true;
    pedidos.rethrow();
    // A repeated URL keeps its first answer, since emplace does not overwrite an existing key.
    for (std::size_t i = 0; i < urls.size(); ++i)
        antecipados_.emplace(urls[i], std::move(respostas[i]));
}

// The macros passed in are upper-case, so "@confirmacaosimples" in the template also counts.
bool TfrmSMS::DeveEncurtar(const std::string& texto, std::string_view macro) {
    return opcoes_.Opcao("EncurtaURL") == "S" && UpperCase1252(texto).find(macro) != std::string::npos;
}

std::string TfrmSMS::UrlEncurtador(const std::string& url, DateTime validade) const {
    const std::string alvo = UpperCase1252(SubText(url, 1, 4)) == "HTTP" ? url : "http://" + url;
    return "https://" + servidores_.encurtador + "/api/urlshort?apikey=" + kApiKeyEncurtador +
           "&url=" + CodificarValorQuery(alvo) + "&dtvalidade=" + FormatYmd(validade);
}

void TfrmSMS::EncurtarURL(const std::string& url, DateTime validade, std::string& erro,
                          std::string& linkCurto) {
    erro.clear();
    linkCurto.clear();
    std::string resposta;
    try {
        resposta = LerRespostaXML(Pedir(*httpEncurtaUrl_, UrlEncurtador(url, validade)));
    } catch (const TlsUnavailableError&) {
        return;
    }
    const std::string codigo = FieldAt(resposta, 2, ":");
    // An empty or unreadable answer fails this test with an empty code, so erro stays empty as
    // well.
    if (FieldAt(resposta, 1, ":") != "sucesso")
        erro = codigo;
    else if (!codigo.empty()) // a success without a code has no link to offer
        linkCurto = "http://" + servidores_.linkCurto + "/u/" + codigo;
}

// Returns the link unchanged when the template lacks the macro, returns the short link when one
// comes back, and otherwise returns the whole link with the reason in linkNaoEncurtado_. The first
// RemoteError is kept in falhaEncurtador_ for the rest of the run.
std::string TfrmSMS::Confirmacao(const std::string& link, const std::string& texto, std::string_view macro,
                                 const LinhaSMS& linha) {
    if (!DeveEncurtar(texto, macro)) return link;
    // A shortener that is down or hangs would cost its time limit on every link of the run.
    if (!falhaEncurtador_.empty()) {
        linkNaoEncurtado_ = falhaEncurtador_;
        return link;
    }
    std::string erro;
    std::string linkCurto;
    try {
        EncurtarURL(link, linha.Data.value_or(DateTime()), erro, linkCurto);
    } catch (const RemoteError& failure) {
        // The reminder matters more than a short link: it goes out with the whole one.
        falhaEncurtador_ = failure.what();
        linkNaoEncurtado_ = falhaEncurtador_;
        return link;
    }
    if (!erro.empty()) linkNaoEncurtado_ = erro;
    return erro.empty() && !linkCurto.empty() ? linkCurto : link;
}

std::string TfrmSMS::MontarTextoEnvio(const std::string& texto, const std::string& telefone,
                                      const LinhaSMS& linha) {
    linkNaoEncurtado_.clear();
    const std::string diaSemana = NomeDiaSemana(cmData);
    const std::string base = "http://" + servidores_.confirmacao + "/agconfirma/" + DigitsOnly(login_.NS) +
                             "/" + linha.NomeAgenda + "/";
    const std::string completo = base + CodigoComDigitos(linha.CodAgendamento) + "/" + telefone;
    const std::pair<std::string, std::string_view> links[] = {
        {base + std::to_string(linha.CodAgendamento), "@CONFIRMACAOSIMPLES"},
        {completo, "@CONFIRMACAOCANCELA"},
        {completo + "/EXC=S", "@CONFIRMACAOEXCLUSAO"}};
    // The links of one message are shortened together; their answers are then read in the order above,
    // and none is left for another message.
    struct Descartar {
        std::map<std::string, Antecipado>& antecipados;
        // Runs on every exit, exceptions included, so that answers fetched for this message never
        // answer another message's request.
        ~Descartar() { antecipados.clear(); }
    } descartar{antecipados_};
    std::vector<std::string> encurtar;
    for (const auto& [link, macro] : links)
        if (DeveEncurtar(texto, macro) && falhaEncurtador_.empty())
            encurtar.push_back(UrlEncurtador(link, linha.Data.value_or(DateTime())));
    AnteciparEncurtamentos(encurtar);
    // These calls come after the prefetch, so each Pedir takes its answer from antecipados_
    // instead of making a new request.
    const std::string simples = Confirmacao(links[0].first, texto, links[0].second, linha);
    const std::string cancela = Confirmacao(links[1].first, texto, links[1].second, linha);
    const std::string exclusao = Confirmacao(links[2].first, texto, links[2].second, linha);

    std::string out = texto;
    // Each longer macro comes before the shorter one it contains: replacing @NOMEPACIENTE first
    // would turn @PRIMEIRONOMEPACIENTE into "@PRIMEIRO" followed by the full name.
    const std::pair<const char*, std::string> macros[] = {
        {"@PRIMEIRONOMEMEDICO", PrimeiroNomeMedico(linha.NomeMedico)},
        {"@NOMEMEDICO", linha.NomeMedico},
        {"@DATA", linha.Data ? FormatDate(*linha.Data) : std::string()},
        {"@HORA", linha.HoraEx},
        {"@PRIMEIRONOMEPACIENTE", FieldAt(linha.NomePaciente, 1, " ")},
        {"@NOMEPACIENTE", linha.NomePaciente},
        {"@ESPECIALIDADE", linha.Especialidade},
        {"@CONFIRMACAOCANCELA", cancela},
        {"@CONFIRMACAOEXCLUSAO", exclusao},
        {"@CONFIRMACAOSIMPLES", simples},
        {"@DIASEMANA", diaSemana},
    };
    for (const auto& [macro, value] : macros)
        out = SubstituirMacro(out, macro, value);
    return JuntarLinhas(FoldAccents(out));
}

std::string TfrmSMS::BaseGateway() {
    // A key with a blank or a "/" would otherwise make no URL at all, or another one.
    return "https://" + servidores_.gateway + "/api/" + CodificarSegmento(opcoes_.Opcao("Chave"));
}

bool TfrmSMS::LerSaldoCreditos() {
    try {
        const std::string corpo = Pedir(*httpSMS_, BaseGateway() + "/balance");
        // An error page instead of a balance: keep the last one and say why.
        const std::optional<std::string> saldo = LerXML(corpo);
        // A root that holds no plain text yields "" and passes as a balance; only a body that is
        // no XML, or text that is not UTF-8, throws.
        if (!saldo) throw RemoteError(kRespostaInvalida);
        edCredito = *saldo;
        return true;
    } catch (const TlsUnavailableError&) {
        return false;
    }
}

void TfrmSMS::acAtualizaCreditoExecute() {
    try {
        // The second try runs only when the first one reports the TLS library missing; a thrown
        // failure skips it and is shown instead.
        if (!LerSaldoCreditos() && !LerSaldoCreditos())
            ui_.showMessage("Erro ao buscar saldo de cr\xE9"
                            "ditos",
                            Ui::MessageKind::Error);
    } catch (const std::exception& failure) {
        ui_.showMessage(failure.what(), Ui::MessageKind::Error);
    }
}

std::string TfrmSMS::EnviarSMS(const std::string& remetente, const std::string& destinatario,
                               const std::string& conteudo) {
    const std::string sender = TrimText(remetente).empty() ? login_.NS : remetente;
    try {
        const std::string corpo =
            Pedir(*httpSMS_,
                  BaseGateway() + "/sendmessage?sender=" + sender + "&receivers=" + destinatario +
                      "&content=" + CodificarQuery(conteudo),
                  true);
        // Any XML answer, whether its text or "", becomes the status; a body that is no XML
        // becomes kRespostaInvalida.
        return LerXML(corpo).value_or(kRespostaInvalida);
    } catch (const std::exception& failure) {
        return failure.what();
    }
}

void TfrmSMS::btTesteClick() {
    const std::string destinatario =
        NormalizarCelular(edNumeroTeste, std::string(TrimText(opcoes_.Opcao("DDDPadrao"))));
    if (TrimText(edNumeroTeste).empty()) {
        ui_.showMessage("N\xFAmero destino n\xE3o pode ser vazio", Ui::MessageKind::Warning);
        return;
    }
    // An empty message and one of only blanks and line breaks get different warnings.
    if (MemoMensagemTeste.empty()) {
        ui_.showMessage("Mensagem n\xE3o pode ser vazio.", Ui::MessageKind::Warning);
        return;
    }
    if (TrimText(MemoMensagemTeste).empty()) {
        ui_.showMessage(kMensagemVazia, Ui::MessageKind::Warning);
        return;
    }
    std::string conteudo = MemoMensagemTeste;
    try {
        // A message that starts with "@" names a URL: the rest is shortened with a validity of
        // now, and the short link replaces the whole content.
        if (MemoMensagemTeste.front() == '@') {
            std::string erro;
            EncurtarURL(MemoMensagemTeste.substr(1), Now(), erro, conteudo);
            // Without a short link there is nothing to send: an empty message would still cost a credit.
            if (!erro.empty() || conteudo.empty()) {
                ui_.showMessage("Erro ao encurtar URL: " + (erro.empty() ? "nenhum link recebido" : erro),
                                Ui::MessageKind::Error);
                return;
            }
        }
    } catch (const std::exception& failure) {
        ui_.showMessage(failure.what(), Ui::MessageKind::Error);
        return;
    }
    const std::string status = EnviarSMS(kRemetenteTeste, destinatario, conteudo);
    if (EnviadoComSucesso(status))
        ui_.showMessage("SMS enviado com sucesso para o numero: " + destinatario);
    else
        ui_.showMessage("Erro ao enviar SMS: " + status, Ui::MessageKind::Error);
}

std::string TfrmSMS::UrlRelatorioDetalhado(DateTime inicio, DateTime fim) {
    return CodificarQuery(BaseGateway() + "/detailedreport?startDate=" + FormatIsoDate(inicio) +
                          " 00:00:00&endDate=" + FormatIsoDate(fim) + " 23:59:59&delivered=all");
}

} // namespace orvalis
