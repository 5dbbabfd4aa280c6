#include "shell/Accounts.h"

#include "data/CsvTableFile.h"

#include <filesystem>

namespace orvalis {

namespace {
constexpr const char* kFileName = "Contas.inf";
}

void LoadAccounts(Table& tbConta, const std::string& folder) {
    const std::string path = folder + kFileName;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) LoadCsvTableFile(tbConta, path);
}

void SaveAccounts(const Table& tbConta, const std::string& folder) {
    SaveCsvTableFile(tbConta, folder + kFileName, true);
}

} // namespace orvalis
