#pragma once

// Result-code access to SQLite 3: a connection, prepared commands and whole
// query results held as text.
#include "utils/error/sdkerror.h"
#include "utils/utils_global.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace utils {

// A query result as sqlite3_get_table gives it: row 0 holds the column names,
// rows 1..rows() the values; columns count from 1.
class UTILS_API SQLTable {
public:
    SQLTable();
    SQLTable(char **result, int32_t rows, int32_t cols); // takes the array
    SQLTable(const SQLTable &) = delete;
    SQLTable &operator=(const SQLTable &) = delete;
    SQLTable(SQLTable &&other) noexcept;
    SQLTable &operator=(SQLTable &&other) noexcept;
    ~SQLTable();

    void swap(SQLTable &other) noexcept;
    int32_t rows() const { return m_rows; }
    int32_t cols() const { return m_cols; }
    const char *columnName(int32_t col) const;
    const char *at(int32_t row, int32_t col) const; // null for SQL NULL

private:
    char **m_result = nullptr;
    int32_t m_rows = 0;
    int32_t m_cols = 0;
};

// Row callback of executeAsync: user pointer, column count, values (null for
// SQL NULL), column names. Non-zero stops the statement.
using SQLCallback = int (*)(void *user, int cols, char **values, char **names);

// One connection, used by one thread at a time (opened without a mutex).
//
// Outside values and SQL text: the formatted forms of execute,
// executeIgnoreResult and executeAsync run the format through SQLite's own
// printf (formatSQL) and add no quoting of their own. Any text that comes
// from outside the program must go in through %q (quotes doubled, inside
// quotes the caller writes), %Q (quoted, NULL for a null pointer) or %w (for
// identifiers) -- never %s, which lets the value rewrite the statement. Where
// values are many or binary, prepare an SQLCommand and bind them instead.
class UTILS_API SQLite {
public:
    SQLite();
    explicit SQLite(const char *path);
    SQLite(const SQLite &) = delete;
    SQLite &operator=(const SQLite &) = delete;
    SQLite(SQLite &&other) noexcept;
    SQLite &operator=(SQLite &&other) noexcept;
    ~SQLite();

    SdkError open(const char *path);
    // A private database in memory: the name is never read as a file name or URI.
    SdkError openInMemory(const char *name);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    SdkError execute(const char *sql, SQLTable *table);
    SdkError execute(SQLTable *table, const char *format, ...);
    SdkError executeIgnoreResult(const char *sql);
    template <class A, class... More>
    SdkError executeIgnoreResult(const char *format, A arg, More... more)
    {
        if (!isOpen())
            return SdkError::NotOpen;
        return executeIgnoreResult(formatSQL(format, arg, more...).c_str());
    }
    // Runs at once on the calling thread; the callback sees every row.
    SdkError executeAsync(const char *sql, SQLCallback callback, void *user);
    SdkError executeAsync(SQLCallback callback, void *user, const char *format, ...);

    static std::string formatSQL(const char *format, ...);

    SdkError enableWriteSync(bool on);
    SdkError startTransaction();
    SdkError finishTransaction();

    // The last error text (or "OK"), handed out once.
    std::string errorMessage();

private:
    friend class SQLCommand;
    static std::string vformatSQL(const char *format, va_list args);

    sqlite3 *m_db = nullptr;
    std::string m_message;
};

// One prepared statement on an SQLite connection. Values bound to it are
// copied by SQLite, so the caller's buffers may go away right after bind.
class UTILS_API SQLCommand {
public:
    SQLCommand() = default;
    SQLCommand(const SQLCommand &) = delete;
    SQLCommand &operator=(const SQLCommand &) = delete;
    SQLCommand(SQLCommand &&other) noexcept;
    SQLCommand &operator=(SQLCommand &&other) noexcept;
    ~SQLCommand();

    SdkError prepare(SQLite *db, const char *sql, int32_t length);
    SdkError prepare(SQLite *db, const std::string &sql);
    bool is_prepared() const { return m_db && m_stmt; }

    SdkError bind(int index, std::nullptr_t);
    SdkError bind(int index, int32_t value);
    SdkError bind(int index, int64_t value);
    SdkError bind(int index, double value);
    SdkError bind(int index, const char *text, int32_t length);
    SdkError bind(int index, const std::string &text);
    SdkError bind(int index, const char16_t *text, int32_t length);
    SdkError bind(int index, const std::wstring &text);
    SdkError bind(int index, const void *data, uint64_t length);

    SdkError execute();
    int32_t remain_data_count() const;
    int32_t column_count() const;

    bool get(int col, int32_t &value) const;
    bool get(int col, int64_t &value) const;
    bool get(int col, double &value) const;
    bool get(int col, std::string &value) const;
    bool get(int col, const void **data, int32_t &length) const; // valid until the next step

    void reset_bind();
    void reset();
    void finalize();

private:
    SdkError bindResult(int rc);
    SdkError tooBig();

    SQLite *m_db = nullptr;         // not owned
    sqlite3_stmt *m_stmt = nullptr; // owned
};

} // namespace utils
