// The medication dictionary on the offscreen platform, against the generated demo office: the type
// chooser, the type-ahead search, the brand view and the details with the rich-text dosage.
#include "app/MedicamentoView.h"
#include "app/QtUi.h"
#include "support/GeneratedDemoOffice.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

using namespace orvalis;

class MedicamentoWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void typingChoosingAndSwitchingViewsDriveTheListAndDetails();

private:
    struct Session {
        testing::GeneratedDemoOffice office;
        QtUi ui{false};
        LoginState login;
        TdmArquivo dm{ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{.url = office.url()})};
    };
    std::unique_ptr<Session> session_;
    QTemporaryDir pictures_;
};

void MedicamentoWindowTest::initTestCase() {
    pictures_.setAutoRemove(qEnvironmentVariableIsEmpty("ORVALIS_KEEP_TEST_PICTURES"));
    if (!pictures_.autoRemove()) qInfo("pictures kept in %s", qPrintable(pictures_.path()));
    session_ = std::make_unique<Session>();
    const ClasseCliente answer =
        session_->dm.servicos().ConsumidorEfetuarLogin("DEMO", "ADMIN", "admin", "Windows", "9617", 20);
    QCOMPARE(answer.StatusRetorno, 0);
    session_->login.Logado = true;
    session_->login.NS = "DEMO";
    session_->login.Usuario = "ADMIN";
}

void MedicamentoWindowTest::typingChoosingAndSwitchingViewsDriveTheListAndDetails() {
    MedicamentoView view(session_->dm);
    view.resize(1100, 720);
    view.show();
    QTableView* grid = view.gridMedicamento();
    const int todos = grid->model()->rowCount();
    QVERIFY(todos > 10);
    QCOMPARE(view.cbTipoMedicamento()->itemText(0), QStringLiteral("<TODOS>"));
    QCOMPARE(view.cbTipoMedicamento()->count(), static_cast<int>(view.logic().cbTipoMedicamentoItems.size()));

    // Type-ahead: a letter that leaves no name is taken back out of the box.
    QTest::keyClicks(view.edMedicamento(), QStringLiteral("amoxz"));
    QCOMPARE(view.edMedicamento()->text(), QStringLiteral("amox"));
    QCOMPARE(grid->currentIndex().data().toString(), QStringLiteral("Amoxicilina"));
    QCOMPARE(view.memoInfo(0)->toPlainText(), QStringLiteral("Amoxicilina tri-hidratada"));
    QVERIFY(view.findChild<QLineEdit*>("edNomeComercial1")->text() == QStringLiteral("Amoxil"));
    // The dosage is drawn from its rich text, not shown as RTF source.
    const QString posologia = view.memoPosologia()->toPlainText();
    QVERIFY2(posologia.startsWith(QStringLiteral("Posologia: 50 mg/kg/dia")), qPrintable(posologia));
    QVERIFY(posologia.contains(QStringLiteral("Não exceder")));
    QVERIFY(!posologia.contains(QStringLiteral("\\rtf")));
    QTest::qWait(20); // let the layout settle before the picture
    QVERIFY(view.grab().save(pictures_.filePath("frmMedicamento.png")));

    // Choosing a type empties the search and narrows the list.
    const int antibiotico = view.cbTipoMedicamento()->findText(QStringLiteral("Antibiótico"));
    QVERIFY(antibiotico > 0);
    view.cbTipoMedicamento()->setCurrentIndex(antibiotico);
    emit view.cbTipoMedicamento()->activated(antibiotico);
    QCOMPARE(view.edMedicamento()->text(), QString());
    const int antibioticos = grid->model()->rowCount();
    QVERIFY(antibioticos > 0 && antibioticos < todos);
    for (int r = 0; r < antibioticos; ++r)
        QCOMPARE(grid->model()->index(r, 1).data().toString(), QStringLiteral("Antibiótico"));

    // The brand view lists the antibiotics under each of their names.
    view.tabNomes()->setCurrentIndex(TfrmMedicamento::NomesComerciais);
    QCOMPARE(view.logic().tabNomes, static_cast<int>(TfrmMedicamento::NomesComerciais));
    QVERIFY(grid->model()->rowCount() > antibioticos);
    grid->selectRow(2);
    QCOMPARE(view.findChild<QLineEdit*>("edTipo")->text(), QStringLiteral("Antibiótico"));
    QVERIFY(!view.memoInfo(4)->toPlainText().isEmpty());
    QTest::qWait(20);
    QVERIFY(view.grab().save(pictures_.filePath("frmMedicamento-comerciais.png")));
}

QTEST_MAIN(MedicamentoWindowTest)
#include "MedicamentoWindowTest.moc"
