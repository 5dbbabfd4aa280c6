#pragma once

#include <map>
#include <string>
#include <string_view>

namespace orvalis::demo {

// A request the service cannot take: answered with HTTP 500 and a SOAP fault. Texts are UTF-8.
struct SoapFault {
    std::string code; // "soap:Client" or "soap:Server"
    std::string text;
};

// The operation of a request and its parameters by local name (text as sent, UTF-8).
struct SoapCall {
    std::string operation;
    std::string ns; // the namespace of the operation element
    std::map<std::string, std::string, std::less<>> params;

    // Throw SoapFault (soap:Client) when the parameter is absent or not of its type.
    const std::string& text(std::string_view name) const;
    int integer(std::string_view name) const;
};

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Parses a request envelope; throws SoapFault for anything that is not one, and for a text that is no
// UTF-8 (which is named, never echoed).
SoapCall ParseSoapCall(std::string_view body);

// <name>text</name>
void AppendElement(std::string& out, std::string_view name, std::string_view utf8);

// The answer envelope of `operation`: <operation>Response around <operation>Result holding `fields`.
std::string SoapAnswer(std::string_view ns, std::string_view operation, std::string_view fields);
std::string SoapFaultAnswer(const SoapFault& fault);

} // namespace orvalis::demo
