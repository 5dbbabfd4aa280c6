/*
 * Fills the record structs from the elements of a parsed answer. Each record type has a table that
 * pairs an element's local name with the member it fills. The member's type, held in a variant,
 * chooses the reader that converts the element's text. ReadRecord walks the child elements, skips
 * non-elements, nil elements and unknown names, and dispatches through std::visit. Bad values
 * throw RemoteError naming the field, while absent fields keep their defaults. The nested list of
 * users reuses the same machinery through ReadUsuarios and ReadUsuario.
 */
#include "remote/SoapRecords.h"

#include "core/ConversionError.h"
#include "core/Cp1252.h"
#include "core/Text.h"
#include "remote/Base64.h"
#include "remote/RemoteError.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orvalis {
namespace {

// The character data of an element: as a rule one piece, read in place; pieces split by comments or
// CDATA sections are joined into `joined`.
std::string_view ElementText(pugi::xml_node element, std::string& joined) {
    // Counts the text and CDATA children first. With zero or one piece, the view points straight
    // into the document. For "ab<!--x-->cd", the two pieces are joined into "abcd". `joined` is
    // shared across fields, so a joined view lasts only until the next call.
    pugi::xml_node only;
    int pieces = 0;
    for (const pugi::xml_node child : element.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            only = child;
            ++pieces;
        }
    }
    if (pieces <= 1) return only.value();
    joined.clear();
    for (const pugi::xml_node child : element.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) joined += child.value();
    }
    return joined;
}

// Matches "nil" under any prefix, such as xsi:nil. The first such attribute decides, and only
// "true" or "1" count as nil.
bool IsNil(pugi::xml_node element) {
    for (const pugi::xml_attribute attribute : element.attributes()) {
        const std::string_view name = attribute.name();
        if (name == "nil" || name.ends_with(":nil"))
            return std::string_view(attribute.value()) == "true" ||
                   std::string_view(attribute.value()) == "1";
    }
    return false;
}

[[noreturn]] void ThrowBadValue(std::string_view field, std::string_view text) {
    // Shows at most 40 bytes of the value, converted to Windows-1252, and appends "..." when the
    // value was longer.
    constexpr std::size_t kShown = 40;
    std::string shown = Utf8ToCp1252(text.substr(0, kShown));
    if (text.size() > kShown) shown += "...";
    throw RemoteError("Valor inv\xE1lido em " + std::string(field) + " na resposta do servidor: '" + shown +
                      "'");
}

// Text that is not UTF-8 would convert to nothing, and a whole answer would pass for an empty one.
std::string ReadText(std::string_view field, std::string_view text) {
    std::string cp1252;
    // A conversion failure throws instead of returning the empty string.
    if (!Utf8ToCp1252(text, cp1252))
        throw RemoteError("Texto UTF-8 inv\xE1lido em " + std::string(field) + " na resposta do servidor");
    return cp1252;
}

int ReadInt(std::string_view field, std::string_view text) {
    const std::string_view value = TrimText(text);
    // Blank or whitespace-only text reads as 0. A ConversionError becomes a RemoteError that names
    // the field.
    if (value.empty()) return 0;
    try {
        return ToInteger(value);
    } catch (const ConversionError&) {
        ThrowBadValue(field, text);
    }
}

double ReadDouble(std::string_view field, std::string_view text) {
    std::string_view value = TrimText(text);
    if (value.empty()) return 0;
    // from_chars rejects a leading '+', so it is dropped. The whole trimmed text must be consumed,
    // so "1.5x" throws.
    if (value.front() == '+') value.remove_prefix(1);
    double number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size()) ThrowBadValue(field, text);
    return number;
}

bool ReadBoolean(std::string_view field, std::string_view text) {
    const std::string_view value = TrimText(text);
    // Blank text counts as false. Anything other than 0, 1, true or false throws.
    if (value.empty() || value == "0" || SameText1252(value, "false")) return false;
    if (value == "1" || SameText1252(value, "true")) return true;
    ThrowBadValue(field, text);
}

// Exactly `count` decimal digits at `at`, moved past them.
bool TakeDigits(std::string_view text, std::size_t& at, std::size_t count, int& value) {
    // Fails when fewer than `count` characters remain. On a non-digit it returns false with `at`
    // moved part way, which is harmless because every caller abandons the parse on false.
    if (text.size() - at < count) return false;
    value = 0;
    for (std::size_t end = at + count; at < end; ++at) {
        if (text[at] < '0' || text[at] > '9') return false;
        value = value * 10 + (text[at] - '0');
    }
    return true;
}

bool Take(std::string_view text, std::size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

// yyyy-mm-dd, optionally followed by Thh:mm:ss, a fraction and a zone (Z or +hh:mm / -hh:mm).
std::optional<DateTime> ParseXsdDateTime(std::string_view text) {
    // A bare date such as "2024-03-05" is accepted and returned before any time is read.
    std::size_t at = 0;
    int year = 0, month = 0, day = 0;
    if (!TakeDigits(text, at, 4, year) || !Take(text, at, '-') || !TakeDigits(text, at, 2, month) ||
        !Take(text, at, '-') || !TakeDigits(text, at, 2, day))
        return std::nullopt;
    DateTime date;
    if (!TryEncodeDate(year, month, day, date)) return std::nullopt;
    if (at == text.size()) return date;

    int hour = 0, minute = 0, second = 0, millisecond = 0;
    if (!Take(text, at, 'T') || !TakeDigits(text, at, 2, hour) || !Take(text, at, ':') ||
        !TakeDigits(text, at, 2, minute) || !Take(text, at, ':') || !TakeDigits(text, at, 2, second))
        return std::nullopt;
    if (Take(text, at, '.')) {
        // Digit weights are 100, 10, 1 and then 0, so only three fraction digits count. ".5" gives
        // 500 ms and ".123456" gives 123. A '.' with no digits fails.
        int scale = 100;
        const std::size_t first = at;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10)
            millisecond += (text[at] - '0') * scale;
        if (at == first) return std::nullopt;
    }
    // The zone is only checked for form. Its offset is never applied, so the time is kept as
    // written.
    if (!Take(text, at, 'Z') && at < text.size()) {
        int zoneHour = 0, zoneMinute = 0;
        if ((!Take(text, at, '+') && !Take(text, at, '-')) || !TakeDigits(text, at, 2, zoneHour) ||
            !Take(text, at, ':') || !TakeDigits(text, at, 2, zoneMinute))
            return std::nullopt;
    }
    DateTime time;
    // Trailing characters are rejected, and TryEncodeTime checks the ranges of hour, minute,
    // second and millisecond.
    if (at != text.size() || !TryEncodeTime(hour, minute, second, millisecond, time)) return std::nullopt;
    return CombineDateTime(date, time);
}

DateTime ReadDateTime(std::string_view field, std::string_view text) {
    const std::string_view value = TrimText(text);
    // Blank text reads as the default DateTime.
    if (value.empty()) return DateTime();
    const std::optional<DateTime> parsed = ParseXsdDateTime(value);
    if (!parsed) ThrowBadValue(field, text);
    return *parsed;
}

// The member a field element fills, by its type on the wire.
template <class Record> struct Base64Member { std::string Record::*member; };
template <class Record> struct UsuariosMember { std::optional<std::vector<ClasseUsuario>> Record::*member; };
template <class Record>
using Member = std::variant<std::string Record::*, int Record::*, bool Record::*, double Record::*,
                            DateTime Record::*, Base64Member<Record>, UsuariosMember<Record>>;

template <class Record> struct Field {
    std::string_view name;
    Member<Record> member;
};

// Combines the lambdas into one overload set for std::visit.
template <class... Lambdas> struct Overloaded : Lambdas... { using Lambdas::operator()...; };
// Spelled out for compilers without aggregate deduction (clang before 17).
template <class... Lambdas> Overloaded(Lambdas...) -> Overloaded<Lambdas...>;

std::vector<ClasseUsuario> ReadUsuarios(pugi::xml_node list) {
    std::vector<ClasseUsuario> items;
    // Each non-nil child element becomes a user whatever its name, and other node kinds are
    // skipped.
    for (const pugi::xml_node item : list.children()) {
        if (item.type() == pugi::node_element && !IsNil(item)) items.push_back(ReadUsuario(item));
    }
    return items;
}

template <class Record, std::size_t N>
Record ReadRecord(pugi::xml_node element, const std::array<Field<Record>, N>& fields) {
    // Each child does a linear lookup in the table by exact local name. A repeated element
    // overwrites the earlier value.
    Record record;
    std::string joined;
    for (const pugi::xml_node child : element.children()) {
        if (child.type() != pugi::node_element || IsNil(child)) continue;
        const std::string_view name = LocalName(child);
        const auto field =
            std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.name == name; });
        if (field == fields.end()) continue;
        std::visit(
            Overloaded{
                [&](std::string Record::*m) { record.*m = ReadText(name, ElementText(child, joined)); },
                [&](int Record::*m) { record.*m = ReadInt(name, ElementText(child, joined)); },
                [&](bool Record::*m) { record.*m = ReadBoolean(name, ElementText(child, joined)); },
                [&](double Record::*m) { record.*m = ReadDouble(name, ElementText(child, joined)); },
                [&](DateTime Record::*m) { record.*m = ReadDateTime(name, ElementText(child, joined)); },
                [&](Base64Member<Record> m) {
                    std::optional<std::string> bytes = DecodeBase64(ElementText(child, joined));
                    // Invalid base64 throws and shows the undecoded text.
                    if (!bytes) ThrowBadValue(name, ElementText(child, joined));
                    record.*m.member = std::move(*bytes);
                },
                [&](UsuariosMember<Record> m) { record.*m.member = ReadUsuarios(child); },
            },
            field->member);
    }
    return record;
}

using R = ClasseResultado;
// Each member's type in these tables decides how its element is read. ResultadoByteArray is read
// as base64.
const std::array<Field<R>, 4> kResultadoFields = {{
    {"Status", &R::Status},
    {"TipoResultado", &R::TipoResultado},
    {"Resultado", &R::Resultado},
    {"ResultadoByteArray", Base64Member<R>{&R::ResultadoByteArray}},
}};

using U = ClasseUsuario;
const std::array<Field<U>, 11> kUsuarioFields = {{
    {"Codigo", &U::Codigo},
    {"Nome", &U::Nome},
    {"Sexo", &U::Sexo},
    {"PermissoesSanvira", &U::PermissoesSanvira},
    {"PermissoesClinivox", &U::PermissoesClinivox},
    {"Administrador", &U::Administrador},
    {"Medico", &U::Medico},
    {"CodMedico", &U::CodMedico},
    {"Especialidade", &U::Especialidade},
    {"CodEspecialidade", &U::CodEspecialidade},
    {"CRM", &U::CRM},
}};

using C = ClasseCliente;
const std::array<Field<C>, 34> kClienteFields = {{
    {"NS", &C::NS},
    {"NomeCliente", &C::NomeCliente},
    {"Endereco", &C::Endereco},
    {"CEP", &C::CEP},
    {"NomeZUQ", &C::NomeZUQ},
    {"Fone1", &C::Fone1},
    {"Fone2", &C::Fone2},
    {"Email", &C::Email},
    {"GeoLocalizacao", &C::GeoLocalizacao},
    {"Status", &C::Status},
    {"TipoCliente", &C::TipoCliente},
    {"TipoTarvik", &C::TipoTarvik},
    {"ListaUsuarios", &C::ListaUsuarios},
    {"DataHoraUltimoAcessoUsuario", &C::DataHoraUltimoAcessoUsuario},
    {"DataHoraUltimoAcessoConsumidor", &C::DataHoraUltimoAcessoConsumidor},
    {"DataHoraUltimaTarefa", &C::DataHoraUltimaTarefa},
    {"DataHoraUltimoProcessamento", &C::DataHoraUltimoProcessamento},
    {"TotalTarefasRecebidas", &C::TotalTarefasRecebidas},
    {"TotalTarefasProcessadas", &C::TotalTarefasProcessadas},
    {"MaiorTempoProcessamentoTarefa", &C::MaiorTempoProcessamentoTarefa},
    {"VersaoTarvik", &C::VersaoTarvik},
    {"DataHora1oAcessoTarvik", &C::DataHora1oAcessoTarvik},
    {"DataHora1oAcessoConsumidor", &C::DataHora1oAcessoConsumidor},
    {"InfoCliente", &C::InfoCliente},
    {"StatusRetorno", &C::StatusRetorno},
    {"MsgRetorno", &C::MsgRetorno},
    {"TipoUsuarioAtual", &C::TipoUsuarioAtual},
    {"PermissoesUsuarioAtual", &C::PermissoesUsuarioAtual},
    {"Cidade", &C::Cidade},
    {"UF", &C::UF},
    {"MedicosList", UsuariosMember<C>{&C::MedicosList}},
    {"ListaAgendasConfig", &C::ListaAgendasConfig},
    {"CodCliente", &C::CodCliente},
    {"CodRevenda", &C::CodRevenda},
}};

} // namespace

// Everything up to and including the first colon is dropped: "soap:Body" gives "Body", and "Body"
// is unchanged.
std::string_view LocalName(pugi::xml_node node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

ClasseResultado ReadResultado(pugi::xml_node record) {
    return ReadRecord(record, kResultadoFields);
}

ClasseUsuario ReadUsuario(pugi::xml_node record) {
    return ReadRecord(record, kUsuarioFields);
}

ClasseCliente ReadCliente(pugi::xml_node record) {
    return ReadRecord(record, kClienteFields);
}

} // namespace orvalis
