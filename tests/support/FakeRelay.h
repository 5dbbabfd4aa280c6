/*
 * post takes the operation from the SOAP action and the Comando from the body, records the request
 * and asks handler for an Answer. It then throws, gives an empty non-200 reply, or wraps resultXml
 * or a built record in an envelope named after the operation. handler must be set before the first
 * post.
 */
#pragma once

#include "core/Cp1252.h"
#include "remote/HttpTransport.h"
#include "remote/RemoteError.h"

#include <functional>
#include <string>
#include <vector>

namespace orvalis::testing {

// A relay service in memory: records each request and answers with the ClasseResultado that the test's
// handler gives for the request's operation and its <Comando>.
class FakeRelay : public HttpTransport {
public:
    struct Answer {
        int status = 0;
        int tipoResultado = 1;
        std::string resultado{};          // Windows-1252
        std::string resultadoByteArray{}; // raw bytes
        bool transportFailure = false;
        long httpStatus = 200;   // another status answers with an empty body
        std::string resultXml{}; // when set, the whole content of the result record (e.g. a login answer)
    };
    struct Request {
        std::string operation;
        std::string body;
        std::string comando;
    };

    std::function<Answer(const Request&)> handler;
    // Grows by one per post, in call order, for tests to inspect.
    std::vector<Request> requests;

    HttpResponse post(const std::string&, const std::string& soapAction, const std::string& body,
                      std::chrono::seconds, std::chrono::seconds) override {
        Request r;
        r.body = body;
        std::string action = soapAction;
        // The trailing quote goes before the cut after the last '/'. For example, "ns/Op" in
        // quotes yields Op. With no '/', npos + 1 wraps to 0 and the whole action is kept.
        if (!action.empty() && action.back() == '"') action.pop_back();
        r.operation = action.substr(action.rfind('/') + 1);
        r.comando = Between(body, "<Comando>", "</Comando>");
        requests.push_back(r);
        const Answer a = handler(r);
        // Checked first, so a transport failure wins over any httpStatus.
        if (a.transportFailure) throw RemoteError("Conex\xE3o recusada");
        if (a.httpStatus != 200) return {a.httpStatus, ""};
        // Resultado is converted to UTF-8 and its '<' and '&' escaped so the envelope stays
        // well-formed; the raw bytes travel as base64.
        const std::string record = !a.resultXml.empty()
                                       ? a.resultXml
                                       : "<Status>" + std::to_string(a.status) + "</Status><TipoResultado>" +
                                             std::to_string(a.tipoResultado) + "</TipoResultado><Resultado>" +
                                             Escape(Cp1252ToUtf8(a.resultado)) +
                                             "</Resultado><ResultadoByteArray>" +
                                             Base64(a.resultadoByteArray) + "</ResultadoByteArray>";
        const std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                                "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" +
                                r.operation + "Response xmlns=\"http://orvalis.example/servicos/\"><" +
                                r.operation + "Result>" + record + "</" + r.operation + "Result></" +
                                r.operation + "Response></soap:Body></soap:Envelope>";
        return {200, out};
    }

    // Empty when open is absent; with close absent, b is npos and substr keeps the rest of s.
    static std::string Between(const std::string& s, const std::string& open, const std::string& close) {
        const auto a = s.find(open);
        if (a == std::string::npos) return {};
        const auto b = s.find(close, a);
        return s.substr(a + open.size(), b - a - open.size());
    }

private:
    static std::string Escape(const std::string& s) {
        std::string out;
        for (char c : s) {
            if (c == '<')
                out += "&lt;";
            else if (c == '&')
                out += "&amp;";
            else
                out.push_back(c);
        }
        return out;
    }
    // Base64 with '=' padding, three bytes to four characters: "Ma" is 0x4D6100, read as 19, 22
    // and 4, so it gives "TWE=".
    static std::string Base64(const std::string& bytes) {
        static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        std::size_t i = 0;
        // Stops at the last whole group of three; one or two bytes left over are padded below.
        for (; i + 2 < bytes.size(); i += 3) {
            const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                               (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                               static_cast<unsigned char>(bytes[i + 2]);
            for (int k = 3; k >= 0; --k)
                out.push_back(alphabet[(v >> (6 * k)) & 63]);
        }
        if (i < bytes.size()) {
            unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
            if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
            out.push_back(alphabet[(v >> 18) & 63]);
            out.push_back(alphabet[(v >> 12) & 63]);
            out.push_back(i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=');
            out.push_back('=');
        }
        return out;
    }
};

} // namespace orvalis::testing
