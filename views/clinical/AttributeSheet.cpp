/*
 * Turns the attribute records of a history entry into rows of the attribute sheet, one per record,
 * after a title row. Each record's Observacao flags choose the row's mark and how its Texto is
 * shown: as a laid-out table picture, split at an image marker into value and image names, or as
 * plain text. Every rebuild bumps the sheet's revision.
 */
#include "views/clinical/AttributeSheet.h"

#include "core/Cp1252.h"
#include "data/Table.h"
#include "views/clinical/GridFormat.h"

namespace orvalis {

namespace {

// Space left above and below a table's picture in its row.
constexpr int kPictureRowPadding = 8;

bool Has(const std::string& text, char c) {
    return text.find(c) != std::string::npos;
}

AttributeSheet::Row AttributeRow(Table& tbAtributo, const TextMeasure& measure) {
    AttributeSheet::Row row;
    const std::string observacao = tbAtributo.fieldByName("Observacao").asString();
    const std::string texto = tbAtributo.fieldByName("Texto").asString();
    row.cells[AttributeSheet::Flags] = observacao;
    // 't' is matched with its case and tested first, while 'I' is matched in either case, so flags
    // holding both get the text mark.
    if (Has(observacao, 't'))
        row.mark = AttributeSheet::Mark::Texto;
    else if (Has(UpperCase1252(observacao), 'I'))
        row.mark = AttributeSheet::Mark::Imagens;
    row.cells[AttributeSheet::Atributo] = tbAtributo.fieldByName("Titulo").asString();
    // A table text that does not parse leaves Valor empty and the height unset. A parsed one sets
    // the height to the picture height plus the padding.
    if (Has(observacao, 'G')) {
        if (const auto table = ParseGridFormat(texto)) {
            row.table = LayOutGridTable(*table, measure);
            row.height = row.table->pictureHeight + kPictureRowPadding;
        }
    } else if (const auto marker = texto.find("%%"); marker != std::string::npos) {
        row.cells[AttributeSheet::Imagens] = texto.substr(marker);
        row.cells[AttributeSheet::Valor] = texto.substr(0, marker);
    } else {
        row.cells[AttributeSheet::Valor] = texto;
    }
    return row;
}

} // namespace

AttributeSheet::Row AttributeSheetTitleRow() {
    AttributeSheet::Row title;
    title.cells[AttributeSheet::Atributo] = "Atributo";
    title.cells[AttributeSheet::Valor] = "Valor";
    title.mark = AttributeSheet::Mark::Texto;
    return title;
}

void BuildAttributeSheet(AttributeSheet& sheet, Table& tbAtributo, const TextMeasure& measure) {
    sheet.rows.assign(1, AttributeSheetTitleRow());
    if (tbAtributo.isOpen()) {
        for (tbAtributo.first(); !tbAtributo.eof(); tbAtributo.next())
            sheet.rows.push_back(AttributeRow(tbAtributo, measure));
    }
    // The title row is fixed only when at least one attribute row follows it.
    sheet.fixedTitleRow = sheet.rows.size() > 1;
    // With a fixed title row the selection starts on the first attribute.
    sheet.selectedRow = sheet.fixedTitleRow ? 1 : 0;
    ++sheet.revision;
}

} // namespace orvalis
