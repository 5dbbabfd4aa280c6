// The Qt side on the offscreen platform: the table model, the login through the real dialog, the
// actions it enables, views opened once, the attached-text viewer, the history table's picture, the
// appointment book, and the phone book and messages windows on the demo office.
#include "app/AgendaView.h"
#include "app/GridTablePainter.h"
#include "app/LerMensagemDialog.h"
#include "app/LoginDialog.h"
#include "app/MainWindow.h"
#include "app/MensagemView.h"
#include "app/NovaMensagemDialog.h"
#include "app/PacienteView.h"
#include "app/PatientWindowLink.h"
#include "app/QtText.h"
#include "app/QtUi.h"
#include "app/StatusPictures.h"
#include "app/TableGrid.h"
#include "app/TableModel.h"
#include "app/TelefoneView.h"
#include "app/TextViewerDialog.h"
#include "core/Text.h"
#include "data/Table.h"
#include "shell/TdlgOpcoes.h"
#include "shell/TfrmPrincipal.h"
#include "support/FakeRelay.h"
#include "support/GeneratedDemoOffice.h"
#include "support/OnModal.h"
#include "views/clinical/GridFormat.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <memory>

using namespace orvalis;
using orvalis::testing::OnModal;

// QtTest runs each private slot below as its own test case. A slot ending in _data supplies the
// rows for the slot of the same name.
class AppTest : public QObject {
    Q_OBJECT
private slots:
    void tableModelFollowsTheTable();
    void loginThroughTheDialogEnablesTheAllowedViewsAndOpensEachOnce();
    void hiddenButtonsShowWhenTheLogicSaysSo();
    void rtfBecomesAFormattedDocument();
    void lineBreaksBecomeCrLf_data();
    void lineBreaksBecomeCrLf();
    void plainTextShowsOneLinePerLineBreak_data();
    void plainTextShowsOneLinePerLineBreak();
    void viewerShowsTheTextUntilOk();
    void historyTablePictureHasCellsLinesAndTexts();
    void telefoneViewFindsAContactAndShowsIt();
    void mensagemViewReadsARichTextMessageAndAnswersIt();
    void yesToTheNewMessagesQuestionOpensTheMessagesWindow();
    void statusPicturesAreSixDifferentPictures();
    void agendaShowsADayOfTheDemoOfficeAndOpensThePatientOfTheSelectedRow();
};

namespace {

// Pictures of the viewer and of a history table are kept for a look when this is set.
QString PictureFolder(QTemporaryDir& dir) {
    // Any non-empty value of the variable turns off removal, and the folder is then logged so the
    // pictures can be found.
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("ORVALIS_KEEP_TEST_PICTURES"));
    if (!dir.autoRemove()) qInfo("pictures kept in %s", qPrintable(dir.path()));
    return dir.path();
}

// The format of the first character of `text` where the document holds it.
QTextCharFormat FormatAt(QTextDocument& document, const QString& text) {
    QTextCursor at(&document);
    at.setPosition(document.find(text).selectionStart() + 1); // a cursor reports the character before it
    return at.charFormat();
}

// One user logged in to the demo office, with the reference tables loaded; messages go to the
// standard error stream.
struct DemoSession {
    // The login is made directly against the service, not through the dialog. The login fields are
    // filled in even when it fails. Because of &&, the tables are loaded only after a successful
    // login, and ok needs both.
    DemoSession(const std::string& url, const std::string& usuario, const std::string& senha, bool medico)
        : dm(ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{.url = url})) {
        const ClasseCliente answer =
            dm.servicos().ConsumidorEfetuarLogin("DEMO", usuario, senha, "Windows", "9617", 20);
        ok = answer.StatusRetorno == 0;
        login.Logado = true;
        login.NS = "DEMO";
        login.Usuario = UpperCase1252(usuario);
        login.Medico = medico;
        ok = ok && dm.CarregarTabelas(1);
    }
    // ui and login are declared before dm, so they are built before dm's constructor receives
    // them.
    QtUi ui{false};
    LoginState login;
    TdmArquivo dm;
    bool ok = false;
};

} // namespace

void AppTest::tableModelFollowsTheTable() {
    Table t;
    t.addField("Codigo", FieldType::Integer);
    t.addField("Nome", FieldType::String, 20, "Nome completo");
    t.addField("Ativo", FieldType::Boolean);
    t.open();
    TableModel model(t);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The 50 records are added with notifications off, and the row count is checked before they
    // are turned back on.
    t.disableControls();
    for (int i = 0; i < 50; ++i)
        t.appendRecord({FieldValue::Integer(i), FieldValue::Text("Nome " + std::to_string(i)),
                        FieldValue::Boolean(i % 2)});
    QCOMPARE(model.rowCount(), 50); // the table, not the notifications, is the truth
    t.enableControls();
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Nome completo"));
    QCOMPARE(model.data(model.index(3, 1), Qt::DisplayRole).toString(), QString("Nome 3"));
    // i = 3 is odd, so Ativo is true and the cell shows as checked.
    QCOMPARE(model.data(model.index(3, 2), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    // The width comes from the field's declared size of 20.
    QCOMPARE(model.columnWidth(1), 20);

    t.setFilterText("Ativo='True'");
    t.setFiltered(true);
    // The filter keeps the odd i, which is 25 of the 50 records.
    QCOMPARE(model.rowCount(), 25);
    t.setIndexFieldNames("Nome");
    // Sorting by Nome compares strings, so the filtered rows run "Nome 1", "Nome 11", "Nome 13"
    // and so on, and row 1 is "Nome 11".
    QCOMPARE(model.data(model.index(1, 1), Qt::DisplayRole).toString(), QString("Nome 11"));
    QSignalSpy current(&model, &TableModel::currentRowChanged);
    QTableView grid;
    ShowTable(&grid, &model);
    // moveTo takes a 1-based record number, so record 4 is model row 3, reported with a single
    // signal.
    t.moveTo(4);
    QCOMPARE(current.count(), 1);
    QCOMPARE(model.currentRow(), 3);
    QCOMPARE(grid.currentIndex().row(), 3); // the grid follows the table's current record
    grid.selectRow(1);
    // Selecting grid row 1 moves the table to record number 2.
    QCOMPARE(t.recNo(), 2u); // and the table follows the user's choice
    // An edit under filter and index, followed by emptying the table, must leave the model with no
    // rows.
    t.edit();
    t.fieldByName("Nome").setAsString("Alterado");
    t.post();
    t.setFiltered(false);
    t.emptyTable();
    QCOMPARE(model.rowCount(), 0);

    // A model that outlives its table shows nothing and leaves safely.
    auto shortLived = std::make_unique<Table>();
    shortLived->addField("A", FieldType::Integer);
    shortLived->open();
    shortLived->appendRecord({FieldValue::Integer(1)});
    auto outliving = std::make_unique<TableModel>(*shortLived);
    QCOMPARE(outliving->rowCount(), 1);
    shortLived.reset();
    // Once its table is gone, the model reports no rows and no current row.
    QCOMPARE(outliving->rowCount(), 0);
    QCOMPARE(outliving->currentRow(), -1);
    outliving.reset();
}

void AppTest::loginThroughTheDialogEnablesTheAllowedViewsAndOpensEachOnce() {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    auto transport = std::make_unique<testing::FakeRelay>();
    // The fake relay answers the login with status 0, answers the USUARIO command with one
    // administrator, and answers every other command with an empty one-column table.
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
    // The view factory counts how many times it builds, so the test can check that triggering the
    // action twice builds one view.
    window.registerView("frmAgenda", [&created](QWidget* parent) {
        ++created;
        return new QWidget(parent);
    });
    TfrmPrincipal frm(dm, login, ui, window, opcoes, folder);
    window.setLogic(frm);

    // Before the login every view action is disabled.
    QCOMPARE(window.qaction("acAgenda")->isEnabled(), false);
    bool dialogSeen = false;
    // The outer timer fires once the event loop runs after show. The inner one waits a further 50
    // ms for the login dialog to be the active modal window, fills it in and clicks OK.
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
    // The serial number typed as "demo" reaches the server as "DEMO".
    QVERIFY(relay->requests.at(0).body.find("<NS>DEMO</NS>") != std::string::npos);
    window.refresh();
    QCOMPARE(window.qaction("acAgenda")->isEnabled(), true);    // allowed and built
    QCOMPARE(window.qaction("acPaciente")->isEnabled(), false); // allowed, not built yet
    QCOMPARE(window.qaction("acOpcao")->isEnabled(), true);

    window.qaction("acAgenda")->trigger();
    // A second trigger must reuse the open view rather than build another.
    window.qaction("acAgenda")->trigger();
    QCOMPARE(created, 1);
    QCOMPARE(window.mdi()->subWindowList().size(), 1);
    QVERIFY(window.qaction("acAgenda")->isChecked());
    window.mdi()->subWindowList().first()->showMinimized();
    // Triggering the action of an open, minimized view brings its window back.
    window.qaction("acAgenda")->trigger();
    QVERIFY(!window.mdi()->subWindowList().first()->isMinimized());
}

void AppTest::hiddenButtonsShowWhenTheLogicSaysSo() {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    QtUi ui(false);
    LoginState login;
    TdmArquivo dm(ui, login,
                  std::make_unique<ServicosSoap>(RelayEndpoint{}, std::make_unique<testing::FakeRelay>()));
    TdlgOpcoes opcoes(dm.tbConta, ui, folder);
    MainWindow window(opcoes, dm.tbConta);
    TfrmPrincipal frm(dm, login, ui, window, opcoes, folder);
    window.setLogic(frm);
    auto* bar = window.findChild<QToolBar*>("Principal");
    QVERIFY(bar);
    // A button counts as shown only when its action is on the main toolbar and visible.
    auto shown = [&](const char* name) {
        QAction* action = window.qaction(name);
        return bar->actions().contains(action) && action->isVisible();
    };
    QVERIFY(shown("acPaciente"));
    QVERIFY(!shown("acMedicamento"));
    QVERIFY(!shown("acFinanceiro"));
    QVERIFY(!shown("acBiblioteca"));

    // The flags are set on the logic side, and only refresh carries them over to the toolbar.
    frm.action("acMedicamento").buttonVisible = true;
    frm.action("acFinanceiro").buttonVisible = true;
    window.refresh();
    QVERIFY(shown("acMedicamento"));
    QVERIFY(shown("acFinanceiro"));
    QVERIFY(!shown("acBiblioteca"));
}

void AppTest::rtfBecomesAFormattedDocument() {
    // One color entry (index 1, red 200), a centered first paragraph at \fs32, then a left
    // paragraph at \fs24 with a bold colored run and a \line break inside it.
    const std::string rtf = "{\\rtf1{\\colortbl ;\\red200\\green0\\blue0;}\r"
                            "\\qc\\fs32 Cabe\\'e7alho\\par\r"
                            "\\pard\\fs24 Valor \\b \\cf1 120 \\'80\\b0\\cf0  pago\\line linha 2\\par}";
    QTextDocument* document = BuildTextoAnexoDocument(rtf, this);
    QCOMPARE(document->toPlainText(), QString::fromUtf8("Cabe\xC3\xA7"
                                                        "alho\nValor 120 \xE2\x82\xAC pago\nlinha 2"));
    QCOMPARE(document->blockCount(), 2); // the line break stays inside its paragraph
    QCOMPARE(document->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(document->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    // \fs counts half-points, so \fs32 gives 16 points.
    QCOMPARE(FormatAt(*document, "Cabe").fontPointSize(), 16.0);

    const QTextCharFormat bold = FormatAt(*document, "120");
    QCOMPARE(bold.fontWeight(), int(QFont::Bold));
    QCOMPARE(bold.foreground().color(), QColor(200, 0, 0));
    // \fs24 gives 12 points, because the size set in the second paragraph still holds inside the
    // bold run.
    QCOMPARE(bold.fontPointSize(), 12.0);
    const QTextCharFormat plain = FormatAt(*document, "pago");
    QCOMPARE(plain.fontWeight(), int(QFont::Normal));
    // \cf0 returns to the default color, which comes out as black.
    QCOMPARE(plain.foreground().color(), QColor(0, 0, 0));
}

void AppTest::lineBreaksBecomeCrLf_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("normalized");
    QTest::newRow("CR LF kept") << QByteArray("a\r\nb") << QByteArray("a\r\nb");
    // Each lone CR or LF becomes CR LF, wherever it stands.
    QTest::newRow("lone CR and LF") << QByteArray("\ra\nb\r") << QByteArray("\r\na\r\nb\r\n");
    // LF followed by CR is not one pair, so it counts as two breaks.
    QTest::newRow("LF CR is two") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb");
    QTest::newRow("CR CR LF is two") << QByteArray("a\r\r\nb") << QByteArray("a\r\n\r\nb");
    QTest::newRow("none") << QByteArray("a\tb") << QByteArray("a\tb");
}

void AppTest::lineBreaksBecomeCrLf() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, normalized);
    QCOMPARE(QByteArray::fromStdString(NormalizeLineBreaks(text.toStdString())), normalized);
}

void AppTest::plainTextShowsOneLinePerLineBreak_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR LF") << QByteArray("um\r\ndois") << QStringList{"um", "dois"};
    // A trailing CR ends with an empty last line.
    QTest::newRow("lone CR") << QByteArray("um\rdois\r") << QStringList{"um", "dois", ""};
    QTest::newRow("lone LF, empty line kept") << QByteArray("um\n\ndois") << QStringList{"um", "", "dois"};
    QTest::newRow("LF CR is two breaks") << QByteArray("um\n\rdois") << QStringList{"um", "", "dois"};
    // Accented single-byte text comes out as the matching Unicode characters.
    QTest::newRow("accents") << QByteArray("a\xE7\xE3o \x80")
                             << QStringList{QString::fromUtf8("a\xC3\xA7\xC3\xA3o \xE2\x82\xAC")};
    // RTF is recognized only at the very start of the text, so this one is shown as plain text.
    QTest::newRow("RTF not at the start") << QByteArray("nota {\\rtf1 x}") << QStringList{"nota {\\rtf1 x}"};
}

void AppTest::plainTextShowsOneLinePerLineBreak() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, lines);
    QTextDocument* document = BuildTextoAnexoDocument(text.toStdString(), this);
    QCOMPARE(document->toPlainText().split(QChar('\n')), lines);
}

void AppTest::viewerShowsTheTextUntilOk() {
    QTemporaryDir dir;
    const QString folder = PictureFolder(dir);
    QString caption;
    QString shown;
    bool readOnly = false;
    bool saved = false;
    // The timer fires once ShowTextoAnexo is in its modal loop. The handler reads the dialog,
    // saves its picture and clicks OK, which ends the blocking call below.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<TextViewerDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        caption = dialog->windowTitle();
        shown = dialog->textBox()->toPlainText();
        readOnly = dialog->textBox()->isReadOnly();
        saved = dialog->grab().save(folder + "/texto-anexo.png");
        QTest::mouseClick(dialog->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    ShowTextoAnexo(nullptr, "{\\rtf1\\qc\\b\\fs28 Evolu\\'e7\\'e3o\\b0\\par\\pard\\fs20 Sem queixas.\\par}");
    QCOMPARE(caption, QString("Texto anexo"));
    QCOMPARE(shown, QString::fromUtf8("Evolu\xC3\xA7\xC3\xA3o\nSem queixas."));
    QVERIFY(readOnly);
    QVERIFY(saved);
}

void AppTest::historyTablePictureHasCellsLinesAndTexts() {
    // The header line sets three column widths and alignments. The last line has two cells, and
    // the checks below treat its second cell as spanning columns 1 and 2.
    const auto table = ParseGridFormat("#GRID#1500-|900>|600^\r\nExame|Valor|Ref.\r\nGlicose|98|70-99\r\n"
                                       "*Nota|sem altera\xE7\xF5"
                                       "es");
    QVERIFY(table);
    const QFont font = QApplication::font();
    const GridLayout layout = LayOutGridTable(*table, QtTextMeasure(font));
    const QImage picture = PaintGridTable(layout, font).toImage();
    QCOMPARE(picture.size(), QSize(202, layout.pictureHeight));
    QCOMPARE(layout.pictureHeight, 3 * (QFontMetrics(font).height() + 4 + 2) - 4);

    const auto cell = [&](int row, int column) -> const GridLayoutCell& {
        for (const GridLayoutCell& c : layout.cells)
            if (c.row == row && c.column == column) return c;
        qFatal("no cell at %d,%d", row, column);
    };
    // A cell's top-left pixel gives its background color, and the checks compare other pixels
    // against it.
    const auto corner = [&](const GridLayoutCell& c) { return picture.pixelColor(c.x, c.y); };
    const QColor title = corner(cell(0, 0));
    const QColor body = corner(cell(1, 0));
    // The title row is painted in a different color from the body rows.
    QVERIFY(title != body);
    QCOMPARE(corner(cell(0, 2)), title);
    QCOMPARE(corner(cell(2, 0)), body);

    const GridLayoutColumn& first = layout.columns[0];
    const GridLayoutColumn& second = layout.columns[1];
    const int bodyY = cell(1, 0).y + 1;
    // The pixel at the boundary of the first column differs from the body color, which shows a
    // grid line is drawn there.
    QVERIFY(picture.pixelColor(first.x + first.width, bodyY) != body); // a grid line between columns
    // The spanning cell is one cell: no line where columns 1 and 2 meet.
    const GridLayoutCell& spanning = cell(2, 1);
    QCOMPARE(spanning.columnSpan, 2);
    QCOMPARE(picture.pixelColor(second.x + second.width, spanning.y + 1), body);

    // Ink inside a rectangle, counted per half, shows where the text stands.
    const auto ink = [&](const GridLayoutCell& c, bool rightHalf) {
        int count = 0;
        const int from = rightHalf ? c.x + c.width / 2 : c.x;
        const int to = rightHalf ? c.x + c.width : c.x + c.width / 2;
        for (int y = c.y; y < std::min(c.y + c.height, picture.height()); ++y)
            for (int x = from; x < std::min(to, picture.width()); ++x)
                count += picture.pixelColor(x, y) != corner(c);
        return count;
    };
    QVERIFY(ink(spanning, false) + ink(spanning, true) > 0);
    const GridLayoutCell& rightAligned = cell(1, 1); // "98"
    QVERIFY(ink(rightAligned, true) > 0);
    QCOMPARE(ink(rightAligned, false), 0);
    const GridLayoutCell& leftAligned = cell(1, 0); // "Glicose"
    QVERIFY(ink(leftAligned, false) > 0);
    QCOMPARE(ink(leftAligned, true), 0);

    QTemporaryDir dir;
    QVERIFY(picture.save(PictureFolder(dir) + "/tabela.png"));
}

void AppTest::telefoneViewFindsAContactAndShowsIt() {
    testing::GeneratedDemoOffice office;
    DemoSession session(office.url(), "drjoao", "joao", true);
    QVERIFY(session.ok);
    TelefoneView view(session.dm, session.ui);
    view.resize(1000, 640);
    view.show();
    // The search-place choice is enabled because the session is a doctor's.
    QVERIFY(view.cbLocalPesquisa()->isEnabled()); // a doctor has a book of their own
    QVERIFY(!view.panelTelefone()->isVisible());

    // A one-letter search followed by Enter must fill the grid with more than one contact.
    QTest::keyClicks(view.edPesquisaTelefone(), "a");
    QTest::keyClick(view.edPesquisaTelefone(), Qt::Key_Return);
    QTableView* grid = view.gridTelefone();
    QVERIFY(grid->model()->rowCount() > 1);
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("C\xC3\xB3"
                                                                                        "digo"));
    const QModelIndex second = grid->model()->index(1, 1);
    const QString nome = second.data().toString();
    QVERIFY(nome.startsWith('A', Qt::CaseInsensitive));
    grid->scrollTo(second);
    // A click selects the row and a double click opens the contact panel. QTRY waits for the panel
    // to appear.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
    QTRY_VERIFY(view.panelTelefone()->isVisible());
    QCOMPARE(view.panelTelefone()->title(), QString::fromUtf8("Informa\xC3\xA7\xC3\xB5"
                                                              "es do contato: ") +
                                                nome);
    auto* nomeEdit = view.findChild<QLineEdit*>("Nome");
    QVERIFY(nomeEdit && nomeEdit->isReadOnly());
    QCOMPARE(nomeEdit->text(), nome);
    QVERIFY(!view.findChild<QLineEdit*>("Fone")->text().isEmpty());

    QTemporaryDir dir;
    QVERIFY(view.grab().save(PictureFolder(dir) + "/telefone.png"));
}

void AppTest::mensagemViewReadsARichTextMessageAndAnswersIt() {
    testing::GeneratedDemoOffice office;
    DemoSession session(office.url(), "recepcao", "recepcao", false);
    QVERIFY(session.ok);
    MensagemView view(session.dm, session.ui);
    view.resize(900, 500);
    view.show();
    TfrmMensagem& logic = view.logic();
    QVERIFY(logic.tbMensagem.recordCount() > 1);
    QCOMPARE(view.gridMensagem()->model()->rowCount(), static_cast<int>(logic.tbMensagem.recordCount()));
    QVERIFY(view.action("acExcluir")->isEnabled());
    QVERIFY(view.action("acResponder")->isEnabled());

    // A rich-text message: the grid shows its text, the reading dialog its formatted text.
    bool rich = false;
    // The loop's next() still runs after rich becomes true, so prior() below steps back to the
    // rich-text record.
    for (logic.tbMensagem.first(); !logic.tbMensagem.eof() && !rich; logic.tbMensagem.next())
        rich = LooksLikeRtf(logic.tbMensagem.fieldByName("Mensagem").asString());
    QVERIFY(rich);
    logic.tbMensagem.prior();
    const std::string stored = logic.tbMensagem.fieldByName("Mensagem").asString();
    const QString texto = ToQString(TrimText(RichTextPlain(ReadRtf(stored))));
    const QString remetente = ToQString(logic.tbMensagem.fieldByName("Origem").asString());
    // recNo is 1-based, so the model row is recNo - 1. Column 3 holds the message.
    const QModelIndex cell =
        view.gridMensagem()->model()->index(static_cast<int>(logic.tbMensagem.recNo()) - 1, 3);
    // The delegate's display text is what the grid paints, so it must match the plain text taken
    // from the RTF.
    const QString shownInGrid =
        static_cast<QStyledItemDelegate*>(view.gridMensagem()->itemDelegateForColumn(3))
            ->displayText(cell.data(), QLocale());
    QCOMPARE(shownInGrid.trimmed(), texto);

    QTemporaryDir dir;
    const QString folder = PictureFolder(dir);
    QString lido, usuario, dataHora, destinatario;
    bool okAntes = true, okDepois = false;
    // The reading dialog's handler arms the handler for the answer dialog before clicking
    // Responder, so the second modal window is handled too. The trigger below blocks until both
    // are closed.
    OnModal<LerMensagemDialog>(this, [&](LerMensagemDialog* d) {
        lido = d->memoMensagem()->toPlainText();
        usuario = d->findChild<QLabel*>("labelUsuario")->text();
        dataHora = d->findChild<QLabel*>("LabelDataHora")->text();
        d->grab().save(folder + "/ler-mensagem.png");
        OnModal<NovaMensagemDialog>(this, [&](NovaMensagemDialog* n) {
            destinatario = n->cbDestinatario()->currentText();
            okAntes = n->btnOK()->isEnabled();
            n->memoMensagem()->insertPlainText(QString::fromUtf8("Obrigada, j\xC3\xA1 vi."));
            okDepois = n->btnOK()->isEnabled();
            n->grab().save(folder + "/nova-mensagem.png");
            QTest::mouseClick(n->btnOK(), Qt::LeftButton);
        });
        QTest::mouseClick(d->findChild<QPushButton*>("btnResponder"), Qt::LeftButton);
    });
    view.action("acAbrir")->trigger();
    QCOMPARE(lido.trimmed(), texto);
    QCOMPARE(usuario, remetente);
    QVERIFY2(dataHora.startsWith(QString::fromUtf8("\xC3\xA0s ")), qPrintable(dataHora));
    QCOMPARE(destinatario, remetente);
    // OK starts disabled and becomes enabled once text is typed.
    QVERIFY(!okAntes); // nothing written yet
    QVERIFY(okDepois);

    // The answer is in the sender's list now.
    Table resposta;
    // Reads back from the service the messages addressed to the original sender, to find the
    // answer just sent.
    QVERIFY(session.dm.LoadResultTable(
        "SQL", "Select * from Mensagem where Destino=" + SqlLiteral(FromQString(remetente)), "", &resposta,
        true, true));
    QVERIFY(resposta.locate("Mensagem", FromQString(QString::fromUtf8("Obrigada, j\xC3\xA1 vi."))));
    QCOMPARE(ToQString(resposta.fieldByName("Origem").asString()), QString("RECEPCAO"));
    QVERIFY(view.grab().save(folder + "/mensagens.png"));
}

void AppTest::yesToTheNewMessagesQuestionOpensTheMessagesWindow() {
    testing::GeneratedDemoOffice office;
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    QtUi ui(true);
    LoginState login;
    TdmArquivo dm(ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{.url = office.url()}));
    TdlgOpcoes opcoes(dm.tbConta, ui, folder);
    MainWindow window(opcoes, dm.tbConta);
    window.registerView("frmMensagem",
                        [&dm, &ui](QWidget* parent) { return new MensagemView(dm, ui, parent); });
    TfrmPrincipal frm(dm, login, ui, window, opcoes, folder);
    window.setLogic(frm);
    ui.setParentWindow(&window);

    // Answers every modal window as the user would: logs in, declines saving the account, confirms
    // the messages; stops once the messages window is there.
    QStringList asked;
    QTimer answer;
    bool clickPending = false; // one click at a time: the window stays up until its click runs
    // Clicked from the event loop: a timer does not fire again while its own slot runs, and the click
    // opens the next modal window.
    const auto clickLater = [&clickPending](QAbstractButton* button) {
        clickPending = true;
        QTimer::singleShot(0, button, [&clickPending, button] {
            clickPending = false;
            button->click();
        });
    };
    // Every 20 ms the active modal window is checked and answered. While a click is pending,
    // nothing else is done.
    connect(&answer, &QTimer::timeout, this, [&] {
        if (clickPending) return;
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<LoginDialog*>(modal)) {
            dialog->edNumeroSerie()->setText("demo");
            dialog->edUsuario()->setText("admin");
            dialog->edSenha()->setText("admin");
            clickLater(dialog->findChild<QPushButton*>("btnOK"));
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            asked << box->text();
            // The new-messages question gets Yes. Any other box gets No when it has one, and
            // otherwise its first button.
            clickLater(box->text().startsWith("Existem mensagens") ? box->button(QMessageBox::Yes)
                       : box->button(QMessageBox::No)              ? box->button(QMessageBox::No)
                                                                   : box->buttons().first());
        }
    });
    answer.start(20);
    window.show();
    // Waits up to 10 s for the messages view to open inside the MDI area.
    QTRY_VERIFY_WITH_TIMEOUT(window.mdi()->findChild<MensagemView*>() != nullptr, 10000);
    answer.stop();
    QVERIFY2(
        asked.contains(QString::fromUtf8("Existem mensagens pra voc\xC3\xAA. Deseja visualiz\xC3\xA1-las?")),
        qPrintable(asked.join(" | ")));
    auto* view = window.mdi()->findChild<MensagemView*>();
    QVERIFY(view->logic().tbMensagem.recordCount() > 0);
    QCOMPARE(window.mdi()->subWindowList().size(), 1);
    QVERIFY(window.qaction("acMensagem")->isChecked());
    QVERIFY(window.grab().save(PictureFolder(dir) + "/login-mensagens.png"));
}

void AppTest::statusPicturesAreSixDifferentPictures() {
    std::vector<QImage> pictures;
    for (int i = 0; i < 6; ++i) {
        const QImage picture = StatusPicture(i).toImage();
        // Each of the six pictures is 16 by 16 and differs from every earlier one.
        QCOMPARE(picture.size(), QSize(16, 16));
        for (const QImage& other : pictures)
            QVERIFY(picture != other);
        pictures.push_back(picture);
    }
    // kNoImage and the first index past the six both give a null picture.
    QVERIFY(StatusPicture(kNoImage).isNull());
    QVERIFY(StatusPicture(6).isNull());
}

void AppTest::agendaShowsADayOfTheDemoOfficeAndOpensThePatientOfTheSelectedRow() {
    testing::GeneratedDemoOffice office;
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    QtUi ui(false);
    LoginState login;
    TdmArquivo dm(ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{.url = office.url()}));
    const ClasseCliente answer =
        dm.servicos().ConsumidorEfetuarLogin("DEMO", "recepcao", "recepcao", "Windows", "9617", 20);
    QCOMPARE(answer.StatusRetorno, 0);
    login.Logado = true;
    login.NS = "DEMO";
    login.Usuario = "RECEPCAO";
    login.Grupo = "RECEPCAO";
    login.TipoCliente = answer.TipoCliente;
    login.loginAnswer = answer;
    QVERIFY(dm.CarregarTabelas(answer.TipoCliente));
    // The main window stays hidden (shown, it would start the login); the patient window opens in it.
    TdlgOpcoes opcoes(dm.tbConta, ui, folder);
    MainWindow window(opcoes, dm.tbConta);
    window.registerView("frmPaciente", [&](QWidget* parent) { return new PacienteView(dm, ui, parent); });
    TfrmPrincipal frm(dm, login, ui, window, opcoes, folder);
    // The opener lets the agenda open the patient view inside the hidden main window.
    PatientWindowLink opener(window, frm);
    window.setLogic(frm);

    AgendaView view(dm, ui, opener);
    view.resize(1100, 640);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.cmAgendaAtual()->currentText(), QString("DRJOAO"));
    view.cmData()->setDate(QDate(2026, 3, 4)); // the demo office's today
    QCOMPARE(view.findChild<QLabel*>("statDia")->text(),
             QString::fromUtf8("quarta-feira , 04 de mar\xC3\xA7o de 2026"));

    QTableView* grid = view.gridAgenda();
    QAbstractItemModel* model = grid->model();
    // The logic's grid holds one more row than the model, and logic row r + 1 is model row r, as
    // the selection check below confirms.
    QCOMPARE(model->rowCount(), static_cast<int>(view.logic().gridAgenda.rows().size()) - 1);
    QCOMPARE(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Paciente"));
    // The default period tab starts with a TARDE row, while tab 1 starts at 08:00.
    QCOMPARE(model->data(model->index(0, 0), Qt::DisplayRole).toString(), QString("TARDE"));
    int pictures = 0;
    int twoLines = -1;
    for (int r = 0; r < model->rowCount(); ++r) {
        // Pictures are counted in column 8, and the first patient cell holding two lines is
        // recorded.
        pictures += model->data(model->index(r, 8), Qt::DecorationRole).isValid();
        if (twoLines < 0 && model->data(model->index(r, 1), Qt::DisplayRole).toString().contains('\n'))
            twoLines = r;
    }
    QVERIFY(pictures >= 6);
    QVERIFY(twoLines >= 0);
    // A two-line row is drawn taller than the last row.
    QVERIFY(grid->rowHeight(twoLines) > grid->rowHeight(model->rowCount() - 1));

    view.tabPeriodo()->setCurrentIndex(1);
    QCOMPARE(view.logic().tabPeriodo, 1);
    QCOMPARE(model->data(model->index(0, 0), Qt::DisplayRole).toString(), QString("08:00"));
    // Two days on, past the fully booked showcase days, free slots to hide.
    view.findChild<QAction*>("cmDireita")->trigger();
    view.findChild<QAction*>("cmDireita")->trigger();
    QCOMPARE(view.cmData()->date(), QDate(2026, 3, 6));
    QCOMPARE(view.logic().tabPeriodo, 1);
    // The second tab of the occupancy choice hides exactly the rows whose patient cell is blank.
    view.tabOcupado()->setCurrentIndex(1);
    int hidden = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
        const bool free = model->data(model->index(r, 1), Qt::DisplayRole).toString().trimmed().isEmpty();
        QCOMPARE(grid->isRowHidden(r), free);
        hidden += free;
    }
    QVERIFY(hidden > 0);
    QTemporaryDir pictureDir;
    QVERIFY(view.grab().save(PictureFolder(pictureDir) + "/agenda.png"));

    int withRecord = -1;
    // Looks for the first row whose column 5 shows S.
    for (int r = 0; r < model->rowCount() && withRecord < 0; ++r)
        if (model->data(model->index(r, 5), Qt::DisplayRole).toString() == "S") withRecord = r;
    QVERIFY(withRecord >= 0);
    grid->selectRow(withRecord);
    // Selecting model row r sets the logic row to r + 1.
    QCOMPARE(view.logic().gridAgendaRow, static_cast<std::size_t>(withRecord) + 1);
    view.acMostraPaciente()->trigger();
    auto* paciente = window.mdi()->findChild<PacienteView*>();
    QVERIFY(paciente);
    QVERIFY(paciente->logic().panelPacienteVisible);
    // The opened patient's name must start with the first line of the selected row's patient cell.
    QVERIFY(paciente->logic().tbPacienteAtual.fieldByName("Nome").asString().starts_with(FromQString(
        model->data(model->index(withRecord, 1), Qt::DisplayRole).toString().section('\n', 0, 0))));
    QCOMPARE(window.qaction("acPaciente")->isChecked(), true);
}

QTEST_MAIN(AppTest)
#include "AppTest.moc"
