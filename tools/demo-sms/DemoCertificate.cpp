/*
 * Builds a self-signed certificate and its private key in memory and returns both as PEM texts.
 * Every OpenSSL step is checked, and a failure throws std::runtime_error naming the step along
 * with OpenSSL's first queued error. Owned wraps each OpenSSL object in a unique_ptr with its
 * matching free function, so an early throw frees what was made.
 */
#include "DemoCertificate.h"

#include <functional>
#include <memory>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace orvalis::demo {
namespace {

[[noreturn]] void Fail(const char* step) {
    // ERR_error_string_n writes a NUL-terminated text into the 256 bytes, and the string is then
    // cut at that NUL.
    std::string detail(256, '\0');
    ERR_error_string_n(ERR_get_error(), detail.data(), detail.size());
    detail.resize(detail.find('\0'));
    throw std::runtime_error(std::string("certificate: ") + step + " failed (" + detail + ")");
}

void Check(int result, const char* step) {
    if (result != 1) Fail(step);
}

template <class T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)> using Owned = std::unique_ptr<T, Deleter<T, Free>>;

bool IsAddress(const std::string& name) {
    // Non-null only when the name parses as an IPv4 or IPv6 literal.
    Owned<ASN1_OCTET_STRING, ASN1_OCTET_STRING_free> address(a2i_IPADDRESS(name.c_str()));
    return address != nullptr;
}

void AddExtension(X509* cert, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is its own issuer and subject, which lets the "hash" key identifier come
    // from its own public key.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    Owned<X509_EXTENSION, X509_EXTENSION_free> extension(
        X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
    if (!extension) Fail("extension");
    Check(X509_add_ext(cert, extension.get(), -1), "adding an extension");
}

std::string Pem(const std::function<int(BIO*)>& write, const char* step) {
    Owned<BIO, BIO_free_all> bio(BIO_new(BIO_s_mem()));
    if (!bio) Fail(step);
    Check(write(bio.get()), step);
    char* data = nullptr;
    // The memory BIO's data has no terminating NUL, so its length comes from BIO_get_mem_data.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

} // namespace

CertificatePem MakeSelfSignedCertificate(const std::vector<std::string>& names) {
    Owned<EVP_PKEY, EVP_PKEY_free> key(EVP_EC_gen("P-256"));
    if (!key) Fail("key generation");
    Owned<X509, X509_free> cert(X509_new());
    if (!cert) Fail("certificate");

    // Version value 2 means an X.509 v3 certificate, the version that carries extensions.
    Check(X509_set_version(cert.get(), 2), "version");
    unsigned char serial[16];
    Check(RAND_bytes(serial, sizeof serial), "serial number");
    // Clearing the top bit keeps the 16-byte serial a positive integer.
    serial[0] &= 0x7F; // positive
    Owned<BIGNUM, BN_free> number(BN_bin2bn(serial, sizeof serial, nullptr));
    if (!number || !BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(cert.get())))
        Fail("serial number");
    // Starts one hour in the past, so a client whose clock runs slightly behind still accepts it,
    // and lasts 365 days.
    if (!X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) ||
        !X509_gmtime_adj(X509_getm_notAfter(cert.get()), 365L * 24 * 3600))
        Fail("validity");
    X509_NAME* subject = X509_get_subject_name(cert.get());
    Check(X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>("Orvalis demo"), -1, -1, 0),
          "subject");
    Check(X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>("orvalis-demo-sms"), -1, -1, 0),
          "subject");
    // Issuer equals subject, so the certificate signs itself.
    Check(X509_set_issuer_name(cert.get(), subject), "issuer");
    Check(X509_set_pubkey(cert.get(), key.get()), "public key");

    std::string alternatives;
    for (const std::string& name : names) {
        if (!alternatives.empty()) alternatives += ',';
        alternatives.append(IsAddress(name) ? "IP:" : "DNS:").append(name);
    }
    // CA:TRUE with keyCertSign lets a client install this certificate as its own trust root while
    // it also serves TLS.
    AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
    AddExtension(cert.get(), NID_ext_key_usage, "serverAuth");
    AddExtension(cert.get(), NID_subject_key_identifier, "hash");
    if (!alternatives.empty()) AddExtension(cert.get(), NID_subject_alt_name, alternatives);
    // X509_sign returns the signature length, so only zero or less means failure.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0) Fail("signing");

    // The certificate PEM comes first, then the key PEM, written with no cipher so it loads
    // without a passphrase.
    return {Pem([&](BIO* bio) { return PEM_write_bio_X509(bio, cert.get()); }, "writing the certificate"),
            Pem(
                [&](BIO* bio) {
                    return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
                },
                "writing the key")};
}

} // namespace orvalis::demo
