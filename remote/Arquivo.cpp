/*
 * Runs the client's remote commands through one relay service object and turns their answers into
 * in-memory tables. Every command carries the login's NS and Usuario, the fixed password and
 * origin, and the module's task expiry. RunRemoteCommand sends one command and reports relay
 * errors. LoadResultTable checks the answer's status and decodes its text into a given table or a
 * new one owned here. AnteciparComandos lets independent commands go out together before the loads
 * that consume them. The constructor sets up the accounts and users tables, CarregarTabelas fills
 * the reference tables after a login, and ConfiguracaoSim reads yes/no attributes from the
 * configuration table.
 */
#include "remote/Arquivo.h"

#include "core/ConversionError.h"
#include "core/Cp1252.h"
#include "remote/RemoteError.h"
#include "remote/ResultTableText.h"

namespace orvalis {

TdmArquivo::TdmArquivo(Ui& ui, LoginState& login, std::unique_ptr<ServicosSoap> servicos)
    : ui_(ui), login_(login), servicos_(std::move(servicos)) {
    // The service gets the address of the Ui this module refers to, so that Ui must outlive both.
    servicos_->setWaiter(&ui_);
    // Both tables get their fields and are opened here, so they can be used before any login has
    // loaded them.
    DefineContaFields();
    DefineUsuarioFields();
}

void TdmArquivo::DefineContaFields() {
    tbConta.addField("Codigo", FieldType::Integer);
    // The third argument is the field's length and the fourth its Windows-1252 caption, written
    // with escaped bytes.
    tbConta.addField("NumeroSerie", FieldType::String, 15, "N\xFAmero de s\xE9rie");
    tbConta.addField("Usuario", FieldType::String, 8, "Usu\xE1rio");
    tbConta.addField("Senha", FieldType::String, 10, "Senha");
    tbConta.addField("Descricao", FieldType::String, 30, "Descri\xE7\xE3o");
    tbConta.open();
}

void TdmArquivo::DefineUsuarioFields() {
    // CarregarTabelas passes RebuildFields false for this table, unlike the other two reference
    // tables, so the fields defined here are the ones those loads keep.
    tbUsuario.addField("Codigo", FieldType::String, 8);
    tbUsuario.addField("Grupo", FieldType::String, 30);
    tbUsuario.addField("Nome", FieldType::String, 40);
    tbUsuario.addField("Senha", FieldType::String, 20);
    tbUsuario.addField("Administrador", FieldType::Boolean);
    tbUsuario.addField("Medico", FieldType::Boolean);
    tbUsuario.addField("CodMedico", FieldType::Integer);
    tbUsuario.addField("Especialidade", FieldType::String, 30);
    tbUsuario.addField("CRM", FieldType::String, 20);
    tbUsuario.addField("Sexo", FieldType::String, 1);
    tbUsuario.addField("CodEspecialidade", FieldType::Integer);
    tbUsuario.addField("Ativo", FieldType::Boolean);
    tbUsuario.addField("DataAlteracaoSenha", FieldType::Date);
    tbUsuario.addField("PermissaoLogin", FieldType::Boolean);
    tbUsuario.addField("PermissaoAcessoRemoto", FieldType::Boolean);
    tbUsuario.addField("Permissoes", FieldType::Memo);
    tbUsuario.open();
}

std::optional<ClasseResultado> TdmArquivo::RunRemoteCommand(const std::string& TipoComando,
                                                            const std::string& Comando,
                                                            const std::string& Parametro) {
    // The wait cursor lasts until the call returns or throws.
    WaitCursor wait(ui_);
    // Only RemoteError is caught here; any other exception goes to the caller. An answer with a
    // nonzero Status is still returned, and callers must check it.
    try {
        return servicos_->ConsumidorEnviarTarefaAguardarRetorno(login_.NS, login_.Usuario, std::string(kPWD),
                                                                std::string(kOrigem), TipoComando, Comando,
                                                                Parametro, 1, taskExpiry_);
    } catch (const RemoteError& e) {
        ui_.showMessage("Erro ao acessar servidor: " + std::string(e.what()), Ui::MessageKind::Error);
        return std::nullopt;
    }
}

ServicosSoap::Chamada TdmArquivo::PrepararComando(const std::string& TipoComando,
                                                  const std::string& Comando) const {
    // Same fixed arguments as RunRemoteCommand, but Parametro is always empty, so only commands
    // without a parameter can be batched this way.
    return servicos_->PrepararTarefa(login_.NS, login_.Usuario, std::string(kPWD), std::string(kOrigem),
                                     TipoComando, Comando, "", 1, taskExpiry_);
}

ServicosSoap::Antecipadas
TdmArquivo::AnteciparComandos(const std::vector<std::pair<std::string, std::string>>& comandos) {
    std::vector<ServicosSoap::Chamada> chamadas;
    // The prepared calls keep the order of the pairs given.
    for (const auto& [tipo, comando] : comandos)
        chamadas.push_back(PrepararComando(tipo, comando));
    return Antecipar(std::move(chamadas));
}

ServicosSoap::Antecipadas TdmArquivo::Antecipar(std::vector<ServicosSoap::Chamada> chamadas) {
    WaitCursor wait(ui_);
    return servicos_->Antecipar(std::move(chamadas));
}

Table* TdmArquivo::LoadResultTable(const std::string& TipoComando, const std::string& Comando,
                                   const std::string& Parametro, Table* target, bool RebuildFields,
                                   bool EmptyOnly, std::optional<ClasseResultado> existing) {
    std::optional<ClasseResultado> result = std::move(existing);
    // A caller holding an answer already, as CarregarTabelas does for tipoCliente 2, skips the
    // round trip.
    if (!result) result = RunRemoteCommand(TipoComando, Comando, Parametro);
    if (!result) return nullptr;
    if (result->Status != 0) {
        ui_.showMessage(result->Resultado, Ui::MessageKind::Error);
        return nullptr;
    }
    const std::string text = AnswerText(*result);
    // Resetting drops the raw answer before decoding starts.
    result.reset(); // the record is consumed: large answers are not held twice

    Table* table = target;
    ResultLoadMode mode{RebuildFields, EmptyOnly};
    if (!table) {
        // The Table is heap-held, so the pointer returned stays valid when the vector grows. It
        // lives until this module is destroyed.
        resultTables_.push_back(std::make_unique<Table>());
        table = resultTables_.back().get();
        // A table made here has no fields yet, so they always come from the answer.
        mode.rebuildFields = true;
    }
    // A second wait cursor, because the one in RunRemoteCommand has already ended.
    WaitCursor wait(ui_);
    try {
        DecodeResultTable(text, *table, mode);
    } catch (const ConversionError& e) {
        ui_.showMessage(e.what(), Ui::MessageKind::Error);
        return nullptr;
    }
    return table;
}

std::optional<Picture> TdmArquivo::FetchImage(const std::string& fileName) {
    const auto result = RunRemoteCommand("IMAGEM", fileName, "");
    if (!result) return std::nullopt;
    // The office's reason (a missing file, say) is worth more than a viewer that silently stays shut.
    if (result->Status != 0) {
        ui_.showMessage(result->Resultado, Ui::MessageKind::Error);
        return std::nullopt;
    }
    // The kind is the text from the last dot on, dot included. For "foto.jpg" it is ".jpg", which
    // upper-cases to ".JPG" and reads as JPEG. A name with no dot gives an empty kind, and so no
    // picture.
    const auto dot = fileName.rfind('.');
    return DecodeImage(dot == std::string::npos ? std::string_view() : std::string_view(fileName).substr(dot),
                       result->ResultadoByteArray);
}

std::optional<Picture> TdmArquivo::DecodeImage(std::string_view kind, std::string_view bytes) {
    const std::string upper = UpperCase1252(kind);
    // JPG is tested before BMP, so a kind holding both reads as JPEG.
    if (upper.find("JPG") != std::string::npos) return DecodeJpeg(bytes);
    if (upper.find("BMP") != std::string::npos) return DecodeBitmap(bytes);
    return std::nullopt;
}

bool TdmArquivo::ConfiguracaoSim(std::string_view atributo) const {
    const Table& config = tbConfiguracao;
    // A closed table or one lacking either column answers false rather than failing.
    const Field* nome = config.isOpen() ? config.findField("Atributo") : nullptr;
    const Field* valor = config.isOpen() ? config.findField("Valor") : nullptr;
    if (!nome || !valor) return false;
    const auto text = [](const FieldValue& v) { return v.isText() ? v.text() : std::string(); };
    // Scanned by row, so the shared table's current record stays where it is.
    for (const std::uint32_t row : config.recordOrder()) {
        if (SameText1252(text(nome->valueAtRow(row)), atributo)) return text(valor->valueAtRow(row)) == "-1";
    }
    return false;
}

bool TdmArquivo::CarregarTabelas(int tipoCliente) {
    if (tipoCliente == 2) {
        std::optional<ClasseResultado> result;
        try {
            // This client type gets its users from one detail call instead of the TABELA commands,
            // and its answer is decoded below through LoadResultTable's `existing`.
            result = servicos_->ConsumidorGeralObterDetalheUsuario(
                login_.NS, login_.Usuario, std::string(kPWD), std::string(kOrigem), 1, taskExpiry_);
        } catch (const RemoteError& e) {
            // Shown like any other remote failure; the login goes on with the users it had.
            ui_.showMessage("Erro ao acessar servidor: " + std::string(e.what()), Ui::MessageKind::Error);
            return false;
        }
        LoadResultTable("", "", "", &tbUsuario, false, true, std::move(result));
        return true;
    }
    // The three commands go out together. The loads below run the same type and command pairs,
    // which per the declaration take their answers from this batch, so `antecipadas` is held until
    // all three are done.
    const auto antecipadas =
        AnteciparComandos({{"TABELA", "CONFIGURACAO"}, {"TABELA", "USUARIO"}, {"TABELA", "LISTAAGENDA"}});
    // Loads stop at the first failure, leaving the later tables as they were. The caller then sees
    // both LoadResultTable's own message and the one naming the table.
    if (!LoadResultTable("TABELA", "CONFIGURACAO", "", &tbConfiguracao, true, true)) {
        // The literal is split so that the hex escape ends before the letter e, which would
        // otherwise be read as more hex digits.
        ui_.showMessage("Erro ao carregar configura\xE7\xF5"
                        "es",
                        Ui::MessageKind::Error);
        return false;
    }
    if (!LoadResultTable("TABELA", "USUARIO", "", &tbUsuario, false, true)) {
        ui_.showMessage("Erro ao carregar usu\xE1rios", Ui::MessageKind::Error);
        return false;
    }
    if (!LoadResultTable("TABELA", "LISTAAGENDA", "", &tbListaAgenda, true, true)) {
        ui_.showMessage("Erro ao carregar listas de agendas", Ui::MessageKind::Error);
        return false;
    }
    return true;
}

} // namespace orvalis
