/*
 * Runs the medication dictionary window on three tables. Carregar fills tbMedicamentoPrincipal and
 * tbInfoMedicamento once through the data module. PreencherLista then copies the principal rows
 * into tbMedicamento, either as they are or once per non-blank commercial name. The type chooser
 * is built from the principal rows and acts as a record filter on tbMedicamento, and typing in the
 * name box locates rows by name prefix. An observer on tbMedicamento refills the information memos
 * whenever its current row changes or the table resets. FormCreate must run before the other
 * handlers, since it loads the data and fills the chooser.
 */
#include "views/clinical/TfrmMedicamento.h"

#include "core/Cp1252.h"
#include "core/Text.h"

#include <algorithm>

namespace orvalis {

namespace {

// Usage route names indexed by the TipoUso code; TipoUsoStr returns an empty text for any code
// outside 0..16.
constexpr std::array<const char*, 17> kTiposUso = {
    "EXTERNO",      "INTERNO",       "T\xD3PICO",     "RETAL",
    "ORAL",         "OCULAR",        "PARENTERAL",    "SUBLINGUAL",
    "VAGINAL",      "NASAL",         "SUBCUT\xC2NEO", "SUBCUT\xC2NEO PROFUNDO",
    "INTRADERMICO", "INTRAMUSCULAR", "INTRAVENOSO",   "LENTE DE CONTATO",
    "INALAT\xD3RIO"};

// The stored columns shared by tbMedicamentoPrincipal and tbMedicamento; both must keep the same
// names, since PreencherLista copies values across field by field by name.
void DeclareMedicamentoFields(Table& table) {
    table.addField("NomeMedicamento", FieldType::String, 50);
    table.addField("TipoMedicamento", FieldType::String, 30);
    table.addField("NomeComercial1", FieldType::String, 50);
    table.addField("NomeComercial2", FieldType::String, 50);
    table.addField("NomeComercial3", FieldType::String, 50);
    table.addField("DoseKg", FieldType::String, 80);
    table.addField("TipoUso", FieldType::SmallInt);
    table.addField("CodMedicamento", FieldType::SmallInt);
    table.addField("Outros", FieldType::String, 24);
    table.addField("Descricao", FieldType::Memo);
}

// Dictionary order: accents and letter case ignored, the stored spelling breaking ties.
bool TipoAntes(const std::string& a, const std::string& b) {
    // Both sides are folded and upper-cased, so "oral" and "ORAL" get the same key and the raw
    // comparison decides, putting "ORAL" first; this keeps the order strict and repeatable for
    // stable_sort.
    const std::string ka = UpperCase1252(FoldAccents(a));
    const std::string kb = UpperCase1252(FoldAccents(b));
    return ka != kb ? ka < kb : a < b;
}

} // namespace

// Fields must be declared before each open(). Only tbMedicamento gets the calculated TipoUsoStr
// field and the name index, and tbInfoMedicamento is linked to it by CodMedicamento.
TfrmMedicamento::TfrmMedicamento(TdmArquivo& dm) : dm_(dm) {
    DeclareMedicamentoFields(tbMedicamentoPrincipal);
    tbMedicamentoPrincipal.open();

    DeclareMedicamentoFields(tbMedicamento);
    tbMedicamento.addField(FieldDef{.name = "TipoUsoStr",
                                    .type = FieldType::String,
                                    .size = 19, // "SUBCUTÂNEO PROFUNDO"
                                    .label = "Uso",
                                    .kind = FieldKind::Calculated});
    tbMedicamento.setOnCalcFields([this](Table& t) { tbMedicamentoCalcFields(t); });
    // Names in dictionary order, whatever their letter case.
    tbMedicamento.addIndex(
        IndexDef{.name = "NomeMedicamento", .fields = "NomeMedicamento", .caseInsensitive = true});
    tbMedicamento.setIndexName("NomeMedicamento");
    tbMedicamento.open();

    tbInfoMedicamento.addField("CodMedicamento", FieldType::Integer);
    tbInfoMedicamento.addField("Tipo", FieldType::Integer);
    tbInfoMedicamento.addField("Descricao", FieldType::Memo);
    tbInfoMedicamento.setIndexFieldNames("CodMedicamento");
    tbInfoMedicamento.setMaster(&tbMedicamento, "CodMedicamento", "CodMedicamento");
    tbInfoMedicamento.open();

    // Added only after all three tables are open, because its callback reads tbMedicamento and
    // tbInfoMedicamento.
    tbMedicamento.addObserver(&medicamentoObserver_);
}

// Detaches by hand before members are destroyed: the observer is declared last and so is destroyed
// first, while tbMedicamento still holds a pointer to it.
TfrmMedicamento::~TfrmMedicamento() {
    tbMedicamento.removeObserver(&medicamentoObserver_);
    tbInfoMedicamento.setMaster(nullptr, "", "");
}

// Any index outside the items reads as kTodos, so no type filter applies; this includes the -1 set
// before PreencherTipos runs.
std::string TfrmMedicamento::cbTipoMedicamento() const {
    if (cbTipoMedicamentoIndex < 0 ||
        cbTipoMedicamentoIndex >= static_cast<int>(cbTipoMedicamentoItems.size()))
        return kTodos;
    return cbTipoMedicamentoItems[static_cast<std::size_t>(cbTipoMedicamentoIndex)];
}

// Order matters. Carregar applies the filter while the index is -1, so no old type filter is left.
// PreencherTipos then rebuilds the chooser at index 0, and PreencherLista fills the shown list.
void TfrmMedicamento::FormCreate() {
    cbTipoMedicamentoItems.clear();
    cbTipoMedicamentoIndex = -1;
    Carregar();
    PreencherTipos();
    PreencherLista();
}

void TfrmMedicamento::Carregar() {
    const LoginState& login = dm_.login();
    // Each doctor keeps a dictionary of their own.
    const std::string sufixo = login.Medico ? "_" + UpperCase1252(login.Usuario) : std::string();
    dm_.LoadResultTable("SQL", "Select * from Medicamento" + sufixo, "", &tbMedicamentoPrincipal, false,
                        true);
    dm_.LoadResultTable("SQL", "Select * from InfoMedicamento" + sufixo, "", &tbInfoMedicamento, false, true);
    AplicarFiltroTipo();
}

// Collects each distinct non-blank type, keeping the spelling of the first row when several differ
// only in letter case. E.g. rows "Oral", "ORAL" and "  " give the single item "Oral".
void TfrmMedicamento::PreencherTipos() {
    std::vector<std::string> tipos;
    Table& t = tbMedicamentoPrincipal;
    const Field& tipo = t.fieldByName("TipoMedicamento");
    for (t.first(); !t.eof(); t.next()) {
        const std::string texto = tipo.asString();
        if (TrimText(texto).empty()) continue;
        const bool conhecido = std::any_of(tipos.begin(), tipos.end(),
                                           [&](const std::string& s) { return SameText1252(s, texto); });
        if (!conhecido) tipos.push_back(texto);
    }
    std::stable_sort(tipos.begin(), tipos.end(), TipoAntes);
    // kTodos always sits at index 0, ahead of the sorted types, and is selected after every
    // rebuild.
    cbTipoMedicamentoItems.assign(1, kTodos);
    cbTipoMedicamentoItems.insert(cbTipoMedicamentoItems.end(), tipos.begin(), tipos.end());
    cbTipoMedicamentoIndex = 0;
}

void TfrmMedicamento::AplicarFiltroTipo() {
    // The old filter is cleared first so that choosing kTodos leaves no filter in place.
    tbMedicamento.setFiltered(false);
    tbMedicamento.setFilterRecord(nullptr);
    const std::string escolhido = cbTipoMedicamento();
    if (escolhido == kTodos) return;
    // The type is matched with letter case ignored: the chooser offers the spelling met first, and a
    // case-sensitive match on its upper case would hide every medication stored in mixed case.
    tbMedicamento.setFilterRecord([escolhido](Table& t) {
        return SameText1252(t.fieldByName("TipoMedicamento").asString(), escolhido);
    });
    tbMedicamento.setFiltered(true);
}

// Rebuilds tbMedicamento from the principal rows with controls disabled. On the Padrao tab rows
// are copied as they are. Otherwise each non-blank NomeComercial1..3 makes its own row, named by
// that commercial name: a medication with two commercial names gives two rows, and one with none
// gives no row.
void TfrmMedicamento::PreencherLista() {
    tbMedicamento.disableControls();
    tbMedicamento.emptyTable();
    if (tabNomes == Padrao) {
        tbMedicamento.copyRecordsFrom(tbMedicamentoPrincipal);
    } else {
        Table& origem = tbMedicamentoPrincipal;
        for (origem.first(); !origem.eof(); origem.next()) {
            for (const char* comercial : {"NomeComercial1", "NomeComercial2", "NomeComercial3"}) {
                const std::string nome = origem.fieldByName(comercial).asString();
                if (TrimText(nome).empty()) continue;
                tbMedicamento.append();
                // Every field is copied before the name is overwritten, so the commercial row
                // keeps the medication's CodMedicamento and TipoUso for the info link and the
                // route text.
                for (std::size_t i = 0; i < origem.fieldCount(); ++i)
                    tbMedicamento.fieldByName(origem.field(i).name()).setValue(origem.field(i).value());
                tbMedicamento.fieldByName("NomeMedicamento").setAsString(nome);
                tbMedicamento.post();
            }
        }
    }
    tbMedicamento.first();
    tbMedicamento.enableControls();
}

void TfrmMedicamento::cbTipoMedicamentoChange() {
    // The typed prefix is dropped because it may match nothing under the new filter.
    edMedicamento.clear();
    AplicarFiltroTipo();
    tbMedicamento.first();
}

void TfrmMedicamento::edMedicamentoCurChange() {
    // A character that leaves no match is taken back, and so is every further one of a pasted text. An
    // empty box leaves the current row where it is.
    while (!edMedicamento.empty() && !tbMedicamento.locate("NomeMedicamento", edMedicamento,
                                                           {.caseInsensitive = true, .partialKey = true}))
        edMedicamento.pop_back();
}

void TfrmMedicamento::tabNomesChange() {
    PreencherLista();
}

// Does nothing while tbInfoMedicamento is closed. Otherwise it clears every memo first, so a
// medication without info rows shows empty texts. It then puts each info row's Descricao into the
// memo whose index equals its Tipo. Rows with a null or out-of-range Tipo are skipped, and a later
// row with the same Tipo overwrites an earlier one.
void TfrmMedicamento::dsMedicamentoDataChange() {
    if (!tbInfoMedicamento.isOpen()) return;
    for (std::string& memo : MemosInfo)
        memo.clear();
    if (!tbMedicamento.hasCurrent()) return;
    Table& info = tbInfoMedicamento;
    const Field& tipo = info.fieldByName("Tipo");
    const Field& descricao = info.fieldByName("Descricao");
    for (info.first(); !info.eof(); info.next()) {
        if (tipo.isNull()) continue;
        const std::int64_t t = tipo.asInteger();
        if (t >= 0 && t < static_cast<std::int64_t>(MemosInfo.size()))
            MemosInfo[static_cast<std::size_t>(t)] = descricao.asString();
    }
}

void TfrmMedicamento::tbMedicamentoCalcFields(Table& table) {
    const Field& tipoUso = table.fieldByName("TipoUso");
    // A null TipoUso gives an empty text rather than the name of whatever code a null reads as.
    table.fieldByName("TipoUsoStr")
        .setAsString(tipoUso.isNull() ? std::string() : TipoUsoStr(tipoUso.asInteger()));
}

std::string TfrmMedicamento::TipoUsoStr(std::int64_t tipoUso) {
    // E.g. code 4 gives "ORAL"; negative codes and codes of 17 or more give an empty text.
    if (tipoUso < 0 || tipoUso >= static_cast<std::int64_t>(kTiposUso.size())) return {};
    return kTiposUso[static_cast<std::size_t>(tipoUso)];
}

} // namespace orvalis
