/*
 * Runs the financial window: the chart of accounts tree, the payables or receivables for a date
 * range, the bank accounts with their balances, and a statement with a running balance.
 * CarregarLancamentos loads entries with a query built from the doctor, the type tab and the
 * dates. Refiltrar then narrows them in memory through LancamentoVisivel (tree node, bank, view
 * tab, search text) and recomputes the totals. The statement page loads by payment date in
 * CarregarExtrato, and FiltrarExtrato stores per-row balances in saldoExtrato_, which
 * tbExtratoCalcFields reads back into the Saldo column.
 */
#include "views/office/TfrmFinanceiro.h"

#include "core/ConversionError.h"
#include "core/Cp1252.h"
#include "core/Currency.h"
#include "core/DateRoutines.h"
#include "core/Text.h"
#include "views/clinical/FieldDeclaration.h"

#include <algorithm>

namespace orvalis {

namespace {

constexpr FieldType S = FieldType::String;
constexpr FieldKind Calc = FieldKind::Calculated;

// Positions 0 to 3 match the cases of tabVisaoLancamento in LancamentoVisivel.
constexpr std::array<const char*, 4> kVisaoPagamentos = {"Todos", "A pagar", "Pagos", "Vencidos"};
constexpr std::array<const char*, 4> kVisaoRecebimentos = {"Todos", "A receber", "Recebidos", "Vencidos"};

// Null or non-text values read as "".
std::string TextAt(const Field& field, std::uint32_t row) {
    const FieldValue v = field.valueAtRow(row);
    return v.isText() ? v.text() : std::string();
}

// Sorted as the office's lists are, the first item ("<Contas gerais>", "<Todos>") kept in front.
void SortAfterFirst(std::vector<std::string>& items) {
    // With no items or one item there is nothing after the first to sort.
    if (items.size() < 2) return;
    std::vector<std::string> rest(items.begin() + 1, items.end());
    SortItems(rest);
    std::copy(rest.begin(), rest.end(), items.begin() + 1);
}

// Only the date parts are compared, so 10:00 and 18:00 on the same day are equal.
bool SameDay(DateTime a, DateTime b) {
    return DatePart(a) == DatePart(b);
}

} // namespace

TfrmFinanceiro::TfrmFinanceiro(TdmArquivo& dm, Ui& ui) : dm_(dm), ui_(ui) {
    tbConta.addField("CodConta", FieldType::Integer);
    tbConta.addField("NomeConta", S, 30);
    tbConta.addField("TipoConta", S, 1);
    tbConta.addField("Pai", FieldType::Integer);
    tbConta.addField("CodMedico", FieldType::Integer);
    tbConta.addField("Tipo", FieldType::Integer);
    tbConta.addField("CodPai_CodConta", S, 10);
    // Filho is calculated from CodPai_CodConta and is part of the index below.
    tbConta.addField(FieldDef{.name = "Filho", .type = FieldType::Integer, .kind = Calc});
    tbConta.addField("ArquivoMorto", S, 1);
    tbConta.addField(FieldDef{.name = "Medico", .type = S, .size = 8, .kind = Calc});
    // MontarArvore walks tbConta in this order: by type, then parent, then child number.
    tbConta.addIndex({.name = "PorTipoPaiFilho", .fields = "TipoConta;Pai;Filho"});
    tbConta.setIndexName("PorTipoPaiFilho");
    tbConta.setOnCalcFields([this](Table& t) { tbContaCalcFields(t); });
    tbConta.open();

    DeclareField(tbLancamento, "DtLancamento", FieldType::Date, 0, "Dt. lan\xE7.");
    DeclareField(tbLancamento, "DtVencimento", FieldType::Date, 0, "Dt. Venc.");
    DeclareField(tbLancamento, "DtPgto", FieldType::Date, 0, "Dt. pgto.");
    DeclareField(tbLancamento, "TipoLancamento", S, 1, "Tipo");
    DeclareField(tbLancamento, "Conta", S, 30, "Conta");
    DeclareField(tbLancamento, "Descricao", S, 80, "Descri\xE7\xE3o");
    DeclareField(tbLancamento, "CodFornecedorCliente", FieldType::Integer, 0, "");
    DeclareField(tbLancamento, "CodBancoConta", FieldType::Integer, 0, "");
    DeclareField(tbLancamento, "ValorDouble", FieldType::Float, 0, "Valor");
    DeclareField(tbLancamento, "ValorPagoDouble", FieldType::Float, 0, "Valor pago");
    DeclareField(tbLancamento, "Paciente.Nome", S, 50, "Paciente");
    DeclareField(tbLancamento, "Fornecedores.NomeFornecedor", S, 50, "Fornecedor");
    DeclareField(tbLancamento, "NomeFornecedorCliente", S, 50, "Fornecedor/Cliente", Calc);
    DeclareField(tbLancamento, "Marcado", S, 1, "P", Calc);
    DeclareField(tbLancamento, "ValorCalculado", FieldType::Currency, 0, "Valor", Calc);
    DeclareField(tbLancamento, "Documento1", S, 30, "Doc.");
    DeclareField(tbLancamento, "Documento2", S, 30, "Doc. 2");
    DeclareField(tbLancamento, "DocPgto", S, 30, "Doc. pgto.");
    DeclareField(tbLancamento, "Convenio.NomeConvenio", S, 29, "Conv\xEAnio");
    DeclareField(tbLancamento, "Medico", S, 8,
                 "M\xE9"
                 "dico",
                 Calc);
    DeclareField(tbLancamento, "CodMedicoDespesa", FieldType::Integer, 0, "");
    tbLancamento.addIndex({.name = "PorVencimento", .fields = "dtvencimento"});
    tbLancamento.setIndexName("PorVencimento");
    tbLancamento.setOnCalcFields([this](Table& t) { tbLancamentoCalcFields(t); });
    // The predicate is installed once and reads the current choices; Refiltrar reruns it after
    // each change.
    tbLancamento.setFilterRecord([this](Table& t) { return LancamentoVisivel(t); });
    tbLancamento.setFiltered(true);
    tbLancamento.open();

    DeclareField(tbExtrato, "DtPgto", FieldType::Date, 0, "Dt. pgto.");
    DeclareField(tbExtrato, "TipoLancamento", S, 1, "TipoLancamento");
    DeclareField(tbExtrato, "Descricao", S, 50, "Descri\xE7\xE3o");
    DeclareField(tbExtrato, "Documento1", S, 20, "Doc.");
    DeclareField(tbExtrato, "Credito", FieldType::Float, 0,
                 "Cr\xE9"
                 "dito",
                 Calc);
    DeclareField(tbExtrato, "Debito", FieldType::Float, 0,
                 "D\xE9"
                 "bito",
                 Calc);
    DeclareField(tbExtrato, "Saldo", FieldType::Float, 0, "Saldo", Calc);
    DeclareField(tbExtrato, "ValorPagoDouble", FieldType::Float, 0, "").def().visible = false;
    // Read to narrow the statement to one bank account.
    DeclareField(tbExtrato, "CodBancoConta", FieldType::Integer, 0, "").def().visible = false;
    // The statement stays in payment-date order; FiltrarExtrato's running balance follows this
    // order.
    tbExtrato.addIndex({.name = "PorDtPgto", .fields = "DtPgto"});
    tbExtrato.setIndexName("PorDtPgto");
    tbExtrato.setOnCalcFields([this](Table& t) { tbExtratoCalcFields(t); });
    tbExtrato.open();

    // The window starts on payments; TabTipoContaChange switches the labels for receivables.
    tabVisaoLancamentoTabs.assign(kVisaoPagamentos.begin(), kVisaoPagamentos.end());
    labelTituloPago = "Total pago:";
    labelTituloPagar = "Total a pagar:";
}

DateTime TfrmFinanceiro::Hoje() const {
    // Midnight of today, so a due date earlier in the day still counts as today.
    return DatePart(agora());
}

int TfrmFinanceiro::CodigoMedico(std::string_view usuario) const {
    const Table& usuarios = dm_.tbUsuario;
    const Field* codigo = usuarios.findField("Codigo");
    const Field* codMedico = usuarios.findField("CodMedico");
    // -1 when the users table lacks either field.
    if (!codigo || !codMedico) return -1;
    for (const std::uint32_t row : usuarios.recordOrder()) {
        // The name match is case-insensitive; the first match returns, and it gives -1 when that
        // user's code is not an integer.
        if (!SameText1252(TextAt(*codigo, row), usuario)) continue;
        const FieldValue code = codMedico->valueAtRow(row);
        return code.kind() == FieldValue::Kind::Integer ? static_cast<int>(code.integer()) : -1;
    }
    return -1;
}

std::string TfrmFinanceiro::UsuarioDoMedico(std::int64_t codMedico) const {
    const Table& usuarios = dm_.tbUsuario;
    const Field* codigo = usuarios.findField("Codigo");
    const Field* medico = usuarios.findField("CodMedico");
    if (!codigo || !medico) return {};
    const FieldValue wanted = FieldValue::Integer(codMedico);
    for (const std::uint32_t row : usuarios.recordOrder())
        if (medico->valueAtRow(row) == wanted) return TextAt(*codigo, row);
    return {};
}

std::string TfrmFinanceiro::CodigoMedicoSql() const {
    // A user missing from the users table asks for no doctor rather than sending broken SQL.
    return cmMedico.text() == kContasGerais ? "0" : std::to_string(CodigoMedicoEscolhido());
}

void TfrmFinanceiro::FormCreate() {
    // The default range runs from now until the same time tomorrow.
    DataInicio = agora();
    DataFim = DateTime(agora().days + 1);
    const LoginState& login = dm_.login();
    cmMedico = {};
    // Only CompartilhaFicha decides here whether a logged-in doctor sees every doctor.
    if (!login.Medico || dm_.ConfiguracaoSim("CompartilhaFicha")) {
        cmMedico.items.emplace_back(kContasGerais);
        const Table& usuarios = dm_.tbUsuario;
        const Field* codigo = usuarios.findField("Codigo");
        const Field* medico = usuarios.findField("Medico");
        if (codigo && medico) {
            for (const std::uint32_t row : usuarios.recordOrder()) {
                const FieldValue flag = medico->valueAtRow(row);
                if (flag.kind() == FieldValue::Kind::Boolean && flag.boolean())
                    cmMedico.items.push_back(TextAt(*codigo, row));
            }
        }
        // kContasGerais stays first; the doctor names are sorted behind it.
        SortAfterFirst(cmMedico.items);
    } else {
        cmMedico.items = {login.Usuario};
    }
    // Both branches start on item 0: the general accounts or the doctor's own name.
    cmMedico.itemIndex = 0;
    {
        // The month's entries depend on the chosen doctor and dates only: all three go out together.
        const auto antecipadas = dm_.AnteciparComandos({{"SQL", "Select * from PlanoContas"},
                                                        {"SQL", "Select * from ContaBanco"},
                                                        {"SQL", ConsultaLancamentos()}});
        dm_.LoadResultTable("SQL", "Select * from PlanoContas", "", &tbConta, false, true);
        dm_.LoadResultTable("SQL", "Select * from ContaBanco", "", &tbContaBanco, true, true);
        // The tree needs tbConta. The banks are rebuilt before the entries load, so the refilter
        // at the end of CarregarLancamentos sees the bank choice reset to kTodos.
        MontarArvore();
        MontarBancos();
        CarregarLancamentos();
    }
    // -1 marks that no month tab matches the range.
    tabMeses = -1;
    PageVisao = 0;
    // The notice counts the entries that passed the filters.
    CalcularAviso();
    tbLancamento.first();
}

void TfrmFinanceiro::tbContaCalcFields(Table& table) {
    try {
        // FieldAt takes the second dot-separated part, e.g. "3.17" gives 17; text that cannot be
        // converted clears both Filho and Medico.
        const int filho = ToInteger(FieldAt(table.fieldByName("CodPai_CodConta").asString(), 2, "."));
        table.fieldByName("Filho").setAsInteger(filho);
        const std::int64_t codMedico = table.fieldByName("CodMedico").asInteger();
        // Code 0 leaves Medico empty.
        if (codMedico != 0) table.fieldByName("Medico").setAsString(UsuarioDoMedico(codMedico));
    } catch (const ConversionError&) {
        table.fieldByName("Filho").clear();
        table.fieldByName("Medico").clear();
    }
}

void TfrmFinanceiro::MontarArvore() {
    TreeConta.clear();
    // Key -1 marks the root; LancamentoVisivel treats a selected -1 as no account filter.
    const int root = TreeConta.add(-1, kTiposConta[TabTipoConta == 1 ? 1 : 0], -1);
    const std::string tipo = TabTipoConta == 1 ? "R" : "P";
    const int escolhido = CodigoMedicoEscolhido();
    const bool primeiro = cmMedico.itemIndex == 0;
    for (tbConta.first(); !tbConta.eof(); tbConta.next()) {
        if (tbConta.fieldByName("TipoConta").asString() != tipo) continue;
        if (tbConta.fieldByName("ArquivoMorto").asString() == "S") continue;
        const std::int64_t codMedico = tbConta.fieldByName("CodMedico").asInteger();
        // On item 0, accounts with no doctor are kept along with those of the chosen code; on any
        // other item, only that doctor's accounts are kept.
        if (!(primeiro && codMedico == 0) && codMedico != escolhido) continue;
        const int pai = static_cast<int>(tbConta.fieldByName("Pai").asInteger());
        // Accounts with Pai 0 go under the root; the others go under the first node whose key is
        // their parent code.
        const int sob = pai == 0 ? root : TreeConta.find(pai);
        if (sob < 0) continue; // its parent is not (yet) in the tree
        TreeConta.add(sob, tbConta.fieldByName("NomeConta").asString(),
                      static_cast<int>(tbConta.fieldByName("CodConta").asInteger()));
    }
    // Selecting the root shows every entry, then the entries are refiltered.
    TreeConta.selected = root;
    TreeContaChange();
}

bool TfrmFinanceiro::ContaBancoIncluida(std::int64_t codMedico, std::string_view tipo) const {
    // On item 0, type "B" accounts with no doctor are also listed.
    if (tipo == "B" && codMedico == 0 && cmMedico.itemIndex == 0) return true;
    return codMedico == CodigoMedicoEscolhido();
}

void TfrmFinanceiro::MontarBancos() {
    cmBanco = {};
    cmBanco.items.emplace_back(kTodos);
    cmSaldo = {};
    double soma = 0;
    const Field* codConta = tbContaBanco.findField("CodConta");
    const Field* banco = tbContaBanco.findField("Banco");
    const Field* nomeConta = tbContaBanco.findField("NomeConta");
    const Field* tipo = tbContaBanco.findField("Tipo");
    const Field* codMedico = tbContaBanco.findField("CodMedico");
    const Field* saldo = tbContaBanco.findField("Saldo");
    if (tbContaBanco.isOpen() && codConta && banco && nomeConta && tipo && codMedico && saldo) {
        for (tbContaBanco.first(); !tbContaBanco.eof(); tbContaBanco.next()) {
            if (!ContaBancoIncluida(codMedico->asInteger(), tipo->asString())) continue;
            // The item text is "code|bank|name"; FieldAt(..., 1, "|") later reads the code back,
            // e.g. "12|X|Y" gives 12.
            cmBanco.items.push_back(codConta->asString() + "|" + banco->asString() + "|" +
                                    nomeConta->asString());
            // Each balance and the running sum are rounded to currency.
            soma = RoundCurrency(soma + RoundCurrency(saldo->asFloat()));
            cmSaldo.items.push_back(banco->asString() + " / " + nomeConta->asString() + ": " +
                                    FormatCurrency(saldo->asFloat()));
        }
    }
    SortAfterFirst(cmBanco.items);
    cmBanco.itemIndex = 0;
    cmSaldo.items.push_back("Saldo geral: " + FormatCurrency(soma));
    // The last item, the overall balance, is the one shown.
    cmSaldo.itemIndex = static_cast<int>(cmSaldo.items.size()) - 1;
    // The statement's bank list copies these items, so positions and codes match.
    cmBancoExtrato.items = cmBanco.items;
    cmBancoExtrato.itemIndex = 0;
}

std::string TfrmFinanceiro::ConsultaLancamentos() const {
    // The doctor code follows kSelectLancamento directly; both due-date bounds are inclusive and
    // quoted as dd/mm/yyyy.
    return std::string(kSelectLancamento) + CodigoMedicoSql() +
           " and TipoLancamento=" + SqlLiteral(TabTipoConta == 1 ? "R" : "P") +
           " and dtvencimento >= " + SqlLiteral(FormatDateTime("dd/mm/yyyy", DataInicio)) +
           " and dtvencimento <= " + SqlLiteral(FormatDateTime("dd/mm/yyyy", DataFim));
}

void TfrmFinanceiro::CarregarLancamentos() {
    const std::string sql = ConsultaLancamentos();
    // Emptying first means a failed load shows no rows from the previous range.
    tbLancamento.emptyTable();
    dm_.LoadResultTable("SQL", sql, "", &tbLancamento, false, true);
    Refiltrar();
    tbLancamento.first();
}

void TfrmFinanceiro::tbLancamentoCalcFields(Table& table) {
    // "R" rows show the patient's name; any other type shows the supplier's.
    const bool recebimento = table.fieldByName("TipoLancamento").asString() == "R";
    table.fieldByName("NomeFornecedorCliente")
        .setAsString(
            table.fieldByName(recebimento ? "Paciente.Nome" : "Fornecedores.NomeFornecedor").asString());
    // "S" once a payment date exists; CalcularAviso skips these rows.
    table.fieldByName("Marcado").setAsString(table.fieldByName("DtPgto").isNull() ? "N" : "S");
    table.fieldByName("ValorCalculado").setAsFloat(RoundCurrency(table.fieldByName("ValorDouble").asFloat()));
    // Doctor code 0 is the office's own expense: no user is its doctor.
    const Field& despesa = table.fieldByName("CodMedicoDespesa");
    if (!despesa.isNull() && despesa.asInteger() != 0) {
        const std::string medico = UsuarioDoMedico(despesa.asInteger());
        if (!medico.empty()) table.fieldByName("Medico").setAsString(medico);
    }
}

bool TfrmFinanceiro::LancamentoVisivel(Table& t) const {
    const int k = TreeConta.selectedKey();
    // A key of -1 means the root is selected, so there is no account filter.
    if (k != -1) {
        const int p = TreeConta.selectedParentKey();
        const std::string conta = t.fieldByName("Conta").asString();
        // A parent key of -1 means a top-level account, which matches on the first part of Conta:
        // k 3 passes "3.17". Deeper accounts must equal "parent.key" exactly.
        if (p == -1) {
            if (TrimText(FieldAt(conta, 1, ".")) != std::to_string(k)) return false;
        } else if (TrimText(conta) != std::to_string(p) + "." + std::to_string(k)) {
            return false;
        }
    }
    // Any choice other than kTodos keeps only that bank code's entries.
    if (cmBanco.itemIndex > 0 &&
        t.fieldByName("CodBancoConta").asInteger() != IntOrZero(FieldAt(cmBanco.text(), 1, "|")))
        return false;
    const bool pago = !t.fieldByName("DtPgto").isNull();
    // Tab 0 keeps everything, 1 keeps unpaid entries, 2 keeps paid ones, and 3 keeps unpaid
    // entries due before today.
    switch (tabVisaoLancamento) {
    case 1:
        if (pago) return false;
        break;
    case 2:
        if (!pago) return false;
        break;
    case 3:
        if (pago || DatePart(t.fieldByName("DtVencimento").asDateTime()) >= Hoje()) return false;
        break;
    default:
        break;
    }
    // The fields are joined with "|" so the search cannot match across two adjacent fields; the
    // match ignores case.
    if (!TrimText(edPesquisa).empty()) {
        std::string texto;
        for (const char* campo : {"Descricao", "NomeFornecedorCliente", "Documento1", "Documento2", "DocPgto",
                                  "Convenio.NomeConvenio", "Medico"})
            texto += t.fieldByName(campo).asString() + "|";
        if (UpperCase1252(texto).find(UpperCase1252(edPesquisa)) == std::string::npos) return false;
    }
    return true;
}

void TfrmFinanceiro::Refiltrar() {
    // Totals are computed after refiltering, so they cover only the visible entries.
    tbLancamento.refilter();
    CalcularTotais();
}

void TfrmFinanceiro::CalcularTotais() {
    double pago = 0;
    double aPagar = 0;
    double total = 0;
    for (tbLancamento.first(); !tbLancamento.eof(); tbLancamento.next()) {
        // An unpaid entry adds its full value to the pending sum; a paid one adds its paid value.
        // For example, 100 unpaid and 90 paid give a total of 190.
        if (tbLancamento.fieldByName("DtPgto").isNull()) {
            const double valor = tbLancamento.fieldByName("ValorDouble").asFloat();
            aPagar = RoundCurrency(aPagar + valor);
            total = RoundCurrency(total + valor);
        } else {
            const double valor = tbLancamento.fieldByName("ValorPagoDouble").asFloat();
            pago = RoundCurrency(pago + valor);
            total = RoundCurrency(total + valor);
        }
    }
    // The totals loop leaves the cursor at the end, so it goes back to the first row.
    tbLancamento.first();
    LabelTotal = FormatCurrency(total);
    labelTotalPago = FormatCurrency(pago);
    LabelTotalPagar = FormatCurrency(aPagar);
    LabelQuantidadeLancamentos = std::to_string(tbLancamento.recordCount()) + "  lan\xE7"
                                                                              "amento(s)";
}

void TfrmFinanceiro::CalcularAviso() {
    const DateTime hoje = Hoje();
    // When tomorrow is day 7 or 1 in DayOfWeek's numbering, the second label names "segunda"
    // instead.
    const int amanha = DayOfWeek(DateTime(hoje.days + 1));
    const std::string dia = amanha == 7 || amanha == 1 ? "segunda" : "amanh\xE3";
    int contaHoje = 0;
    int contaDepois = 0;
    double somaHoje = 0;
    double somaDepois = 0;
    for (tbLancamento.first(); !tbLancamento.eof(); tbLancamento.next()) {
        if (tbLancamento.fieldByName("Marcado").asString() == "S") continue;
        const double valor = tbLancamento.fieldByName("ValorDouble").asFloat();
        // Unpaid entries due today go to the first label; every other unpaid entry in the range,
        // earlier ones included, goes to the second.
        if (SameDay(tbLancamento.fieldByName("DtVencimento").asDateTime(), hoje)) {
            ++contaHoje;
            somaHoje = RoundCurrency(somaHoje + valor);
        } else {
            ++contaDepois;
            somaDepois = RoundCurrency(somaDepois + valor);
        }
    }
    tbLancamento.first();
    labelContasHoje = contaHoje == 0 ? "Nenhuma conta para hoje"
                                     : "Voc\xEA tem " + std::to_string(contaHoje) + " contas para hoje " +
                                           FormatCurrency(somaHoje);
    labelContasAmanha = contaDepois == 0 ? "Nenhuma conta para " + dia
                                         : "Voc\xEA tem " + std::to_string(contaDepois) + " contas para " +
                                               dia + " " + FormatCurrency(somaDepois);
}

void TfrmFinanceiro::TabTipoContaChange() {
    edPesquisa.clear();
    tabMeses = -1;
    const DateTime agoraMesmo = agora();
    const int amanha = DayOfWeek(DateTime(DatePart(agoraMesmo).days + 1));
    DataInicio = agoraMesmo;
    // Tomorrow as day 7 moves the end 3 days ahead, day 1 moves it 2, and any other day moves it
    // 1.
    DataFim = DateTime(agoraMesmo.days + (amanha == 7 ? 3 : amanha == 1 ? 2 : 1));
    // The tree is rebuilt for the new type before the entries load.
    MontarArvore();
    CarregarLancamentos();
    const bool recebimentos = TabTipoConta == 1;
    const auto& abas = recebimentos ? kVisaoRecebimentos : kVisaoPagamentos;
    tabVisaoLancamentoTabs.assign(abas.begin(), abas.end());
    labelTituloPago = recebimentos ? "Total recebido:" : "Total pago:";
    labelTituloPagar = recebimentos ? "Total a receber:" : "Total a pagar:";
    // The notice counts the whole range before the rows are trimmed below.
    CalcularAviso();
    // The list keeps only what is due today; the notice above already counted the next working day.
    const DateTime hoje = Hoje();
    tbLancamento.first();
    // The loop relies on deleteRecord leaving the cursor on the following row; deletion affects
    // only these loaded rows.
    while (!tbLancamento.eof()) {
        if (SameDay(tbLancamento.fieldByName("DtVencimento").asDateTime(), hoje))
            tbLancamento.next();
        else
            tbLancamento.deleteRecord();
    }
    DataFim = agora();
    CalcularTotais();
    tbLancamento.first();
}

void TfrmFinanceiro::cmMedicoChange() {
    // The tree, the entries and the banks all depend on the chosen doctor.
    MontarArvore();
    CarregarLancamentos();
    MontarBancos();
    // The bank choice just went back to "<Todos>": the entries must not stay narrowed to the old one.
    Refiltrar();
}

void TfrmFinanceiro::TreeContaChange() {
    // MontarArvore calls this, so the guard covers a table that is not open.
    if (tbLancamento.isOpen()) Refiltrar();
}

void TfrmFinanceiro::cmBancoChange() {
    Refiltrar();
}

void TfrmFinanceiro::tabVisaoLancamentoChange() {
    Refiltrar();
}

void TfrmFinanceiro::btnFiltrarClick() {
    Refiltrar();
}

void TfrmFinanceiro::btnLimpaPesquisaClick() {
    edPesquisa.clear();
    Refiltrar();
}

void TfrmFinanceiro::btnAtualizarClick() {
    CarregarLancamentos();
}

void TfrmFinanceiro::DataInicioChange() {
    CarregarLancamentos();
    // A date edited by hand no longer matches a month tab.
    tabMeses = -1;
}

void TfrmFinanceiro::DataFimChange() {
    CarregarLancamentos();
    tabMeses = -1;
}

void TfrmFinanceiro::tabMesesChange() {
    // Tabs 0 to 11 select months 1 to 12 of the current year, e.g. 2 gives the 1st of March
    // through its last day.
    if (tabMeses < 0 || tabMeses > 11) return;
    DataInicio = EncodeDate(DecodeDate(agora()).year, tabMeses + 1, 1);
    DataFim = LastDayOfMonth(DataInicio);
    CarregarLancamentos();
}

void TfrmFinanceiro::btnMesAnteriorClick() {
    // Steps one month back from DataInicio's month and starts on day 1.
    const DateParts mes = DecodeDate(AddMonths(DataInicio, -1));
    DataInicio = EncodeDate(mes.year, mes.month, 1);
    DataFim = LastDayOfMonth(DataInicio);
    CarregarLancamentos();
    tabMeses = -1;
}

void TfrmFinanceiro::btnProximoMesClick() {
    const DateParts mes = DecodeDate(AddMonths(DataInicio, 1));
    DataInicio = EncodeDate(mes.year, mes.month, 1);
    DataFim = LastDayOfMonth(DataInicio);
    CarregarLancamentos();
    tabMeses = -1;
}

void TfrmFinanceiro::PageVisaoChange() {
    const bool lancamentos = PageVisao == 0;
    // The tree and type tabs work only on the entries page.
    TreeContaEnabled = lancamentos;
    TabTipoContaEnabled = lancamentos;
    // Each time the statement page is entered, the range resets to now through tomorrow.
    if (PageVisao == 1) {
        tabMesesExtrato = -1;
        DataInicioExtrato = agora();
        DataFimExtrato = DateTime(agora().days + 1);
        CarregarExtrato();
    }
}

void TfrmFinanceiro::CarregarExtrato() {
    // Uses the same select and doctor code, but bounds the payment date instead of the due date.
    const std::string sql = std::string(kSelectLancamento) + CodigoMedicoSql() +
                            " and dtpgto >= " + SqlLiteral(FormatDateTime("dd/mm/yyyy", DataInicioExtrato)) +
                            " and dtpgto <= " + SqlLiteral(FormatDateTime("dd/mm/yyyy", DataFimExtrato));
    // The declared fields stay: the credit, debit and balance columns are worked out from them.
    tbExtrato.emptyTable();
    // The balances are keyed by row number, so they are cleared along with the rows.
    saldoExtrato_.clear();
    dm_.LoadResultTable("SQL", sql, "", &tbExtrato, false, true);
    FiltrarExtrato();
}

void TfrmFinanceiro::FiltrarExtrato() {
    tbExtrato.setFiltered(false);
    // The bank code is read from the item text, e.g. "12|..." gives 12.
    if (cmBancoExtrato.itemIndex > 0) {
        const int conta = IntOrZero(FieldAt(cmBancoExtrato.text(), 1, "|"));
        tbExtrato.setFilterRecord(
            [conta](Table& t) { return t.fieldByName("CodBancoConta").asInteger() == conta; });
        tbExtrato.setFiltered(true);
    }
    // The running balance: credits minus debits, in payment-date order, over the entries shown.
    saldoExtrato_.clear();
    const Field& credito = tbExtrato.fieldByName("Credito");
    const Field& debito = tbExtrato.fieldByName("Debito");
    double saldo = 0;
    // Visible rows come in payment-date order. For example, a credit of 100 and then a debit of 30
    // give balances of 100 and then 70.
    for (const std::uint32_t row : tbExtrato.visibleRows()) {
        const FieldValue c = credito.valueAtRow(row);
        const FieldValue d = debito.valueAtRow(row);
        if (c.kind() == FieldValue::Kind::Float) saldo = RoundCurrency(saldo + c.floating());
        if (d.kind() == FieldValue::Kind::Float) saldo = RoundCurrency(saldo - d.floating());
        saldoExtrato_[row] = saldo;
    }
    // Recomputes the calculated fields so Saldo picks up the new map.
    tbExtrato.refreshCalculated();
    tbExtrato.first();
}

void TfrmFinanceiro::tbExtratoCalcFields(Table& table) {
    const Field& pago = table.fieldByName("ValorPagoDouble");
    // A paid value goes to Debito for "P" and to Credito for any other type; a null leaves both
    // empty.
    if (!pago.isNull())
        table.fieldByName(table.fieldByName("TipoLancamento").asString() == "P" ? "Debito" : "Credito")
            .setAsFloat(pago.asFloat());
    // Rows hidden by the bank filter have no entry, so their Saldo stays empty.
    const auto saldo = saldoExtrato_.find(static_cast<std::uint32_t>(table.readRow()));
    if (saldo != saldoExtrato_.end()) table.fieldByName("Saldo").setAsFloat(saldo->second);
}

TfrmFinanceiro::CorCelula TfrmFinanceiro::gridExtratoDrawDataCell(std::string_view campo,
                                                                  std::string_view tipoLancamento) {
    // The field name is matched regardless of case.
    const std::string nome = UpperCase1252(campo);
    if (nome == "DEBITO" && tipoLancamento == "P") return CorCelula::Vermelho;
    if (nome == "CREDITO" && tipoLancamento == "R") return CorCelula::Azul;
    return CorCelula::Normal;
}

void TfrmFinanceiro::btnAtualizaExtratoClick() {
    CarregarExtrato();
}

void TfrmFinanceiro::tabMesesExtratoChange() {
    // Uses the same month-tab mapping as the entries page.
    if (tabMesesExtrato < 0 || tabMesesExtrato > 11) return;
    DataInicioExtrato = EncodeDate(DecodeDate(agora()).year, tabMesesExtrato + 1, 1);
    DataFimExtrato = LastDayOfMonth(DataInicioExtrato);
    CarregarExtrato();
}

void TfrmFinanceiro::btnMesAnteriorExtratoClick() {
    const DateParts mes = DecodeDate(AddMonths(DataInicioExtrato, -1));
    DataInicioExtrato = EncodeDate(mes.year, mes.month, 1);
    DataFimExtrato = LastDayOfMonth(DataInicioExtrato);
    CarregarExtrato();
}

void TfrmFinanceiro::btnProximoMesExtratoClick() {
    const DateParts mes = DecodeDate(AddMonths(DataInicioExtrato, 1));
    DataInicioExtrato = EncodeDate(mes.year, mes.month, 1);
    DataFimExtrato = LastDayOfMonth(DataInicioExtrato);
    CarregarExtrato();
}

void TfrmFinanceiro::DataInicioExtratoChange() {
    tabMesesExtrato = -1;
    CarregarExtrato();
}

void TfrmFinanceiro::DataFimExtratoChange() {
    tabMesesExtrato = -1;
    CarregarExtrato();
}

void TfrmFinanceiro::cmBancoExtratoChange() {
    // A bank change only refilters and recomputes the balances; nothing is reloaded.
    FiltrarExtrato();
}

} // namespace orvalis
