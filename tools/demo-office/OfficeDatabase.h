#pragma once

#include "BoundedFunctions.h"
#include "SqliteHeap.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace orvalis::demo {

// A prepared statement that finalizes itself; binds texts and integers by position from 1.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql); // throws OfficeError with SQLite's message
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, std::int64_t number);
    bool step(); // true on a row; throws OfficeError on a failure
    std::string text(int column) const;
    std::int64_t integer(int column) const;
    double number(int column) const;
    bool isNull(int column) const;
    sqlite3_stmt* get() const { return statement_; }

private:
    sqlite3_stmt* statement_ = nullptr;
};

// What one task may take of SQLite: no value (text, blob, or a function's result) longer than
// `maxValueBytes`, and no more than `heapPerConnection` of memory on its connection.
struct DatabaseLimits {
    std::size_t maxValueBytes = 64u << 20;
    std::size_t heapPerConnection = 192u << 20;
};

// The office database file: a pool of read-only connections (one per thread using it at a time, so
// queries run side by side) and one read-write connection, used only for messages and passwords.
class OfficeDatabase {
public:
    // Throws std::runtime_error when the file is missing or holds no relay tables.
    explicit OfficeDatabase(const std::string& path, DatabaseLimits limits = {});
    ~OfficeDatabase();
    OfficeDatabase(const OfficeDatabase&) = delete;
    OfficeDatabase& operator=(const OfficeDatabase&) = delete;

    struct Connection;
    // A read-only connection lent for one piece of work.
    class Reader {
    public:
        Reader(OfficeDatabase& owner, std::unique_ptr<Connection> connection);
        ~Reader();
        Reader(Reader&&) = default;
        sqlite3* db() const;
        // Runs the client's query (already translated) under the client's limits: only reading, no
        // relay table, no ATTACH or PRAGMA, stopped at `deadline`. Gives the result table text; throws
        // OfficeError with a readable text.
        std::string clientQuery(std::string_view sql, Deadline deadline, std::size_t maxBytes);
        // The prepared statement of a query by the service itself, stopped at `deadline`.
        std::unique_ptr<Statement> prepare(std::string_view sql, Deadline deadline);

    private:
        OfficeDatabase* owner_;
        std::unique_ptr<Connection> connection_;
        std::unique_ptr<HeapCharge> charge_; // SQLite's memory of this work counts on the connection
    };
    Reader reader();

    // The read-write connection, held for the caller's whole write.
    struct WriteLock {
        std::unique_lock<std::mutex> lock;
        sqlite3* db;
    };
    WriteLock writer();

    // Whether a table of that name exists (letter case ignored); its name as stored.
    std::optional<std::string> tableName(std::string_view name);
    // The columns of a table as stored.
    std::vector<std::string> columnsOf(const std::string& table);

private:
    // The office keeps USUARIO.Senha in plain text, where any logged-in user could read it: the
    // passwords move into the relay's table RelayPassword as salted hashes and the column goes.
    void movePasswordsOut();

    std::string path_;
    DatabaseLimits limits_;
    std::mutex poolMutex_;
    std::deque<HeapAccount> accounts_; // one per connection; destroyed after every connection
    std::vector<std::unique_ptr<Connection>> idle_;
    std::mutex writeMutex_;
    sqlite3* writeDb_ = nullptr;
};

// The relay-side tables, never served to a task.
bool IsRelayTable(std::string_view name);

// Whether a client's SQL may call the function of that name (letter case ignored): the ordinary ones
// for texts, numbers, dates and aggregates; nothing that reaches files, memory addresses or SQLite's
// internals, and nothing made to produce large values (zeroblob, randomblob, and printf, whose width
// past the value limit gives an empty text instead of an error).
bool IsAllowedFunction(std::string_view name);

} // namespace orvalis::demo
