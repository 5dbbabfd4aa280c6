// The clinical windows on the offscreen platform, against the generated demo office: a record found by
// a misspelt name, its history sheet with a table picture, an image series; the waiting list and the
// day's visits, each opening a record in the patient window.
#include "app/EsperaView.h"
#include "app/HistoricoPanel.h"
#include "app/ImagemDialog.h"
#include "app/PacienteView.h"
#include "app/QtUi.h"
#include "app/VisitaView.h"
#include "support/GeneratedDemoOffice.h"

#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace orvalis;

class PacienteWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void aDoctorFindsThaisAndReadsHerHistory();
    void imagesOfTheHistoryOpenOneByOne();
    void viewerShowsThePlaceAndClosesWithEachResult();
    void largePicturesAreScaledDownSmallOnesKeepTheirSize();
    void theWaitingListShowsTodaysPatientsAndOpensOne();
    void theVisitsOfTheDayFilterAndOpenARecord();

private:
    // A window logged in to the demo office as DRJOAO, the doctor.
    struct Session {
        // The office is declared before dm because dm's initializer reads office.url(); members
        // are built in declaration order, so this order is required, and dm is destroyed before
        // the office.
        testing::GeneratedDemoOffice office;
        QtUi ui{false};
        LoginState login;
        TdmArquivo dm{ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{.url = office.url()})};
    };
    // The session is built in initTestCase rather than with the test object, and it stays alive
    // for every slot. Each test then builds its own views over the same logged-in data module.
    std::unique_ptr<Session> session_;
    // The folder and the pictures saved in it are removed at the end unless
    // ORVALIS_KEEP_TEST_PICTURES is set.
    QTemporaryDir pictures_;
};

namespace {

// Makes a plain grey picture with three bytes per pixel, every byte 0x80. For example, Filled(40,
// 30) holds 40 * 30 * 3 = 3600 bytes.
Picture Filled(int width, int height) {
    Picture p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 3), 0x80)};
    return p;
}

// Scans the Atributo column for an exact title and returns the first matching row, or -1 when no
// row matches. Callers check the result with >= 0 before using it.
int SheetRow(QTableWidget* grid, const QString& title) {
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, AttributeSheet::Atributo)->text() == title) return r;
    return -1;
}

// The patient window the other views open records in.
class PatientWindow : public PatientWindowHost {
public:
    // Hands back the logic of an existing PacienteView instead of opening a new window, so a test
    // can read which record another view opened. The view is held by reference, so it must outlive
    // this host; the tests declare it first for that reason.
    explicit PatientWindow(PacienteView& view) : view_(view) {}
    TfrmPaciente* AbrirPaciente() override { return &view_.logic(); }
    void PacienteAlterado() override { view_.refresh(); }

private:
    PacienteView& view_;
};

// Adds the time of day given by EncodeTime to the day count of the demo office's today. This gives
// the fixed moments that the tests install as each window's clock.
DateTime DemoDay(int hour, int minute) {
    return DateTime(ParseDate(testing::GeneratedDemoOffice::kToday).days + EncodeTime(hour, minute, 0).days);
}

} // namespace

void PacienteWindowTest::initTestCase() {
    pictures_.setAutoRemove(qEnvironmentVariableIsEmpty("ORVALIS_KEEP_TEST_PICTURES"));
    if (!pictures_.autoRemove()) qInfo("pictures kept in %s", qPrintable(pictures_.path()));
    session_ = std::make_unique<Session>();
    const ClasseCliente answer =
        session_->dm.servicos().ConsumidorEfetuarLogin("DEMO", "DRJOAO", "joao", "Windows", "9617", 20);
    QCOMPARE(answer.StatusRetorno, 0);
    // The login state is filled in by hand from the answer, as the doctor user with the doctor
    // flag set. The views built later read this state.
    session_->login.Logado = true;
    session_->login.NS = "DEMO";
    session_->login.Usuario = "DRJOAO";
    session_->login.Medico = true;
    // Loading the tables must succeed before any window is opened.
    QVERIFY(session_->dm.CarregarTabelas(1));
}

void PacienteWindowTest::aDoctorFindsThaisAndReadsHerHistory() {
    PacienteView view(session_->dm, session_->ui);
    view.resize(1100, 760);
    view.show();
    // The search text is deliberately misspelt, and Return runs the search. More than one match is
    // expected, so the loop below has to choose among them.
    view.edPesquisaPaciente()->setText(QStringLiteral("Tais"));
    QTest::keyClick(view.edPesquisaPaciente(), Qt::Key_Return);
    QVERIFY(view.gridPaciente()->model()->rowCount() > 1);
    // The patient with a laboratory entry among the matches.
    TfrmPaciente& logic = view.logic();
    bool opened = false;
    // Each match is opened with a double-click and its history is loaded. The loop stops at the
    // first match whose history has a laboratory entry; locate also makes that entry current, so
    // the sheet below shows it.
    for (int row = 0; row < view.gridPaciente()->model()->rowCount() && !opened; ++row) {
        view.gridPaciente()->selectRow(row);
        emit view.gridPaciente()->doubleClicked(view.gridPaciente()->model()->index(row, 0));
        QVERIFY(logic.panelPacienteVisible);
        logic.cmHistoricoClick();
        opened = logic.tbCabecalho.locate("Titulo", "Exames laboratoriais");
    }
    QVERIFY(opened);
    // Copies the logic's state into the widgets before they are read.
    view.refresh();
    QVERIFY(logic.tbPacienteAtual.fieldByName("Nome").asString().starts_with("Tha\xEDs"));

    HistoricoPanel* panel = view.panelHistorico();
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->gridCabecalhoHistorico()->model()->rowCount(),
             static_cast<int>(logic.tbCabecalho.recordCount()));
    QTableWidget* sheet = panel->gridAtributo();
    // The logic's first row has no sheet row, so sheet row r matches logic row r + 1, as used for
    // Resultados below.
    QCOMPARE(sheet->rowCount(), static_cast<int>(logic.gridAtributo.rows.size()) - 1);
    QCOMPARE(sheet->columnWidth(AttributeSheet::Atributo), 180);
    QCOMPARE(sheet->columnWidth(AttributeSheet::Valor), 485);
    QVERIFY(sheet->isColumnHidden(AttributeSheet::Flags));
    QVERIFY(sheet->isColumnHidden(AttributeSheet::Imagens));
    QVERIFY(!sheet->horizontalHeaderItem(AttributeSheet::Marca)->icon().isNull());

    const int resultados = SheetRow(sheet, QStringLiteral("Resultados"));
    QVERIFY(resultados >= 0);
    const auto& table = logic.gridAtributo.rows[static_cast<std::size_t>(resultados) + 1].table;
    QVERIFY(table);
    // A table value is drawn as a picture inside a QLabel cell widget instead of as text. The row
    // is 8 pixels taller than the picture; for example, a picture 120 high gives a row 128 high.
    auto* picture = qobject_cast<QLabel*>(sheet->cellWidget(resultados, AttributeSheet::Valor));
    QVERIFY(picture);
    QCOMPARE(picture->pixmap().size(), QSize(table->pictureWidth, table->pictureHeight));
    QCOMPARE(sheet->rowHeight(resultados), table->pictureHeight + 8);
    const int laudo = SheetRow(sheet, QStringLiteral("Laudo"));
    QVERIFY(laudo >= 0);
    QVERIFY(!sheet->item(laudo, AttributeSheet::Marca)->icon().isNull());

    // Another entry: the sheet follows the selection of the entries grid.
    const int before = sheet->rowCount();
    // The entry is compared only when locate actually landed on it. Afterwards the cursor goes
    // back to the laboratory entry, so the saved picture shows that sheet.
    logic.tbCabecalho.locate("Titulo", "Consulta cl\xEDnica");
    if (logic.tbCabecalho.fieldByName("Titulo").asString() == "Consulta cl\xEDnica")
        QVERIFY(sheet->rowCount() != before);
    logic.tbCabecalho.locate("Titulo", "Exames laboratoriais");
    QVERIFY(view.grab().save(pictures_.filePath("frmPaciente-historico.png")));
}

void PacienteWindowTest::imagesOfTheHistoryOpenOneByOne() {
    PacienteView view(session_->dm, session_->ui);
    view.resize(1100, 760);
    view.show();
    TfrmPaciente& logic = view.logic();
    // Finds any patient whose history holds an ultrasound image attribute and opens the first one
    // found.
    Table* found = session_->dm.LoadResultTable(
        "SQL", "Select CodPaciente from historico where Atributo='@Ultrassonografia'", "", nullptr, true,
        true);
    QVERIFY(found && !found->isEmpty());
    found->first();
    logic.MostrarPaciente(static_cast<int>(found->field(0).asInteger()));
    logic.cmHistoricoClick();
    QVERIFY(logic.tbCabecalho.locate("Titulo", "Ultrassonografia"));
    view.refresh();
    QTableWidget* sheet = view.panelHistorico()->gridAtributo();
    const int imagens = SheetRow(sheet, QStringLiteral("Imagens"));
    QVERIFY(imagens >= 0);

    // Each viewer shown is looked at and moved on with "Próxima >" while it is enabled.
    QStringList labels;
    // The viewer is modal, so the emit below blocks inside its event loop. This callback polls
    // every 10 ms until a viewer is the active modal widget, records its label and presses
    // Próxima. When Próxima is disabled it presses OK instead and stops re-arming itself. It is a
    // std::function so that it can schedule itself again.
    std::function<void()> answerViewer = [&] {
        auto* dialog = qobject_cast<ImagemDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, answerViewer);
            return;
        }
        labels << dialog->labelVisualizando()->text();
        if (labels.size() == 1) dialog->grab().save(pictures_.filePath("dlgImagem.png"));
        const bool last = !dialog->btnProxima()->isEnabled();
        QTest::mouseClick(last ? dialog->okButton() : dialog->btnProxima(), Qt::LeftButton);
        if (!last) QTimer::singleShot(10, answerViewer);
    };
    QTimer::singleShot(10, answerViewer);
    // Returns only after the last viewer has closed, so the labels are complete when they are
    // checked.
    emit sheet->cellDoubleClicked(imagens, AttributeSheet::Valor);
    QVERIFY(!labels.isEmpty());
    const int count = static_cast<int>(labels.size());
    // Three images, for example, must read "Visualizando 1/3", then "2/3", then "3/3".
    for (int place = 1; place <= count; ++place)
        QCOMPARE(labels[place - 1], QStringLiteral("Visualizando %1/%2").arg(place).arg(count));
}

void PacienteWindowTest::viewerShowsThePlaceAndClosesWithEachResult() {
    struct Case {
        int place, count;
        bool anterior, proxima;
    };
    // Anterior is enabled except at the first place, and Próxima except at the last. A single
    // image enables neither button.
    for (const Case c : {Case{1, 1, false, false}, Case{1, 3, false, true}, Case{2, 3, true, true},
                         Case{3, 3, true, false}}) {
        ImagemDialog dialog(Filled(40, 30), c.place, c.count);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Imagem anexa"));
        QCOMPARE(dialog.labelVisualizando()->text(),
                 QStringLiteral("Visualizando %1/%2").arg(c.place).arg(c.count));
        QCOMPARE(dialog.btnAnterior()->isEnabled(), c.anterior);
        QCOMPARE(dialog.btnProxima()->isEnabled(), c.proxima);
        QVERIFY(dialog.okButton()->isDefault());
    }
    using R = TfrmPaciente::ResultadoImagem;
    const std::vector<std::pair<std::function<void(ImagemDialog&)>, R>> closings = {
        {[](ImagemDialog& d) { d.btnAnterior()->click(); }, R::Anterior},
        {[](ImagemDialog& d) { d.btnProxima()->click(); }, R::Proxima},
        {[](ImagemDialog& d) { d.okButton()->click(); }, R::Fechar},
        {[](ImagemDialog& d) { d.close(); }, R::Cancelar},
    };
    for (const auto& [close, expected] : closings) {
        // Opening at place 2 of 3 enables both buttons, so each click is accepted. Closing the
        // window itself gives Cancelar.
        ImagemDialog dialog(Filled(40, 30), 2, 3);
        dialog.show();
        close(dialog);
        QCOMPARE(dialog.resultado(), expected);
    }
}

void PacienteWindowTest::largePicturesAreScaledDownSmallOnesKeepTheirSize() {
    // A 4000 by 2000 picture does not fit a 600 by 400 dialog. It must be scaled inside the area,
    // touch the area on one side, and keep its 2:1 shape within 2 pixels of rounding.
    ImagemDialog large(Filled(4000, 2000), 1, 1);
    large.resize(600, 400);
    large.show();
    QVERIFY(QTest::qWaitForWindowExposed(&large));
    const QRect area = large.imagemAnexa()->rect();
    const QRect drawn = large.imagemAnexa()->pictureRect();
    QVERIFY(area.contains(drawn));
    QVERIFY(drawn.width() == area.width() || drawn.height() == area.height());
    QVERIFY(std::abs(drawn.width() - 2 * drawn.height()) <= 2);

    ImagemDialog small(Filled(40, 30), 1, 1);
    small.resize(600, 400);
    small.show();
    QVERIFY(QTest::qWaitForWindowExposed(&small));
    // A picture smaller than the area is drawn at its own size and is not enlarged.
    QCOMPARE(small.imagemAnexa()->pictureRect().size(), QSize(40, 30));
    QVERIFY(large.grab().save(pictures_.filePath("dlgImagem-reduzida.png")));
}

void PacienteWindowTest::theWaitingListShowsTodaysPatientsAndOpensOne() {
    PacienteView paciente(session_->dm, session_->ui);
    PatientWindow host(paciente);
    EsperaView view(session_->dm, session_->ui, host);
    view.resize(1000, 500);
    view.show();
    TfrmEspera& logic = view.logic();
    // The window's clock is fixed at 11:00 of the demo day, so the waiting times are computed
    // against a known moment when AtualizarTempos runs.
    logic.agora = [] { return DemoDay(11, 0); };
    logic.AtualizarTempos();
    // DRJOAO, a doctor, starts on his own list.
    QCOMPARE(QString::fromStdString(logic.cmMedico.text()), QStringLiteral("DRJOAO"));
    const int rows = view.gridEspera()->model()->rowCount();
    QVERIFY(rows > 0);
    QCOMPARE(QString::fromStdString(logic.statQuantidade), QStringLiteral("%1 pacientes").arg(rows));
    QVERIFY(!logic.tbEspera.fieldByName("TempoEspera").asString().empty());
    QVERIFY(view.grab().save(pictures_.filePath("frmEspera.png")));

    // Selecting the row makes it current in tbEspera, so the patient code can be read before the
    // double-click. The double-click opens that patient through the host.
    view.gridEspera()->selectRow(0);
    const std::int64_t code = logic.tbEspera.fieldByName("CodPaciente").asInteger();
    emit view.gridEspera()->doubleClicked(view.gridEspera()->model()->index(0, 0));
    QCOMPARE(paciente.logic().tbPacienteAtual.fieldByName("CodPaciente").asInteger(), code);
    QVERIFY(paciente.logic().panelPacienteVisible);
}

void PacienteWindowTest::theVisitsOfTheDayFilterAndOpenARecord() {
    PacienteView paciente(session_->dm, session_->ui);
    PatientWindow host(paciente);
    VisitaView view(session_->dm, session_->ui, host);
    view.resize(1100, 600);
    view.show();
    TfrmVisita& logic = view.logic();
    // The clock is fixed at 18:00 of the demo day. cmHojeClick sets today's date in the logic, and
    // refresh copies it into the date box.
    logic.agora = [] { return DemoDay(18, 0); };
    logic.cmHojeClick();
    view.refresh();
    QCOMPARE(view.cmData()->date(), QDate(2026, 3, 4));
    const int all = view.gridVisita()->model()->rowCount();
    QVERIFY(all > 0);
    QVERIFY(view.grab().save(pictures_.filePath("frmVisita.png")));

    // The date box loads the day before; the doctor's own visits only.
    view.cmData()->setDate(QDate(2026, 3, 3));
    QCOMPARE(FormatDateTime("dd/mm/yyyy", logic.cmData), std::string("03/03/2026"));
    for (logic.tbVisita.first(); !logic.tbVisita.eof(); logic.tbVisita.next())
        QCOMPARE(QString::fromStdString(logic.tbVisita.fieldByName("DataConsulta").asString()),
                 QStringLiteral("20260303"));

    view.gridVisita()->selectRow(0);
    const std::int64_t code = logic.tbVisita.fieldByName("CodPaciente").asInteger();
    // The selected visit's patient must become the current record in the patient window.
    emit view.gridVisita()->doubleClicked(view.gridVisita()->model()->index(0, 0));
    QCOMPARE(paciente.logic().tbPacienteAtual.fieldByName("CodPaciente").asInteger(), code);
}

QTEST_MAIN(PacienteWindowTest)
#include "PacienteWindowTest.moc"
