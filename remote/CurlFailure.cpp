/*
 * Turns a failed libcurl transfer into one Portuguese message in Windows-1252. CurlFailureMessage
 * picks a text by the CURLcode and, for some codes, asks the easy handle for more: the OS error
 * behind a refused connection, or whether request bytes went out, which CurlRequestSent reads. The
 * helpers add the host and port from the URL, a time limit in seconds with a comma decimal, and
 * libcurl's own detail in parentheses, converted from UTF-8.
 */
#include "remote/CurlFailure.h"

#include "core/Cancellation.h"
#include "core/Cp1252.h"
#include "core/SystemErrorText.h"

#include <algorithm>
#include <memory>
#include <system_error>

namespace orvalis {
namespace {

// "host:port" of the URL, as the messages show it.
std::string HostAndPort(const std::string& url, bool withPort) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parts(curl_url(), &curl_url_cleanup);
    char* host = nullptr;
    char* port = nullptr;
    // A URL libcurl cannot parse, or one without a host, is shown whole.
    if (!parts || curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        curl_url_get(parts.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK)
        return url;
    std::string text = host;
    curl_free(host);
    // CURLU_DEFAULT_PORT fills in the scheme's port when the URL names none, so an https host
    // shows :443.
    if (withPort && curl_url_get(parts.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        text.append(":").append(port);
        curl_free(port);
    }
    return text;
}

// "20s", or "0,5s" for a limit below whole seconds.
std::string Seconds(std::chrono::milliseconds limit) {
    const auto ms = limit.count();
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + "s";
    // Adding 1000 before dropping the first digit keeps leading zeros: 1050 ms leaves 50, then
    // 1050, then "050", trimmed to "05" for "1,05s"; the remainder is nonzero here, so the
    // trimming loop never empties the text.
    std::string fraction = std::to_string(ms % 1000 + 1000).substr(1);
    while (fraction.back() == '0')
        fraction.pop_back();
    return std::to_string(ms / 1000) + "," + fraction + "s";
}

std::string Detail(const CurlFailure& failure) {
    // The error buffer wins when libcurl wrote into it; otherwise the code's generic text is used.
    const bool buffered = failure.errorBuffer && failure.errorBuffer[0] != '\0';
    return " (" + Utf8ToCp1252(buffered ? failure.errorBuffer : curl_easy_strerror(failure.code)) + ")";
}

} // namespace

bool CurlRequestSent(CURL* easy) {
    long requestBytes = 0;
    curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &requestBytes);
    // A request size of 0 means no request bytes left before the failure.
    return requestBytes > 0;
}

std::string CurlFailureMessage(CURL* easy, const CurlFailure& failure) {
    const std::string& url = failure.url;
    switch (failure.code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return "Servidor n\xE3o encontrado: " + HostAndPort(url, false) + Detail(failure);
    case CURLE_COULDNT_CONNECT: {
        long osError = 0;
        curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osError);
        // The operating system's reason, when libcurl recorded one, replaces libcurl's text.
        const std::string reason =
            osError != 0
                ? " (" + SystemErrorText(std::error_code(static_cast<int>(osError), std::system_category())) +
                      ")"
                : Detail(failure);
        return "N\xE3o foi poss\xEDvel conectar a " + HostAndPort(url, true) + reason;
    }
    case CURLE_OPERATION_TIMEDOUT:
        // Once the request is out, the limit that ran out is the total one; before that it is the
        // connect limit, capped by the total.
        if (CurlRequestSent(easy))
            return "Tempo esgotado aguardando o servidor (" + Seconds(failure.totalTimeout) + ")";
        return "Tempo esgotado ao conectar a " + HostAndPort(url, true) + " (" +
               Seconds(std::min(failure.connectTimeout, failure.totalTimeout)) + ")";
    case CURLE_PARTIAL_FILE:
        return "Resposta incompleta do servidor" + Detail(failure);
    case CURLE_GOT_NOTHING:
        return "O servidor fechou a conex\xE3o sem responder" + Detail(failure);
    case CURLE_RECV_ERROR:
        return "Falha ao receber a resposta do servidor" + Detail(failure);
    case CURLE_SEND_ERROR:
        return "Falha ao enviar a chamada ao servidor" + Detail(failure);
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return "Resposta do servidor fora do protocolo HTTP" + Detail(failure);
    case CURLE_BAD_CONTENT_ENCODING:
        return "Resposta do servidor com compress\xE3o inv\xE1lida" + Detail(failure);
    case CURLE_PEER_FAILED_VERIFICATION:
        return "Certificado do servidor n\xE3o confi\xE1vel" + Detail(failure);
    case CURLE_SSL_CONNECT_ERROR:
        return "Falha na conex\xE3o segura com o servidor" + Detail(failure);
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        return "N\xE3o foi poss\xEDvel preparar a conex\xE3o segura" + Detail(failure);
    case CURLE_UNSUPPORTED_PROTOCOL:
        // Also what a reply that is no HTTP at all gives, once the request has gone out.
        if (CurlRequestSent(easy)) return "Resposta do servidor fora do protocolo HTTP" + Detail(failure);
        [[fallthrough]];
    case CURLE_URL_MALFORMAT:
        return "Endere\xE7o do servidor inv\xE1lido: " + url + Detail(failure);
    case CURLE_ABORTED_BY_CALLBACK:
        return kOperacaoCancelada;
    case CURLE_OUT_OF_MEMORY:
        return "Mem\xF3ria insuficiente para a resposta do servidor";
    case CURLE_WRITE_ERROR:
        if (failure.outOfMemory) return "Mem\xF3ria insuficiente para a resposta do servidor";
        if (failure.answerLimit > 0)
            return "Resposta do servidor maior que o limite de " + std::to_string(failure.answerLimit >> 20) +
                   " MB (chave LimiteRespostaMB da se\xE7\xE3o Servidor de Orvalis.ini)";
        break;
    default:
        break;
    }
    // Codes not listed, and a write error with neither flag set, fall back to the general message.
    return "Falha na comunica\xE7\xE3o com o servidor" + Detail(failure);
}

} // namespace orvalis
