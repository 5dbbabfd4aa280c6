// Orvalis: the office's database from anywhere.
#include "app/AgendaView.h"
#include "app/EsperaView.h"
#include "app/FinanceiroView.h"
#include "app/LayoutKeeper.h"
#include "app/MainWindow.h"
#include "app/MedicamentoView.h"
#include "app/MensagemView.h"
#include "app/OrvalisApplication.h"
#include "app/PacienteView.h"
#include "app/PatientWindowLink.h"
#include "app/QtUi.h"
#include "app/ShortcutKeys.h"
#include "app/SmsView.h"
#include "app/TabOrder.h"
#include "app/TelefoneView.h"
#include "app/Tour.h"
#include "app/VisitaView.h"
#include "remote/Arquivo.h"
#include "shell/ApplicationFolder.h"
#include "shell/Settings.h"
#include "shell/TdlgOpcoes.h"
#include "shell/TfrmPrincipal.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// --help and --version only print text, so they are answered by a console application: they work
// where there is no display (a technician's terminal, a CI job). Anything else, Qt's own options
// included, is left to the QApplication.
void AnswerHelpOrVersion(QCommandLineParser& parser, const QCommandLineOption& help,
                         const QCommandLineOption& version, int& argc, char** argv) {
    // The arguments are copied by hand because no application object exists yet to hand to the
    // parser.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // A parse failure returns too, so the QApplication's process reports it later.
    if (!parser.parse(arguments) || !(parser.isSet(help) || parser.isSet(version))) return;
    // The console application exists only on this path, and every way out of it ends the program,
    // so it never overlaps the QApplication.
    QCoreApplication console(argc, argv);
    // On the standard output where there is one (a Windows window program has one only when it is
    // redirected, and Qt would show a box even then); else Qt's own answer, a box on Windows.
    const QString answer = parser.isSet(version) ? QCoreApplication::applicationName() + ' ' +
                                                       QCoreApplication::applicationVersion() + '\n'
                                                 : parser.helpText();
    // When writing to the standard output fails, control falls through to Qt's own answer.
    if (std::fputs(answer.toLocal8Bit().constData(), stdout) >= 0 && std::fflush(stdout) == 0) std::exit(0);
    parser.process(console); // shows and exits
}

} // namespace

int main(int argc, char** argv) {
    using namespace orvalis;
    // Set before any parsing, so the version answer and help text can use the name and version.
    QApplication::setApplicationName("Orvalis");
    QApplication::setApplicationVersion(ORVALIS_VERSION);
    QApplication::setDesktopFileName("orvalis");

    QCommandLineParser parser;
    parser.setApplicationDescription("Orvalis: o sistema do consultório de qualquer lugar.");
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption dataDir("data-dir", "Pasta de Orvalis.ini, Contas.inf e LogSMS.log.", "DIR");
    const QCommandLineOption relay("relay", "Endereço do serviço (substitui URLRelay).", "URL");
    const QCommandLineOption tour("tour", "Faz login, abre cada tela e salva uma imagem de cada em DIR.",
                                  "DIR");
    parser.addOptions({dataDir, relay, tour});
    // Runs before the QApplication is made, so help and version need no display.
    AnswerHelpOrVersion(parser, help, version, argc, argv);
    OrvalisApplication app(argc, argv);
    // Handles Qt's own options and ends the program with a message on unknown ones.
    parser.process(app);
    InstallDateFieldKeys(&app);
    InstallTabOrderByPlace(&app);

    const std::optional<std::string> dataFolder =
        parser.isSet(dataDir) ? std::optional(parser.value(dataDir).toStdString()) : std::nullopt;
    const std::string folder =
        ApplicationFolder(QCoreApplication::applicationFilePath().toStdString(), dataFolder);
    // The settings file's address is read first; --relay replaces only its url.
    RelayEndpoint endpoint = ReadRelayEndpoint(SettingsPath(folder));
    if (parser.isSet(relay)) endpoint.url = parser.value(relay).toStdString();

    QtUi ui(!parser.isSet(tour));
    app.setUi(&ui);
    LoginState login;
    // The limits are captured by value, so each transport the factory makes gets the same answer
    // limit.
    const TransportLimits limits{.maxAnswerBytes = ReadAnswerLimit(SettingsPath(folder))};
    TdmArquivo dm(ui, login,
                  std::make_unique<ServicosSoap>(endpoint, [limits] { return MakeCurlTransport(limits); }));
    TdlgOpcoes opcoes(dm.tbConta, ui, folder);
    MainWindow window(opcoes, dm.tbConta);
    // The other views reach the patient window through the main window, which exists only later.
    std::unique_ptr<PatientWindowLink> pacientes;
    window.registerView("frmPaciente",
                        [&dm, &ui](QWidget* parent) { return new PacienteView(dm, ui, parent); });
    window.registerView("frmEspera", [&dm, &ui, &pacientes](QWidget* parent) {
        return new EsperaView(dm, ui, *pacientes, parent);
    });
    window.registerView("frmVisita", [&dm, &ui, &pacientes](QWidget* parent) {
        return new VisitaView(dm, ui, *pacientes, parent);
    });
    window.registerView("frmTelefone",
                        [&dm, &ui](QWidget* parent) { return new TelefoneView(dm, ui, parent); });
    window.registerView("frmMensagem",
                        [&dm, &ui](QWidget* parent) { return new MensagemView(dm, ui, parent); });
    window.registerView("frmMedicamento", [&dm](QWidget* parent) { return new MedicamentoView(dm, parent); });
    window.registerView("frmFinanceiro",
                        [&dm, &ui](QWidget* parent) { return new FinanceiroView(dm, ui, parent); });
    // Needs the window and the options dialog, so it comes after both and before the link that
    // depends on it.
    TfrmPrincipal frmPrincipal(dm, login, ui, window, opcoes, folder);
    pacientes = std::make_unique<PatientWindowLink>(window, frmPrincipal);
    window.registerView("frmAgenda", [&dm, &ui, &pacientes](QWidget* parent) {
        return new AgendaView(dm, ui, *pacientes, parent);
    });
    window.registerView("frmSMS", [&dm, &opcoes, &folder, &window](QWidget* parent) {
        return new SmsView(
            dm, opcoes, folder, [&window] { return window.ShowOptionsDialog(); }, parent);
    });
    // Returns no memory until the login succeeds, so layouts are kept per NS and user and never
    // before a login.
    new LayoutKeeper(window, [&login, &folder]() -> std::optional<LayoutMemory> { // owned by the window
        if (!login.Logado) return std::nullopt;
        return LayoutMemory(SettingsPath(folder), login.NS, login.Usuario);
    });
    window.setLogic(frmPrincipal);
    ui.setParentWindow(&window);
    // The tour's timer is queued here, before show, so it fires after the start-up sequence.
    if (parser.isSet(tour)) StartTour(window, parser.value(tour));
    window.show();
    return app.exec();
}
