/*
 * Wraps the SQLite C API for the demo generator. DbWriter owns one connection and runs whole SQL
 * scripts, while RowInserter prepares one INSERT with a placeholder per column and binds values
 * from left to right. Each failing call throws std::runtime_error with SQLite's message and the
 * SQL involved.
 */
#include "DbWriter.h"

#include <stdexcept>

namespace orvalis::demo {

DbWriter::DbWriter(const std::string& path) {
    // With READWRITE and CREATE, a missing file is created.
    const int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even on failure, so its message is read before
        // closing; without one, the return code's generic text is used.
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("Cannot create the office database " + path + ": " + message);
    }
}

DbWriter::~DbWriter() {
    sqlite3_close(db_);
}

void DbWriter::Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // sqlite3_exec allocates the message, so it is freed with sqlite3_free before throwing;
        // the SQL in the message is cut to 200 characters.
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("Office database: " + message + " in: " + sql.substr(0, 200));
    }
}

RowInserter::RowInserter(DbWriter& db, std::string_view table, int columns) : db_(db.Handle()) {
    sql_ = "INSERT INTO ";
    sql_ += table;
    sql_ += " VALUES (";
    for (int i = 0; i < columns; ++i)
        sql_ += i == 0 ? "?" : ",?";
    sql_ += ")";
    // Produces "INSERT INTO T VALUES (?,?,?)" for three columns; the table name is pasted in as
    // given.
    Check(sqlite3_prepare_v2(db_, sql_.c_str(), -1, &stmt_, nullptr), "prepare");
}

RowInserter::~RowInserter() {
    sqlite3_finalize(stmt_);
}

void RowInserter::Check(int rc, const char* what) {
    // SQLITE_DONE counts as success because Row passes sqlite3_step's result here; SQLITE_ROW or
    // any error throws.
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        throw std::runtime_error(std::string("Office database: ") + what + " failed (" + sqlite3_errmsg(db_) +
                                 ") in: " + sql_);
}

RowInserter& RowInserter::Add(std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may go away before Row
    // runs.
    Check(sqlite3_bind_text(stmt_, next_++, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT),
          "bind");
    return *this;
}

RowInserter& RowInserter::Add(int value) {
    Check(sqlite3_bind_int(stmt_, next_++, value), "bind");
    return *this;
}

RowInserter& RowInserter::Add(long long value) {
    Check(sqlite3_bind_int64(stmt_, next_++, value), "bind");
    return *this;
}

RowInserter& RowInserter::Add(double value) {
    Check(sqlite3_bind_double(stmt_, next_++, value), "bind");
    return *this;
}

RowInserter& RowInserter::AddBlob(std::string_view bytes) {
    Check(sqlite3_bind_blob(stmt_, next_++, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT),
          "bind");
    return *this;
}

RowInserter& RowInserter::AddNull() {
    Check(sqlite3_bind_null(stmt_, next_++), "bind");
    return *this;
}

void RowInserter::Row() {
    Check(sqlite3_step(stmt_), "insert");
    // Resetting and clearing lets the next row start at parameter 1 with no values left over.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    next_ = 1;
}

} // namespace orvalis::demo
