// The Tab key in the real windows, offscreen against the demo office: it walks each window's fields in
// reading order from the top left (never back up, never back left within a row), stops at each field
// once, and leaves a grid for the next field.
#include "app/TabOrder.h"

#include "app/AgendaView.h"
#include "app/EsperaView.h"
#include "app/FinanceiroView.h"
#include "app/LoginDialog.h"
#include "app/MedicamentoView.h"
#include "app/MensagemView.h"
#include "app/OptionsDialog.h"
#include "app/PacienteView.h"
#include "app/SmsView.h"
#include "app/TelefoneView.h"
#include "app/VisitaView.h"
#include "shell/TdlgLogin.h"
#include "shell/TdlgOpcoes.h"
#include "support/DemoLogin.h"
#include "support/GeneratedDemoOffice.h"
#include "views/clinical/PatientWindowHost.h"

#include <QApplication>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

using namespace orvalis;

namespace {

// Host given to the views that take one: its opening call returns nullptr and its change notice
// does nothing.
class NoPatientWindow : public PatientWindowHost {
public:
    TfrmPaciente* AbrirPaciente() override { return nullptr; }
    void PacienteAlterado() override {}
};

// A widget is a Tab stop when it is not the window itself, is visible once the window shows (so
// fields on hidden tab pages drop out), is enabled, accepts Tab focus and has no focus proxy; a
// proxied widget hands its focus on, so counting it too would count one stop twice.
bool TabStop(const QWidget* w, const QWidget* window) {
    return w != window && w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
           !w->focusProxy();
}

// Window coordinates let widgets with different parents be compared on one grid.
QRect PlaceIn(const QWidget* w, const QWidget* window) {
    return {w->mapTo(window, QPoint(0, 0)), w->size()};
}

QString Describe(const QWidget* w, const QWidget* window) {
    const QRect r = PlaceIn(w, window);
    return QStringLiteral("%1 %2 at %3,%4 %5x%6")
        .arg(w->metaObject()->className(), w->objectName())
        .arg(r.left())
        .arg(r.top())
        .arg(r.width())
        .arg(r.height());
}

// What the Tab key visits from the window on, until it comes round again.
QList<QWidget*> TabWalk(QWidget* window) {
    QList<QWidget*> walk;
    // The focus chain is circular and also holds widgets that take no Tab focus, so the walk stops
    // when it returns to the window and keeps only Tab stops.
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain())
        if (TabStop(w, window)) walk.append(w);
    return walk;
}

// Empty when the walk is in reading order and visits every field once; else what is wrong.
QString ReadingOrderFault(QWidget* window) {
    const QList<QWidget*> walk = TabWalk(window);
    QSet<QWidget*> fields;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (TabStop(w, window)) fields.insert(w);
    // The set test catches a field Tab never reaches; the size test catches a field reached twice,
    // since repeats merge in a set: a walk A, B, A over fields {A, B} has equal sets but size 3
    // against 2.
    if (QSet<QWidget*>(walk.begin(), walk.end()) != fields || walk.size() != fields.size())
        return QStringLiteral("Tab visits %1 fields, the window has %2").arg(walk.size()).arg(fields.size());
    for (qsizetype i = 1; i < walk.size(); ++i) {
        const QRect a = PlaceIn(walk[i - 1], window);
        const QRect b = PlaceIn(walk[i], window);
        // QRect::bottom() is top + height - 1. With a previous field at rows 100 to 120, a next
        // field ending at row 90 counts as a step back up.
        const bool wayUp = b.bottom() < a.top();
        // Rows overlap when the vertical spans share any pixel; only then is a step wholly to the
        // left a fault, so moving down and left into a new row is allowed.
        const bool sameRow = b.top() <= a.bottom() && a.top() <= b.bottom();
        if (wayUp || (sameRow && b.right() < a.left()))
            return Describe(walk[i - 1], window) + " -> " + Describe(walk[i], window);
    }
    return {};
}

} // namespace

class TabOrderTest : public QObject {
    Q_OBJECT
private slots:
    // initTestCase runs once before the test function, so this call happens before any window
    // below is created.
    void initTestCase() { InstallTabOrderByPlace(this); }
    void everyWindowTabsInReadingOrder();
};

void TabOrderTest::everyWindowTabsInReadingOrder() {
    testing::GeneratedDemoOffice office;
    testing::DemoLogin session(office.url(), "admin");
    // Everything below needs the session's data module and UI, so the test stops here if the login
    // failed.
    QVERIFY(session.ok);
    TdmArquivo& dm = session.dm;
    QtUi& ui = session.ui;
    NoPatientWindow pacientes;
    QTemporaryDir folder;
    // The trailing slash lets the names below be appended straight onto the folder path, so the
    // options and login files are written inside the temporary folder.
    const std::string dir = folder.path().toStdString() + "/";
    TdlgOpcoes opcoes(dm.tbConta, ui, dir);
    TdlgLogin login(dm.tbConta, ui, dir + "Orvalis.ini", dir);

    // Factories build each window only when the loop reaches it; the lambdas capture by reference,
    // and the captured objects outlive the loop.
    const std::vector<std::pair<QString, std::function<QWidget*()>>> windows = {
        {"frmPaciente", [&] { return new PacienteView(dm, ui); }},
        {"frmAgenda", [&] { return new AgendaView(dm, ui, pacientes); }},
        {"frmEspera", [&] { return new EsperaView(dm, ui, pacientes); }},
        {"frmVisita", [&] { return new VisitaView(dm, ui, pacientes); }},
        {"frmTelefone", [&] { return new TelefoneView(dm, ui); }},
        {"frmMensagem", [&] { return new MensagemView(dm, ui); }},
        {"frmMedicamento", [&] { return new MedicamentoView(dm); }},
        {"frmFinanceiro", [&] { return new FinanceiroView(dm, ui); }},
        {"frmSMS", [&] { return new SmsView(dm, opcoes, dir, [] { return false; }); }},
        {"dlgLogin", [&] { return new LoginDialog(login); }},
        {"dlgOpcoes", [&] { return new OptionsDialog(opcoes, dm.tbConta); }},
    };
    QStringList faults;
    for (const auto& [name, make] : windows) {
        // unique_ptr deletes each window before the next one is built.
        std::unique_ptr<QWidget> window(make());
        window->setObjectName(name);
        // A fixed size gives the same layout, and so the same positions, on every run.
        window->resize(1100, 640);
        window->show();
        // Focus changes and key clicks need the window to be active first.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        const QList<QWidget*> walk = TabWalk(window.get());
        for (QTableView* grid : window->findChildren<QTableView*>()) {
            const qsizetype at = walk.indexOf(grid);
            // A grid missing from the walk, or the last stop, has no next field to check.
            if (at < 0 || at + 1 == walk.size()) continue;
            grid->setFocus();
            // Qt's item views can use Tab to move between cells, so this checks that Tab leaves
            // the grid for the next field of the walk.
            QTest::keyClick(grid, Qt::Key_Tab);
            if (QApplication::focusWidget() != walk[at + 1])
                faults << name + ": Tab in " + grid->objectName() + " does not go on to " +
                              Describe(walk[at + 1], window.get());
        }
        if (const QString fault = ReadingOrderFault(window.get()); !fault.isEmpty())
            faults << name + ": " + fault;
        // Each page of a tab box as it is shown.
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
            // Pages are made current one at a time from index 1; fields on the other pages are
            // then hidden, so each pass checks the shown page together with the rest of the
            // window.
            for (int page = 1; page < tabs->count(); ++page) {
                tabs->setCurrentIndex(page);
                if (const QString fault = ReadingOrderFault(window.get()); !fault.isEmpty())
                    faults << name + " page " + QString::number(page) + ": " + fault;
            }
        }
    }
    // Every fault is shown, one per line.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

QTEST_MAIN(TabOrderTest)
#include "TabOrderTest.moc"
