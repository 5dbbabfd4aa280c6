/*
 * Implements the patient window's search and record display over tables filled through the data
 * module. btnPesquisarClick loads tbPaciente by code or by phonetic key, and opens the record at
 * once when exactly one row comes back. MostrarPaciente reads the record and its guia into
 * novoPaciente_ and novaGuia_, and copies them into tbPacienteAtual and tbGuia only when both
 * reads succeed. Visits, observation, reminder and photo are read on demand from the shown
 * record's CodPaciente. When the logged-in doctor does not share records, RestricaoMedico narrows
 * the search and history queries to that doctor.
 */
#include "views/clinical/TfrmPaciente.h"

#include "core/DateRoutines.h"
#include "core/Fonema.h"
#include "core/Text.h"
#include "remote/RemoteError.h"
#include "views/clinical/HistoricoTables.h"
#include "views/clinical/PacienteTables.h"

#include <array>

namespace orvalis {

namespace {

// Display texts indexed by the stored Cor and EstadoCivil codes.
constexpr std::array<const char*, 4> kCores = {"Branca", "Negra", "Parda", "Amarelo"};
constexpr std::array<const char*, 5> kEstadosCivis = {"Solteiro", "Casado", "Desquitado", "Vi\xFAvo",
                                                      "Menor"};

// A text that holds no date gives day 0, which would read "30/12/1899" on the record; it stays empty.
void SetDayNumber(Table& table, const char* target, const std::string& ymd) {
    const DateTime day = YmdToDayNumber(ymd);
    if (day.days != 0) table.fieldByName(target).setAsDateTime(day);
}

// The text of a coded value; a null or unknown code leaves the target empty.
template <std::size_t N>
void SetCodeText(Table& table, const char* target, const char* code,
                 const std::array<const char*, N>& texts) {
    const Field& field = table.fieldByName(code);
    if (field.isNull()) return;
    const std::int64_t value = field.asInteger();
    // E.g. Cor 2 gives "Parda", while Cor 7 leaves CorFormatada untouched.
    if (value >= 0 && value < static_cast<std::int64_t>(N))
        table.fieldByName(target).setAsString(texts[static_cast<std::size_t>(value)]);
}

// CR LF for every line break, alone or already paired.
std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out += "\r\n";
            // A CR directly followed by LF is taken as one break, so "a\nb\r\nc\rd" becomes
            // "a\r\nb\r\nc\r\nd" with no doubled pair.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

// Declares the fields of the tables read with fixed columns. tbObservacao, tbLembrete, tbHistorico
// and tbTxtPaci instead get their fields from each answer, as Carregar is called for them with
// rebuildFields true. The staging tables are declared like the shown tables they are copied into.
// tbAtributo is linked to tbCabecalho by Data;Posicao, and the sheet starts with only its title
// row.
TfrmPaciente::TfrmPaciente(TdmArquivo& dm, Ui& ui) : dm_(dm), ui_(ui) {
    DeclarePacienteFields(tbPaciente);
    DeclarePacienteAtualFields(tbPacienteAtual);
    DeclarePacienteAtualFields(novoPaciente_);
    DeclareGuiaFields(tbGuia);
    DeclareGuiaFields(novaGuia_);
    DeclareVisitaFields(tbVisita);
    tbPaciente.setOnCalcFields([this](Table& t) { tbPacienteCalcFields(t); });
    tbPacienteAtual.setOnCalcFields([this](Table& t) { tbPacienteAtualCalcFields(t); });
    tbVisita.setOnCalcFields([this](Table& t) { tbVisitaCalcFields(t); });
    DeclareCabecalhoFields(tbCabecalho);
    DeclareAtributoFields(tbAtributo);
    tbAtributo.setMaster(&tbCabecalho, "Data;Posicao", "Data;Posicao");
    gridAtributo.rows.assign(1, AttributeSheetTitleRow());
    tbCabecalho.addObserver(&cabecalhoObserver_);
}

// The observer is declared after the tables and so is destroyed before them, so it is removed
// while tbCabecalho is still alive.
TfrmPaciente::~TfrmPaciente() {
    tbCabecalho.removeObserver(&cabecalhoObserver_);
    tbAtributo.setMaster(nullptr, "", "");
}

void TfrmPaciente::FormCreate() {
    toolbarVisaoVisible = false;
    // The share setting feeds RestricaoMedico; the history toggle follows the login's role.
    compartilhaFicha = dm_.ConfiguracaoSim("CompartilhaFicha");
    const LoginState& login = dm_.login();
    cmHistoricoEnabled = login.Medico || login.Administrador;
}

// Empty for non-doctors and when records are shared. Otherwise, e.g., CodMedico 12 gives " and
// CodMedico=12", which is appended to a where clause that already holds one condition.
std::string TfrmPaciente::RestricaoMedico() const {
    const LoginState& login = dm_.login();
    if (!login.Medico || compartilhaFicha) return {};
    return " and CodMedico=" + std::to_string(login.CodMedico);
}

Table* TfrmPaciente::Carregar(const std::string& sql, Table& target, bool rebuildFields) {
    return dm_.LoadResultTable("SQL", sql, "", &target, rebuildFields, true);
}

// A positive number searches by code. Any other text needs at least four characters and searches
// NomeFonetico from its phonetic key to the key followed by "Z". E.g. "0" or "-5" fall to the name
// branch and are refused as too short.
void TfrmPaciente::btnPesquisarClick() {
    const std::string& texto = edPesquisaPaciente;
    const std::string restricao = RestricaoMedico();
    std::string sql = "Select Nome,CodPaciente,MesDiaNascimento,AnoNascimento,Mae from paciente where ";
    // IntOrZero accepts only blanks, a sign and digits, so the code goes in as typed without risk.
    if (IntOrZero(texto) > 0) {
        sql += "CodPaciente=" + texto;
    } else {
        if (texto.size() < 4) {
            ui_.showMessage("Texto muito pequeno para pesquisar. Por favor digite uma palavra maior");
            return;
        }
        const std::string chave = GerarFonetica(texto);
        sql += "NomeFonetico between " + SqlLiteral(chave) + " and " + SqlLiteral(chave + "Z");
    }
    // A null table means the data module failed and has already shown why; this adds its own
    // message.
    if (!Carregar(sql + restricao, tbPaciente, false)) {
        ui_.showMessage("Erro de transferencia");
        return;
    }
    if (tbPaciente.isEmpty()) {
        ui_.showMessage("Nenhum paciente encontrado");
    } else if (tbPaciente.recordCount() == 1) {
        tbPaciente.first();
        btnBuscarPacienteClick();
    }
}

void TfrmPaciente::btnBuscarPacienteClick() {
    if (!tbPaciente.isOpen() || tbPaciente.isEmpty()) {
        ui_.showMessage("Nenhum paciente selecionado. Selecione um paciente");
        return;
    }
    // Opens the patient on tbPaciente's current row, which the search list or a single match has
    // set.
    MostrarPaciente(static_cast<int>(tbPaciente.fieldByName("codpaciente").asInteger()));
}

void TfrmPaciente::MostrarPaciente(int codPaciente) {
    const std::string codigo = std::to_string(codPaciente);
    const std::string sqlPaciente =
        "Select Paciente.*,Convenio.NomeConvenio from paciente left outer join "
        "convenio on paciente.codconvenio=convenio.codconvenio where CodPaciente=" +
        codigo;
    const std::string sqlGuia = "Select * from guia where CodPaciente=" + codigo;
    // The photo goes out with the record on the chance that there is one; an answer not read is dropped.
    const LoginState& login = dm_.login();
    const auto antecipadas =
        dm_.Antecipar({dm_.PrepararComando("SQL", sqlPaciente), dm_.PrepararComando("SQL", sqlGuia),
                       dm_.servicos().PrepararImagemPrincipalFichaPaciente(
                           login.NS, login.Usuario, std::string(TdmArquivo::kPWD),
                           std::string(TdmArquivo::kOrigem), codPaciente, 0, 90, 1, dm_.taskExpiry())});
    // An empty answer is treated as a failed one: an empty record would otherwise be shown as a patient.
    if (!Carregar(sqlPaciente, novoPaciente_, false) || novoPaciente_.isEmpty()) {
        ui_.showMessage("Paciente n\xE3o localizado.");
        return;
    }
    if (!Carregar(sqlGuia, novaGuia_, false)) {
        ui_.showMessage("Registro guia n\xE3o localizado");
        return;
    }
    // Both reads succeeded. The loaded flags are reset so the history and visit toggles read the
    // new patient's rows.
    historicoCarregado = false;
    visitaCarregada = false;
    visao = Visao::Nenhuma;
    // Another patient's history must never show under this record, even if its query fails.
    tbCabecalho.emptyTable();
    tbAtributo.emptyTable();
    // Staged rows reach the shown tables only here, after both reads succeeded, so a failure above
    // leaves the previous patient fully shown.
    for (auto [shown, read] : {std::pair{&tbPacienteAtual, &novoPaciente_}, std::pair{&tbGuia, &novaGuia_}}) {
        shown->emptyTable();
        shown->copyRecordsFrom(*read);
        shown->first();
    }
    PanelPacienteCaption = "Informa\xE7\xF5"
                           "es do paciente: " +
                           tbPacienteAtual.fieldByName("Nome").asString();
    toolbarVisaoVisible = true;
    panelPacienteVisible = true;
    // Lets the panel appear before the photo request below.
    ui_.processEvents();
    panelPesquisaExpanded = false;
    const std::string temObs = tbPacienteAtual.fieldByName("TemObs").asString();
    // The observation flag accepts "S" or "1"; the reminder flag accepts only "S".
    acVerObservacaoEnabled = temObs == "S" || temObs == "1";
    acVerLembreteEnabled = tbPacienteAtual.fieldByName("TemLembrete").asString() == "S";
    MostrarFoto(codPaciente);
}

// The photo is cleared first so no previous patient's picture remains. No request is made unless
// TemFoto is "S". A remote failure shows the server's error text, and an answer that does not
// decode shows either the relay's text or a generic message.
void TfrmPaciente::MostrarFoto(int codPaciente) {
    FotoPaciente.reset();
    if (tbPacienteAtual.fieldByName("TemFoto").asString() != "S") return;
    const LoginState& login = dm_.login();
    ClasseResultado result;
    try {
        // The wait cursor lives only in the try block, so it is released during unwinding before
        // the error message is shown.
        WaitCursor wait(ui_);
        result = dm_.servicos().ConsumidorPacienteObterImagemPrincipalFichaPaciente(
            login.NS, login.Usuario, std::string(TdmArquivo::kPWD), std::string(TdmArquivo::kOrigem),
            codPaciente, 0, 90, 1, dm_.taskExpiry());
    } catch (const RemoteError& e) {
        ui_.showMessage("Erro ao acessar servidor: " + std::string(e.what()), Ui::MessageKind::Error);
        return;
    }
    FotoPaciente = TdmArquivo::DecodeImage("JPG", result.ResultadoByteArray);
    if (FotoPaciente) return;
    // The relay's own text says more than ours when it reports an error.
    ui_.showMessage(result.Status != 0 && !result.Resultado.empty() ? result.Resultado
                                                                    : "Foto do paciente ileg\xEDvel",
                    Ui::MessageKind::Error);
}

// Returns to the search state. tbGuia and tbVisita keep their rows, but the cleared flags force
// fresh reads for the next patient.
void TfrmPaciente::acNovaPesquisaExecute() {
    tbPaciente.emptyTable();
    tbPacienteAtual.emptyTable();
    tbCabecalho.emptyTable();
    tbAtributo.emptyTable();
    FotoPaciente.reset();
    toolbarVisaoVisible = false;
    visao = Visao::Nenhuma;
    panelPacienteVisible = false;
    panelPesquisaExpanded = true;
    edPesquisaPaciente.clear();
    historicoCarregado = false;
    visitaCarregada = false;
    edPesquisaPacienteFocused = true;
}

void TfrmPaciente::MostrarTextoAnexo(const std::string& text) {
    // Nothing is shown while no viewer is set.
    if (textoAnexoViewer) textoAnexoViewer("Texto anexo", WithCrLf(text));
}

// Reads the text table for the shown patient, with its fields rebuilt from the answer. An empty
// answer, or one without the named field, opens the viewer with an empty text, while a failed read
// opens nothing.
void TfrmPaciente::MostrarTextoDoPaciente(const std::string& sqlStart, Table& target, const char* field) {
    Table* table = Carregar(sqlStart + tbPacienteAtual.fieldByName("CodPaciente").asString(), target, true);
    if (!table) return;
    table->first();
    const Field* value = table->findField(field);
    MostrarTextoAnexo(value && !table->isEmpty() ? value->asString() : std::string());
}

void TfrmPaciente::acVerObservacaoExecute() {
    MostrarTextoDoPaciente("Select * from Obs where codpaciente=", tbObservacao, "Observacao");
}

void TfrmPaciente::acVerLembreteExecute() {
    MostrarTextoDoPaciente("Select * from Lembrete where codpaciente=", tbLembrete, "Lembrete");
}

void TfrmPaciente::cmVisitaClick() {
    // A failed first read keeps the view as it was: tbVisita may still hold another patient's visits.
    if (!visitaCarregada) {
        if (!Carregar("Select DataConsulta,HoraConsulta,Convenio,DeveGuia,CodMedico,convenio.nomeconvenio,"
                      "Atendente,TipoConsulta from consulta join convenio on "
                      "consulta.convenio=convenio.codconvenio where CodPaciente=" +
                          tbPacienteAtual.fieldByName("CodPaciente").asString(),
                      tbVisita, false))
            return;
        visitaCarregada = true;
    }
    visao = Visao::Visita;
}

void TfrmPaciente::gridVisitaDblClick() {
    // The visits are those of the record shown, which may have come from another window: the search
    // list may point at another patient, or at none.
    if (!tbVisita.isOpen() || tbVisita.isEmpty() || !tbPacienteAtual.hasCurrent()) return;
    MostrarPaciente(static_cast<int>(tbPacienteAtual.fieldByName("CodPaciente").asInteger()));
}

void TfrmPaciente::tbPacienteCalcFields(Table& table) {
    // Year then month-day, e.g. AnoNascimento "1980" and MesDiaNascimento "0315" give 15/03/1980;
    // an unreadable pair leaves DataNascimento empty.
    SetDayNumber(table, "DataNascimento",
                 table.fieldByName("AnoNascimento").asString() +
                     table.fieldByName("MesDiaNascimento").asString());
}

void TfrmPaciente::tbPacienteAtualCalcFields(Table& table) {
    SetDayNumber(table, "DataNascimentoFormatada",
                 table.fieldByName("AnoNascimento").asString() +
                     table.fieldByName("MesDiaNascimento").asString());
    // Each date follows SetDayNumber and each code follows SetCodeText, so a missing or bad value
    // leaves its display field empty.
    SetDayNumber(table, "DataEntradaFormatada", table.fieldByName("DtEntrada").asString());
    SetDayNumber(table, "DataUltimaConsultaFormatada", table.fieldByName("DtUltimaConsulta").asString());
    SetDayNumber(table, "DataRetornoFormatada", table.fieldByName("DtRetorno").asString());
    SetCodeText(table, "CorFormatada", "Cor", kCores);
    SetCodeText(table, "EstadoCivilFormatado", "EstadoCivil", kEstadosCivis);
}

void TfrmPaciente::tbVisitaCalcFields(Table& table) {
    SetDayNumber(table, "DataFormatada", table.fieldByName("DataConsulta").asString());
    const Field& codMedico = table.fieldByName("CodMedico");
    if (codMedico.isNull()) return;
    // Scanned by row so the shared user table's current record does not move.
    const Table& usuarios = dm_.tbUsuario;
    const Field& usuarioCodMedico = usuarios.fieldByName("CodMedico");
    const FieldValue wanted = FieldValue::Integer(codMedico.asInteger());
    // The first user row whose CodMedico matches gives Medico its Codigo; with no match Medico is
    // not set.
    for (const std::uint32_t row : usuarios.recordOrder()) {
        if (usuarioCodMedico.valueAtRow(row) == wanted) {
            table.fieldByName("Medico").setValue(usuarios.fieldByName("Codigo").valueAtRow(row));
            return;
        }
    }
}

} // namespace orvalis
