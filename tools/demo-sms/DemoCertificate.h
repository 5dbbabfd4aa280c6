#pragma once

#include <string>
#include <vector>

namespace orvalis::demo {

struct CertificatePem {
    std::string certificate;
    std::string privateKey;
};

// A fresh self-signed certificate (its own authority) for these host names and IP addresses, valid
// from an hour ago for a year, with a new P-256 key. Throws std::runtime_error when OpenSSL fails.
CertificatePem MakeSelfSignedCertificate(const std::vector<std::string>& names);

} // namespace orvalis::demo
