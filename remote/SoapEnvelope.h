#pragma once

#include "core/DateTime.h"
#include "remote/Records.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvalis {

// One parameter of an operation, in the form it travels. The views must outlive the request build.
struct SoapParam {
    enum class Kind { Text, Int, Boolean, DateTime, Bytes };

    std::string_view name{};
    Kind kind = Kind::Text;
    std::string_view text{}; // Text: Windows-1252; Bytes: raw bytes
    int number = 0;
    bool flag = false;
    DateTime when{};
};

inline SoapParam TextParam(std::string_view name, std::string_view cp1252) {
    return {.name = name, .kind = SoapParam::Kind::Text, .text = cp1252};
}
inline SoapParam IntParam(std::string_view name, int value) {
    return {.name = name, .kind = SoapParam::Kind::Int, .number = value};
}
inline SoapParam BooleanParam(std::string_view name, bool value) {
    return {.name = name, .kind = SoapParam::Kind::Boolean, .flag = value};
}
inline SoapParam DateTimeParam(std::string_view name, DateTime value) {
    return {.name = name, .kind = SoapParam::Kind::DateTime, .when = value};
}
inline SoapParam BytesParam(std::string_view name, std::string_view bytes) {
    return {.name = name, .kind = SoapParam::Kind::Bytes, .text = bytes};
}

// The UTF-8 request envelope of `operation`: its element in the service namespace `ns` (the default
// namespace there), the parameters as its child elements in the order given.
std::string BuildSoapRequest(std::string_view ns, std::string_view operation,
                             std::span<const SoapParam> params);

// The readers of an answer take its body over and parse it in place. Each throws RemoteError for a
// SOAP fault (with its faultstring), a body that is not complete XML, and a body without the
// `<operation>Response` element or its record. The record is the first element inside the response
// element, whatever its name; its fields are matched by local name, unknown ones skipped, absent ones
// read as empty, 0 or none.
ClasseResultado ReadClasseResultado(std::string body, std::string_view operation);
ClasseCliente ReadClasseCliente(std::string body, std::string_view operation);

// The faultstring (Windows-1252) when the body is a SOAP fault; nothing for any other body.
std::optional<std::string> SoapFaultText(std::string body);

} // namespace orvalis
