#pragma once

#include <optional>
#include <string>

namespace orvalis {

// The folder of the program's own files (Orvalis.ini, Contas.inf, LogSMS.log), ending in "/": the
// given data folder when there is one; else the executable's folder when it can be written and is
// where the system installs programs (/usr, Program Files: a copy unpacked by hand, a build tree); else,
// for an installed program, the user's configuration folder ($XDG_CONFIG_HOME/Orvalis or
// ~/.config/Orvalis; %APPDATA%\Orvalis on Windows), created when missing.
std::string ApplicationFolder(const std::string& executablePath, const std::optional<std::string>& dataDir);

} // namespace orvalis
