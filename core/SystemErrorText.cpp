/*
 * Turns error codes into text for the user. Codes whose generic errno meaning appears in a fixed
 * table get a Portuguese Windows-1252 message, and all others fall back to the library's own
 * message, passed through Utf8ToCp1252. On Windows, system-category codes are first mapped to a
 * generic errc when GenericOfWindowsError gives one. PortugueseCategory sends its messages back
 * through SystemErrorText, so errors raised in that category read the same as the generic ones.
 */
#include "core/SystemErrorText.h"

#include "core/Cp1252.h"
#ifdef _WIN32
#include "core/WindowsErrors.h"
#endif

#include <cerrno>
#include <utility>

namespace orvalis {

namespace {

const char* Portuguese(int generic) {
    static const std::pair<std::errc, const char*> kTexts[] = {
        {std::errc::no_space_on_device, "N\xE3o h\xE1 espa\xE7o livre no dispositivo"},
        {std::errc::permission_denied, "Permiss\xE3o negada"},
        {std::errc::operation_not_permitted, "Opera\xE7\xE3o n\xE3o permitida"},
        {std::errc::no_such_file_or_directory, "Arquivo ou pasta inexistente"},
        {std::errc::is_a_directory, "\xC9 uma pasta"},
        {std::errc::not_a_directory, "N\xE3o \xE9 uma pasta"},
        {std::errc::read_only_file_system, "Sistema de arquivos somente para leitura"},
        {std::errc::io_error, "Erro de entrada e sa\xED"
                              "da no dispositivo"},
        {std::errc::file_exists, "O arquivo j\xE1 existe"},
        {std::errc::too_many_files_open, "Arquivos abertos demais"},
        {std::errc::too_many_files_open_in_system, "Arquivos abertos demais no sistema"},
        {std::errc::filename_too_long, "Nome de arquivo longo demais"},
        {std::errc::file_too_large, "Arquivo grande demais"},
        {std::errc::device_or_resource_busy, "Dispositivo ou recurso ocupado"},
        {std::errc::cross_device_link, "Arquivo em outro dispositivo"},
        {std::errc::too_many_symbolic_link_levels, "Liga\xE7\xF5"
                                                   "es simb\xF3licas demais"},
        {std::errc::not_enough_memory, "Mem\xF3ria insuficiente"},
        {std::errc::invalid_argument, "Argumento inv\xE1lido"},
        {std::errc::connection_refused, "Conex\xE3o recusada"},
        {std::errc::connection_reset, "Conex\xE3o reiniciada pelo outro lado"},
        {std::errc::connection_aborted, "Conex\xE3o interrompida"},
        {std::errc::timed_out, "Tempo esgotado na conex\xE3o"},
        {std::errc::host_unreachable, "Servidor fora de alcance"},
        {std::errc::network_unreachable, "Rede fora de alcance"},
        {std::errc::network_down, "Rede desligada"},
        {std::errc::address_not_available, "Endere\xE7o indispon\xEDvel"},
        {std::errc::broken_pipe, "Conex\xE3o encerrada pelo outro lado"},
    };
    // A linear search; nullptr means there is no Portuguese text, and the caller then uses the
    // system's message.
    for (const auto& [errc, text] : kTexts)
        if (static_cast<int>(errc) == generic) return text;
#ifdef EDQUOT
    if (generic == EDQUOT) return "Cota de disco excedida";
#endif
    return nullptr;
}

class PortugueseCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "orvalis"; }
    std::string message(int ev) const override {
        // The value is read as an errno value, so the text matches that of the generic code with
        // the same number.
        return SystemErrorText(std::error_code(ev, std::generic_category()));
    }
    std::error_condition default_error_condition(int ev) const noexcept override {
        // Mapping to the generic category lets an error in this category compare equal to the
        // matching std::errc.
        return std::error_condition(ev, std::generic_category());
    }
};

} // namespace

std::string SystemErrorText(std::error_code code) {
#ifdef _WIN32
    if (code.category() == std::system_category())
        if (const std::optional<std::errc> generic = GenericOfWindowsError(code.value()))
            code = std::make_error_code(*generic);
#endif
    // The portable errno form, where the library knows one, so a system-category code with an
    // errno equivalent also finds its Portuguese text.
    const std::error_condition condition = code.default_error_condition();
    if (condition.category() == std::generic_category())
        if (const char* text = Portuguese(condition.value())) return text;
    return Utf8ToCp1252(code.message());
}

const std::error_category& PortugueseErrorCategory() {
    // A single instance, since error categories compare by address.
    static const PortugueseCategory category;
    return category;
}

} // namespace orvalis
