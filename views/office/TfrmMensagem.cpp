#include "views/office/TfrmMensagem.h"

#include "core/ConversionError.h"
#include "core/Cp1252.h"
#include "core/DateRoutines.h"
#include "core/Text.h"
#include "data/FieldConversion.h"
#include "remote/RemoteError.h"

namespace orvalis {

namespace {

void DeclareMensagemFields(Table& table) {
    constexpr FieldType S = FieldType::String;
    table.addField(FieldDef{.name = "Data", .type = FieldType::Date, .kind = FieldKind::Calculated});
    table.addField("HoraEnvio", S, 5, "Hora");
    table.addField("Origem", S, 8);
    table.addField("Mensagem", FieldType::Memo);
    table.addField("Destino", S, 8);
    table.addField("DataEnvio", S, 8);
    table.addField("EstacaoOrigem", S, 8);
    for (const char* hidden : {"Destino", "DataEnvio", "EstacaoOrigem"})
        table.fieldByName(hidden).def().visible = false;
    table.open();
}

// A relay operation that changes office data: true when it answered with Status 0. A call that brings
// no answer is shown as any remote failure is.
template <typename Call> bool Executar(Ui& ui, Call call) {
    WaitCursor wait(ui);
    try {
        return call().Status == 0;
    } catch (const RemoteError& e) {
        ui.showMessage("Erro ao acessar servidor: " + std::string(e.what()), Ui::MessageKind::Error);
        return false;
    }
}

} // namespace

TfrmMensagem::TfrmMensagem(TdmArquivo& dm, Ui& ui) : dm_(dm), ui_(ui) {
    DeclareMensagemFields(tbMensagem);
    DeclareMensagemFields(novaLista_);
    tbMensagem.setOnCalcFields([this](Table& t) { tbMensagemCalcFields(t); });
    novaLista_.setOnCalcFields([this](Table& t) { tbMensagemCalcFields(t); });
}

void TfrmMensagem::FormCreate() {
    Carregar();
}

void TfrmMensagem::acAtualizarExecute() {
    Carregar();
}

bool TfrmMensagem::Carregar() {
    // The user name goes in as an SQL string literal: bare, it would be read as a column name.
    const std::string sql =
        "Select * from Mensagem where Destino=" + SqlLiteral(UpperCase1252(dm_.login().Usuario));
    const bool carregada = dm_.LoadResultTable("SQL", sql, "", &novaLista_, false, true) != nullptr;
    if (carregada) {
        tbMensagem.emptyTable();
        tbMensagem.copyRecordsFrom(novaLista_);
        tbMensagem.first();
    }
    dsMensagemDataChange();
    return carregada;
}

void TfrmMensagem::tbMensagemCalcFields(Table& table) {
    // A DataEnvio that holds no date leaves Data empty; the message stays listed and readable.
    try {
        table.fieldByName("Data").setAsDateTime(
            DmyToDate(YmdToDmy(table.fieldByName("DataEnvio").asString())));
    } catch (const ConversionError&) {
    }
}

void TfrmMensagem::dsMensagemDataChange() {
    const bool temMensagem = tbMensagem.recordCount() > 0;
    acExcluirEnabled = temMensagem;
    acResponderEnabled = temMensagem;
    acAbrirEnabled = true;
}

void TfrmMensagem::acAbrirExecute() {
    if (tbMensagem.isEmpty()) {
        ui_.showMessage("Selecione uma mensagem");
        return;
    }
    TdlgLerMensagem dialog;
    dialog.MemoMensagem = tbMensagem.fieldByName("Mensagem").asString();
    const std::string origem = tbMensagem.fieldByName("Origem").asString();
    dialog.labelUsuario = origem;
    dialog.LabelEstacao = tbMensagem.fieldByName("EstacaoOrigem").asString();
    dialog.LabelDataHora = TdlgLerMensagem::TextoDataHora(tbMensagem.fieldByName("HoraEnvio").asString(),
                                                          tbMensagem.fieldByName("Data").value(), Today());
    dialog.LabelGrupo = GrupoDoUsuario(origem);
    if (mostrarLerMensagem && mostrarLerMensagem(dialog)) EscreverMensagem(origem);
}

std::string TfrmMensagem::GrupoDoUsuario(const std::string& origem) const {
    // Scanned by row so the shared user table's current record does not move. The sender's own row
    // wins over a longer name that merely begins like it; an empty sender has no group.
    const Table& usuarios = dm_.tbUsuario;
    const Field* codigo = usuarios.findField("Codigo");
    const Field* grupo = usuarios.findField("Grupo");
    const std::string procurado = UpperCase1252(TrimText(origem));
    if (!usuarios.isOpen() || !codigo || !grupo || procurado.empty()) return {};
    std::optional<std::uint32_t> achado;
    for (const std::uint32_t row : usuarios.recordOrder()) {
        const std::string nome = UpperCase1252(DisplayText(codigo->type(), codigo->valueAtRow(row)));
        if (nome == procurado) {
            achado = row;
            break;
        }
        if (!achado && nome.starts_with(procurado)) achado = row;
    }
    return achado ? DisplayText(grupo->type(), grupo->valueAtRow(*achado)) : std::string();
}

void TfrmMensagem::acNovaExecute() {
    EscreverMensagem(std::nullopt);
}

void TfrmMensagem::acResponderExecute() {
    if (tbMensagem.isEmpty()) return; // the action is disabled then
    EscreverMensagem(tbMensagem.fieldByName("Origem").asString());
}

void TfrmMensagem::EscreverMensagem(const std::optional<std::string>& destinatario) {
    TdlgNovaMensagem dialog(dm_.tbUsuario);
    if (destinatario) dialog.SelecionarDestinatario(*destinatario);
    if (!mostrarNovaMensagem || !mostrarNovaMensagem(dialog)) return;
    const LoginState& login = dm_.login();
    const bool enviada = Executar(ui_, [&] {
        return dm_.servicos().ConsumidorMensagemEnviarMensagem(
            login.NS, login.Usuario, std::string(TdmArquivo::kPWD), std::string(TdmArquivo::kOrigem),
            "ClinivoxWin", UpperCase1252(dialog.Destinatario()), "U", dialog.MemoMensagem, 1,
            dm_.taskExpiry());
    });
    ui_.showMessage(enviada ? "Mensagem enviada com sucesso" : "Erro ao enviar mensagem",
                    enviada ? Ui::MessageKind::Information : Ui::MessageKind::Error);
}

void TfrmMensagem::acExcluirExecute() {
    if (tbMensagem.isEmpty()) {
        ui_.showMessage("Selecione uma mensagem");
        return;
    }
    if (!ui_.confirm("Confirma exclus\xE3o da mensagem selecionada?", "Confirma\xE7\xE3o")) return;
    const Field& data = tbMensagem.fieldByName("Data");
    // The relay finds the message by its date and time: without a date there is nothing it could match
    // safely, so nothing is sent.
    const LoginState& login = dm_.login();
    const std::string usuario = UpperCase1252(login.Usuario);
    const bool excluida = !data.isNull() && Executar(ui_, [&] {
        return dm_.servicos().ConsumidorMensagemEliminarMensagem(
            login.NS, usuario, std::string(TdmArquivo::kPWD), usuario, FormatDate(data.asDateTime()),
            tbMensagem.fieldByName("HoraEnvio").asString(), 1, dm_.taskExpiry());
    });
    if (!excluida) {
        ui_.showMessage("Erro ao excluir mensagem", Ui::MessageKind::Error);
        return;
    }
    tbMensagem.deleteRecord();
    dsMensagemDataChange();
    ui_.showMessage("Mensagem exclu\xED"
                    "da com sucesso");
}

} // namespace orvalis
