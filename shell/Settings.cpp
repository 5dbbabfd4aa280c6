#include "shell/Settings.h"

#include "core/Cp1252.h"
#include "core/FileIo.h"

#include <SimpleIni.h>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <vector>

namespace orvalis {

namespace {

constexpr std::string_view kFileName = "Orvalis.ini";

// Values of several lines are kept between "<<<TAG" and a line "TAG", which files written before
// never hold; every other value stays on its key's line as it always was.
CSimpleIniA NewIni() {
    return CSimpleIniA(false, false, true);
}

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

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// True when the value would not come back from its key's line as it is: a line break, blanks that
// reading trims, or the start of a block of lines.
bool NeedsBlock(std::string_view value) {
    return value.find_first_of("\r\n") != std::string_view::npos ||
           (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back()))) || value.starts_with("<<<");
}

// The value as a block "<<<TAG", its lines, "TAG", with a tag that none of its lines spells.
std::string Block(std::string_view value) {
    std::string tag = "END_OF_TEXT";
    const auto spelled = [&value](const std::string& candidate) {
        for (std::size_t start = 0; start <= value.size();) {
            std::size_t end = value.find_first_of("\r\n", start);
            if (end == std::string_view::npos) end = value.size();
            std::string_view line = value.substr(start, end - start);
            while (!line.empty() && IsBlank(line.back()))
                line.remove_suffix(1);
            if (SameText1252(std::string(line), candidate))
                return true; // the reader ends a block without case
            start = end + (value.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        }
        return false;
    };
    for (int n = 1; spelled(tag); ++n)
        tag = "END_OF_TEXT" + std::to_string(n);
    std::string out = "<<<" + tag + "\n";
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') continue; // one break
        out.push_back(value[i] == '\r' ? '\n' : value[i]);
    }
    return out + "\n" + tag;
}

// A prefix that stands nowhere in `text`: hand-edited names and values may hold any bytes.
std::string UnusedMarkerPrefix(const std::string& text) {
    std::string prefix = "\x01#";
    for (int n = 0; text.find(prefix) != std::string::npos; ++n)
        prefix = "\x01#" + std::to_string(n) + "#";
    return prefix;
}

// The file's text. Values that need a block stand in SimpleIni as markers that nothing else in the
// file spells, and are written as blocks afterwards: SimpleIni's own blocks end at a fixed tag that a
// value may spell.
std::string Saved(CSimpleIniA& ini) {
    std::string plain;
    ini.Save(plain);
    const std::string prefix = UnusedMarkerPrefix(plain);
    std::vector<std::string> blocks;
    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    for (const auto& section : sections) {
        CSimpleIniA::TNamesDepend keys;
        ini.GetAllKeys(section.pItem, keys);
        for (const auto& key : keys) {
            const std::string value = ini.GetValue(section.pItem, key.pItem, "");
            if (!NeedsBlock(value)) continue;
            ini.SetValue(section.pItem, key.pItem, (prefix + std::to_string(blocks.size()) + "\x01").c_str());
            blocks.push_back(Block(value));
        }
    }
    std::string out;
    ini.Save(out);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::string marker = prefix + std::to_string(i) + "\x01";
        out.replace(out.find(marker), marker.size(), blocks[i]);
    }
    // A name that begins with a byte-order mark, first in the file, would lose it on reading and start
    // reading as something else.
    if (out.starts_with("\xEF\xBB\xBF")) out.insert(0, "\n");
    return out;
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
    CSimpleIniA ini = NewIni();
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
    CSimpleIniA ini = NewIni();
    Load(path, ini);
    ini.SetValue(std::string(section).c_str(), std::string(key).c_str(), std::string(value).c_str());
    // It may hold the SMS gateway's key: for its owner alone.
    WriteFileAtomically(path, Saved(ini), true);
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

std::size_t ReadAnswerLimit(const std::string& path) {
    constexpr int kDefaultMegabytes = 1024;
    const int megabytes = ReadSetting(path, "Servidor", "LimiteRespostaMB", kDefaultMegabytes);
    return static_cast<std::size_t>(megabytes > 0 ? megabytes : kDefaultMegabytes) << 20;
}

} // namespace orvalis
