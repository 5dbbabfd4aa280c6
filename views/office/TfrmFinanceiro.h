#pragma once

#include "core/DateTime.h"
#include "core/Ui.h"
#include "data/Table.h"
#include "remote/Arquivo.h"
#include "views/clinical/ComboBoxState.h"
#include "views/office/ArvoreContas.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvalis {

// The office's accounts payable and receivable: the chart of accounts, the entries of a period with
// their totals and the notice of what falls due, the bank balances and the bank statement. It only
// reads.
class TfrmFinanceiro {
public:
    static constexpr const char* kCaption = "Financeiro";
    static constexpr const char* kContasGerais = "<Contas gerais>";
    static constexpr const char* kTodos = "<Todos>";
    static constexpr std::array<const char*, 2> kTiposConta = {"Pagamentos", "Recebimentos"};
    static constexpr std::array<const char*, 2> kPaginas = {"Lan\xE7"
                                                            "amentos",
                                                            "Extrato banc\xE1rio"};
    static constexpr std::array<const char*, 12> kMeses = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                                           "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
    // The grids' columns: field and width in characters.
    static constexpr std::array<std::pair<const char*, int>, 5> kGridLancamento = {{
        {"DtVencimento", 10},
        {"NomeFornecedorCliente", 50},
        {"Descricao", 80},
        {"Marcado", 1},
        {"ValorCalculado", 10},
    }};
    static constexpr std::array<std::pair<const char*, int>, 7> kGridExtrato = {{
        {"DtPgto", 10},
        {"TipoLancamento", 1},
        {"Descricao", 50},
        {"Documento1", 20},
        {"Credito", 10},
        {"Debito", 10},
        {"Saldo", 10},
    }};
    // The start of both queries, up to the doctor code.
    static constexpr const char* kSelectLancamento =
        "Select DocPgto,Documento1,Documento2,DtLancamento,DtVencimento,DtPgto,Tipolancamento,Conta,"
        "CodMedicoDespesa,Descricao,CodBancoConta,ValorDouble,ValorPagoDouble,Paciente.Nome,"
        "Fornecedores.NomeFornecedor,Convenio.NomeConvenio from Lancamento join paciente on "
        "lancamento.codfornecedorcliente=paciente.codpaciente  join Fornecedores on "
        "Lancamento.CodFornecedorCliente=Fornecedores.CodFornecedor  join Convenio on "
        "Lancamento.CodCategoria=Convenio.CodConvenio where CodMedico=";

    enum class CorCelula { Normal, Vermelho, Azul };

    TfrmFinanceiro(TdmArquivo& dm, Ui& ui);

    Table tbConta{"tbConta"};
    Table tbContaBanco{"tbContaBanco"};
    Table tbLancamento{"tbLancamento"};
    Table tbExtrato{"tbExtrato"};

    // Left panel.
    ComboBoxState cmMedico;
    ComboBoxState cmSaldo;
    ArvoreContas TreeConta;
    bool TreeContaEnabled = true;
    int TabTipoConta = 0; // index into kTiposConta
    bool TabTipoContaEnabled = true;
    int PageVisao = 0; // index into kPaginas

    // Entries page.
    int tabMeses = -1; // -1 for no month
    std::vector<std::string> tabVisaoLancamentoTabs;
    int tabVisaoLancamento = 0;
    ComboBoxState cmBanco;
    DateTime DataInicio;
    DateTime DataFim;
    std::string edPesquisa;
    std::string labelTituloPago;
    std::string labelTituloPagar;
    std::string labelTotalPago;
    std::string LabelTotalPagar;
    std::string LabelTotal;
    std::string LabelQuantidadeLancamentos;
    std::string labelContasHoje;
    std::string labelContasAmanha;

    // Statement page.
    int tabMesesExtrato = -1;
    ComboBoxState cmBancoExtrato;
    DateTime DataInicioExtrato;
    DateTime DataFimExtrato;

    // The clock that "today" is read from.
    std::function<DateTime()> agora = [] { return Now(); };

    void FormCreate();
    void TabTipoContaChange();
    void cmMedicoChange();
    void TreeContaChange();
    void cmBancoChange();
    void tabVisaoLancamentoChange();
    void btnFiltrarClick();
    void btnLimpaPesquisaClick();
    void btnAtualizarClick();
    void DataInicioChange();
    void DataFimChange();
    void tabMesesChange();
    void btnMesAnteriorClick();
    void btnProximoMesClick();
    void PageVisaoChange();

    void btnAtualizaExtratoClick();
    void tabMesesExtratoChange();
    void btnMesAnteriorExtratoClick();
    void btnProximoMesExtratoClick();
    // A statement date typed or picked by the user: the statement follows it at once.
    void DataInicioExtratoChange();
    void DataFimExtratoChange();
    // A bank account chosen for the statement: only its entries are shown.
    void cmBancoExtratoChange();
    // How a statement cell of a row neither selected nor focused is drawn.
    static CorCelula gridExtratoDrawDataCell(std::string_view campo, std::string_view tipoLancamento);

    // The doctor code of a user code, letter case ignored; -1 when there is none.
    int CodigoMedico(std::string_view usuario) const;
    // The doctor code of the chooser's item: -1 for "<Contas gerais>".
    int CodigoMedicoEscolhido() const { return CodigoMedico(cmMedico.text()); }

    void tbContaCalcFields(Table& table);
    void tbLancamentoCalcFields(Table& table);
    void tbExtratoCalcFields(Table& table);

private:
    void MontarArvore();
    void MontarBancos();
    bool ContaBancoIncluida(std::int64_t codMedico, std::string_view tipo) const;
    void CarregarLancamentos();
    void Refiltrar();
    bool LancamentoVisivel(Table& t) const;
    void CalcularTotais();
    void CalcularAviso();
    void CarregarExtrato();
    void FiltrarExtrato();
    std::string CodigoMedicoSql() const;
    // The query of the entries of the chosen doctor, kind and dates.
    std::string ConsultaLancamentos() const;
    std::string UsuarioDoMedico(std::int64_t codMedico) const;
    DateTime Hoje() const;

    TdmArquivo& dm_;
    Ui& ui_;
    // The statement's running balance by physical row, worked out after each load and narrowing.
    std::unordered_map<std::uint32_t, double> saldoExtrato_;
};

} // namespace orvalis
