#pragma once

#include <sqlite3.h>
#include <string>
#include <string_view>

namespace orvalis::demo {

// A database file opened for writing, closed on destruction. Failures throw std::runtime_error
// naming the statement and SQLite's own message.
class DbWriter {
public:
    explicit DbWriter(const std::string& path);
    ~DbWriter();
    DbWriter(const DbWriter&) = delete;
    DbWriter& operator=(const DbWriter&) = delete;

    void Exec(const std::string& sql);
    sqlite3* Handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// One prepared INSERT, bound column by column from the left: each Add binds the next parameter,
// Row runs the statement and starts the next row.
class RowInserter {
public:
    RowInserter(DbWriter& db, std::string_view table, int columns);
    ~RowInserter();
    RowInserter(const RowInserter&) = delete;
    RowInserter& operator=(const RowInserter&) = delete;

    RowInserter& Add(std::string_view text);
    RowInserter& Add(const char* text) { return Add(std::string_view(text)); }
    RowInserter& Add(const std::string& text) { return Add(std::string_view(text)); }
    RowInserter& Add(int value);
    RowInserter& Add(long long value);
    RowInserter& Add(double value);
    RowInserter& Add(bool value) { return Add(value ? 1 : 0); }
    RowInserter& AddBlob(std::string_view bytes);
    RowInserter& AddNull();
    void Row();

private:
    void Check(int rc, const char* what);

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::string sql_;
    int next_ = 1;
};

} // namespace orvalis::demo
