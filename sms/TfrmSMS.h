#pragma once

#include "core/DateTime.h"
#include "core/Ui.h"
#include "data/Table.h"
#include "sms/Composicao.h"
#include "sms/HttpGet.h"
#include "sms/SmsServidores.h"

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace orvalis {

struct LoginState;
class EnviosAnteriores;
class TdlgOpcoes;
class TdmArquivo;

// The SMS reminders window: composing reminder texts with their confirmation links, the SMS gateway
// client (balance, send, detailed report), the test panel, the batch run over a day's appointments with
// its send log LogSMS.log, and the automatic daily run. Options come from the options dialog; every text
// is Windows-1252.
class TfrmSMS {
public:
    static constexpr const char* kCaption = "SMS";
    static constexpr const char* kRemetenteTeste = "Zuq";
    // The URL-shortening service's own key.
    static constexpr const char* kApiKeyEncurtador = "Kq3vN8tRw2Lm5Xz9Pb4Hc7Jd1Fg6Ys0Ua8Ve3Wn5Tq2M";
    static constexpr const char* kTodos = "Todos";
    static constexpr const char* kArquivoLog = "LogSMS.log";
    // Blanks and line breaks alone are no message, but would still cost a credit.
    static constexpr const char* kMensagemVazia = "Mensagem vazia: nada foi enviado";
    static constexpr std::array<const char*, 3> kTitulosResumo = {"Andamento", "Total erros",
                                                                  "Total enviados"};
    static constexpr std::array<const char*, 18> kHorarios = {
        "08:00", "08:30", "09:30", "10:00", "11:30", "12:00", "12:30", "13:00", "13:30",
        "14:00", "14:30", "15:00", "15:30", "16:00", "16:30", "17:00", "17:30", "18:00"};
    static constexpr int kDiasAntecedencia = 10; // entries "0" to "9"
    static constexpr int kIntervaloTimerMs = 10000;

    struct ItemAgenda {
        std::string texto;
        bool marcado = true;
    };
    struct Acao {
        bool enabled = true;
    };

    // `pasta` is the program's folder (ending in "/"), where Orvalis.ini and LogSMS.log are.
    TfrmSMS(TdmArquivo& dm, TdlgOpcoes& opcoes, SmsServidores servidores, std::unique_ptr<HttpGet> httpSMS,
            std::unique_ptr<HttpGet> httpEncurtaUrl, std::string pasta);

    // Controls.
    DateTime cmData; // "Data agendamentos para envio"
    std::vector<ItemAgenda> ListaAgenda;
    int ListaAgendaIndex = -1;
    Table tbSMS{"tbSMS"};     // the send list
    Table tbEnvio{"tbEnvio"}; // the send log
    bool cbSMSMostrarErros = false;
    bool cbMostrarSomenteErros = false;
    bool PanelProgressoVisivel = false;
    int BarraProgressoMax = 0;
    int BarraProgressoPos = 0;
    std::array<std::string, 3>
        gridResumo; // the second column of "Andamento", "Total erros", "Total enviados"
    // What the run under way or the last one costs: its messages, their credits and the balance.
    std::string PrevisaoEnvio;
    Acao acEnviaSMS;
    Acao acPreparaListaEnvio;
    Acao acCancelar{false};
    bool CancelarEnvio = false;

    // The automatic schedule.
    bool cbAtivarAgendaEnvio = false;
    std::string edAgendaHora = kHorarios[0];
    int cbAgendaHoraDiasAntecedencia = 1; // the selected entry; -1 for none
    bool AgendaControlesEnabled = false;  // edAgendaHora and cbAgendaHoraDiasAntecedencia
    std::string LabelUltimoEnvio = "\xDAltimo envio:";
    bool TimerAgendaEnvio = false; // the timer runs
    bool EnvioAutomaticoEmCurso = false;
    std::string DataUltimoEnvioAutomatico;

    // The clock of the send log, the summary and the schedule.
    std::function<DateTime()> agora = [] { return Now(); };
    // Called whenever a run has changed what the window shows, before input is let through.
    std::function<void()> AoAtualizar;
    // Opens the options dialog; true when it closed with OK.
    std::function<bool()> MostrarOpcoes;

    void FormCreate();
    // False keeps the window open.
    bool FormCloseQuery();

    void CarregarListaAgendas();
    void LerAgendasEscolhidas();
    void GravarAgendasEscolhidas();
    // After the user ticked or unticked the entry at `index`.
    void ListaAgendaClickCheck(int index);
    // Fills the send list; the error text, empty on success.
    std::string BuscarAgendamentosSMS();
    // The batch run: the automatic run over its whole list, a manual one over the rows shown (asking
    // first when the error filter hides some). A reminder the send log already holds as sent is
    // skipped, except when the user of a manual run asks for it again. The cost is shown before the
    // first message goes; a manual run asks when the balance cannot pay it.
    void ProcessarEnvio();
    void IniciarEnvio();
    void FinalizarEnvio();
    bool EnvioEmCurso() const { return envioEmCurso_; }

    void acHojeExecute();
    void acAmanhaExecute();
    void acPreparaListaEnvioExecute();
    void acEnviaSMSExecute();
    void btnCancelarClick();
    void acLimpaLogExecute();
    void acCarregarUltimoLogExecute();
    void acMarcaAgendamentosErroLogExecute();
    void acOpcoesSMSExecute();
    void cbSMSMostrarErrosClick();
    void cbMostrarSomenteErrosClick();
    void tbSMSCalcFields(Table& table);
    void tbEnvioCalcFields(Table& table);

    void CarregarAgendamentoEnvio();
    void GravarAgendamentoEnvio();
    void cbAtivarAgendaEnvioClick();
    void TimerAgendaEnvioTimer();

    std::string CaminhoLog() const { return pasta_ + kArquivoLog; }

    std::string edCredito;           // the balance as the gateway gives it
    std::string edNumeroTeste;       // test panel: "Número:"
    std::string MemoMensagemTeste;   // test panel: "Mensagem:"
    pugi::xml_document xmlDocumento; // the last answer read

    // Parses the body into xmlDocumento; the root element's text when it holds only text, else "".
    std::string LerRespostaXML(const std::string& corpo);

    // One request to the URL-shortening service; at most one of the two results is filled. A missing
    // TLS library leaves both empty; any other failure throws.
    void EncurtarURL(const std::string& url, DateTime validade, std::string& erro, std::string& linkCurto);

    // The reminder text for one appointment from the template and the phone's digits. A link the
    // shortener did not shorten (an error answer, or a failed request, after which the rest of the run
    // stops asking it) goes out whole.
    std::string MontarTextoEnvio(const std::string& texto, const std::string& telefone,
                                 const LinhaSMS& linha);

    // Puts the balance into edCredito; false only when the TLS library is missing (any other failure,
    // an answer that is no XML or no UTF-8 among them, throws and leaves the box as it was).
    bool LerSaldoCreditos();
    void acAtualizaCreditoExecute();

    // The status text of one send: the gateway's answer, or the message of what kept it from being sent.
    std::string EnviarSMS(const std::string& remetente, const std::string& destinatario,
                          const std::string& conteudo);

    void btTesteClick();

    // The gateway's report of the messages sent from the first day's start to the last day's end.
    std::string UrlRelatorioDetalhado(DateTime inicio, DateTime fim);

    // The delivery report (toolbar "Relatorio"): the gateway's record of the days from
    // cmInicioRelatorio to cmFimRelatorio, kept in order of sending.
    DateTime cmInicioRelatorio;
    DateTime cmFimRelatorio;
    Table tbRelatorioSMS{"tbRelatorioSMS"};
    // Shows the report over tbRelatorioSMS in its preview; set by the window's widget.
    std::function<void(Table& tbRelatorioSMS)> mostrarRelatorio;
    void acRelatorioExecute();

    HttpGet& HTTPSMS() { return *httpSMS_; }

private:
    struct Lembrete;
    struct Contagem {
        int enviadas = 0;
        int erros = 0;
        int jaEnviadas = 0;
    };

    std::optional<std::string> LerXML(const std::string& corpo);
    // The request runs on another thread while the window keeps painting. The user's cancel aborts it
    // at once and stops a run at the next row; a message to the gateway (`ateOFim`) is let finish,
    // since the gateway may already have sent it.
    std::string Pedir(HttpGet& client, const std::string& url, bool ateOFim = false);
    std::string BaseGateway();
    bool DeveEncurtar(const std::string& texto, std::string_view macro);
    std::string UrlEncurtador(const std::string& url, DateTime validade) const;
    // Asks the shortener for these URLs together, when its client takes several requests at once;
    // Pedir then answers each of them from here.
    void AnteciparEncurtamentos(const std::vector<std::string>& urls);
    std::string Confirmacao(const std::string& link, const std::string& texto, std::string_view macro,
                            const LinhaSMS& linha);

    void DeclararTabelas();
    // The rows a run walks: the automatic run every row of its list, a manual run the rows shown.
    std::vector<std::uint32_t> LinhasDoEnvio(bool todas);
    std::vector<Lembrete> PlanejarEnvio(const std::vector<std::uint32_t>& linhas, const std::string& ddd,
                                        const std::string& ordem, const EnviosAnteriores& anteriores);
    void ComporTextos(std::vector<Lembrete>& lote, const std::string& modelo);
    // Writes PrevisaoEnvio; false when the balance is short and the user chose not to send.
    bool ConfirmarCusto(const std::vector<Lembrete>& lote, bool perguntar);
    void EnviarLinha(const Lembrete& lembrete, Contagem& contagem);
    // Makes the physical row of the send list current and puts the mark on it; a row the error filter
    // no longer shows is reached with the filter off for that moment.
    bool IrParaLinha(std::uint32_t row);
    void MarcarLinha(std::uint32_t row, const std::string& marca);
    void EscreverContagem(const Contagem& contagem);
    void GravarLog(const EnviosAnteriores& anteriores);
    void GravarConfiguracao(const char* chave, const std::string& valor);
    void Atualizar();

    TdmArquivo& dm_;
    Ui& ui_;
    const LoginState& login_;
    TdlgOpcoes& opcoes_;
    SmsServidores servidores_;
    std::unique_ptr<HttpGet> httpSMS_;
    std::unique_ptr<HttpGet> httpEncurtaUrl_;
    std::string pasta_;
    bool envioEmCurso_ = false;
    // Why the shortener is no longer asked in the run under way; empty while it answers.
    std::string falhaEncurtador_;
    // Why the text MontarTextoEnvio composed last holds a link that should have been short.
    std::string linkNaoEncurtado_;
    bool canceladoNoEnvio_ = false; // the user cancelled while a message was on its way
    struct Antecipado {
        std::string corpo;
        std::exception_ptr falha;
    };
    std::map<std::string, Antecipado> antecipados_; // by URL
};

} // namespace orvalis
