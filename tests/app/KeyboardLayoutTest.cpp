// The keyboard map and the remembered layout on the offscreen platform: each function key opens its
// window, F1 lists the keys, the date field keys, Ctrl+F; a layout kept on closing comes back after a
// restart, per account, and damaged values leave the defaults.
#include "app/LayoutKeeper.h"
#include "app/LoginDialog.h"
#include "app/MainWindow.h"
#include "app/QtUi.h"
#include "app/ShortcutKeys.h"
#include "app/TabOrder.h"
#include "core/FileIo.h"
#include "remote/Arquivo.h"
#include "shell/Settings.h"
#include "shell/TdlgOpcoes.h"
#include "shell/TfrmPrincipal.h"
#include "support/FakeRelay.h"
#include "support/OnModal.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

using namespace orvalis;
using orvalis::testing::OnModal;

namespace {

// Each function key paired with the object name of the child window it opens; the session
// registers these names and the tests press these keys.
const std::vector<std::pair<Qt::Key, std::string>> kWindowKeys = {
    {Qt::Key_F2, "frmPaciente"}, {Qt::Key_F3, "frmAgenda"},   {Qt::Key_F4, "frmEspera"},
    {Qt::Key_F5, "frmVisita"},   {Qt::Key_F6, "frmTelefone"}, {Qt::Key_F7, "frmMensagem"},
    {Qt::Key_F8, "frmSMS"},
};

// A child window with an agenda choice, a grid of three columns and a button, standing in for the real
// views; the grid is made first, as views make them in no particular order.
QWidget* GridWindow(QWidget* parent) {
    // The widget is created with the parent it is given; the grid, created before the agenda
    // choice, owns its model of two rows and three columns, and the choice starts on its first
    // item, DRJOAO.
    auto* view = new QWidget(parent);
    auto* grid = new QTableView(view);
    grid->setObjectName("gridTeste");
    auto* model = new QStandardItemModel(2, 3, grid);
    model->setHorizontalHeaderLabels({"Hora", "Paciente", "Status"});
    grid->setModel(model);
    auto* agenda = new QComboBox(view);
    agenda->setObjectName("cmAgendaAtual");
    agenda->addItems({"DRJOAO", "DRA. LUCIA", "SALA 2"});
    auto* print = new QPushButton("Imprimir", view);
    auto* layout = new QVBoxLayout(view);
    layout->addWidget(agenda);
    layout->addWidget(grid);
    layout->addWidget(print);
    return view;
}

// The main window over a fake relay that lets "admin" in, every window a GridWindow.
struct Session {
    // Builds the data module over the fake relay, the options and main window, registers a
    // GridWindow for every name of kWindowKeys, then the principal logic and the layout keeper;
    // the logic is handed to the window last, once both exist.
    explicit Session(const std::string& folder_) : folder(folder_) {
        auto transport = std::make_unique<testing::FakeRelay>();
        // Login always answers with status 0; the USUARIO command gives one administrator row;
        // every other command gets a table with one field and no rows.
        transport->handler = [](const testing::FakeRelay::Request& r) -> testing::FakeRelay::Answer {
            if (r.operation == "ConsumidorEfetuarLogin")
                return {.resultXml =
                            "<TipoCliente>1</TipoCliente><TipoTarvik>1</TipoTarvik><StatusRetorno>0</"
                            "StatusRetorno>"};
            if (r.comando == "USUARIO")
                return {.resultadoByteArray = "Codigo,STRING,8|Administrador,BOOLEAN,0\r\nADMIN|True"};
            return {.resultadoByteArray = "A,STRING,5\r\n"};
        };
        dm = std::make_unique<TdmArquivo>(
            ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{}, std::move(transport)));
        opcoes = std::make_unique<TdlgOpcoes>(dm->tbConta, ui, folder);
        window = std::make_unique<MainWindow>(*opcoes, dm->tbConta);
        for (const auto& [key, name] : kWindowKeys)
            window->registerView(name, GridWindow);
        frm = std::make_unique<TfrmPrincipal>(*dm, login, ui, *window, *opcoes, folder);
        // The keeper gets no memory while nobody is logged in; once logged in, one in the settings
        // file under folder, keyed by serial and user, which shows up as the section [Layout DEMO
        // ADMIN].
        new LayoutKeeper(*window, [this]() -> std::optional<LayoutMemory> {
            if (!login.Logado) return std::nullopt;
            return LayoutMemory(SettingsPath(folder), login.NS, login.Usuario);
        });
        window->setLogic(*frm);
    }
    // The login handler is armed before the window is shown, so it is in place when the login
    // dialog comes up; it types the user name as the password too.
    bool logIn(const char* user = "admin") {
        OnModal<LoginDialog>(window.get(), [user](LoginDialog* dialog) {
            dialog->edNumeroSerie()->setText("demo");
            dialog->edUsuario()->setText(user);
            dialog->edSenha()->setText(user);
            QTest::mouseClick(dialog->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        });
        window->show();
        // Waits up to five seconds for the login to take, then brings the window back to the
        // front; key clicks are only sent once it is active.
        if (!QTest::qWaitFor([this] { return login.Logado; }, 5000)) {
            qWarning("not logged in");
            return false;
        }
        window->refresh();
        window->activateWindow(); // back from the login dialog
        const bool active = QTest::qWaitForWindowActive(window.get());
        if (!active) qWarning("not active");
        return active;
    }
    // Linear search of the MDI children by object name; nullptr when that window is not open.
    QMdiSubWindow* child(const std::string& name) const {
        for (QMdiSubWindow* w : window->mdi()->subWindowList())
            if (w->objectName().toStdString() == name) return w;
        return nullptr;
    }

    // Ends with a slash, since callers build it that way and settings paths are derived from it.
    std::string folder;
    QtUi ui{false};
    LoginState login;
    std::unique_ptr<TdmArquivo> dm;
    std::unique_ptr<TdlgOpcoes> opcoes;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<TfrmPrincipal> frm;
};

} // namespace

class KeyboardLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void functionKeysOpenTheirWindowsAndF1ListsThem();
    void dateFieldKeys();
    void ctrlFGoesToTheSearchField();
    void tabInAChildWindowGoesFromTheTopLeft();
    void layoutComesBackAfterARestartPerAccount();
    void damagedLayoutLeavesTheDefaults();
    void aNewLoginKeepsTheWindowsOfTheAccountBefore();
};

// Each of F2 to F8 opens its window, which was not open before, and makes it the active child; F1
// then shows the key list in a dialog that Esc closes.
void KeyboardLayoutTest::functionKeysOpenTheirWindowsAndF1ListsThem() {
    QTemporaryDir dir;
    Session s(dir.path().toStdString() + "/");
    QVERIFY(s.logIn());
    // Actions name their key in the tooltip; finance sits on F11.
    QCOMPARE(s.window->qaction("acAgenda")->toolTip(), QString("Agenda (F3)"));
    QCOMPARE(s.window->qaction("acFinanceiro")->shortcut(), QKeySequence(Qt::Key_F11));
    for (const auto& [key, name] : kWindowKeys) {
        QVERIFY2(!s.child(name), name.c_str());
        QTest::keyClick(s.window.get(), key);
        QVERIFY2(s.child(name), name.c_str());
        QCOMPARE(s.window->mdi()->activeSubWindow(), s.child(name));
    }
    QStringList listed;
    // The dialog handler is set before F1 is pressed; the title is put first, so listed[0] is the
    // title and the rows of key and description follow.
    OnModal<QDialog>(s.window.get(), [&listed](QDialog* dialog) {
        const auto* lista = dialog->findChild<QTableWidget*>("listaTeclas");
        for (int r = 0; lista && r < lista->rowCount(); ++r)
            listed << lista->item(r, 0)->text() + " " + lista->item(r, 1)->text();
        listed.prepend(dialog->windowTitle());
        QTest::keyClick(dialog, Qt::Key_Escape); // Esc closes it
    });
    QTest::keyClick(s.window.get(), Qt::Key_F1);
    // Esc left no modal dialog behind.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY2(listed.size() > 10, qPrintable(listed.join('|')));
    QCOMPARE(listed[0], QString("Teclas de atalho"));
    for (const char* line : {"F2 Pacientes", "F3 Agenda", "F8 SMS", "Ctrl+P Imprime a lista da janela"})
        QVERIFY2(listed.contains(QString::fromUtf8(line)), line);
    // Medication and finance are hidden here: their keys are not listed.
    QVERIFY(!listed.join('|').contains("F11"));
}

// Each step starts from the date the one before left: 31/01/2026, then PageDown to 28/02 (the day
// held to the month's end), + to 01/03, -- to 27/02, PageUp to 27/01, t to today, 15032027 typed
// to 15/03/2027, then 04 changes only the day, to 04/03/2027.
void KeyboardLayoutTest::dateFieldKeys() {
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* date = new QDateEdit(QDate(2026, 1, 31), &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(other);
    layout->addWidget(date);
    // Installed on the whole window, yet the plain line edit keeps + and t as ordinary text.
    InstallDateFieldKeys(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    date->setFocus();
    struct Step {
        QString keys;
        Qt::Key key;
        QDate expected;
    };
    for (const Step& step :
         {Step{"", Qt::Key_PageDown, QDate(2026, 2, 28)}, Step{"+", Qt::Key_unknown, QDate(2026, 3, 1)},
          Step{"--", Qt::Key_unknown, QDate(2026, 2, 27)}, Step{"", Qt::Key_PageUp, QDate(2026, 1, 27)},
          Step{"t", Qt::Key_unknown, QDate::currentDate()},
          Step{"15032027", Qt::Key_unknown, QDate(2027, 3, 15)},
          Step{"04", Qt::Key_unknown, QDate(2027, 3, 4)}}) {
        // A step with no text is a single key press.
        if (step.keys.isEmpty())
            QTest::keyClick(date, step.key);
        else
            QTest::keyClicks(date, step.keys);
        QCOMPARE(date->date(), step.expected);
    }
    // Elsewhere the keys are the field's own.
    other->setFocus();
    QTest::keyClicks(other, "+t15");
    QCOMPARE(other->text(), QString("+t15"));
}

// Ctrl+F pressed in the grid moves focus to the search field and selects all of its text.
void KeyboardLayoutTest::ctrlFGoesToTheSearchField() {
    QWidget window;
    auto* pesquisa = new QLineEdit("Maria", &window);
    auto* grid = new QTableView(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(pesquisa);
    layout->addWidget(grid);
    AddSearchKey(&window, pesquisa);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    grid->setFocus();
    QVERIFY(!pesquisa->hasFocus());
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(pesquisa->hasFocus());
    QCOMPARE(pesquisa->selectedText(), QString("Maria"));
}

// The stand-in window makes its grid before the agenda choice above it: Tab still goes down, from the
// choice to the grid, and Shift+Tab up, from the button to the grid.
void KeyboardLayoutTest::tabInAChildWindowGoesFromTheTopLeft() {
    // Tab order by place is installed before the session builds any window, and owner lives until
    // the test ends.
    QObject owner;
    InstallTabOrderByPlace(&owner);
    QTemporaryDir dir;
    Session s(dir.path().toStdString() + "/");
    QVERIFY(s.logIn());
    QTest::keyClick(s.window.get(), Qt::Key_F3);
    QMdiSubWindow* agenda = s.child("frmAgenda");
    QVERIFY(agenda);
    auto* choice = agenda->findChild<QComboBox*>("cmAgendaAtual");
    auto* grid = agenda->findChild<QTableView*>("gridTeste");
    choice->setFocus();
    QVERIFY(choice->hasFocus());
    // Tab from the choice lands on the grid even though the grid was created first.
    QTest::keyClick(choice, Qt::Key_Tab);
    QVERIFY(grid->hasFocus());
    auto* print = agenda->findChild<QPushButton*>();
    print->setFocus();
    QTest::keyClick(print, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(grid->hasFocus());
}

// Three sessions on one folder: the first changes the main window's size, a column width, the
// column order and the agenda choice, then closes; the second, same account, finds them back; the
// third, another account, gets the defaults.
void KeyboardLayoutTest::layoutComesBackAfterARestartPerAccount() {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    {
        Session s(folder);
        QVERIFY(s.logIn());
        s.window->setGeometry(40, 50, 900, 640);
        QTest::keyClick(s.window.get(), Qt::Key_F3);
        QMdiSubWindow* agenda = s.child("frmAgenda");
        QVERIFY(agenda);
        auto* grid = agenda->findChild<QTableView*>("gridTeste");
        grid->horizontalHeader()->resizeSection(1, 333);
        grid->horizontalHeader()->moveSection(2, 0); // Status first
        auto* box = agenda->findChild<QComboBox*>("cmAgendaAtual");
        box->setCurrentIndex(1);
        // Closing the window is what writes the layout, so the section is in the file only after
        // this.
        s.window->close();
    }
    const std::string ini = ReadFileBytes(SettingsPath(folder));
    QVERIFY2(ini.find("[Layout DEMO ADMIN]") != std::string::npos, ini.c_str());
    {
        Session s(folder);
        QVERIFY(s.logIn());
        // Only the size is compared, not the position.
        QCOMPARE(s.window->geometry().size(), QSize(900, 640));
        QTest::keyClick(s.window.get(), Qt::Key_F3);
        QMdiSubWindow* agenda = s.child("frmAgenda");
        auto* grid = agenda->findChild<QTableView*>("gridTeste");
        QCOMPARE(grid->horizontalHeader()->sectionSize(1), 333);
        // Logical column 2, Status, is shown first as it was left.
        QCOMPARE(grid->horizontalHeader()->logicalIndex(0), 2);
        QCOMPARE(agenda->findChild<QComboBox*>("cmAgendaAtual")->currentText(), QString("DRA. LUCIA"));
        // Another account starts from the defaults.
        s.window->close();
    }
    {
        Session s(folder);
        QVERIFY(s.logIn("outro"));
        // A different user reads another section, so none of the admin's changes apply.
        QVERIFY(s.window->geometry().size() != QSize(900, 640));
        QTest::keyClick(s.window.get(), Qt::Key_F3);
        auto* grid = s.child("frmAgenda")->findChild<QTableView*>("gridTeste");
        QCOMPARE(grid->horizontalHeader()->logicalIndex(0), 0);
        QCOMPARE(s.child("frmAgenda")->findChild<QComboBox*>("cmAgendaAtual")->currentText(),
                 QString("DRJOAO"));
    }
}

// Every value of the section is unusable: a non-number in the geometry, two widths for three
// columns, a repeated column in the order, a choice not in the list. Each is ignored, leaving the
// default size, widths, order and first agenda.
void KeyboardLayoutTest::damagedLayoutLeavesTheDefaults() {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    WriteFileAtomically(SettingsPath(folder), "[Layout DEMO ADMIN]\r\nPrincipal=10,10,x,400\r\n"
                                              "frmAgenda.gridTeste.Larguras=50,60\r\n"
                                              "frmAgenda.gridTeste.Ordem=0,0,1\r\n"
                                              "frmAgenda.cmAgendaAtual=NAO EXISTE\r\n");
    Session s(folder);
    QVERIFY(s.logIn());
    const QSize size = s.window->size();
    QCOMPARE(size, QSize(1100, 720));
    QTest::keyClick(s.window.get(), Qt::Key_F3);
    auto* grid = s.child("frmAgenda")->findChild<QTableView*>("gridTeste");
    // A fresh view over the same model gives the width a column has when nothing was restored.
    QTableView defaults;
    defaults.setModel(grid->model());
    QCOMPARE(grid->horizontalHeader()->sectionSize(0), defaults.horizontalHeader()->sectionSize(0));
    QCOMPARE(grid->horizontalHeader()->logicalIndex(0), 0);
    QCOMPARE(s.child("frmAgenda")->findChild<QComboBox*>("cmAgendaAtual")->currentText(), QString("DRJOAO"));
}

// A second login while a window is open saves the first account's layout under its own section and
// closes its windows; the new account has no widths saved yet.
void KeyboardLayoutTest::aNewLoginKeepsTheWindowsOfTheAccountBefore() {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    Session s(folder);
    QVERIFY(s.logIn());
    QTest::keyClick(s.window.get(), Qt::Key_F3);
    s.child("frmAgenda")->findChild<QTableView*>("gridTeste")->horizontalHeader()->resizeSection(1, 321);
    // The second login closes the first account's windows once it is in.
    OnModal<LoginDialog>(s.window.get(), [](LoginDialog* dialog) {
        dialog->edNumeroSerie()->setText("demo");
        dialog->edUsuario()->setText("outro");
        dialog->edSenha()->setText("outro");
        QTest::mouseClick(dialog->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    // The login handler is armed before the action opens the dialog; the stored user name comes
    // back upper-cased.
    s.window->trigger("acLogin");
    QCOMPARE(s.login.Usuario, std::string("OUTRO"));
    QVERIFY(!s.child("frmAgenda"));
    const std::string path = SettingsPath(folder);
    // The widths list holds 321 between two others, the middle column resized above.
    QCOMPARE(ReadSetting(path, "Layout DEMO ADMIN", "frmAgenda.gridTeste.Larguras", "").find(",321,") !=
                 std::string::npos,
             true);
    QCOMPARE(ReadSetting(path, "Layout DEMO OUTRO", "frmAgenda.gridTeste.Larguras", ""), std::string());
}

QTEST_MAIN(KeyboardLayoutTest)
#include "KeyboardLayoutTest.moc"
