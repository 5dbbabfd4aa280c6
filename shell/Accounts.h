#pragma once

#include <stdexcept>
#include <string>

namespace orvalis {

class Table;

// The saved login accounts, Contas.inf in the application folder, in the CSV table file format.

// A Contas.inf that cannot be read as accounts; the text names the file and the problem.
class AccountsFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Loads the file into `tbConta` when it exists; a missing file leaves the table as it is. A file that
// cannot be read as accounts (cut short, a bad value, an unknown field type, no file at all but a
// folder) leaves `tbConta` with its own fields and no accounts, and throws AccountsFileError.
void LoadAccounts(Table& tbConta, const std::string& folder);
// Writes the whole table, replacing the file atomically, readable by its owner alone (it holds
// passwords). A file there that cannot be read as accounts is first copied beside it (see
// DamagedAccountsCopy), so the user's old accounts are never lost to a save. Throws
// std::system_error when the folder cannot be written.
void SaveAccounts(const Table& tbConta, const std::string& folder);
// Where a damaged Contas.inf of the folder is kept before the first save over it.
std::string DamagedAccountsCopy(const std::string& folder);

} // namespace orvalis
