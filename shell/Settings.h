#pragma once

#include "remote/RelayEndpoint.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace orvalis {

// The settings file Orvalis.ini: sections in brackets and key=value lines, Windows-1252, sections and
// keys matched without letter case. Each call opens the file, reads or writes one key and closes it,
// so a written value is in the file when the call returns.

// The settings file of a folder: an existing file whose name is "Orvalis.ini" in any letter case, or
// that name. `folder` ends with "/".
std::string SettingsPath(const std::string& folder);

// The value stored under the key, or the default when the file, the section or the key is missing.
std::string ReadSetting(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view defaultValue);
// The integer stored under the key; the default also when the value is no integer.
int ReadSetting(const std::string& path, std::string_view section, std::string_view key, int defaultValue);

// Stores one value, replacing the file atomically. Throws std::system_error when the file cannot be
// written; the file is then as it was.
void WriteSetting(const std::string& path, std::string_view section, std::string_view key,
                  std::string_view value);
void WriteSetting(const std::string& path, std::string_view section, std::string_view key, int value);

// Where the relay service is: section "Servidor", keys "URLRelay" and "NamespaceRelay", with the
// built-in defaults for what is missing.
RelayEndpoint ReadRelayEndpoint(const std::string& path);
// The largest answer the relay client takes, decompressed: section "Servidor", key "LimiteRespostaMB"
// in megabytes, 1024 when missing or not a positive number.
std::size_t ReadAnswerLimit(const std::string& path);

} // namespace orvalis
