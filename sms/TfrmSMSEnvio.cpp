// The batch run over a day's appointments, the agenda choice and the send log.
#include "core/Cp1252.h"
#include "core/Text.h"
#include "data/CsvTableFile.h"
#include "remote/Arquivo.h"
#include "remote/RemoteError.h"
#include "shell/Settings.h"
#include "shell/TdlgOpcoes.h"
#include "sms/Celular.h"
#include "sms/EnviosAnteriores.h"
#include "sms/MessageRules.h"
#include "sms/TabelasSMS.h"
#include "sms/TfrmSMS.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <map>

namespace orvalis {
namespace {

// Section of the settings file that GravarConfiguracao writes to and LerAgendasEscolhidas reads
// from.
constexpr const char* kSecao = "SMS";
constexpr const char* kNumeroInvalido = "N\xFAmero inv\xE1lido";
// Filter expression that MostrarSomenteErros puts on both the appointment grid and the send log:
// only rows whose Sucesso mark is N pass.
constexpr const char* kFiltroErros = "Sucesso='N'";
// Suffix put after every credit count in PrevisaoEnvio and in the cost question of ConfirmarCusto.
constexpr const char* kCreditos = " cr\xE9"
                                  "ditos";

// The stored phones tried for an order option, in order.
std::vector<const char*> CamposTelefone(const std::string& ordem) {
    // Option "1" tries only Telefone, "2" only Telefone2, and "3" tries Telefone then Telefone2.
    // Any other value, empty included, tries Telefone2 then Telefone. PlanejarEnvio stops at the
    // first field that NormalizarCelular accepts.
    if (ordem == "1") return {"Telefone"};
    if (ordem == "2") return {"Telefone2"};
    if (ordem == "3") return {"Telefone", "Telefone2"};
    return {"Telefone2", "Telefone"};
}

// The filter text is set on every call, so the flag only decides whether it applies. Turning it
// off leaves the text in place for the next time it is turned on.
void MostrarSomenteErros(Table& table, bool ligado) {
    table.setFilterText(kFiltroErros);
    table.setFiltered(ligado);
}

} // namespace

// Each calculated-field handler calls back into this window, so both tables compute their derived
// columns through the two methods below.
void TfrmSMS::DeclararTabelas() {
    DeclareSMSFields(tbSMS);
    tbSMS.setOnCalcFields([this](Table& t) { tbSMSCalcFields(t); });
    DeclareEnvioFields(tbEnvio);
    tbEnvio.setOnCalcFields([this](Table& t) { tbEnvioCalcFields(t); });
}

// SucessoString stays blank for a row not yet marked, so an appointment that has not been tried
// reads differently from a failed one.
void TfrmSMS::tbSMSCalcFields(Table& t) {
    t.fieldByName("HoraEx").setAsString(HoraEx(t.fieldByName("Hora").asString()));
    const std::string sucesso = t.fieldByName("Sucesso").asString();
    t.fieldByName("SucessoString").setAsString(sucesso == "S" ? "Sim" : sucesso == "N" ? "N\xE3o" : "");
}

void TfrmSMS::tbEnvioCalcFields(Table& t) {
    // The size is counted in bytes of the stored text. CreditosSMS turns it into credits, the same
    // way ConfirmarCusto prices the forecast, so the log and the forecast agree.
    const int tamanho = static_cast<int>(t.fieldByName("TextoEnviado").asString().size());
    t.fieldByName("QuantidadeCaracteres").setAsInteger(tamanho);
    t.fieldByName("Creditos").setAsInteger(CreditosSMS(tamanho));
    // Unlike tbSMS, any mark other than S shows as no, because every log record comes from a
    // finished attempt.
    t.fieldByName("SucessoString").setAsString(t.fieldByName("Sucesso").asString() == "S" ? "Sim" : "N\xE3o");
}

void TfrmSMS::FormCreate() {
    // The flag is cleared before any loading, so nothing below takes this for an automatic run.
    EnvioAutomaticoEmCurso = false;
    {
        // The wait cursor covers only the server calls in this block; the missing area-code
        // warning below is written after it is gone.
        WaitCursor wait(ui_);
        if (tbSMS.isOpen()) tbSMS.emptyTable();
        // The list must be loaded before LerAgendasEscolhidas, because that method marks the
        // entries of the loaded list.
        CarregarListaAgendas();
        // The default day is tomorrow: the day part of now plus one, the same value
        // acAmanhaExecute sets.
        cmData = DateTime(DatePart(agora()).days + 1);
        LerAgendasEscolhidas();
        CarregarAgendamentoEnvio();
        // The balance is asked for only when an access key is configured.
        if (!TrimText(opcoes_.Opcao("Chave")).empty()) acAtualizaCreditoExecute();
    }
    // The warning goes into the first summary cell, the same cell a run later overwrites with its
    // status.
    if (TrimText(opcoes_.Opcao("DDDPadrao")).empty())
        gridResumo[0] = "DDD padr\xE3o n\xE3o est\xE3 cadastrado. Cadastre em OP\xC7\xD5"
                        "ES";
}

bool TfrmSMS::FormCloseQuery() {
    // Freeing the window under a run would pull the list from under it: the run stops first.
    if (envioEmCurso_) {
        // The flag is only polled between rows, so the row being sent finishes, and the user has
        // to close again once envioEmCurso_ is false.
        CancelarEnvio = true;
        return false;
    }
    // The schedule and the agenda choice are saved before the question below, so they are kept
    // even when the user answers no and the window stays open.
    GravarAgendamentoEnvio();
    GravarAgendasEscolhidas();
    // With the automatic schedule off, the window closes without asking.
    if (!cbAtivarAgendaEnvio) return true;
    return ui_.confirm("O agendamento autom\xE1tica est\xE1 ativo. Deseja fechar assim mesmo?",
                       "Confirma\xE7\xE3o");
}

// A write failure is shown to the user and not thrown, so closing and preparing the list go on
// after it.
void TfrmSMS::GravarConfiguracao(const char* chave, const std::string& valor) {
    try {
        WriteSetting(SettingsPath(pasta_), kSecao, chave, valor);
    } catch (const std::exception& failure) {
        ui_.showMessage(failure.what(), Ui::MessageKind::Error);
    }
}

void TfrmSMS::CarregarListaAgendas() {
    std::optional<ClasseResultado> result;
    try {
        result = dm_.servicos().ConsumidorAgendaObterListaAgendasUsuario(
            login_.NS, login_.Usuario, std::string(TdmArquivo::kPWD), std::string(TdmArquivo::kOrigem), 0,
            dm_.taskExpiry());
    } catch (const std::exception& failure) {
        // The window still opens, with its list as it was, so the log and the schedule stay reachable.
        ui_.showMessage("Erro ao acessar servidor: " + std::string(failure.what()), Ui::MessageKind::Error);
        return;
    }
    // A non-zero status carries its error text in Resultado, and that text is what the user sees.
    if (result->Status != 0) {
        ui_.showMessage(result->Resultado, Ui::MessageKind::Error);
        return;
    }
    // The server's first line is overwritten with kTodos, so entry 0 is always the "all" item. An
    // empty answer still yields a one-entry list holding only that item.
    std::vector<std::string> linhas = TextLines(result->Resultado);
    if (linhas.empty()) linhas.emplace_back();
    linhas.front() = kTodos;
    ListaAgenda.clear();
    // Every entry starts marked; LerAgendasEscolhidas then narrows this to the saved choice.
    for (std::string& linha : linhas)
        ListaAgenda.push_back({std::move(linha), true});
    ListaAgendaIndex = 0;
}

// An empty or absent setting leaves the list as loaded, with every entry marked.
void TfrmSMS::LerAgendasEscolhidas() {
    const std::string escolhidas = ReadSetting(SettingsPath(pasta_), kSecao, "AgendasEscolhidas", "");
    if (escolhidas.empty()) return;
    for (ItemAgenda& item : ListaAgenda)
        item.marcado = FieldIndexOf(item.texto, escolhidas, ",") >= 0;
    // A saved choice never includes entry 0 (GravarAgendasEscolhidas starts at 1), so the "all"
    // item starts unmarked.
    if (!ListaAgenda.empty()) ListaAgenda.front().marcado = false;
}

void TfrmSMS::GravarAgendasEscolhidas() {
    if (ListaAgenda.empty()) return;
    std::string escolhidas;
    // When "all" is marked, an empty string is written, which LerAgendasEscolhidas reads as "keep
    // everything marked". For example, [all unmarked, A marked, B unmarked, C marked] is written
    // as "A,C,".
    if (!ListaAgenda.front().marcado)
        for (std::size_t i = 1; i < ListaAgenda.size(); ++i)
            if (ListaAgenda[i].marcado) escolhidas += ListaAgenda[i].texto + ",";
    GravarConfiguracao("AgendasEscolhidas", escolhidas);
}

// Called after the check box has toggled, so marcado already holds the new state. Out-of-range
// indexes are ignored.
void TfrmSMS::ListaAgendaClickCheck(int index) {
    if (index < 0 || index >= static_cast<int>(ListaAgenda.size())) return;
    ListaAgendaIndex = index;
    // Toggling "all" copies its new state to every entry.
    if (index == 0) {
        for (ItemAgenda& item : ListaAgenda)
            item.marcado = ListaAgenda.front().marcado;
    } else if (!ListaAgenda[static_cast<std::size_t>(index)].marcado) {
        // Unchecking a single agenda clears "all". Checking one again does not re-check it.
        ListaAgenda.front().marcado = false;
    }
}

void TfrmSMS::acHojeExecute() {
    cmData = DatePart(agora());
}

void TfrmSMS::acAmanhaExecute() {
    cmData = DateTime(DatePart(agora()).days + 1);
}

// The choice is saved before the query, so it survives even if the window is never closed through
// FormCloseQuery. The error is shown only after the cursor is back on the first row.
void TfrmSMS::acPreparaListaEnvioExecute() {
    if (envioEmCurso_) return;
    GravarAgendasEscolhidas();
    const std::string erro = BuscarAgendamentosSMS();
    if (tbSMS.isOpen()) tbSMS.first();
    if (!erro.empty()) ui_.showMessage(erro, Ui::MessageKind::Error);
}

// The error is returned rather than shown, so the caller decides when to show it. A run in
// progress gets an empty answer and an untouched grid.
std::string TfrmSMS::BuscarAgendamentosSMS() {
    if (envioEmCurso_) return {};
    if (tbSMS.isOpen()) tbSMS.emptyTable();
    std::string agendas;
    // Entries from index 1 on, joined with commas and without a trailing comma, name the agendas
    // to query. The "all" item itself is never sent.
    for (std::size_t i = 1; i < ListaAgenda.size(); ++i)
        if (ListaAgenda[i].marcado) agendas += (agendas.empty() ? "" : ",") + ListaAgenda[i].texto;

    WaitCursor wait(ui_);
    std::optional<ClasseResultado> result;
    try {
        // The same formatted day goes in as both start and end, so exactly one day is fetched.
        const std::string data = FormatDate(cmData);
        result = dm_.servicos().ConsumidorAgendaObterAgendamentosParaSMS(
            login_.NS, login_.Usuario, std::string(TdmArquivo::kPWD), std::string(TdmArquivo::kOrigem),
            agendas, data, data, "", "", 1, dm_.taskExpiry());
    } catch (const std::exception&) {
        // A thrown call becomes the same generic error as a failed status, because an empty
        // optional fails the check below.
        result.reset();
    }
    // The grid was emptied at the start, so any of these failures leaves it showing no rows.
    if (!result || result->Status != 0 || result->ResultadoByteArray.empty() ||
        !dm_.LoadResultTable("", "", "", &tbSMS, false, true, std::move(result)))
        return "Erro ao buscar dados";

    // Controls stay detached while every record is rewritten, then refresh shows the result once.
    tbSMS.disableControls();
    for (tbSMS.first(); !tbSMS.eof(); tbSMS.next()) {
        const std::string agenda = tbSMS.fieldByName("NomeAgenda").asString();
        std::string medico;
        std::string especialidade;
        bool achou = false;
        // The doctor and specialty come from the user table, matched by its Codigo, with the
        // agenda list as the fallback. Both lookups ignore case.
        if (dm_.tbUsuario.isOpen() && dm_.tbUsuario.locate("Codigo", agenda, {.caseInsensitive = true})) {
            medico = dm_.tbUsuario.fieldByName("Nome").asString();
            especialidade = dm_.tbUsuario.fieldByName("Especialidade").asString();
            achou = true;
        } else if (dm_.tbListaAgenda.isOpen() &&
                   dm_.tbListaAgenda.locate("NomeAgenda", agenda, {.caseInsensitive = true})) {
            medico = dm_.tbListaAgenda.fieldByName("DescrMedico").asString();
            especialidade = dm_.tbListaAgenda.fieldByName("EspecialidadeAgenda").asString();
            achou = true;
        }
        // Every record is put through edit and post even when no match is found; it is then posted
        // without the two names.
        tbSMS.edit();
        if (achou) {
            tbSMS.fieldByName("NomeMedico").setAsString(medico);
            tbSMS.fieldByName("Especialidade").setAsString(especialidade);
        }
        tbSMS.post();
    }
    tbSMS.enableControls();
    tbSMS.refresh();
    return {};
}

void TfrmSMS::acEnviaSMSExecute() {
    if (!tbSMS.isOpen() || tbSMS.isEmpty()) {
        ui_.showMessage("Nenhum item a processar");
        return;
    }
    ProcessarEnvio();
}

// processEvents lets a cancel click or a close request be handled mid-run. This is how
// CancelarEnvio gets set between rows.
void TfrmSMS::Atualizar() {
    if (AoAtualizar) AoAtualizar();
    ui_.processEvents();
}

void TfrmSMS::IniciarEnvio() {
    CancelarEnvio = false;
    canceladoNoEnvio_ = false;
    PanelProgressoVisivel = true;
    acEnviaSMS.enabled = false;
    acPreparaListaEnvio.enabled = false;
    acCancelar.enabled = true;
    // This is only a first maximum: ProcessarEnvio replaces it with the size of the planned batch
    // right after.
    BarraProgressoMax = tbSMS.isOpen() ? static_cast<int>(tbSMS.recordCount()) : 0;
    BarraProgressoPos = 0;
    gridResumo = {"Envio em andamento", "", ""};
}

// For example, 2 errors, 5 sent and 3 sent earlier give cell 1 "2 erros" and cell 2 "5 enviadas"
// followed by the count sent earlier.
void TfrmSMS::EscreverContagem(const Contagem& contagem) {
    gridResumo[1] = std::to_string(contagem.erros) + " erros";
    gridResumo[2] = std::to_string(contagem.enviadas) + " enviadas";
    if (contagem.jaEnviadas > 0)
        gridResumo[2] += "; " + std::to_string(contagem.jaEnviadas) + " j\xE1 enviadas antes";
}

// The row id is looked up among the visible rows, and its 1-based position is what moveTo takes,
// with 0 meaning absent. For example, visible rows {4, 7, 9} and row 7 give position 2. When the
// row is hidden by the filter, the filter is dropped and the search retried, and it stays off;
// callers turn it back on.
bool TfrmSMS::IrParaLinha(std::uint32_t row) {
    const auto posicao = [&]() -> std::size_t {
        const std::vector<std::uint32_t>& rows = tbSMS.visibleRows();
        const auto it = std::find(rows.begin(), rows.end(), row);
        return it == rows.end() ? 0 : static_cast<std::size_t>(it - rows.begin()) + 1;
    };
    std::size_t pos = posicao();
    if (pos == 0 && tbSMS.filtered()) {
        tbSMS.setFiltered(false);
        pos = posicao();
    }
    return pos != 0 && tbSMS.moveTo(pos);
}

void TfrmSMS::MarcarLinha(std::uint32_t row, const std::string& marca) {
    const bool filtrado = tbSMS.filtered();
    if (IrParaLinha(row)) {
        tbSMS.edit();
        tbSMS.fieldByName("Sucesso").setAsString(marca);
        tbSMS.post();
    }
    // The filter is restored only when IrParaLinha dropped it. A row marked N under the errors
    // filter then stays visible, and one marked S leaves the view.
    if (filtrado && !tbSMS.filtered()) tbSMS.setFiltered(true);
}

// One row of a run: the appointment, the number its reminder goes to and the text.
struct TfrmSMS::Lembrete {
    // Row id in tbSMS, given to IrParaLinha to find the record again after the filter changes.
    std::uint32_t row = 0;
    LinhaSMS linha;
    std::string hora;     // `Hora` as stored
    std::string telefone; // the stored phone tried last
    std::string numero;   // empty: no usable mobile number
    std::string chave;    // the reminder as the send log knows it
    bool jaEnviado = false;
    std::string texto;
    std::string linkNaoEncurtado;

    // Rows flagged jaEnviado keep an empty text, because ComporTextos skips them, so this is false
    // for them.
    bool vaiSerEnviado() const { return !numero.empty() && !TrimText(texto).empty(); }
};

// Without todas, the batch is what the grid shows. With it, the filter is lifted just long enough
// to list every row, then restored.
std::vector<std::uint32_t> TfrmSMS::LinhasDoEnvio(bool todas) {
    if (!tbSMS.isOpen()) return {};
    if (!todas || !tbSMS.filtered()) return tbSMS.visibleRows();
    tbSMS.setFiltered(false);
    std::vector<std::uint32_t> linhas = tbSMS.visibleRows();
    tbSMS.setFiltered(true);
    return linhas;
}

// One Lembrete is made for each row IrParaLinha can reach. ddd is the fallback area code given to
// NormalizarCelular, empty when the option is not two digits. When no field gives a number,
// telefone holds the last field tried and numero stays empty.
std::vector<TfrmSMS::Lembrete> TfrmSMS::PlanejarEnvio(const std::vector<std::uint32_t>& linhas,
                                                      const std::string& ddd, const std::string& ordem,
                                                      const EnviosAnteriores& anteriores) {
    std::vector<Lembrete> lote;
    const bool filtrado = tbSMS.filtered();
    for (const std::uint32_t row : linhas) {
        if (!IrParaLinha(row)) continue;
        const auto texto = [&](const char* campo) { return tbSMS.fieldByName(campo).asString(); };
        const Field& data = tbSMS.fieldByName("Data");
        Lembrete l;
        l.row = row;
        l.hora = texto("Hora");
        l.linha = {.NomeAgenda = texto("NomeAgenda"),
                   .CodAgendamento = static_cast<int>(tbSMS.fieldByName("CodAgendamento").asInteger()),
                   .Data = data.isNull() ? std::nullopt : std::optional(data.asDateTime()),
                   .HoraEx = HoraEx(texto("Hora")),
                   .NomeMedico = texto("NomeMedico"),
                   .NomePaciente = texto("NomePaciente"),
                   .Especialidade = texto("Especialidade")};
        for (const char* campo : CamposTelefone(ordem)) {
            l.telefone = texto(campo);
            l.numero = NormalizarCelular(l.telefone, ddd);
            if (!l.numero.empty()) break;
        }
        // The key is built even without a number, but only a row with a number can count as
        // already sent.
        l.chave = ChaveLembrete(l.linha.CodAgendamento, l.linha.Data, l.hora, l.numero);
        l.jaEnviado = !l.numero.empty() && anteriores.contem(l.chave);
        lote.push_back(std::move(l));
        // Restored on every pass, because IrParaLinha may have lifted the filter to reach a hidden
        // row.
        if (filtrado && !tbSMS.filtered()) tbSMS.setFiltered(true);
    }
    return lote;
}

// Texts are made from the template with the digits of the stored phone as typed, not the
// normalized number. linkNaoEncurtado_ is read right after each MontarTextoEnvio, so each row
// keeps the value left by its own text.
void TfrmSMS::ComporTextos(std::vector<Lembrete>& lote, const std::string& modelo) {
    for (Lembrete& l : lote) {
        if (CancelarEnvio) return;
        if (l.jaEnviado) continue;
        l.texto = MontarTextoEnvio(modelo, DigitsOnly(l.telefone), l.linha);
        l.linkNaoEncurtado = linkNaoEncurtado_;
        // Refreshing per row keeps the window responsive and lets a cancel stop the composing
        // part-way.
        Atualizar();
    }
}

// Only rows that will really go out are priced, and the forecast text is built even when nothing
// is priced. An empty batch returns true before asking the gateway for the balance.
bool TfrmSMS::ConfirmarCusto(const std::vector<Lembrete>& lote, bool perguntar) {
    std::vector<int> custos;
    for (const Lembrete& l : lote)
        if (!l.jaEnviado && l.vaiSerEnviado())
            custos.push_back(CreditosSMS(static_cast<int>(l.texto.size())));
    int creditos = 0;
    for (const int custo : custos)
        creditos += custo;
    PrevisaoEnvio = std::to_string(custos.size()) + " mensagens, " + std::to_string(creditos) + kCreditos;
    if (custos.empty()) return true;

    std::optional<int> saldo;
    try {
        // When LerSaldoCreditos reports false, saldo stays empty and the forecast says the balance
        // is unknown.
        if (LerSaldoCreditos()) saldo = ToInteger(TrimText(edCredito));
    } catch (const std::exception&) {
        // No balance, or none that reads as a number: the run goes on, the gateway refuses what it
        // cannot pay.
    }
    PrevisaoEnvio += saldo ? "; saldo " + std::to_string(*saldo) + kCreditos : "; saldo desconhecido";
    Atualizar();
    // When the balance is unknown or enough, the run goes on without a question.
    if (!saldo || creditos <= *saldo) return true;
    // The gateway takes the messages in order as long as the credits left pay for each.
    int restante = *saldo;
    int cabem = 0;
    for (const int custo : custos)
        if (custo <= restante) {
            restante -= custo;
            ++cabem;
        }
    PrevisaoEnvio += "; saldo insuficiente, " + std::to_string(cabem) + " ser\xE3o enviadas";
    // The automatic run never asks and goes on with what fits.
    if (!perguntar) return true;
    return ui_.confirm("O saldo de " + std::to_string(*saldo) + kCreditos + " n\xE3o basta para as " +
                           std::to_string(custos.size()) + " mensagens (" + std::to_string(creditos) +
                           kCreditos + "): s\xF3 " + std::to_string(cabem) +
                           " ser\xE3o enviadas. Enviar assim mesmo?",
                       "Confirma\xE7\xE3o");
}

void TfrmSMS::EnviarLinha(const Lembrete& l, Contagem& contagem) {
    // A reminder already sent only gets its grid mark and its count. No new log record is written
    // for it.
    if (l.jaEnviado) {
        MarcarLinha(l.row, "S");
        ++contagem.jaEnviadas;
        return;
    }
    std::string status;
    // The status is either a fixed invalid-number text, the empty-message text, or the gateway's
    // answer. In every case EnviadoComSucesso decides whether it counts as success.
    if (l.numero.empty())
        status = kNumeroInvalido;
    else if (!l.vaiSerEnviado())
        status = kMensagemVazia;
    else
        status =
            EnviarSMS(l.linha.NomeAgenda + "-" + std::to_string(l.linha.CodAgendamento), l.numero, l.texto);

    const bool sucesso = EnviadoComSucesso(status);
    const std::string marca = sucesso ? "S" : "N";
    // Each attempt adds to exactly one of the two counters.
    ++(sucesso ? contagem.enviadas : contagem.erros);
    // The note about an unshortened link is added only to messages that were actually handed to
    // the gateway.
    if (l.vaiSerEnviado() && !l.linkNaoEncurtado.empty())
        status += " (link n\xE3o encurtado: " + l.linkNaoEncurtado + ")";
    if (canceladoNoEnvio_) {
        status += " (cancelado durante o envio: a mensagem j\xE1 estava a caminho e o envio foi conclu\xED"
                  "do)";
        // Cleared after use, so only this one record carries the cancellation note.
        canceladoNoEnvio_ = false;
    }

    // The log record is written before the grid mark, with the current time as the send time.
    tbEnvio.append();
    tbEnvio.fieldByName("DataHoraEnvio").setAsDateTime(agora());
    tbEnvio.fieldByName("NomeAgenda").setAsString(l.linha.NomeAgenda);
    tbEnvio.fieldByName("CodAgendamento").setAsInteger(l.linha.CodAgendamento);
    tbEnvio.fieldByName("NomePaciente").setAsString(l.linha.NomePaciente);
    tbEnvio.fieldByName("TelefoneEnviado").setAsString(l.numero);
    tbEnvio.fieldByName("TextoEnviado").setAsString(l.texto);
    tbEnvio.fieldByName("StatusEnvio").setAsString(status);
    tbEnvio.fieldByName("Sucesso").setAsString(marca);
    // The appointment's date and time tell a later run which reminder this was.
    if (l.linha.Data) tbEnvio.fieldByName("Data").setAsDateTime(*l.linha.Data);
    tbEnvio.fieldByName("Hora").setAsString(l.hora);
    tbEnvio.post();
    MarcarLinha(l.row, marca);
}

void TfrmSMS::ProcessarEnvio() {
    // A second call while a run is going returns at once. The flag is set further down, once the
    // questions are over.
    if (envioEmCurso_) return;
    // The automatic run covers its whole list whatever the grid shows, and has nobody to ask.
    const bool automatico = EnvioAutomaticoEmCurso;
    const std::vector<std::uint32_t> linhas = LinhasDoEnvio(automatico);
    // A manual run over a filtered grid asks first, giving the number of rows the filter leaves.
    if (!automatico && tbSMS.filtered() &&
        !ui_.confirm("Enviar para os " + std::to_string(linhas.size()) + " agendamentos mostrados?",
                     "Confirma\xE7\xE3o"))
        return;

    std::string ddd = DigitsOnly(TrimText(opcoes_.Opcao("DDDPadrao")));
    // Only a two-digit area code is kept. For example, " (11) " keeps "11", while "011" is cleared
    // and no area code is supplied.
    if (ddd.size() != 2) ddd.clear();
    const std::string ordem = opcoes_.Opcao("OrdemTelefones");
    const std::string modelo = opcoes_.Opcao("TextoEnvio");
    // The earlier sends are judged from both the log in memory and the log file, before any row is
    // planned.
    EnviosAnteriores anteriores(tbEnvio, CaminhoLog());
    std::vector<Lembrete> lote = PlanejarEnvio(linhas, ddd, ordem, anteriores);
    const auto repetidos =
        std::count_if(lote.begin(), lote.end(), [](const Lembrete& l) { return l.jaEnviado; });
    // A manual run may resend, but only when the user answers yes to a question whose default is
    // no. The automatic run never resends.
    if (repetidos > 0 && !automatico &&
        ui_.confirmDefaultNo(std::to_string(repetidos) +
                                 " agendamentos j\xE1 receberam o lembrete. Enviar de novo?",
                             "Confirma\xE7\xE3o"))
        for (Lembrete& l : lote)
            l.jaEnviado = false;

    // Set before any UI change, so the guards in the other actions hold for the whole run.
    envioEmCurso_ = true;
    IniciarEnvio();
    BarraProgressoMax = static_cast<int>(lote.size());
    PrevisaoEnvio.clear();
    falhaEncurtador_.clear();
    Atualizar();
    Contagem contagem;
    // The exception is caught and held so that the buttons, the summary, the log file and the flag
    // are always restored. It is rethrown only at the end.
    std::exception_ptr falha;
    try {
        ComporTextos(lote, modelo);
        // Refusing the cost becomes a cancel, so the summary reads as cancelled and no row is
        // sent.
        if (!CancelarEnvio && !ConfirmarCusto(lote, !automatico)) CancelarEnvio = true;
        for (const Lembrete& l : lote) {
            if (CancelarEnvio) break;
            ++BarraProgressoPos;
            // The counts are written before the row is sent, so during the run they show the
            // totals up to the previous row.
            EscreverContagem(contagem);
            EnviarLinha(l, contagem);
            Atualizar();
        }
    } catch (...) {
        falha = std::current_exception();
    }
    // Cleared both before and after the run, so a shortener failure never carries over into the
    // next run.
    falhaEncurtador_.clear();
    gridResumo[0] = CancelarEnvio
                        ? std::string("Cancelado")
                        : "Processo finalizado \xE0s " + FormatDateTime("hh:nn:ss dd/mm/yyyy", agora());
    EscreverContagem(contagem);
    FinalizarEnvio();
    // The log is written on every ending (finished, cancelled or thrown) before the flag is
    // cleared.
    GravarLog(anteriores);
    envioEmCurso_ = false;
    if (AoAtualizar) AoAtualizar();
    if (falha) std::rethrow_exception(falha);
}

void TfrmSMS::FinalizarEnvio() {
    acCancelar.enabled = false;
    acEnviaSMS.enabled = true;
    acPreparaListaEnvio.enabled = true;
    try {
        LerSaldoCreditos();
    } catch (const std::exception& failure) {
        // The balance box shows why there is no balance rather than an old one.
        edCredito = failure.what();
    }
}

// The log is written from a copy of tbEnvio, so the records that anteriores adds for today do not
// appear in the grid's table.
void TfrmSMS::GravarLog(const EnviosAnteriores& anteriores) {
    try {
        Table saida(tbEnvio.name());
        saida.copyStructureFrom(tbEnvio);
        saida.open();
        saida.copyRecordsFrom(tbEnvio);
        anteriores.acrescentarPendentes(saida, DatePart(agora()));
        // Patients, phones and appointments: for the owner alone.
        SaveCsvTableFile(saida, CaminhoLog(), true);
    } catch (const std::exception& failure) {
        ui_.showMessage("Erro ao gravar " + std::string(kArquivoLog) + ": " + failure.what(),
                        Ui::MessageKind::Error);
    }
}

void TfrmSMS::btnCancelarClick() {
    // The cancel action is enabled only between IniciarEnvio and FinalizarEnvio, so a click at any
    // other time does nothing.
    if (acCancelar.enabled) CancelarEnvio = true;
}

// The log and the marks stay as the run writes them until it ends.
void TfrmSMS::acLimpaLogExecute() {
    if (envioEmCurso_) return;
    // Only the table in memory is emptied. The file at CaminhoLog is left as it is.
    tbEnvio.emptyTable();
}

void TfrmSMS::acCarregarUltimoLogExecute() {
    if (envioEmCurso_) return;
    if (!std::filesystem::exists(CaminhoLog())) {
        ui_.showMessage("Nenhum arquivo dispon\xEDvel");
        return;
    }
    try {
        // The filter is lifted before loading and reapplied below from the check box, even when
        // the load failed.
        tbEnvio.setFiltered(false);
        LoadCsvTableFile(tbEnvio, CaminhoLog());
        tbEnvio.open();
    } catch (const std::exception& failure) {
        ui_.showMessage(failure.what(), Ui::MessageKind::Error);
    }
    MostrarSomenteErros(tbEnvio, cbMostrarSomenteErros);
    tbEnvio.first();
}

void TfrmSMS::acMarcaAgendamentosErroLogExecute() {
    if (envioEmCurso_) return;
    if (!tbSMS.isOpen()) {
        ui_.showMessage("Nenhum agendamento encontrado");
        return;
    }
    // The newest record of each appointment, whatever the log grid shows: a failure that a later run
    // mended must not send that reminder again.
    std::map<std::string, std::string> log; // key, mark
    const bool logFiltrado = tbEnvio.filtered();
    tbEnvio.disableControls();
    tbEnvio.setFiltered(false);
    if (tbEnvio.isOpen())
        for (tbEnvio.first(); !tbEnvio.eof(); tbEnvio.next())
            log[UpperCase1252(tbEnvio.fieldByName("NomeAgenda").asString()) + "\n" +
                tbEnvio.fieldByName("CodAgendamento").asString()] = tbEnvio.fieldByName("Sucesso").asString();
    tbEnvio.setFiltered(logFiltrado);
    tbEnvio.enableControls();

    int marcados = 0;
    // The visible rows are taken once, before marking. This way, marks that move rows in or out of
    // the errors filter do not change the set being walked.
    const std::vector<std::uint32_t> linhas = tbSMS.visibleRows();
    tbSMS.disableControls();
    for (const std::uint32_t row : linhas) {
        if (!IrParaLinha(row)) continue;
        const std::string chave = UpperCase1252(tbSMS.fieldByName("NomeAgenda").asString()) + "\n" +
                                  tbSMS.fieldByName("CodAgendamento").asString();
        const auto it = log.find(chave);
        if (it == log.end()) continue;
        MarcarLinha(row, it->second);
        ++marcados;
    }
    // The errors filter is put back when its check box is set, because IrParaLinha may have lifted
    // it.
    if (cbSMSMostrarErros && !tbSMS.filtered()) tbSMS.setFiltered(true);
    tbSMS.enableControls();
    tbSMS.refresh();
    tbSMS.first();
    ui_.showMessage(std::to_string(marcados) + " registros foram marcados");
}

void TfrmSMS::acOpcoesSMSExecute() {
    opcoes_.activePage = TdlgOpcoes::SMS;
    // The options are saved only when the dialog callback exists and returns true.
    if (MostrarOpcoes && MostrarOpcoes()) opcoes_.GravarOpcoes();
}

void TfrmSMS::cbSMSMostrarErrosClick() {
    MostrarSomenteErros(tbSMS, cbSMSMostrarErros);
    if (tbSMS.isOpen()) tbSMS.first();
}

void TfrmSMS::cbMostrarSomenteErrosClick() {
    MostrarSomenteErros(tbEnvio, cbMostrarSomenteErros);
    if (tbEnvio.isOpen()) tbEnvio.first();
}

} // namespace orvalis
