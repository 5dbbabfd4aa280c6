// The finance window on the offscreen platform, against the generated demo office: the entries of
// today and tomorrow with their totals and notice, a month picked by its tab, an account of the tree,
// and the bank statement with its coloured amounts.
#include "app/FinanceiroView.h"
#include "app/GridSnapshot.h"
#include "app/ListActions.h"
#include "app/QtText.h"
#include "app/QtUi.h"
#include "support/DebianTools.h"
#include "support/GeneratedDemoOffice.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace orvalis;

class FinanceiroWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void theEntriesOfTodayAndTomorrowWithTotalsAndNotice();
    void aMonthAnAccountAndASearchNarrowTheGrid();
    void theStatementColoursDebitsAndCreditsAndRunsTheBalance();
    void eachPagePrintsWithItsTotalsOrBalanceAndExportsAmountsAsMoney();

private:
    // Logged in to the demo office as FINANC, the office's finance clerk.
    struct Session {
        // Declared first because members are built in declaration order: the demo office must be
        // up before dm, built last, asks it for its url, and ui and login must exist before dm
        // takes them.
        testing::GeneratedDemoOffice office;
        QtUi ui{false};
        LoginState login;
        TdmArquivo dm{ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{.url = office.url()})};
    };
    // Each call builds a fresh view over the one shared session, driven by DemoMoment as its
    // clock, sized and shown; the caller owns it, and it closes when the returned pointer goes out
    // of scope.
    std::unique_ptr<FinanceiroView> open();
    // Built in initTestCase and kept for every test, so all of them read the same logged-in data
    // module.
    std::unique_ptr<Session> session_;
    // Screenshots of each test go here; the folder is removed at the end unless
    // ORVALIS_KEEP_TEST_PICTURES is set.
    QTemporaryDir pictures_;
};

namespace {

// The view's clock: the demo office's today plus a fraction of a day, so what the grid and notices
// call today and tomorrow never depends on the machine's date.
DateTime DemoMoment() {
    return DateTime(ParseDate(testing::GeneratedDemoOffice::kToday).days + 0.4);
}

// Display text of one cell; an index outside the model is invalid in Qt, so it gives an empty
// string rather than failing.
QString Cell(QTableView* grid, int row, int column) {
    return grid->model()->index(row, column).data().toString();
}

// Finds a column by its header text, so the checks survive columns being added or reordered; it
// returns -1 when no header matches, which callers reject with a >= 0 check.
int ColumnOf(QTableView* grid, const QString& title) {
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == title) return c;
    return -1;
}

// First exact match at any depth of the tree, or nullptr when there is none, so callers check it
// before use.
QTreeWidgetItem* Item(QTreeWidget* tree, const QString& text) {
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

} // namespace

// Runs once before the tests. It logs in through the service and, only if the answer's status is
// 0, fills the login state by hand and loads the tables.
void FinanceiroWindowTest::initTestCase() {
    // Auto-removal stays on unless the variable is set, and only then is the kept folder's path
    // printed.
    pictures_.setAutoRemove(qEnvironmentVariableIsEmpty("ORVALIS_KEEP_TEST_PICTURES"));
    if (!pictures_.autoRemove()) qInfo("pictures kept in %s", qPrintable(pictures_.path()));
    session_ = std::make_unique<Session>();
    const ClasseCliente answer =
        session_->dm.servicos().ConsumidorEfetuarLogin("DEMO", "FINANC", "financ", "Windows", "9617", 20);
    QCOMPARE(answer.StatusRetorno, 0);
    session_->login.Logado = true;
    session_->login.NS = "DEMO";
    session_->login.Usuario = "FINANC";
    QVERIFY(session_->dm.CarregarTabelas(1));
}

std::unique_ptr<FinanceiroView> FinanceiroWindowTest::open() {
    auto view = std::make_unique<FinanceiroView>(session_->dm, session_->ui, nullptr, DemoMoment);
    view->resize(1200, 720);
    view->show();
    return view;
}

// The window as it opens: general accounts, all banks, the one root of the payments tree selected
// with the rent's branch expanded, and the grid of entries with its money column and paid check
// box.
void FinanceiroWindowTest::theEntriesOfTodayAndTomorrowWithTotalsAndNotice() {
    auto view = open();
    QCOMPARE(view->windowTitle(), QStringLiteral("Financeiro"));
    QCOMPARE(view->cmMedico()->currentText(), QStringLiteral("<Contas gerais>"));
    QCOMPARE(view->cmSaldo()->currentText(), QStringLiteral("Saldo geral: R$ 168.715,37"));
    QCOMPARE(view->cmBanco()->currentText(), QStringLiteral("<Todos>"));
    QTreeWidget* tree = view->TreeConta();
    // A single root means every account hangs under Pagamentos; the receipts tab later renames
    // that same root.
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Pagamentos"));
    QVERIFY(tree->currentItem() == tree->topLevelItem(0));
    QTreeWidgetItem* aluguel = Item(tree, QStringLiteral("Aluguel"));
    QVERIFY(aluguel);
    QCOMPARE(aluguel->parent()->text(0), QStringLiteral("Despesas fixas"));
    QVERIFY(aluguel->parent()->isExpanded());

    QTableView* grid = view->gridLancamento();
    const int rows = grid->model()->rowCount();
    QVERIFY(rows > 0);
    // Five columns, the fourth titled P; its cells carry a check state, the paid mark, instead of
    // text.
    QCOMPARE(grid->model()->columnCount(), 5);
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Dt. Venc."));
    QCOMPARE(grid->model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("P"));
    QCOMPARE(Cell(grid, 0, 0), QStringLiteral("04/03/2026"));
    QVERIFY(Cell(grid, 0, 4).startsWith(QStringLiteral("R$ ")));
    QVERIFY(grid->model()->index(0, 3).data(Qt::CheckStateRole).isValid());
    QVERIFY(view->LabelTotal()->text().startsWith(QStringLiteral("R$ ")));
    QVERIFY(view->labelContasHoje()->text().startsWith(QStringLiteral("Você tem ")));
    QVERIFY(view->labelContasAmanha()->text().contains(QStringLiteral("contas para amanhã R$ ")));
    const auto& status = view->tabVisaoLancamento();
    QCOMPARE(status[1]->text(), QStringLiteral("A pagar"));
    // The first status button starts checked, and no month tab does, so the grid lists by date
    // rather than by month.
    QVERIFY(status[0]->isChecked());
    for (QAbstractButton* mes : view->tabMeses())
        QVERIFY(!mes->isChecked());
    QVERIFY(view->grab().save(pictures_.filePath("frmFinanceiro-lancamentos.png")));

    // Receipts: the captions change, and only today's entries stay listed.
    view->TabTipoConta()->setCurrentIndex(1);
    // The same buttons are relabelled when the receipts tab is chosen.
    QCOMPARE(status[1]->text(), QStringLiteral("A receber"));
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Recebimentos"));
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        QCOMPARE(Cell(grid, r, 0), QStringLiteral("04/03/2026"));
    // The loop above would also pass on an empty grid, so the rows are counted separately.
    QVERIFY(grid->model()->rowCount() > 0);
    QVERIFY(view->grab().save(pictures_.filePath("frmFinanceiro-recebimentos.png")));
}

void FinanceiroWindowTest::aMonthAnAccountAndASearchNarrowTheGrid() {
    auto view = open();
    QTableView* grid = view->gridLancamento();
    // Month tabs are counted from 0, so index 1 is February.
    QTest::mouseClick(view->tabMeses()[1], Qt::LeftButton); // Fev
    QVERIFY(view->tabMeses()[1]->isChecked());
    // Kept so that clearing the search can be checked to give back exactly this month's rows.
    const int month = grid->model()->rowCount();
    QVERIFY(month > 5);
    for (int r = 0; r < month; ++r)
        QVERIFY(Cell(grid, r, 0).endsWith(QStringLiteral("/02/2026")));

    QTreeWidgetItem* aluguel = Item(view->TreeConta(), QStringLiteral("Aluguel"));
    QVERIFY(aluguel);
    // Picking a leaf account narrows the month to its entries: only the rent, paid, for R$
    // 4.500,00.
    view->TreeConta()->setCurrentItem(aluguel);
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(Cell(grid, 0, 2), QStringLiteral("Aluguel do conjunto 42"));
    QCOMPARE(Cell(grid, 0, 4), QStringLiteral("R$ 4.500,00"));
    QCOMPARE(grid->model()->index(0, 3).data(Qt::CheckStateRole).toInt(), static_cast<int>(Qt::Checked));

    // Back on the root first, so the search runs over the whole month and not just the rent.
    view->TreeConta()->setCurrentItem(view->TreeConta()->topLevelItem(0));
    QTest::keyClicks(view->edPesquisa(), QStringLiteral("energia"));
    // The search applies on Return, leaving only the energy entry.
    QTest::keyClick(view->edPesquisa(), Qt::Key_Return);
    QCOMPARE(grid->model()->rowCount(), 1);
    QVERIFY(Cell(grid, 0, 2).contains(QStringLiteral("energia")));
    QVERIFY(view->grab().save(pictures_.filePath("frmFinanceiro-pesquisa.png")));
    // The clear button, found by object name, empties the field and brings back every row of the
    // month.
    QTest::mouseClick(view->findChild<QAbstractButton*>("btnLimpaPesquisa"), Qt::LeftButton);
    QCOMPARE(view->edPesquisa()->text(), QString());
    QCOMPARE(grid->model()->rowCount(), month);

    // Moving to the next month unchecks the February tab and lists March entries.
    QTest::mouseClick(view->findChild<QAbstractButton*>("btnProximoMes"), Qt::LeftButton);
    QVERIFY(!view->tabMeses()[1]->isChecked());
    QVERIFY(Cell(grid, 0, 0).endsWith(QStringLiteral("/03/2026")));
}

void FinanceiroWindowTest::theStatementColoursDebitsAndCreditsAndRunsTheBalance() {
    auto view = open();
    // On the statement page the account tree and the payments/receipts tabs are disabled, and they
    // come back on page 0 at the end.
    view->PageVisao()->setCurrentIndex(1);
    QVERIFY(!view->TreeConta()->isEnabled());
    QVERIFY(!view->TabTipoConta()->isEnabled());
    // The statement has its own month tabs; index 1 is February again.
    QTest::mouseClick(view->tabMesesExtrato()[1], Qt::LeftButton); // Fev
    QTableView* grid = view->gridExtrato();
    QVERIFY(grid->model()->rowCount() > 20);
    const int credito = ColumnOf(grid, QStringLiteral("Crédito"));
    const int debito = ColumnOf(grid, QStringLiteral("Débito"));
    const int saldo = ColumnOf(grid, QStringLiteral("Saldo"));
    const int tipo = ColumnOf(grid, QStringLiteral("TipoLancamento"));
    // Each column is looked up by title, including the hidden TipoLancamento column that marks
    // each row.
    QVERIFY(credito >= 0 && debito >= 0 && saldo >= 0 && tipo >= 0);
    // Both flags must be set by some row, so the month must hold at least one payment and one
    // receipt.
    bool red = false;
    bool blue = false;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        QVERIFY(Cell(grid, r, saldo).contains(QStringLiteral("R$ ")));
        // A P row is a debit: its credit cell stays empty and its debit is red; any other row is a
        // credit, shown in blue with the debit empty.
        if (Cell(grid, r, tipo) == "P") {
            QVERIFY(Cell(grid, r, credito).isEmpty());
            red = red || grid->model()->index(r, debito).data(Qt::ForegroundRole).value<QColor>() == Qt::red;
        } else {
            QVERIFY(Cell(grid, r, debito).isEmpty());
            blue =
                blue || grid->model()->index(r, credito).data(Qt::ForegroundRole).value<QColor>() == Qt::blue;
        }
    }
    QVERIFY(red && blue);
    // The running balance carries no colour of its own.
    QVERIFY(!grid->model()->index(0, saldo).data(Qt::ForegroundRole).isValid());
    grid->selectRow(3);
    QVERIFY(view->grab().save(pictures_.filePath("frmFinanceiro-extrato.png")));

    // One account: fewer entries, the balance started over.
    const int all = grid->model()->rowCount();
    QComboBox* banco = view->cmBancoExtrato();
    QCOMPARE(banco->itemText(0), QStringLiteral("<Todos>"));
    // setCurrentIndex alone does not emit activated in Qt, which fires only on user choice, so the
    // signal is sent by hand to make the view reload.
    banco->setCurrentIndex(2);
    emit banco->activated(2);
    // One bank gives fewer rows than all banks, and the chosen month stays checked.
    QVERIFY(grid->model()->rowCount() < all);
    QVERIFY(view->tabMesesExtrato()[1]->isChecked());

    view->PageVisao()->setCurrentIndex(0);
    QVERIFY(view->TreeConta()->isEnabled());
    QVERIFY(view->TabTipoConta()->isEnabled());
}

// Snapshots the statement grid, then prints it and the entries page through the window's
// ListActions and reads the text back from each PDF.
void FinanceiroWindowTest::eachPagePrintsWithItsTotalsOrBalanceAndExportsAmountsAsMoney() {
    auto view = open();
    view->PageVisao()->setCurrentIndex(1);
    QTableView* grid = view->gridExtrato();
    QVERIFY(grid->model()->rowCount() > 0);
    // The snapshot types the balance column as money and the first column as a date; the last
    // balance keeps its number and shows the same text as its cell.
    const GridContent content = GridContentOf(*grid);
    const int saldo = ColumnOf(grid, QStringLiteral("Saldo"));
    QVERIFY(saldo >= 0);
    QCOMPARE(content.columns[static_cast<std::size_t>(saldo)].type, CellType::Money);
    QCOMPARE(content.columns[0].type, CellType::Date);
    const GridCell& last = content.rows.back()[static_cast<std::size_t>(saldo)];
    QVERIFY(last.value.has_value());
    QCOMPARE(ToQString(last.text), Cell(grid, grid->model()->rowCount() - 1, saldo));

    // The print of the page in view: its title, the bank and period, the balance as shown.
    const auto* lista = view->findChild<ListActions*>();
    QVERIFY(lista);
    QTemporaryDir dir;
    QVERIFY(SaveReportPdf(dir.filePath("extrato.pdf"), lista->report()));
    // Pages are joined with a form feed, so each expected string may sit on any page.
    const QString text = testing::PdfPages(dir.filePath("extrato.pdf")).join('\f');
    for (const QString& shown :
         {QStringLiteral("Financeiro - Extrato"), QStringLiteral("Filtro: Banco: "), QStringLiteral("Saldo"),
          ToQString(last.text), QStringLiteral("Página 1 de ")})
        QVERIFY2(text.contains(shown), qPrintable(shown));

    // The entries' page prints with its totals.
    view->PageVisao()->setCurrentIndex(0);
    QVERIFY(SaveReportPdf(dir.filePath("lancamentos.pdf"), lista->report()));
    const QString entries = testing::PdfPages(dir.filePath("lancamentos.pdf")).join('\f');
    // The entries' report carries the same total the window's label shows; on failure the whole
    // text is printed.
    QVERIFY2(entries.contains(QStringLiteral("Total: ") + view->LabelTotal()->text()), qPrintable(entries));
    QVERIFY(entries.contains(QStringLiteral("Financeiro - Lançamentos")));
}

QTEST_MAIN(FinanceiroWindowTest)
#include "FinanceiroWindowTest.moc"
