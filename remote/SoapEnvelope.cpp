/*
 * Builds SOAP request envelopes and reads the answers back into records. BuildSoapRequest writes a
 * fixed envelope around the operation element and appends each parameter as a child element, with
 * its value encoded by kind. On the reading side, ParseBody parses the answer in place and finds
 * Body, FaultText turns a Fault into a message, and ResultRecord finds `<operation>Response` and
 * its first element. The record readers in SoapRecords then fill the structs from that element.
 * The parsed document points into the body string, so both must live until the record has been
 * read.
 */
#include "remote/SoapEnvelope.h"

#include "core/Cp1252.h"
#include "core/Text.h"
#include "remote/Base64.h"
#include "remote/RemoteError.h"
#include "remote/SoapRecords.h"
#include "remote/XmlText.h"

#include <pugixml.hpp>

namespace orvalis {
namespace {

// Text goes from Windows-1252 to UTF-8 and is then escaped. Bytes are base64-encoded without any
// charset conversion. The date has no fraction and no zone.
void AppendValue(std::string& out, const SoapParam& param) {
    switch (param.kind) {
    case SoapParam::Kind::Text:
        AppendXmlText(out, Cp1252ToUtf8(param.text));
        break;
    case SoapParam::Kind::Int:
        out += std::to_string(param.number);
        break;
    case SoapParam::Kind::Boolean:
        out += param.flag ? "true" : "false";
        break;
    case SoapParam::Kind::DateTime:
        out += FormatDateTime("yyyy-mm-dd'T'hh:nn:ss", param.when);
        break;
    case SoapParam::Kind::Bytes:
        out += EncodeBase64(param.text);
        break;
    }
}

// The Body element of a parsed answer; `text` must outlive `document`, which points into it.
pugi::xml_node ParseBody(pugi::xml_document& document, std::string& text) {
    // A blank body gets its own message before parsing, so it is never reported as a parse error.
    if (TrimText(text).empty()) throw RemoteError("Resposta vazia do servidor");
    // Taken before the parse, which writes into the text: a document that stops inside markup or text
    // after its last ">" was cut short, rather than malformed.
    const std::size_t lastClose = text.rfind('>');
    std::string_view start = TrimText(text);
    if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3); // the UTF-8 byte order mark
    const bool startsAsXml = start.starts_with('<');
    // The parse works inside `text`'s own buffer, so the nodes returned later point into `text`.
    const pugi::xml_parse_result parsed = document.load_buffer_inplace(text.data(), text.size());
    if (!parsed) {
        // The failure counts as truncation only when the body looks like XML and either has no '>'
        // at all, or the error lies at the last byte or past the last '>'. For "<a><b", the last
        // '>' is at 2, so an error reported past 2 means the body was cut short.
        if (startsAsXml &&
            (lastClose == std::string::npos || static_cast<std::size_t>(parsed.offset) + 1 >= text.size() ||
             static_cast<std::size_t>(parsed.offset) > lastClose))
            throw RemoteError("Resposta incompleta do servidor");
        throw RemoteError("Resposta do servidor n\xE3o \xE9 XML v\xE1lido (" +
                          std::string(parsed.description()) + ", posi\xE7\xE3o " +
                          std::to_string(parsed.offset) + ")");
    }
    const pugi::xml_node envelope = document.document_element();
    // Both the root and Body are matched by local name, so any namespace prefix is accepted.
    if (LocalName(envelope) == "Envelope") {
        for (const pugi::xml_node child : envelope.children()) {
            if (child.type() == pugi::node_element && LocalName(child) == "Body") return child;
        }
    }
    throw RemoteError("Resposta do servidor n\xE3o \xE9 um envelope SOAP");
}

// Skips text and comments. When there is no element child, it returns an empty node, which tests
// false.
pugi::xml_node FirstElement(pugi::xml_node parent) {
    for (const pugi::xml_node child : parent.children()) {
        if (child.type() == pugi::node_element) return child;
    }
    return {};
}

pugi::xml_node ChildByLocalName(pugi::xml_node parent, std::string_view name) {
    for (const pugi::xml_node child : parent.children()) {
        if (child.type() == pugi::node_element && LocalName(child) == name) return child;
    }
    return {};
}

// Returns nothing when Body has no Fault. A blank faultstring falls back to the faultcode in
// parentheses, and when both are blank a generic message is used.
std::optional<std::string> FaultText(pugi::xml_node body) {
    const pugi::xml_node fault = ChildByLocalName(body, "Fault");
    if (!fault) return std::nullopt;
    const std::string text = Utf8ToCp1252(TrimText(ChildByLocalName(fault, "faultstring").child_value()));
    if (!text.empty()) return text;
    const std::string code = Utf8ToCp1252(TrimText(ChildByLocalName(fault, "faultcode").child_value()));
    return code.empty() ? "O servidor recusou a chamada" : "O servidor recusou a chamada (" + code + ")";
}

// The result record of `operation` in the answer, after the checks every reader shares.
pugi::xml_node ResultRecord(pugi::xml_document& document, std::string& text, std::string_view operation) {
    const pugi::xml_node body = ParseBody(document, text);
    // Faults are checked before the response element is looked up, so the server's own fault text
    // is reported rather than a missing-element message.
    if (std::optional<std::string> fault = FaultText(body)) throw RemoteError(std::move(*fault));
    // For example, "ConsumidorEfetuarLogin" is looked for as "ConsumidorEfetuarLoginResponse".
    const std::string responseName = std::string(operation) + "Response";
    const pugi::xml_node response = ChildByLocalName(body, responseName);
    if (!response) throw RemoteError("Resposta do servidor sem o elemento " + responseName);
    const pugi::xml_node record = FirstElement(response);
    if (!record) throw RemoteError("Resposta do servidor sem o resultado de " + std::string(operation));
    return record;
}

} // namespace

std::string BuildSoapRequest(std::string_view ns, std::string_view operation,
                             std::span<const SoapParam> params) {
    std::string out;
    // The reservation is only a guess. It allows 400 bytes of fixed markup, the operation name
    // twice, and for each parameter its name twice, 4/3 of its text (base64 growth) and 16 bytes
    // of brackets and indent. A parameter "NS" with 30 bytes of text adds 4 + 40 + 16 = 60.
    std::size_t estimate = 400 + ns.size() + 2 * operation.size();
    for (const SoapParam& param : params)
        estimate += 2 * param.name.size() + param.text.size() * 4 / 3 + 16;
    out.reserve(estimate);
    out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"\n"
           "               xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
           "               xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
           "  <soap:Body>\n"
           "    <";
    // The operation and parameter names go in as given, with no conversion or escaping, so they
    // must already be valid XML names.
    out.append(operation).append(" xmlns=\"");
    AppendXmlText(out, Cp1252ToUtf8(ns));
    out += "\">\n";
    for (const SoapParam& param : params) {
        out.append("      <").append(param.name).append(">");
        AppendValue(out, param);
        out.append("</").append(param.name).append(">\n");
    }
    out.append("    </").append(operation).append(">\n");
    out += "  </soap:Body>\n"
           "</soap:Envelope>";
    return out;
}

ClasseResultado ReadClasseResultado(std::string body, std::string_view operation) {
    // The body is taken by value so the in-place parse owns its buffer, and the document stays in
    // this frame until the record is read.
    pugi::xml_document document;
    return ReadResultado(ResultRecord(document, body, operation));
}

ClasseCliente ReadClasseCliente(std::string body, std::string_view operation) {
    pugi::xml_document document;
    return ReadCliente(ResultRecord(document, body, operation));
}

std::optional<std::string> SoapFaultText(std::string body) {
    pugi::xml_document document;
    // Any parse or envelope failure becomes "nothing", so only a body that really is a Fault
    // yields text.
    try {
        return FaultText(ParseBody(document, body));
    } catch (const RemoteError&) {
        return std::nullopt;
    }
}

} // namespace orvalis
