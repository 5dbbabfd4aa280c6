#pragma once

#include <string>
#include <string_view>

namespace orvalis {

// Whole-file reads and crash-safe writes. Both throw std::system_error carrying the path and the file
// system's message, in Portuguese (Windows-1252).
std::string ReadFileBytes(const std::string& path);
// Writes to a temporary file beside the target, flushes it to disk and renames it over the target, so a
// crash leaves either the old file or the new one, never half of one. With `ownerOnly` the file is
// readable and writable by its owner alone; otherwise an existing file keeps its permissions.
void WriteFileAtomically(const std::string& path, std::string_view bytes, bool ownerOnly = false);

} // namespace orvalis
