/*
 * Loads and saves the account table as a CSV table file whose path is the folder string joined
 * directly to the file name, so the folder must already end in a separator. Loading reads the file
 * straight into the target table after saving its field definitions, and on any problem restores
 * those definitions before throwing. Saving first reads any existing file into a scratch table
 * and, if that read reports a problem, copies the file's raw bytes aside before replacing it.
 */
#include "shell/Accounts.h"

#include "core/FileIo.h"
#include "data/CsvTableFile.h"
#include "data/Table.h"
#include "data/TableError.h"

#include <filesystem>
#include <system_error>

namespace orvalis {

namespace {

constexpr const char* kFileName = "Contas.inf";

// The account fields the login dialog and the options dialog read.
constexpr const char* kAccountFields[] = {"NumeroSerie", "Usuario", "Senha", "Descricao"};

// The file's problem, or "" when it reads as accounts. `accounts` receives what it holds.
std::string ReadAccounts(Table& accounts, const std::string& path) {
    // Table parse errors and file errors become the returned problem text instead of propagating.
    try {
        LoadCsvTable(accounts, ReadFileBytes(path));
    } catch (const TableError& e) {
        return e.what();
    } catch (const std::system_error& e) {
        return e.what();
    }
    // A file that parses but lacks any of these fields is rejected, and the first missing field is
    // named.
    for (const char* name : kAccountFields)
        if (!accounts.findField(name)) return std::string("falta o campo ") + name;
    return {};
}

// Back to the table's own fields, with no accounts: a failed load may have replaced them.
void EmptyWithFields(Table& tbConta, const std::vector<FieldDef>& defs) {
    // Clearing the fields drops whatever definitions the failed load installed; reopening leaves
    // the table usable with zero records.
    tbConta.clearFields();
    for (const FieldDef& d : defs)
        tbConta.addField(d);
    tbConta.open();
}

} // namespace

std::string DamagedAccountsCopy(const std::string& folder) {
    return folder + kFileName + ".danificado";
}

void LoadAccounts(Table& tbConta, const std::string& folder) {
    const std::string path = folder + kFileName;
    std::error_code ec;
    // The error code is ignored, so a failed existence check is treated like a missing file and
    // leaves the table untouched.
    if (!std::filesystem::exists(path, ec)) return;
    // The definitions are copied before loading because the load may replace them with the file's
    // own.
    std::vector<FieldDef> defs;
    for (std::size_t i = 0; i < tbConta.fieldCount(); ++i)
        defs.push_back(tbConta.field(i).def());
    const std::string problem = ReadAccounts(tbConta, path);
    if (problem.empty()) return;
    EmptyWithFields(tbConta, defs);
    throw AccountsFileError("O arquivo de contas " + path +
                            " est\xE1 danificado e n\xE3o foi lido: " + problem +
                            "\nO programa come\xE7"
                            "a sem contas salvas; antes de gravar novas contas, o "
                            "arquivo danificado ser\xE1 guardado em " +
                            DamagedAccountsCopy(folder) + ".");
}

void SaveAccounts(const Table& tbConta, const std::string& folder) {
    const std::string path = folder + kFileName;
    std::error_code ec;
    // Only an existing regular file is probed; the probe table is used only to decide whether a
    // copy is kept.
    if (std::filesystem::is_regular_file(path, ec)) {
        Table probe;
        if (!ReadAccounts(probe, path).empty())
            WriteFileAtomically(DamagedAccountsCopy(folder), ReadFileBytes(path), true);
    }
    SaveCsvTableFile(tbConta, path, true);
}

} // namespace orvalis
