// The Qt side on the offscreen platform: the table model, the login through the real dialog, the
// actions it enables, and views opened once.
#include "app/LoginDialog.h"
#include "app/MainWindow.h"
#include "app/QtUi.h"
#include "app/TableGrid.h"
#include "app/TableModel.h"
#include "data/Table.h"
#include "shell/TdlgOpcoes.h"
#include "shell/TfrmPrincipal.h"
#include "support/FakeRelay.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace orvalis;

class AppTest : public QObject {
    Q_OBJECT
private slots:
    void tableModelFollowsTheTable();
    void loginThroughTheDialogEnablesTheAllowedViewsAndOpensEachOnce();
};

void AppTest::tableModelFollowsTheTable() {
    Table t;
    t.addField("Codigo", FieldType::Integer);
    t.addField("Nome", FieldType::String, 20, "Nome completo");
    t.addField("Ativo", FieldType::Boolean);
    t.open();
    TableModel model(t);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    t.disableControls();
    for (int i = 0; i < 50; ++i)
        t.appendRecord({FieldValue::Integer(i), FieldValue::Text("Nome " + std::to_string(i)),
                        FieldValue::Boolean(i % 2)});
    QCOMPARE(model.rowCount(), 50); // the table, not the notifications, is the truth
    t.enableControls();
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Nome completo"));
    QCOMPARE(model.data(model.index(3, 1), Qt::DisplayRole).toString(), QString("Nome 3"));
    QCOMPARE(model.data(model.index(3, 2), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    QCOMPARE(model.columnWidth(1), 20);

    t.setFilterText("Ativo='True'");
    t.setFiltered(true);
    QCOMPARE(model.rowCount(), 25);
    t.setIndexFieldNames("Nome");
    QCOMPARE(model.data(model.index(1, 1), Qt::DisplayRole).toString(), QString("Nome 11"));
    QSignalSpy current(&model, &TableModel::currentRowChanged);
    QTableView grid;
    ShowTable(&grid, &model);
    t.moveTo(4);
    QCOMPARE(current.count(), 1);
    QCOMPARE(model.currentRow(), 3);
    QCOMPARE(grid.currentIndex().row(), 3); // the grid follows the table's current record
    grid.selectRow(1);
    QCOMPARE(t.recNo(), 2u); // and the table follows the user's choice
    t.edit();
    t.fieldByName("Nome").setAsString("Alterado");
    t.post();
    t.setFiltered(false);
    t.emptyTable();
    QCOMPARE(model.rowCount(), 0);
}

void AppTest::loginThroughTheDialogEnablesTheAllowedViewsAndOpensEachOnce() {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    auto transport = std::make_unique<testing::FakeRelay>();
    transport->handler = [](const testing::FakeRelay::Request& r) -> testing::FakeRelay::Answer {
        if (r.operation == "ConsumidorEfetuarLogin")
            return {
                .resultXml =
                    "<TipoCliente>1</TipoCliente><TipoTarvik>1</TipoTarvik><StatusRetorno>0</StatusRetorno>"};
        if (r.comando == "USUARIO")
            return {.resultadoByteArray = "Codigo,STRING,8|Administrador,BOOLEAN,0\r\nADMIN|True"};
        return {.resultadoByteArray = "A,STRING,5\r\n"};
    };
    const auto* relay = transport.get();
    QtUi ui(false);
    LoginState login;
    TdmArquivo dm(ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{}, std::move(transport)));
    TdlgOpcoes opcoes(dm.tbConta, ui, folder);
    MainWindow window(opcoes, dm.tbConta);
    int created = 0;
    window.registerView("frmAgenda", [&created](QWidget* parent) {
        ++created;
        return new QWidget(parent);
    });
    TfrmPrincipal frm(dm, login, ui, window, opcoes, folder);
    window.setLogic(frm);

    QCOMPARE(window.qaction("acAgenda")->isEnabled(), false);
    bool dialogSeen = false;
    QTimer::singleShot(0, &window, [&] {
        QTimer::singleShot(50, [&] {
            auto* dialog = qobject_cast<LoginDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            dialogSeen = true;
            dialog->edNumeroSerie()->setText("demo");
            dialog->edUsuario()->setText("admin");
            dialog->edSenha()->setText("admin");
            QTest::mouseClick(dialog->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        });
    });
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(login.Logado, 5000);
    QVERIFY(dialogSeen);
    QVERIFY(relay->requests.at(0).body.find("<NS>DEMO</NS>") != std::string::npos);
    window.refresh();
    QCOMPARE(window.qaction("acAgenda")->isEnabled(), true);    // allowed and built
    QCOMPARE(window.qaction("acPaciente")->isEnabled(), false); // allowed, not built yet
    QCOMPARE(window.qaction("acOpcao")->isEnabled(), true);

    window.qaction("acAgenda")->trigger();
    window.qaction("acAgenda")->trigger();
    QCOMPARE(created, 1);
    QCOMPARE(window.mdi()->subWindowList().size(), 1);
    QVERIFY(window.qaction("acAgenda")->isChecked());
    window.mdi()->subWindowList().first()->showMinimized();
    window.qaction("acAgenda")->trigger();
    QVERIFY(!window.mdi()->subWindowList().first()->isMinimized());
}

QTEST_MAIN(AppTest)
#include "AppTest.moc"
