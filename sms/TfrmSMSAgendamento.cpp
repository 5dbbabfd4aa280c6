// The automatic daily run: its settings, its timer and the once-a-day rule.
#include "core/Text.h"
#include "shell/Settings.h"
#include "sms/TfrmSMS.h"

namespace orvalis {
namespace {

constexpr const char* kSecao = "SMS";

} // namespace

void TfrmSMS::CarregarAgendamentoEnvio() {
    const std::string path = SettingsPath(pasta_);
    cbAtivarAgendaEnvio = false;
    if (ReadSetting(path, kSecao, "AtivarAgendaEnvio", "N") == "S") {
        cbAtivarAgendaEnvio = true;
        cbAtivarAgendaEnvioClick();
    }
    edAgendaHora = ReadSetting(path, kSecao, "AgendaHora", kHorarios[0]);
    const int dias = ReadSetting(path, kSecao, "AgendaHoraDiasAntecedencia", 1);
    cbAgendaHoraDiasAntecedencia = dias >= 0 && dias < kDiasAntecedencia ? dias : -1;
}

void TfrmSMS::GravarAgendamentoEnvio() {
    GravarConfiguracao("AtivarAgendaEnvio", cbAtivarAgendaEnvio ? "S" : "N");
    GravarConfiguracao("AgendaHora", edAgendaHora);
    GravarConfiguracao("AgendaHoraDiasAntecedencia", std::to_string(cbAgendaHoraDiasAntecedencia));
}

void TfrmSMS::cbAtivarAgendaEnvioClick() {
    DataUltimoEnvioAutomatico.clear();
    TimerAgendaEnvio = cbAtivarAgendaEnvio;
    AgendaControlesEnabled = cbAtivarAgendaEnvio;
}

void TfrmSMS::TimerAgendaEnvioTimer() {
    if (!TimerAgendaEnvio) return;
    // The entry's position is its number of days.
    const int dias = cbAgendaHoraDiasAntecedencia >= 0 && cbAgendaHoraDiasAntecedencia < kDiasAntecedencia
                         ? cbAgendaHoraDiasAntecedencia
                         : 1;
    const DateTime agoraMesmo = agora();
    cmData = DateTime(agoraMesmo.days + dias);
    const std::string hora = FormatShortTime(agoraMesmo);
    const std::string hoje = FormatDate(agoraMesmo);
    // A manual run under way walks the send list that preparing a new one would empty.
    if (hoje == DataUltimoEnvioAutomatico || EnvioAutomaticoEmCurso || envioEmCurso_ || edAgendaHora != hora)
        return;
    EnvioAutomaticoEmCurso = true;
    try {
        BuscarAgendamentosSMS();
        ProcessarEnvio();
    } catch (const std::exception&) {
        // An automatic run has nobody to tell; its log and summary show what was done.
    }
    DataUltimoEnvioAutomatico = hoje;
    LabelUltimoEnvio = "\xDAltimo envio \xE0s " + hora + " em " + hoje;
    EnvioAutomaticoEmCurso = false;
}

} // namespace orvalis
