// The patient window's clinical history and its attachments.
#include "core/Cp1252.h"
#include "core/DateTime.h"
#include "core/Text.h"
#include "views/clinical/HistoricoTables.h"
#include "views/clinical/TfrmPaciente.h"

namespace orvalis {

void TfrmPaciente::cmHistoricoClick() {
    // The history panel is selected even with no record open. The history is read once per
    // patient, and a failed read leaves historicoCarregado false so the next click tries again.
    visao = Visao::Historico;
    if (!tbPacienteAtual.hasCurrent()) return; // no record open: nothing to read
    if (!historicoCarregado && CarregarHistorico()) tbCabecalho.last();
}

bool TfrmPaciente::CarregarHistorico() {
    // tbHistorico takes its fields from the answer. PreencherHistorico then splits its rows into
    // the entries of tbCabecalho and their attributes in tbAtributo, and the last entry ends up
    // selected.
    if (!Carregar("Select * from historico where CodPaciente=" +
                      tbPacienteAtual.fieldByName("CodPaciente").asString() + RestricaoMedico(),
                  tbHistorico, true))
        return false;
    WaitCursor wait(ui_);
    // The sheet is built once, for the entry selected at the end, not for every row added.
    tbCabecalho.disableControls();
    tbCabecalho.emptyTable();
    tbAtributo.emptyTable();
    PreencherHistorico(tbHistorico, tbCabecalho, tbAtributo);
    tbCabecalho.last();
    historicoCarregado = true;
    tbCabecalho.enableControls();
    return true;
}

void TfrmPaciente::dsCabecalhoDataChange() {
    BuildAttributeSheet(gridAtributo, tbAtributo, *medidaGradeAtributo);
}

void TfrmPaciente::gridAtributoDblClickCell() {
    const int row = gridAtributo.selectedRow;
    // Row 0 is the title row and is ignored. A lowercase 't' in the flags opens the attached text
    // and is checked first; otherwise an 'i' or 'I' opens the pictures.
    if (row <= 0 || row >= static_cast<int>(gridAtributo.rows.size())) return;
    const AttributeSheet::Row& selected = gridAtributo.rows[static_cast<std::size_t>(row)];
    const std::string& flags = selected.cells[AttributeSheet::Flags];
    if (flags.find('t') != std::string::npos)
        MostrarTextoDoAtributo(selected.cells[AttributeSheet::Atributo]);
    else if (UpperCase1252(flags).find('I') != std::string::npos)
        MostrarImagensDoAtributo(selected.cells[AttributeSheet::Imagens]);
}

void TfrmPaciente::MostrarTextoDoAtributo(const std::string& atributo) {
    // The text is found by the shown patient, the current entry's date written as dd/mm/yyyy, and
    // the attribute name.
    const std::string data = FormatDateTime("dd/mm/yyyy", tbCabecalho.fieldByName("Data").asDateTime());
    Table* table = Carregar(
        "Select * from txtPaci where codpaciente=" + tbPacienteAtual.fieldByName("CodPaciente").asString() +
            " and DataConsulta=" + SqlLiteral(data) + " and Atributo=" + SqlLiteral(atributo),
        tbTxtPaci, true);
    if (!table) return;
    table->first();
    const Field* texto = table->findField("texto");
    MostrarTextoAnexo(texto && !table->isEmpty() ? texto->asString() : std::string());
}

void TfrmPaciente::MostrarImagensDoAtributo(const std::string& arquivos) {
    if (!mostrarImagemAnexa) return;
    // place counts from 1 over the space-separated file names, with '%' removed from each.
    // Anterior on the first picture or Proxima on the last ends the loop, and so does a picture
    // that fails to load.
    const int count = FieldCount(arquivos, " ");
    int place = 1;
    while (place >= 1 && place <= count) {
        // Each picture is fetched again every time it is shown: nothing is kept.
        const std::optional<Picture> picture = dm_.FetchImage(RemoveAll(FieldAt(arquivos, place, " "), "%"));
        if (!picture) return;
        switch (mostrarImagemAnexa(*picture, place, count)) {
        case ResultadoImagem::Proxima:
            ++place;
            break;
        case ResultadoImagem::Anterior:
            --place;
            break;
        case ResultadoImagem::Fechar:
        case ResultadoImagem::Cancelar:
            return;
        }
    }
}

} // namespace orvalis
