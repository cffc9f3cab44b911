// SQLite 3 through its C calls: whole results from sqlite3_get_table, SQL
// text from sqlite3_vmprintf, and the last failure's text for errorMessage.

#include "utils/filesystem/sqlite.h"

#include "utils/string/codec.h"

#include <sqlite3.h>

#include <climits>
#include <utility>

namespace utils {

namespace {

constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
// Private cache and no URI names: whatever the name says, nobody else can
// reach this database, and it never names a file.
constexpr int kMemoryFlags = kOpenFlags | SQLITE_OPEN_MEMORY | SQLITE_OPEN_PRIVATECACHE;
static_assert(kOpenFlags == 0x8006 && kMemoryFlags == 0x48086);

const char kOK[] = "OK";

} // namespace

// SQLTable ------------------------------------------------------------------

SQLTable::SQLTable() = default;

SQLTable::SQLTable(char **result, int32_t rows, int32_t cols)
    : m_result(result), m_rows(rows), m_cols(cols)
{
}

SQLTable::SQLTable(SQLTable &&other) noexcept
{
    swap(other);
}

SQLTable &SQLTable::operator=(SQLTable &&other) noexcept
{
    if (this != &other) {
        sqlite3_free_table(m_result);
        m_result = nullptr;
        m_rows = m_cols = 0;
        swap(other);
    }
    return *this;
}

SQLTable::~SQLTable()
{
    sqlite3_free_table(m_result);
}

void SQLTable::swap(SQLTable &other) noexcept
{
    std::swap(m_result, other.m_result);
    std::swap(m_rows, other.m_rows);
    std::swap(m_cols, other.m_cols);
}

const char *SQLTable::columnName(int32_t col) const
{
    return at(0, col);
}

const char *SQLTable::at(int32_t row, int32_t col) const
{
    if (!m_result || row < 0 || row > m_rows || col < 1 || col > m_cols)
        return nullptr;
    return m_result[static_cast<int64_t>(row) * m_cols + col - 1];
}

// SQLite --------------------------------------------------------------------

SQLite::SQLite() : m_message(kOK) {}

SQLite::SQLite(const char *path)
{
    open(path);
}

SQLite::SQLite(SQLite &&other) noexcept : m_db(std::exchange(other.m_db, nullptr)) {}

SQLite &SQLite::operator=(SQLite &&other) noexcept
{
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

SQLite::~SQLite()
{
    close();
}

void SQLite::close()
{
    // close_v2 waits for the last statement, so commands may be finalised later.
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

static SdkError openWith(sqlite3 *&db, const char *name, int flags)
{
    sqlite3 *handle = nullptr;
    if (sqlite3_open_v2(name ? name : "", &handle, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(handle);
        return SdkError::NotOpen;
    }
    db = handle;
    return SdkError::Success;
}

SdkError SQLite::open(const char *path)
{
    close();
    return openWith(m_db, path, kOpenFlags);
}

SdkError SQLite::openInMemory(const char *)
{
    close();
    // The name would only tell shared caches apart, and this cache is private;
    // handing it on would let a "file:" name open a file where SQLite reads
    // URIs, so the database is always the anonymous one.
    return openWith(m_db, ":memory:", kMemoryFlags);
}

SdkError SQLite::execute(const char *sql, SQLTable *table)
{
    if (!isOpen())
        return SdkError::NotOpen;
    char **result = nullptr;
    int rows = 0, cols = 0;
    char *error = nullptr;
    const int rc = sqlite3_get_table(m_db, sql, &result, &rows, &cols, &error);
    if (rc != SQLITE_OK) {
        m_message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        sqlite3_free_table(result);
        return SdkError::Failure;
    }
    m_message = kOK;
    if (table) {
        SQLTable fresh(result, rows, cols);
        table->swap(fresh);
    } else {
        sqlite3_free_table(result);
    }
    return SdkError::Success;
}

SdkError SQLite::execute(SQLTable *table, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string sql = vformatSQL(format, args);
    va_end(args);
    return execute(sql.c_str(), table);
}

SdkError SQLite::executeIgnoreResult(const char *sql)
{
    if (!isOpen())
        return SdkError::NotOpen;
    char *error = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        m_message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        return SdkError::Failure;
    }
    m_message = kOK;
    return SdkError::Success;
}

SdkError SQLite::executeAsync(const char *sql, SQLCallback callback, void *user)
{
    if (!isOpen())
        return SdkError::NotOpen;
    char *error = nullptr;
    const int rc = sqlite3_exec(m_db, sql, callback, user, &error);
    if (rc != SQLITE_OK) {
        m_message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        return SdkError::Failure;
    }
    return SdkError::Success;
}

SdkError SQLite::executeAsync(SQLCallback callback, void *user, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string sql = vformatSQL(format, args);
    va_end(args);
    return executeAsync(sql.c_str(), callback, user);
}

std::string SQLite::vformatSQL(const char *format, va_list args)
{
    char *text = sqlite3_vmprintf(format, args);
    if (!text)
        return std::string(); // out of memory: an empty statement runs nothing
    std::string out(text);
    sqlite3_free(text);
    return out;
}

std::string SQLite::formatSQL(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = vformatSQL(format, args);
    va_end(args);
    return out;
}

SdkError SQLite::enableWriteSync(bool on)
{
    return execute(on ? "PRAGMA synchronous = FULL;" : "PRAGMA synchronous = OFF;", nullptr);
}

SdkError SQLite::startTransaction()
{
    return execute("BEGIN;", nullptr);
}

SdkError SQLite::finishTransaction()
{
    return execute("COMMIT;", nullptr);
}

std::string SQLite::errorMessage()
{
    std::string out = std::move(m_message);
    m_message = kOK;
    return out;
}

// SQLCommand ----------------------------------------------------------------

SQLCommand::SQLCommand(SQLCommand &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_stmt(std::exchange(other.m_stmt, nullptr))
{
}

SQLCommand &SQLCommand::operator=(SQLCommand &&other) noexcept
{
    if (this != &other) {
        finalize();
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
    }
    return *this;
}

SQLCommand::~SQLCommand()
{
    finalize();
}

SdkError SQLCommand::prepare(SQLite *db, const char *sql, int32_t length)
{
    if (!db || !db->isOpen())
        return SdkError::NotOpen;
    // A statement held from before would leak here; the caller finalises first,
    // and so do we rather than lose it.
    finalize();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db->m_db, sql, length, &stmt, nullptr) != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        db->m_message = sqlite3_errmsg(db->m_db);
        return SdkError::Failure;
    }
    m_db = db;
    m_stmt = stmt;
    return SdkError::Success;
}

SdkError SQLCommand::prepare(SQLite *db, const std::string &sql)
{
    return prepare(db, sql.c_str(), static_cast<int32_t>(sql.size()));
}

SdkError SQLCommand::bindResult(int rc)
{
    if (rc == SQLITE_OK)
        return SdkError::Success;
    m_db->m_message = sqlite3_errmsg(sqlite3_db_handle(m_stmt));
    return SdkError::Failure;
}

SdkError SQLCommand::tooBig()
{
    if (!is_prepared())
        return SdkError::NotReady;
    m_db->m_message = sqlite3_errstr(SQLITE_TOOBIG);
    return SdkError::Failure;
}

SdkError SQLCommand::bind(int index, std::nullptr_t)
{
    if (!is_prepared())
        return SdkError::NotReady;
    return bindResult(sqlite3_bind_null(m_stmt, index));
}

SdkError SQLCommand::bind(int index, int32_t value)
{
    if (!is_prepared())
        return SdkError::NotReady;
    return bindResult(sqlite3_bind_int64(m_stmt, index, value));
}

SdkError SQLCommand::bind(int index, int64_t value)
{
    if (!is_prepared())
        return SdkError::NotReady;
    return bindResult(sqlite3_bind_int64(m_stmt, index, value));
}

SdkError SQLCommand::bind(int index, double value)
{
    if (!is_prepared())
        return SdkError::NotReady;
    return bindResult(sqlite3_bind_double(m_stmt, index, value));
}

// Texts and blobs are copied (SQLITE_TRANSIENT): binding a temporary string
// must not leave the statement pointing at freed memory.
SdkError SQLCommand::bind(int index, const char *text, int32_t length)
{
    if (!is_prepared())
        return SdkError::NotReady;
    return bindResult(sqlite3_bind_text(m_stmt, index, text, length, SQLITE_TRANSIENT));
}

SdkError SQLCommand::bind(int index, const std::string &text)
{
    if (text.size() > static_cast<size_t>(INT32_MAX))
        return tooBig();
    return bind(index, text.c_str(), static_cast<int32_t>(text.size()));
}

SdkError SQLCommand::bind(int index, const char16_t *text, int32_t length)
{
    if (!is_prepared())
        return SdkError::NotReady;
    int bytes = -1;
    if (text && length >= 0)
        bytes = length * 2;
    return bindResult(sqlite3_bind_text16(m_stmt, index, text, bytes, SQLITE_TRANSIENT));
}

SdkError SQLCommand::bind(int index, const std::wstring &text)
{
    // Wide text is UTF-32 here; SQLite takes it as UTF-8.
    return bind(index, codec::unicode2Utf8(text));
}

SdkError SQLCommand::bind(int index, const void *data, uint64_t length)
{
    if (!is_prepared())
        return SdkError::NotReady;
    // SQLite takes a 32-bit length; a cut one would bind other bytes.
    if (length > static_cast<uint64_t>(INT32_MAX))
        return tooBig();
    return bindResult(sqlite3_bind_blob(m_stmt, index, data, static_cast<int>(length),
                                        SQLITE_TRANSIENT));
}

SdkError SQLCommand::execute()
{
    if (!is_prepared())
        return SdkError::NotReady;
    const int rc = sqlite3_step(m_stmt);
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return SdkError::Success;
    case SQLITE_BUSY:
        return SdkError::TryAgain;
    case SQLITE_CONSTRAINT:
        m_db->m_message = sqlite3_errmsg(sqlite3_db_handle(m_stmt));
        return SdkError::AlreadyExists;
    default:
        m_db->m_message = sqlite3_errmsg(sqlite3_db_handle(m_stmt));
        return SdkError::Failure;
    }
}

int32_t SQLCommand::remain_data_count() const
{
    return is_prepared() ? sqlite3_data_count(m_stmt) : -1;
}

int32_t SQLCommand::column_count() const
{
    return is_prepared() ? sqlite3_column_count(m_stmt) : -1;
}

bool SQLCommand::get(int col, int32_t &value) const
{
    if (!is_prepared())
        return false;
    value = sqlite3_column_int(m_stmt, col);
    return true;
}

bool SQLCommand::get(int col, int64_t &value) const
{
    if (!is_prepared())
        return false;
    value = sqlite3_column_int64(m_stmt, col);
    return true;
}

bool SQLCommand::get(int col, double &value) const
{
    if (!is_prepared())
        return false;
    value = sqlite3_column_double(m_stmt, col);
    return true;
}

bool SQLCommand::get(int col, std::string &value) const
{
    if (!is_prepared())
        return false;
    const unsigned char *text = sqlite3_column_text(m_stmt, col);
    const int bytes = sqlite3_column_bytes(m_stmt, col);
    if (!text || bytes <= 0)
        return false;
    value.assign(reinterpret_cast<const char *>(text), static_cast<size_t>(bytes));
    return true;
}

bool SQLCommand::get(int col, const void **data, int32_t &length) const
{
    if (!is_prepared() || !data)
        return false;
    const void *blob = sqlite3_column_blob(m_stmt, col);
    const int bytes = sqlite3_column_bytes(m_stmt, col);
    if (!blob || bytes <= 0)
        return false;
    *data = blob;
    length = bytes;
    return true;
}

void SQLCommand::reset_bind()
{
    if (is_prepared())
        sqlite3_clear_bindings(m_stmt);
}

void SQLCommand::reset()
{
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

void SQLCommand::finalize()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_db = nullptr;
}

} // namespace utils
