#pragma once

#include <string>
#include <string_view>

namespace orvalis {

// The phonetic key of a person's name (Windows-1252): upper-case, without particles, punctuation
// and spaces, with the written variants of Brazilian Portuguese names folded together. Patients are
// searched by the range of stored keys that begin with the key of the typed text.
std::string GerarFonetica(std::string_view name);

} // namespace orvalis
