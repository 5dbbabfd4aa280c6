/*
 * Reads the five host and certificate settings of section "Servidor" over the struct's built-in
 * values.
 */
#include "sms/SmsServidores.h"

#include "shell/Settings.h"

namespace orvalis {

SmsServidores ReadSmsServidores(const std::string& settingsPath) {
    SmsServidores hosts;
    const auto read = [&](const char* key, std::string& value) {
        // The field's current value is the default, so an absent key leaves the built-in value in
        // place.
        value = ReadSetting(settingsPath, "Servidor", key, value);
    };
    read("HostSMS", hosts.gateway);
    read("HostEncurtaURL", hosts.encurtador);
    read("HostLinkCurto", hosts.linkCurto);
    read("HostConfirmacao", hosts.confirmacao);
    read("CertificadoCA", hosts.arquivoCA);
    return hosts;
}

} // namespace orvalis
