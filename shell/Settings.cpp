#include "shell/Settings.h"

#include "core/Cp1252.h"
#include "core/FileIo.h"

#include <SimpleIni.h>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace orvalis {

namespace {

constexpr std::string_view kFileName = "Orvalis.ini";

// The file's content as SimpleIni reads it: bytes kept as they are (Windows-1252), names without case.
void Load(const std::string& path, CSimpleIniA& ini) {
    std::string bytes;
    try {
        bytes = ReadFileBytes(path);
    } catch (const std::system_error&) {
        return; // a missing or unreadable file reads as empty: the defaults apply
    }
    ini.LoadData(bytes.data(), bytes.size());
}

std::string Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return std::string(s);
}

} // namespace

std::string SettingsPath(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (SameText1252(entry.path().filename().string(), kFileName))
            return folder + entry.path().filename().string();
    return folder + std::string(kFileName);
}

std::string ReadSetting(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view defaultValue) {
    CSimpleIniA ini(false, false, false);
    Load(path, ini);
    const char* value = ini.GetValue(std::string(section).c_str(), std::string(key).c_str(), nullptr);
    return value ? std::string(value) : std::string(defaultValue);
}

int ReadSetting(const std::string& path, std::string_view section, std::string_view key, int defaultValue) {
    const std::string text = Trimmed(ReadSetting(path, section, key, ""));
    int value = 0;
    const char* begin = text.data() + (!text.empty() && text.front() == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
    return text.empty() || ec != std::errc() || end != text.data() + text.size() ? defaultValue : value;
}

void WriteSetting(const std::string& path, std::string_view section, std::string_view key,
                  std::string_view value) {
    CSimpleIniA ini(false, false, false);
    Load(path, ini);
    ini.SetValue(std::string(section).c_str(), std::string(key).c_str(), std::string(value).c_str());
    std::string out;
    ini.Save(out);
    WriteFileAtomically(path, out);
}

void WriteSetting(const std::string& path, std::string_view section, std::string_view key, int value) {
    WriteSetting(path, section, key, std::to_string(value));
}

RelayEndpoint ReadRelayEndpoint(const std::string& path) {
    RelayEndpoint endpoint;
    endpoint.url = ReadSetting(path, "Servidor", "URLRelay", endpoint.url);
    endpoint.ns = ReadSetting(path, "Servidor", "NamespaceRelay", endpoint.ns);
    return endpoint;
}

} // namespace orvalis
