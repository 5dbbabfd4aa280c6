/*
 * Splits the raw history rows into two tables: entries, whose Atributo starts with "@", and
 * attributes, which are all other rows. The Declare functions set each table's fields and sort
 * keys and open it. They must run before PreencherHistorico, because appendRecord receives its
 * values by position in the order the fields were declared. Both positions are read from the code
 * of a single character.
 */
#include "views/clinical/HistoricoTables.h"

#include "core/DateRoutines.h"
#include "data/Table.h"

#include <algorithm>

namespace orvalis {

namespace {

// Upper limit on leading spaces, however many "#" the title holds.
constexpr int kMaxIndentation = 20;

std::string TextOf(Table& table, std::string_view field) {
    const Field* f = table.findField(field);
    return f ? f->asString() : std::string();
}

// Positions are written as one character whose code gives the order; none counts as 0.
std::int64_t CharacterCode(const std::string& text) {
    // Example: "A" gives 65. The cast to unsigned char makes bytes above 127 give 128 to 255
    // instead of negative numbers.
    return text.empty() ? 0 : static_cast<unsigned char>(text.front());
}

} // namespace

void DeclareCabecalhoFields(Table& tbCabecalho) {
    tbCabecalho.addField("Data", FieldType::Date, 0, "Data");
    tbCabecalho.addField("Titulo", FieldType::String, 30, "Formato");
    tbCabecalho.addField("Posicao", FieldType::Integer);
    tbCabecalho.setIndexFieldNames("Data;Posicao");
    tbCabecalho.open();
}

void DeclareAtributoFields(Table& tbAtributo) {
    tbAtributo.addField("Titulo", FieldType::String, 30);
    tbAtributo.addField("Texto", FieldType::Memo);
    tbAtributo.addField("Data", FieldType::Date);
    tbAtributo.addField("Posicao", FieldType::Integer);
    tbAtributo.addField("PosicaoAtributo", FieldType::Integer);
    tbAtributo.addField("Observacao", FieldType::String, 3);
    tbAtributo.setIndexFieldNames("Data;Posicao;PosicaoAtributo");
    tbAtributo.open();
}

std::string TituloIndentado(std::string_view atributo) {
    // A "#" anywhere in the text counts, not only a leading one. Example: "##Peso" has two, so it
    // gives "  Peso".
    const auto steps = std::count(atributo.begin(), atributo.end(), '#');
    std::string titulo(static_cast<std::size_t>(std::min<std::ptrdiff_t>(steps, kMaxIndentation)), ' ');
    for (const char c : atributo)
        if (c != '#') titulo += c;
    return titulo;
}

void PreencherHistorico(Table& tbHistorico, Table& tbCabecalho, Table& tbAtributo) {
    for (tbHistorico.first(); !tbHistorico.eof(); tbHistorico.next()) {
        const std::string atributo = TextOf(tbHistorico, "Atributo");
        const FieldValue data = YmdToDateOrNull(TextOf(tbHistorico, "DataConsulta"));
        const auto posicao = FieldValue::Integer(CharacterCode(TextOf(tbHistorico, "CodigoHistorico")));
        // Example: "@Consulta" becomes an entry titled "Consulta", dated and positioned like any
        // attribute.
        if (!atributo.empty() && atributo.front() == '@') {
            tbCabecalho.appendRecord({data, FieldValue::Text(atributo.substr(1)), posicao});
        } else {
            // Values follow DeclareAtributoFields' order: Titulo, Texto, Data, Posicao,
            // PosicaoAtributo, Observacao.
            tbAtributo.appendRecord(
                {FieldValue::Text(TituloIndentado(atributo)),
                 FieldValue::Text(TextOf(tbHistorico, "Historico")), data, posicao,
                 FieldValue::Integer(CharacterCode(TextOf(tbHistorico, "PosicaoAtributo"))),
                 FieldValue::Text(TextOf(tbHistorico, "Observacao"))});
        }
    }
}

} // namespace orvalis
