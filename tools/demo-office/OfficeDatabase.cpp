/*
 * Opens one office SQLite file with a single read-write connection for writes and a pool of
 * read-only connections lent out as Reader objects. The constructor switches the file to WAL,
 * checks for RelayOffice and moves USUARIO.Senha into salted hashes in RelayPassword. Each pooled
 * connection carries its own heap account and a deadline clock read by the progress handler. Its
 * authorizer applies rules only while clientRules is set: it allows reads and listed functions and
 * denies relay tables and every other action. clientQuery prepares client text under those rules
 * and mends some SQLite errors before giving up.
 */
#include "OfficeDatabase.h"

#include "ClientSql.h"
#include "OfficeError.h"
#include "PasswordHash.h"
#include "ResultTableWriter.h"
#include "SqliteHeap.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <sqlite3.h>
#include <stdexcept>

namespace orvalis::demo {

struct OfficeDatabase::Connection {
    // One pooled read connection. The authorizer and progress handler hold a pointer to it, so it
    // must keep its address while registered, which its unique_ptr ownership provides.
    explicit Connection(HeapAccount& account) : heap(account) {}
    ~Connection() { sqlite3_close_v2(db); }

    HeapAccount& heap; // kept by the database, so it outlives every block charged to it
    TaskClock clock;
    sqlite3* db = nullptr;
    bool clientRules = false; // the checks of a client query are on
    std::string refusal;      // why the last client statement was refused
};

namespace {

constexpr int kBusyMilliseconds = 5000;
constexpr int kMendings = 8;

bool SameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int Authorize(void* data, int action, const char* first, const char* second, const char*, const char*) {
    auto* connection = static_cast<OfficeDatabase::Connection*>(data);
    // Outside client preparation everything passes. With clientRules on, SELECT and recursive CTEs
    // pass, functions only if listed, and reads unless the table is a relay table. Every other
    // action is denied, and the reason is saved for clientQuery.
    if (!connection->clientRules) return SQLITE_OK;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        if (second && IsAllowedFunction(second)) return SQLITE_OK;
        connection->refusal = std::string("Função não permitida nas consultas: ") + (second ? second : "");
        return SQLITE_DENY;
    case SQLITE_READ:
        if (first && IsRelayTable(first)) {
            connection->refusal = std::string("A tabela ") + first + " não faz parte do banco do consultório";
            return SQLITE_DENY;
        }
        return SQLITE_OK;
    default:
        connection->refusal = "Comando não permitido: somente consultas (SELECT) são aceitas";
        return SQLITE_DENY;
    }
}

int Progress(void* data) {
    // Called every 1000 virtual machine steps; a nonzero return interrupts the running statement
    // once the clock has expired.
    return static_cast<OfficeDatabase::Connection*>(data)->clock.expired() ? 1 : 0;
}

sqlite3* Open(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    // NOMUTEX leaves serialising to this class: a pooled connection belongs to one Reader at a
    // time, and the write connection to whoever holds writeMutex_.
    if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // On failure db may still be allocated and carry SQLite's message; a null handle is
        // reported as lack of memory.
        const std::string message = db ? sqlite3_errmsg(db) : "sem memória";
        sqlite3_close_v2(db);
        throw std::runtime_error("cannot open the office database " + path + ": " + message);
    }
    // A locked file is retried for up to 5 s before SQLITE_BUSY.
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    return db;
}

// The bare word named by SQLite's `message` after `prefix`, when there is one.
std::optional<std::string> BareWordAfter(std::string_view message, std::string_view prefix) {
    if (!message.starts_with(prefix)) return std::nullopt;
    const std::string_view name = message.substr(prefix.size());
    // Only a plain name is taken: "no such column: x" gives x, while "no such column: t.x" gives
    // nothing.
    if (name.empty() || name.find('.') != std::string_view::npos) return std::nullopt;
    return std::string(name);
}

// The client's dialect reads a bare word that names no column as a text, and an unqualified column
// of several joined tables as the main table's: the query mended for SQLite's `message`, or the same
// text when the message is about something else.
std::string Mended(const std::string& sql, std::string_view message) {
    // An unknown bare word is made a text, and an ambiguous one is qualified. Any other message
    // returns sql unchanged, which clientQuery takes as the final error.
    if (const auto missing = BareWordAfter(message, "no such column: ")) return QuoteBareWord(sql, *missing);
    if (const auto ambiguous = BareWordAfter(message, "ambiguous column name: "))
        return QualifyBareWord(sql, *ambiguous);
    return sql;
}

} // namespace

bool IsRelayTable(std::string_view name) {
    return SameAscii(name, "RelayOffice") || SameAscii(name, "RelayOfficeConfig") ||
           SameAscii(name, "RelayPassword");
}

bool IsAllowedFunction(std::string_view name) {
    static constexpr std::array kAllowed = {
        // texts
        "char", "coalesce", "hex", "ifnull", "iif", "instr", "length", "like", "lower", "ltrim", "nullif",
        "quote", "replace", "rtrim", "substr", "substring", "trim", "typeof", "unicode", "upper", "likely",
        "unlikely", "likelihood",
        // numbers
        "abs", "ceil", "ceiling", "floor", "max", "min", "mod", "pi", "pow", "power", "random", "round",
        "sign", "sqrt", "trunc",
        // dates
        "current_date", "current_time", "current_timestamp", "date", "datetime", "julianday", "strftime",
        "time", "unixepoch",
        // aggregates and windows
        "avg", "count", "group_concat", "sum", "total", "row_number", "rank", "dense_rank", "percent_rank",
        "cume_dist", "ntile", "lag", "lead", "first_value", "last_value", "nth_value"};
    // Case-insensitive match against a fixed list; it limits functions only while clientRules is
    // on.
    return std::any_of(kAllowed.begin(), kAllowed.end(),
                       [&](const char* allowed) { return SameAscii(name, allowed); });
}

Statement::Statement(sqlite3* db, std::string_view sql) {
    // A preparation error throws OfficeError carrying SQLite's text.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) != SQLITE_OK)
        throw OfficeError(sqlite3_errmsg(db));
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end right after the call.
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int index, std::int64_t number) {
    sqlite3_bind_int64(statement_, index, number);
    return *this;
}

bool Statement::step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    // Any result other than ROW or DONE throws OfficeError, including an interrupt from the
    // progress handler or a busy file.
    throw OfficeError(sqlite3_errmsg(sqlite3_db_handle(statement_)));
}

std::string Statement::text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // The length comes from sqlite3_column_bytes, called after sqlite3_column_text, so embedded
    // zero bytes survive. NULL gives an empty string.
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string();
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}
double Statement::number(int column) const {
    return sqlite3_column_double(statement_, column);
}
bool Statement::isNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

OfficeDatabase::OfficeDatabase(const std::string& path, DatabaseLimits limits)
    : path_(path), limits_(limits) {
    if (!std::filesystem::exists(path)) throw std::runtime_error("no office database at " + path);
    writeDb_ = Open(path, SQLITE_OPEN_READWRITE);
    // Readers then never wait for the message writer, nor it for them.
    sqlite3_exec(writeDb_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // tableName borrows a pooled reader, so the pool may already hold one idle connection once
    // construction ends.
    if (!tableName("RelayOffice")) {
        sqlite3_close_v2(writeDb_);
        throw std::runtime_error(path + " is not an office database: it has no RelayOffice table");
    }
    movePasswordsOut();
}

void OfficeDatabase::movePasswordsOut() {
    // exec returns the error text, empty on success, so each caller decides which failures matter.
    auto exec = [this](const char* sql) {
        char* error = nullptr;
        const int code = sqlite3_exec(writeDb_, sql, nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        return code == SQLITE_OK ? std::string() : message;
    };
    const std::string created =
        exec("CREATE TABLE IF NOT EXISTS RelayPassword (Codigo VARCHAR(8) PRIMARY KEY, "
             "Sal VARCHAR(32), Hash VARCHAR(64))");
    if (!created.empty())
        throw std::runtime_error("cannot create RelayPassword in " + path_ + ": " + created);
    const std::vector<std::string> columns = columnsOf("USUARIO");
    // Without a Senha column there is nothing to move, but RelayPassword exists either way.
    if (std::none_of(columns.begin(), columns.end(),
                     [](const std::string& c) { return SameAscii(c, "Senha"); }))
        return;
    // BEGIN IMMEDIATE takes the write lock at once, so the copy, the column drop and the commit
    // form one transaction.
    exec("BEGIN IMMEDIATE");
    try {
        Statement users(writeDb_, "SELECT Codigo, Senha FROM USUARIO WHERE Codigo IS NOT NULL");
        Statement keep(writeDb_,
                       "INSERT OR REPLACE INTO RelayPassword (Codigo, Sal, Hash) VALUES (?1, ?2, ?3)");
        while (users.step()) {
            // Each user gets a fresh salt. INSERT OR REPLACE keeps one row per Codigo, so a
            // repeated code keeps the last password read. keep is reset so it can run again with
            // new bindings.
            const std::string salt = NewSalt();
            keep.bind(1, users.text(0)).bind(2, salt).bind(3, HashPassword(users.text(1), salt));
            keep.step();
            sqlite3_reset(keep.get());
        }
    } catch (const std::exception& error) {
        exec("ROLLBACK");
        throw std::runtime_error("cannot move the passwords of " + path_ + ": " + error.what());
    }
    // A column that an index or view needs cannot be dropped: it is emptied instead.
    if (!exec("ALTER TABLE USUARIO DROP COLUMN Senha").empty()) exec("UPDATE USUARIO SET Senha = NULL");
    exec("COMMIT");
}

OfficeDatabase::~OfficeDatabase() {
    // Every Reader must be gone before this runs, since a Reader's destructor pushes its
    // connection into idle_.
    idle_.clear();
    sqlite3_close_v2(writeDb_);
}

OfficeDatabase::Reader OfficeDatabase::reader() {
    {
        const std::lock_guard lock(poolMutex_);
        // Reuses the most recently returned connection; a new one is opened only when none is
        // idle.
        if (!idle_.empty()) {
            std::unique_ptr<Connection> connection = std::move(idle_.back());
            idle_.pop_back();
            return Reader(*this, std::move(connection));
        }
    }
    std::unique_ptr<Connection> connection;
    {
        const std::lock_guard lock(poolMutex_);
        // The connection holds a reference to the account just added to accounts_, so that element
        // must stay at its address for as long as the database lives.
        connection = std::make_unique<Connection>(accounts_.emplace_back(limits_.heapPerConnection));
    }
    {
        // Opening is charged to no one: this thread may be working for another connection.
        const HeapCharge uncharged(nullptr);
        sqlite3* db = connection->db = Open(path_, SQLITE_OPEN_READONLY);
        // Sorts and temporary tables stay in memory, where the connection's heap limit holds them.
        sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
        // The longest value is capped at maxValueBytes and at 1 GiB at most, so the cast to int
        // cannot overflow.
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH,
                      static_cast<int>(std::min<std::size_t>(limits_.maxValueBytes, 1u << 30)));
        // SQL text up to 1 MiB, no ATTACH, and no helper threads for sorting.
        sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 1 << 20);
        sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
        sqlite3_limit(db, SQLITE_LIMIT_WORKER_THREADS, 0);
        sqlite3_set_authorizer(db, Authorize, connection.get());
        sqlite3_progress_handler(db, 1000, Progress, connection.get());
        // The registered functions share the connection's deadline clock.
        RegisterBoundedFunctions(db, connection->clock);
    }
    return Reader(*this, std::move(connection));
}

// The HeapCharge made here lasts as long as the Reader and charges memory to this connection's
// account.
OfficeDatabase::Reader::Reader(OfficeDatabase& owner, std::unique_ptr<Connection> connection)
    : owner_(&owner), connection_(std::move(connection)),
      charge_(std::make_unique<HeapCharge>(&connection_->heap)) {}

OfficeDatabase::Reader::~Reader() {
    // A moved-from Reader holds no connection. Otherwise the charge ends first, then clientRules
    // and the clock are cleared, so the next borrower starts with no rules and no deadline.
    if (!connection_) return;
    charge_.reset();
    connection_->clientRules = false;
    connection_->clock = {};
    const std::lock_guard lock(owner_->poolMutex_);
    owner_->idle_.push_back(std::move(connection_));
}

sqlite3* OfficeDatabase::Reader::db() const {
    return connection_->db;
}

std::unique_ptr<Statement> OfficeDatabase::Reader::prepare(std::string_view sql, Deadline deadline) {
    // Statements from prepare run without client rules but under the given deadline, which stays
    // set until the Reader gives the connection back.
    connection_->clientRules = false;
    connection_->clock = {deadline};
    return std::make_unique<Statement>(connection_->db, sql);
}

std::string OfficeDatabase::Reader::clientQuery(std::string_view sql, Deadline deadline,
                                                std::size_t maxBytes) {
    Connection& c = *connection_;
    std::string text(sql);
    sqlite3_stmt* raw = nullptr;
    // Each attempt turns client rules on only around sqlite3_prepare_v2. A refusal by the
    // authorizer ends at once. Other errors are mended up to kMendings times, so a missing column
    // nome is retried with nome as a text. Mending stops once it changes nothing.
    for (int attempt = 0;; ++attempt) {
        c.clientRules = true;
        c.refusal.clear();
        const char* tail = nullptr;
        const int prepared =
            sqlite3_prepare_v2(c.db, text.c_str(), static_cast<int>(text.size()), &raw, &tail);
        c.clientRules = false;
        if (prepared == SQLITE_OK) break;
        if (!c.refusal.empty()) throw OfficeError(c.refusal);
        const std::string message = sqlite3_errmsg(c.db);
        std::string mended = attempt < kMendings ? Mended(text, message) : text;
        if (mended == text) throw OfficeError("Erro na consulta SQL: " + message);
        text = std::move(mended);
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    if (!statement) return {}; // only blanks and comments
    // After the authorizer, EXPLAIN and any statement that could write are also refused.
    if (!sqlite3_stmt_readonly(statement.get()) || sqlite3_stmt_isexplain(statement.get()))
        throw OfficeError("Comando não permitido: somente consultas (SELECT) são aceitas");
    c.clock = {deadline};
    // Clears any earlier memory refusal, so the test below sees only one raised by this query.
    c.heap.takeRefusal();
    try {
        std::string result = WriteResultTable(statement.get(), maxBytes);
        c.clock = {};
        return result;
    } catch (const OfficeError&) {
        // Errors are told apart in order: first the timeout set by the interrupt, then a value
        // over SQLITE_LIMIT_LENGTH, then a refused heap allocation; anything else is rethrown. >>
        // 20 turns bytes into MB, so a 64 MiB limit prints 64.
        const bool late = c.clock.timedOut;
        c.clock = {};
        if (late) throw TimedOut();
        const int code = sqlite3_errcode(c.db);
        if (code == SQLITE_TOOBIG)
            throw OfficeError("Valor grande demais na consulta: passa de " +
                              std::to_string(owner_->limits_.maxValueBytes >> 20) +
                              " MB. Restrinja a consulta.");
        if (c.heap.takeRefusal())
            throw OfficeError("A consulta precisa de memória demais: passa de " +
                              std::to_string(c.heap.limit() >> 20) + " MB. Restrinja a consulta.");
        throw;
    }
}

OfficeDatabase::WriteLock OfficeDatabase::writer() {
    // All writes on writeDb_ are serialised by holding the returned lock.
    return {std::unique_lock(writeMutex_), writeDb_};
}

std::optional<std::string> OfficeDatabase::tableName(std::string_view name) {
    Reader r = reader();
    // Case-insensitive lookup that returns the stored spelling; views count as tables.
    Statement find(r.db(), "SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name = ?1 "
                           "COLLATE NOCASE");
    find.bind(1, name);
    if (!find.step()) return std::nullopt;
    return find.text(0);
}

std::vector<std::string> OfficeDatabase::columnsOf(const std::string& table) {
    Reader r = reader();
    // Column names come in declared order; an unknown table gives an empty list.
    Statement info(r.db(), "SELECT name FROM pragma_table_info(?1)");
    info.bind(1, table);
    std::vector<std::string> names;
    while (info.step())
        names.push_back(info.text(0));
    return names;
}

} // namespace orvalis::demo
