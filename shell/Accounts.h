#pragma once

#include <string>

namespace orvalis {

class Table;

// The saved login accounts, Contas.inf in the application folder, in the CSV table file format.

// Loads the file into `tbConta` when it exists; a missing file leaves the table as it is.
void LoadAccounts(Table& tbConta, const std::string& folder);
// Writes the whole table, replacing the file atomically, readable by its owner alone (it holds
// passwords). Throws std::system_error when the folder cannot be written.
void SaveAccounts(const Table& tbConta, const std::string& folder);

} // namespace orvalis
