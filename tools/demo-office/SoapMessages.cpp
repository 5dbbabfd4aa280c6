/*
 * Reads SOAP 1.1 requests and writes their responses. ParseSoapCall parses a body with pugixml,
 * finds Envelope/Body and the first element inside it, and flattens that operation's child
 * elements into a name-to-text SoapCall. Any malformed or non-UTF-8 input raises a SoapFault.
 * SoapCall::text and integer later read parameters from that map. SoapAnswer wraps result fields
 * that are already built into an envelope, and SoapFaultAnswer turns a SoapFault into a soap:Fault
 * body. Both use the same envelope start and end.
 */
#include "SoapMessages.h"

#include "remote/XmlText.h"

#include <charconv>
#include <cstdint>
#include <pugixml.hpp>

namespace orvalis::demo {
namespace {

// Drops any prefix before the first colon, so "soap:Body" becomes "Body".
std::string_view LocalName(const pugi::xml_node node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Returns the first element child, or the first one with that local name, or a null node if none
// matches. An empty localName matches any element.
pugi::xml_node FirstElement(const pugi::xml_node parent, std::string_view localName = {}) {
    for (const pugi::xml_node child : parent.children())
        if (child.type() == pugi::node_element && (localName.empty() || LocalName(child) == localName))
            return child;
    return {};
}

// The namespace URI in scope for an element's prefix (or the default namespace).
std::string NamespaceOf(pugi::xml_node element) {
    const std::string_view name = element.name();
    const std::size_t colon = name.find(':');
    const std::string attribute =
        colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
    for (pugi::xml_node at = element; at; at = at.parent())
        if (const pugi::xml_attribute declared = at.attribute(attribute.c_str())) return declared.value();
    return {};
}

std::string Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    // For example, "  42\n" becomes "42".
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

} // namespace

// Lead bytes 0x80-0xC1 and 0xF5-0xFF are rejected, which covers stray continuation bytes and leads
// that could only start overlong or out-of-range forms.
bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t lowest = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            lowest = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            lowest = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            lowest = 0x10000;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        // 0x7F >> length keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        std::uint32_t code = c & (0x7Fu >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), surrogates, and anything
        // above U+10FFFF.
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// The reference points into params, so it stays valid only as long as the SoapCall does.
const std::string& SoapCall::text(std::string_view name) const {
    const auto found = params.find(name);
    if (found == params.end()) throw SoapFault{"soap:Client", "Parâmetro ausente: " + std::string(name)};
    return found->second;
}

// Accepts surrounding whitespace and an optional leading '+', which from_chars itself would
// reject. " +12 " gives 12, while "12a", "+", an empty value and out-of-range numbers raise a
// client fault.
int SoapCall::integer(std::string_view name) const {
    const std::string value = Trim(text(name));
    int number = 0;
    const char* begin = value.data() + (value.starts_with('+') ? 1 : 0);
    const auto [end, error] = std::from_chars(begin, value.data() + value.size(), number);
    if (value.empty() || error != std::errc() || end != value.data() + value.size())
        throw SoapFault{"soap:Client",
                        "Parâmetro inválido: " + std::string(name) + " deve ser um número inteiro"};
    return number;
}

SoapCall ParseSoapCall(std::string_view body) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(body.data(), body.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        throw SoapFault{"soap:Client", std::string("Requisição não é XML válido: ") + parsed.description() +
                                           " (posição " + std::to_string(parsed.offset) + ")"};
    const pugi::xml_node envelope = document.document_element();
    const pugi::xml_node soapBody =
        LocalName(envelope) == "Envelope" ? FirstElement(envelope, "Body") : pugi::xml_node();
    if (!soapBody) throw SoapFault{"soap:Client", "Requisição não é um envelope SOAP"};
    // The first element inside Body is the operation. Any later siblings are ignored.
    const pugi::xml_node operation = FirstElement(soapBody);
    if (!operation) throw SoapFault{"soap:Client", "Requisição sem operação"};

    SoapCall call{std::string(LocalName(operation)), NamespaceOf(operation), {}};
    // Names and values are all checked before they enter the call, so whatever later reads the
    // call receives valid UTF-8.
    if (!IsValidUtf8(call.operation) || !IsValidUtf8(call.ns))
        throw SoapFault{"soap:Client", "Requisição com nome de operação ou namespace que não é UTF-8 válido"};
    for (const pugi::xml_node parameter : operation.children()) {
        if (parameter.type() != pugi::node_element) continue;
        std::string value;
        // Text and CDATA pieces are joined without trimming, and other node kinds are skipped. A
        // nested element rejects the whole request, so parameters must hold plain text.
        for (const pugi::xml_node piece : parameter.children())
            if (piece.type() == pugi::node_pcdata || piece.type() == pugi::node_cdata)
                value += piece.value();
            else if (piece.type() == pugi::node_element)
                throw SoapFault{"soap:Client", "Parâmetro inválido: " + std::string(LocalName(parameter))};
        const std::string_view name = LocalName(parameter);
        if (!IsValidUtf8(name))
            throw SoapFault{"soap:Client", "Requisição com nome de parâmetro que não é UTF-8 válido"};
        if (!IsValidUtf8(value))
            throw SoapFault{"soap:Client", "Texto UTF-8 inválido no parâmetro " + std::string(name)};
        call.params.emplace(std::string(name), std::move(value));
    }
    return call;
}

// name is written raw, and only the content is escaped.
void AppendElement(std::string& out, std::string_view name, std::string_view utf8) {
    out.append("<").append(name).append(">");
    AppendXmlText(out, utf8);
    out.append("</").append(name).append(">");
}

namespace {

constexpr std::string_view kEnvelopeStart =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>";
constexpr std::string_view kEnvelopeEnd = "</soap:Body></soap:Envelope>";

} // namespace

// fields is inserted verbatim, so it must already be valid, escaped XML. For operation "X" the
// result reads <XResponse xmlns="ns"><XResult>fields</XResult></XResponse> inside the envelope.
std::string SoapAnswer(std::string_view ns, std::string_view operation, std::string_view fields) {
    std::string out;
    out.reserve(fields.size() + 2 * operation.size() + 400);
    out += kEnvelopeStart;
    out.append("<").append(operation).append("Response xmlns=\"");
    AppendXmlText(out, ns);
    out.append("\"><").append(operation).append("Result>");
    out += fields;
    out.append("</").append(operation).append("Result></").append(operation).append("Response>");
    out += kEnvelopeEnd;
    return out;
}

// The fault code and text are both escaped through AppendElement.
std::string SoapFaultAnswer(const SoapFault& fault) {
    std::string out(kEnvelopeStart);
    out += "<soap:Fault>";
    AppendElement(out, "faultcode", fault.code);
    AppendElement(out, "faultstring", fault.text);
    out += "</soap:Fault>";
    out += kEnvelopeEnd;
    return out;
}

} // namespace orvalis::demo
