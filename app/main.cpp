// Orvalis: the office's database from anywhere.
#include "app/AgendaView.h"
#include "app/EsperaView.h"
#include "app/FinanceiroView.h"
#include "app/MainWindow.h"
#include "app/MedicamentoView.h"
#include "app/MensagemView.h"
#include "app/PacienteView.h"
#include "app/PatientWindowLink.h"
#include "app/QtUi.h"
#include "app/SmsView.h"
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
#include <memory>
#include <optional>

int main(int argc, char** argv) {
    using namespace orvalis;
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orvalis");
    QApplication::setApplicationVersion("1.0");

    QCommandLineParser parser;
    parser.setApplicationDescription("Orvalis: o sistema do consultório de qualquer lugar.");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDir("data-dir", "Pasta de Orvalis.ini, Contas.inf e LogSMS.log.", "DIR");
    const QCommandLineOption relay("relay", "Endereço do serviço (substitui URLRelay).", "URL");
    const QCommandLineOption tour("tour", "Faz login, abre cada tela e salva uma imagem de cada em DIR.",
                                  "DIR");
    parser.addOptions({dataDir, relay, tour});
    parser.process(app);

    const std::optional<std::string> dataFolder =
        parser.isSet(dataDir) ? std::optional(parser.value(dataDir).toStdString()) : std::nullopt;
    const std::string folder =
        ApplicationFolder(QCoreApplication::applicationFilePath().toStdString(), dataFolder);
    RelayEndpoint endpoint = ReadRelayEndpoint(SettingsPath(folder));
    if (parser.isSet(relay)) endpoint.url = parser.value(relay).toStdString();

    QtUi ui(!parser.isSet(tour));
    LoginState login;
    TdmArquivo dm(ui, login, std::make_unique<ServicosSoap>(endpoint));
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
    TfrmPrincipal frmPrincipal(dm, login, ui, window, opcoes, folder);
    pacientes = std::make_unique<PatientWindowLink>(window, frmPrincipal);
    window.registerView("frmAgenda", [&dm, &ui, &pacientes](QWidget* parent) {
        return new AgendaView(dm, ui, *pacientes, parent);
    });
    window.registerView("frmSMS", [&dm, &opcoes, &folder, &window](QWidget* parent) {
        return new SmsView(
            dm, opcoes, folder, [&window] { return window.ShowOptionsDialog(); }, parent);
    });
    window.setLogic(frmPrincipal);
    ui.setParentWindow(&window);
    if (parser.isSet(tour)) StartTour(window, parser.value(tour));
    window.show();
    return app.exec();
}
