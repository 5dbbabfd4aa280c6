/*
 * Searches a phone book by the beginning of a contact's name and shows one contact's details.
 * TabelaTelefone picks the book from the search place. btnPesquisaTelefoneClick loads the matches
 * into tbTelefone and remembers which book they came from in tabelaPesquisada_.
 * btnBuscarTelefoneClick hands the chosen match's code to MostrarContato, which reads that contact
 * from the same book into novoContato_ and then copies it into tbTelefoneAtual.
 * acNovaPesquisaExecute clears the matches, the shown contact and the remembered book.
 */
#include "views/office/TfrmTelefone.h"

#include "core/Cp1252.h"
#include "core/Text.h"

#include <initializer_list>

namespace orvalis {

namespace {

// One column of the contact layout; size stays 0 for the non-string Codigo column.
struct Declared {
    const char* name;
    FieldType type;
    int size = 0;
};

// The shown contact table and its read buffer both get this layout, so records copied from one to
// the other have the same columns; the table is opened once its fields are added.
void DeclareContatoFields(Table& table) {
    constexpr FieldType S = FieldType::String;
    for (const Declared& f : std::initializer_list<Declared>{{"Codigo", FieldType::SmallInt},
                                                             {"Nome", S, 50},
                                                             {"DtAniversario", S, 8},
                                                             {"Endereco", S, 50},
                                                             {"Bairro", S, 20},
                                                             {"Cidade", S, 30},
                                                             {"Estado", S, 2},
                                                             {"CEP", S, 8},
                                                             {"Fone", S, 15},
                                                             {"Empresa", S, 50},
                                                             {"EnderecoEmp", S, 50},
                                                             {"BairroEmp", S, 20},
                                                             {"CidadeEmp", S, 30},
                                                             {"EstadoEmp", S, 2},
                                                             {"CEPEmp", S, 8},
                                                             {"FoneEmp", S, 15},
                                                             {"Tratamento", S, 10},
                                                             {"Chave", S, 30},
                                                             {"EMailPessoal", S, 35},
                                                             {"EMailEmpresa", S, 35},
                                                             {"Fone2", S, 15},
                                                             {"Filler", S, 15}})
        table.addField(f.name, f.type, f.size);
    table.open();
}

} // namespace

TfrmTelefone::TfrmTelefone(TdmArquivo& dm, Ui& ui) : dm_(dm), ui_(ui) {
    DeclareContatoFields(tbTelefoneAtual);
    DeclareContatoFields(novoContato_);
}

// Each opening starts on the general book, and only a doctor may switch to a book of their own.
void TfrmTelefone::FormCreate() {
    cbLocalPesquisa = 0;
    cbLocalPesquisaEnabled = dm_.login().Medico;
}

std::string TfrmTelefone::TabelaTelefone() const {
    // Only a doctor keeps a book of their own; for anyone else the place stays on the general book.
    if (cbLocalPesquisa == 1 && dm_.login().Medico) return "Telefone_" + dm_.login().Usuario;
    return "Telefone";
}

void TfrmTelefone::btnPesquisaTelefoneClick() {
    const std::string tabela = TabelaTelefone();
    // The search renames CodTelefone to kCodigo, the name btnBuscarTelefoneClick looks up; the
    // pattern is the upper-cased text plus "*", so typing "ana" matches names starting with ANA.
    const std::string sql = "Select CodTelefone as " + std::string(kCodigo) + ",Nome,Fone,Cidade from " +
                            tabela + " where Nome like " +
                            SqlLiteral(UpperCase1252(edPesquisaTelefone) + "*");
    if (!dm_.LoadResultTable("SQL", sql, "", &tbTelefone, true, true)) {
        ui_.showMessage("Erro de transferencia");
        return;
    }
    // Set only after a successful load, so a failed search keeps the book of the earlier matches.
    tabelaPesquisada_ = tabela;
    if (tbTelefone.isEmpty()) {
        ui_.showMessage("Nenhum paciente encontrado");
    } else if (tbTelefone.recordCount() == 1) {
        tbTelefone.first();
        btnBuscarTelefoneClick();
    }
}

void TfrmTelefone::btnBuscarTelefoneClick() {
    // Field names are matched ignoring case.
    const Field* codigo =
        tbTelefone.isOpen() && !tbTelefone.isEmpty() ? tbTelefone.findField(kCodigo) : nullptr;
    // Also reached when the search returned no rows or never ran.
    if (!codigo) {
        ui_.showMessage("Nenhum contato selecionado. Selecione um contato");
        return;
    }
    MostrarContato(static_cast<int>(codigo->asInteger()));
}

void TfrmTelefone::MostrarContato(int codigo) {
    // With no successful search since the last reset, the current search place decides the book.
    const std::string tabela = tabelaPesquisada_.empty() ? TabelaTelefone() : tabelaPesquisada_;
    if (!dm_.LoadResultTable("SQL",
                             "Select * from " + tabela + " where codtelefone=" + std::to_string(codigo), "",
                             &novoContato_, false, true)) {
        ui_.showMessage("Contato n\xE3o localizado.");
        return;
    }
    // The shown contact is replaced only after the read succeeded.
    tbTelefoneAtual.emptyTable();
    tbTelefoneAtual.copyRecordsFrom(novoContato_);
    tbTelefoneAtual.first();
    // A code that is no longer in the book still shows the panel, with empty values.
    const std::string nome = tbTelefoneAtual.isEmpty() ? "" : tbTelefoneAtual.fieldByName("Nome").asString();
    PanelTelefoneCaption = "Informa\xE7\xF5"
                           "es do contato: " +
                           nome;
    panelTelefoneVisible = true;
    ui_.processEvents();
    panelPesquisaExpanded = false;
}

void TfrmTelefone::acNovaPesquisaExecute() {
    if (tbTelefone.isOpen()) tbTelefone.emptyTable();
    tbTelefoneAtual.emptyTable();
    // Cleared so the next contact is read from whatever place is chosen then.
    tabelaPesquisada_.clear();
    panelTelefoneVisible = false;
    panelPesquisaExpanded = true;
    edPesquisaTelefone.clear();
    edPesquisaTelefoneFocused = true;
}

} // namespace orvalis
