#pragma once

#include <string>

namespace orvalis {

// Where the SMS window's requests go: hosts as "name" or "name:port", without scheme or path. They
// come from section "Servidor" of the settings file; what is missing keeps the built-in value.
struct SmsServidores {
    std::string gateway = "sms.orvalis.example";        // HTTPS API of the SMS gateway
    std::string encurtador = "encurta.orvalis.example"; // HTTPS API of the URL-shortening service
    std::string linkCurto = "l.orvalis.example";        // plain-HTTP host of the short links
    std::string confirmacao = "api.orvalis.example";    // plain-HTTP host of the confirmation pages
    std::string arquivoCA = {};                         // PEM of the trusted authorities; empty: the system's
};

// Keys "HostSMS", "HostEncurtaURL", "HostLinkCurto", "HostConfirmacao" and "CertificadoCA".
SmsServidores ReadSmsServidores(const std::string& settingsPath);

} // namespace orvalis
