// Printing, exporting and copying what a list window's grid shows: the agenda's day printed through
// Ctrl+P and read back from its PDF, a table grid's columns and rows as the user arranged them, the
// copied rows.
#include "app/AgendaView.h"
#include "app/GridSnapshot.h"
#include "app/ListActions.h"
#include "app/PacienteView.h"
#include "app/QtText.h"
#include "app/QtUi.h"
#include "app/ReportPreviewDialog.h"
#include "app/TableGrid.h"
#include "app/TableModel.h"
#include "core/Text.h"
#include "data/Table.h"
#include "listing/GridCsv.h"
#include "support/DebianTools.h"
#include "support/DemoLogin.h"
#include "support/GeneratedDemoOffice.h"
#include "support/OnModal.h"
#include "views/clinical/PatientWindowHost.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace orvalis;
using orvalis::testing::DemoLogin;
using orvalis::testing::OnModal;
using orvalis::testing::PdfPages;

namespace {

// A patient host that opens nothing and ignores changes, enough for the agenda view to be built
// without a patient window.
class NoPatientWindow : public PatientWindowHost {
public:
    TfrmPaciente* AbrirPaciente() override { return nullptr; }
    void PacienteAlterado() override {}
};

// Twelve entries: code, name, amount, day; names and amounts chosen so order and filter show.
void FillEntries(Table& t) {
    t.addField("Codigo", FieldType::Integer);
    // The fourth argument is the column title, shown as Paciente instead of Nome.
    t.addField("Nome", FieldType::String, 20, "Paciente");
    t.addField("Valor", FieldType::Currency);
    t.addField("Data", FieldType::Date);
    t.open();
    for (int i = 1; i <= 12; ++i)
        t.appendRecord({FieldValue::Integer(i), FieldValue::Text("Paciente " + std::to_string(100 - i)),
                        i == 5 ? FieldValue() : FieldValue::Float(i * 10.5),
                        FieldValue::Date(EncodeDate(2026, 3, i))});
}

// The entries in a grid of a window on the screen.
struct EntriesWindow {
    // Fills the table, wraps it in a model, shows it in a grid owned by the window and shows the
    // window.
    EntriesWindow() {
        FillEntries(table);
        model = std::make_unique<TableModel>(table);
        grid = new QTableView(&window);
        ShowTable(grid, model.get());
        window.show();
    }
    // Members are destroyed in reverse order, so the window and its grid go before the model and
    // the model before the table it reads.
    Table table;
    std::unique_ptr<TableModel> model;
    QWidget window;
    QTableView* grid;
};

} // namespace

class ListWindowTest : public QObject {
    Q_OBJECT
private slots:
    void ctrlPPrintsTheAgendaDayOnTwoPages();
    void ctrlPPrintsTheOpenRecordWithItsPhotoAndVisits();
    void gridContentIsWhatTheUserSees();
    void ctrlCCopiesTheSelectedRowWithTitles();
    void ctrlEExportsTheGridToTheChosenFile();
};

// Logged in as reception on the demo office, the agenda of 04/03/2026 fills more than twenty shown
// rows; Ctrl+P prints them to two pages, each with the office name, heading, filter, column titles
// and page count, the first hour on page 1 and the last on page 2.
void ListWindowTest::ctrlPPrintsTheAgendaDayOnTwoPages() {
    testing::GeneratedDemoOffice office;
    DemoLogin session(office.url(), "recepcao");
    QVERIFY(session.ok);
    TdmArquivo& dm = session.dm;
    QtUi& ui = session.ui;
    const ClasseCliente& answer = *session.login.loginAnswer;
    NoPatientWindow pacientes;
    AgendaView view(dm, ui, pacientes);
    view.resize(1100, 640);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.cmData()->setDate(QDate(2026, 3, 4));
    QTableView* grid = view.gridAgenda();
    QAbstractItemModel* model = grid->model();
    int shown = 0;
    for (int r = 0; r < model->rowCount(); ++r)
        shown += !grid->isRowHidden(r);
    QVERIFY2(shown > 20, qPrintable(QString::number(shown)));
    QString firstHour, lastHour;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QString hour = model->data(model->index(r, 0), Qt::DisplayRole).toString();
        // Hidden rows and rows without a time in the first column are left out of the first and
        // last hour.
        if (grid->isRowHidden(r) || !hour.contains(':')) continue;
        if (firstHour.isEmpty()) firstHour = hour;
        lastHour = hour;
    }
    QVERIFY(!firstHour.isEmpty() && firstHour != lastHour);
    // The status column shows pictures; the print gives each the letter it stands for.
    const GridContent printed = GridContentOf(*grid, false);
    const auto status = static_cast<std::size_t>(model->columnCount() - 1);
    int pictured = 0;
    // The snapshot holds only shown rows, so shownRow counts them to line up with model row r.
    for (int r = 0, shownRow = 0; r < model->rowCount(); ++r) {
        if (grid->isRowHidden(r)) continue;
        const std::string& letter = printed.rows[static_cast<std::size_t>(shownRow++)][status].text;
        if (model->data(model->index(r, static_cast<int>(status)), Qt::DecorationRole).isNull()) continue;
        ++pictured;
        // Each pictured status prints as one of the letters XCMDT, unless the row's patient name
        // starts with XXXX.
        QVERIFY2((letter.size() == 1 && std::string("XCMDT").find(letter) != std::string::npos) ||
                     model->data(model->index(r, 1)).toString().startsWith("XXXX"),
                 letter.c_str());
    }
    QVERIFY(pictured > 0);

    QTemporaryDir dir;
    const QString pdf = dir.path() + "/agenda.pdf";
    bool shownPreview = false;
    // The preview is handled before Ctrl+P opens it: it saves the PDF and closes, and shownPreview
    // records that it had a preview widget.
    OnModal<ReportPreviewDialog>(&view, [&](ReportPreviewDialog* preview) {
        shownPreview = preview->preview() != nullptr;
        preview->salvarPdf(pdf);
        preview->accept();
    });
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(shownPreview);

    const QStringList pages = PdfPages(pdf);
    QCOMPARE(pages.size(), 2);
    // The office name is read from the login answer, converted from CP1252 to UTF-8.
    const QString office1 = QString::fromStdString(Cp1252ToUtf8(answer.NomeCliente));
    QVERIFY(!office1.isEmpty());
    for (int p = 0; p < 2; ++p) {
        const QString& page = pages[p];
        for (const QString& text :
             {office1, QStringLiteral("Agenda DRJOAO"), QStringLiteral("04/03/2026"),
              QStringLiteral("Filtro: Todos - Todos os horários"),
              model->headerData(1, Qt::Horizontal).toString(),
              model->headerData(8, Qt::Horizontal).toString(), QStringLiteral("Página %1 de 2").arg(p + 1)})
            QVERIFY2(page.contains(text), qPrintable(text + " missing on page " + QString::number(p + 1)));
    }
    QVERIFY(pages[0].contains(firstHour));
    QVERIFY(!pages[0].contains(lastHour));
    QVERIFY(pages[1].contains(lastHour));
}

// A patient record is opened by searching and loading each match until one has a photo and visits;
// Ctrl+P in its visits grid then prints one page with the record's fields, the first visit and the
// photo.
void ListWindowTest::ctrlPPrintsTheOpenRecordWithItsPhotoAndVisits() {
    testing::GeneratedDemoOffice office;
    DemoLogin session(office.url(), "recepcao");
    QVERIFY(session.ok);
    PacienteView view(session.dm, session.ui);
    view.resize(1100, 760);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Printing is disabled until a record is open.
    QVERIFY(!view.acImprimir()->isEnabled()); // no record open yet
    view.edPesquisaPaciente()->setText(QStringLiteral("Tais"));
    QTest::keyClick(view.edPesquisaPaciente(), Qt::Key_Return);
    // The first match with a photo and visits.
    TfrmPaciente& logic = view.logic();
    // Stops at the first match with a photo and a non-empty visits table; if none has both, the
    // checks after the loop fail.
    for (logic.tbPaciente.first(); !logic.tbPaciente.eof(); logic.tbPaciente.next()) {
        logic.btnBuscarPacienteClick();
        logic.cmVisitaClick();
        if (logic.FotoPaciente && logic.tbVisita.isOpen() && !logic.tbVisita.isEmpty()) break;
    }
    view.refresh();
    QVERIFY2(logic.FotoPaciente, "no photo");
    QVERIFY2(!logic.tbVisita.isEmpty(), "no visits");
    QVERIFY(view.acImprimir()->isEnabled());
    const QString nome = ToQString(logic.tbPacienteAtual.fieldByName("Nome").asString());
    auto* visitas = view.findChild<QTableView*>("gridVisita");
    const QString primeiraVisita = visitas->model()->data(visitas->model()->index(0, 0)).toString();

    QTemporaryDir dir;
    const QString pdf = dir.path() + "/ficha.pdf";
    OnModal<ReportPreviewDialog>(&view, [&](ReportPreviewDialog* preview) {
        preview->salvarPdf(pdf);
        preview->accept();
    });
    visitas->setFocus();
    QTest::keyClick(visitas, Qt::Key_P, Qt::ControlModifier);
    const QStringList pages = PdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    for (const QString& text :
         {QStringLiteral("Ficha do paciente - ") + nome, QStringLiteral("Cliente:"),
          QStringLiteral("Nascimento:"), QStringLiteral("CPF:"), QStringLiteral("Visitas"),
          visitas->model()->headerData(0, Qt::Horizontal).toString(), primeiraVisita,
          QStringLiteral("Página 1 de 1")})
        QVERIFY2(pages[0].contains(text), qPrintable(text));
    // The photo is in the file.
    const QStringList lines = testing::PdfImageLines(pdf);
    // Three image lines in the PDF: two for the heading, one for the photo.
    QCOMPARE(lines.size(), 3); // two heading lines, one picture
}

// Sorted by name, Data moved first, Codigo hidden and codes above 2 kept, the snapshot has three
// columns in screen order and ten rows, the first being code 12: Paciente 88, 12/03/2026, 12 times
// 10.5 = 126.0.
void ListWindowTest::gridContentIsWhatTheUserSees() {
    Table t;
    FillEntries(t);
    t.setIndexFieldNames("Nome"); // Paciente 88 (code 12) first
    TableModel model(t);
    QTableView grid;
    ShowTable(&grid, &model);
    grid.horizontalHeader()->moveSection(3, 0); // Data first
    grid.setColumnHidden(0, true);              // Codigo hidden
    // The filter is set after the view is arranged, and the snapshot still reflects it.
    t.setFilterText("Codigo > 2");
    t.setFiltered(true);

    const GridContent content = GridContentOf(grid);
    QCOMPARE(content.columns.size(), 3u);
    QCOMPARE(content.columns[0].title, std::string("Data"));
    QCOMPARE(content.columns[1].title, std::string("Paciente"));
    QCOMPARE(content.columns[2].title, std::string("Valor"));
    QCOMPARE(content.columns[0].type, CellType::Date);
    QCOMPARE(content.columns[1].type, CellType::Text);
    QCOMPARE(content.columns[2].type, CellType::Money);
    QCOMPARE(content.rows.size(), 10u);
    const auto& first = content.rows.front();
    QCOMPARE(first[1].text, std::string("Paciente 88"));
    QCOMPARE(*first[0].value, EncodeDate(2026, 3, 12).days);
    QCOMPARE(*first[2].value, 126.0);
    // The money cell's text is the same string the model displays.
    QCOMPARE(first[2].text, FromQString(model.data(model.index(0, 2), Qt::DisplayRole).toString()));
    const auto noAmount = std::find_if(content.rows.begin(), content.rows.end(),
                                       [](const auto& row) { return row[1].text == "Paciente 95"; });
    QVERIFY(noAmount != content.rows.end());
    // Code 5 has no amount, so it has no value; a text cell never carries one.
    QVERIFY(!(*noAmount)[2].value.has_value());
    QVERIFY(!(*noAmount)[1].value.has_value());
}

// Row 2 is code 3: Paciente 97, dated 03/03/2026. With Codigo hidden, the copy is a line of titles
// and that row, tab-separated, the amount as displayed.
void ListWindowTest::ctrlCCopiesTheSelectedRowWithTitles() {
    EntriesWindow w;
    QTableView* grid = w.grid;
    ListActions::AddCopy(grid);
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    grid->setColumnHidden(0, true);
    grid->selectRow(2);
    grid->setFocus();
    // Cleared first, so text left on the clipboard cannot pass the check.
    QApplication::clipboard()->clear();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    QCOMPARE(copied, QString("Paciente\tValor\tData\n") + "Paciente 97\t" +
                         w.model->data(w.model->index(2, 2), Qt::DisplayRole).toString() + "\t03/03/2026\n");
}

// Ctrl+E opens a save dialog offering a workbook named after the heading's second text; accepting
// it writes an xlsx whose shared strings hold the names and titles. exportarPara also writes CSV
// for any other ending and returns false for a folder that does not exist.
void ListWindowTest::ctrlEExportsTheGridToTheChosenFile() {
    EntriesWindow w;
    QWidget& window = w.window;
    QTableView* grid = w.grid;
    auto* actions = new ListActions(
        &window, [grid] { return grid; },
        [] {
            return ListHeading{"Demo",
                               "Lan\xE7"
                               "amentos",
                               "",
                               EncodeDate(2026, 3, 4),
                               {}};
        });
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTemporaryDir dir;
    // The dialog offers a workbook named after the window.
    QString offered;
    // The dialog is pointed at the temporary folder and accepted with the name it offered.
    OnModal<QFileDialog>(&window, [&](QFileDialog* dialog) {
        dialog->setDirectory(dir.path());
        offered = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        static_cast<QDialog*>(dialog)->accept(); // as its Save button does
    });
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(offered, QString::fromUtf8("Lan\xC3\xA7"
                                        "amentos.xlsx"));
    const QByteArray strings = testing::ZipPart(dir.path() + "/" + offered, "xl/sharedStrings.xml");
    QVERIFY2(strings.contains("Paciente 99") && strings.contains("Codigo"), strings.constData());

    // Any other ending is CSV.
    const QString csv = dir.path() + "/lancamentos.csv";
    // The CSV starts with the UTF-8 byte-order mark, separates with semicolons, ends lines with
    // CRLF, writes amounts with a decimal comma and leaves code 5's missing amount empty.
    QVERIFY(actions->exportarPara(csv));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                             "Codigo;Paciente;Valor;Data\r\n1;Paciente 99;10,50;01/03/2026\r\n"));
    QVERIFY(bytes.contains("\r\n5;Paciente 95;;05/03/2026\r\n"));
    // A folder that is not there is told, not taken for done.
    OnModal<QMessageBox>(&window, [](QMessageBox* message) { message->accept(); });
    QVERIFY(!actions->exportarPara(dir.path() + "/no/such/folder.csv"));
}

QTEST_MAIN(ListWindowTest)
#include "ListWindowTest.moc"
