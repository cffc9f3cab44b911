// ODBC through unixODBC's C calls: handles counted so that each outlives its
// last user, and driver failures turned into logged SdkError codes.

#include "utils/filesystem/odbc.h"

#include "utils/log/utilslog.h"
#include "utils/string/codec.h"

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

const char kSource[] = "filesystem/odbc";

// A failure reported by the driver manager or the driver; caught at every
// public entry, so none leaves the library.
struct OdbcError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Joins up to eight records as "state: message", parted by "; ". A message too long for the buffer
// is cut, which still counts as success, so the cut text is used. It has to run before the next
// ODBC call on the same handle, because that call clears the records.
std::string diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    std::string text;
    SQLCHAR state[6] = {};
    SQLCHAR message[SQL_MAX_MESSAGE_LENGTH] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT i = 1; handle && i <= 8; ++i) {
        const SQLRETURN rc = SQLGetDiagRec(type, handle, i, state, &native, message,
                                           sizeof message, &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        if (!text.empty())
            text += "; ";
        text += reinterpret_cast<const char *>(state);
        text += ": ";
        text += reinterpret_cast<const char *>(message);
    }
    return text.empty() ? std::string("unknown ODBC error") : text;
}

// SQL_SUCCESS and SQL_SUCCESS_WITH_INFO pass. SQL_NO_DATA would throw, so callers for whom it is a
// normal outcome filter it out first.
void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle)
{
    if (!SQL_SUCCEEDED(rc))
        throw OdbcError(diagnostics(type, handle));
}

} // namespace

// Counted handles: a statement keeps its connection, a connection its
// environment, so each is freed after the last user.
struct OdbcEnvironment {
    SQLHENV handle = SQL_NULL_HENV;
    OdbcEnvironment()
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle))) {
            handle = SQL_NULL_HENV;
            return;
        }
        // ODBC wants the version set before a connection handle is allocated from the environment.
        SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    ~OdbcEnvironment()
    {
        if (handle)
            SQLFreeHandle(SQL_HANDLE_ENV, handle);
    }
};

struct OdbcConnection {
    std::shared_ptr<OdbcEnvironment> env;
    SQLHDBC handle = SQL_NULL_HDBC;
    bool connected = false;
    // A connection has to be disconnected before its handle can be freed, and only one that was
    // made may be disconnected, which is what connected records. The env member is released after
    // this body, so the environment still exists during both calls.
    ~OdbcConnection()
    {
        if (connected)
            SQLDisconnect(handle);
        if (handle)
            SQLFreeHandle(SQL_HANDLE_DBC, handle);
    }
};

// One value to bind, held as the raw bytes of its C type. ODBC remembers the addresses of bytes
// and indicator from the binding until the execution, so neither may move in between; run() binds
// afresh before each execution.
struct OdbcParameter {
    bool set = false;
    SQLSMALLINT ctype = SQL_C_CHAR;
    SQLSMALLINT sqltype = SQL_VARCHAR;
    std::vector<char> bytes;
    SQLLEN indicator = SQL_NULL_DATA;
};

struct OdbcStatement {
    std::shared_ptr<OdbcConnection> conn;
    SQLHSTMT handle = SQL_NULL_HSTMT;
    std::vector<OdbcParameter> params;

    explicit OdbcStatement(std::shared_ptr<OdbcConnection> c) : conn(std::move(c))
    {
        // When this constructor throws, the destructor does not run, but conn is already built and
        // gives back its share by itself.
        if (!conn->env || !conn->env->handle)
            throw OdbcError("no ODBC environment");
        // The statement handle does not exist yet, so the driver records a failure on the
        // connection and the diagnostics are read from there.
        check(SQLAllocHandle(SQL_HANDLE_STMT, conn->handle, &handle), SQL_HANDLE_DBC, conn->handle);
    }
    ~OdbcStatement()
    {
        if (handle)
            SQLFreeHandle(SQL_HANDLE_STMT, handle);
    }
    // Throws only when rc is a failure; a success passes through.
    void fail(SQLRETURN rc) const { check(rc, SQL_HANDLE_STMT, handle); }

    // Closes any open cursor, binds the current values, runs the statement.
    SQLRETURN run()
    {
        // SQL_CLOSE does nothing when no cursor is open, so the first run may call it too, and the
        // prepared SQL stays. Executing again over an open cursor would be an invalid cursor
        // state.
        SQLFreeStmt(handle, SQL_CLOSE);
        for (size_t i = 0; i < params.size(); ++i) {
            OdbcParameter &p = params[i];
            if (!p.set)
                throw OdbcError("parameter " + std::to_string(i + 1) + " is not set");
            // A value without bytes is declared with size 1, so no column size of 0 reaches the
            // driver. The indicator, not the size, tells the two cases apart: SQL_NULL_DATA for
            // NULL, 0 for an empty text.
            const SQLULEN size = p.bytes.empty() ? 1 : p.bytes.size();
            fail(SQLBindParameter(handle, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                                  p.ctype, p.sqltype, size, 0,
                                  p.bytes.empty() ? nullptr : p.bytes.data(),
                                  static_cast<SQLLEN>(p.bytes.size()), &p.indicator));
        }
        const SQLRETURN rc = SQLExecute(handle);
        // ODBC 3 gives SQL_NO_DATA for an UPDATE or DELETE that matched no row. That is no
        // failure, so it goes back to the caller.
        if (rc != SQL_NO_DATA)
            fail(rc);
        return rc;
    }
};

// connect() replaces conn, while statements made earlier keep the connection they were made on.
struct OdbcImpl {
    std::shared_ptr<OdbcEnvironment> env;
    std::shared_ptr<OdbcConnection> conn;
};

// Sharing the statement keeps the cursor, the connection and the environment alive while rows are
// being read, even after the Odbc object is gone.
struct OdbcResultCell {
    std::shared_ptr<OdbcStatement> stmt; // null: no result
};

struct OdbcStatementCell {
    std::shared_ptr<OdbcStatement> stmt;
};

#define ODBC_LOG(what) UTILS_LOG(LogLevel::Error, kSource).write(what).write(" failed: ")

// OdbcRecordSet ---------------------------------------------------------------

OdbcRecordSet::OdbcRecordSet() : m_cell(new OdbcResultCell) {}

OdbcRecordSet::~OdbcRecordSet()
{
    delete m_cell;
}

bool OdbcRecordSet::hasQueryResult() const
{
    return m_cell->stmt != nullptr;
}

// Moves the cursor although it is const, and has to be called before the first row can be read.
// Both the end of the rows and an error give false; only the error is logged.
bool OdbcRecordSet::nextRow() const
{
    if (!m_cell->stmt)
        return false;
    const SQLRETURN rc = SQLFetch(m_cell->stmt->handle);
    if (rc == SQL_NO_DATA)
        return false;
    if (!SQL_SUCCEEDED(rc)) {
        ODBC_LOG("OdbcRecordSet::nextRow").write(diagnostics(SQL_HANDLE_STMT, m_cell->stmt->handle));
        return false;
    }
    return true;
}

namespace {

// Reads a column, counted from 1, of the current row. The local v keeps value untouched on
// failure. NULL gives T{} and true, so a NULL integer reads as 0 and cannot be told from a stored
// 0. Reading the same column of a row twice gives SQL_NO_DATA the second time, which counts as a
// failure.
template <class T>
bool getFixed(const OdbcResultCell *cell, uint16_t col, SQLSMALLINT ctype, T &value)
{
    if (!cell->stmt)
        return false;
    T v{};
    SQLLEN ind = 0;
    const SQLRETURN rc = SQLGetData(cell->stmt->handle, col, ctype, &v, sizeof v, &ind);
    if (!SQL_SUCCEEDED(rc)) {
        ODBC_LOG("OdbcRecordSet::get").write(diagnostics(SQL_HANDLE_STMT, cell->stmt->handle));
        return false;
    }
    value = ind == SQL_NULL_DATA ? T{} : v;
    return true;
}

} // namespace

bool OdbcRecordSet::get(uint16_t col, int32_t &value) const
{
    return getFixed(m_cell, col, SQL_C_SLONG, value);
}

bool OdbcRecordSet::get(uint16_t col, int64_t &value) const
{
    return getFixed(m_cell, col, SQL_C_SBIGINT, value);
}

bool OdbcRecordSet::get(uint16_t col, double &value) const
{
    return getFixed(m_cell, col, SQL_C_DOUBLE, value);
}

bool OdbcRecordSet::get(uint16_t col, std::string &value) const
{
    if (!m_cell->stmt)
        return false;
    const SQLHSTMT h = m_cell->stmt->handle;
    std::string out;
    char buffer[1024];
    // Long texts come in pieces; each piece but the last fills the buffer.
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(h, col, SQL_C_CHAR, buffer, sizeof buffer, &ind);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc)) {
            ODBC_LOG("OdbcRecordSet::get").write(diagnostics(SQL_HANDLE_STMT, h));
            return false;
        }
        // NULL reads as an empty string with true, like the zero the numeric overloads give.
        if (ind == SQL_NULL_DATA) {
            out.clear();
            break;
        }
        // ind holds the length that was left before this call, and the driver ends each piece with
        // a null. A text of 2500 characters comes as 1023, 1023 and 454, with ind at 2500, 1477
        // and 454. SQL_NO_TOTAL means the rest is unknown but the buffer is full.
        const size_t piece = (ind == SQL_NO_TOTAL || ind >= SQLLEN(sizeof buffer))
                                 ? sizeof buffer - 1
                                 : static_cast<size_t>(ind);
        out.append(buffer, piece);
        if (rc == SQL_SUCCESS)
            break;
    }
    value = std::move(out);
    return true;
}

bool OdbcRecordSet::get(uint16_t col, void *buffer, int32_t size) const
{
    if (!m_cell->stmt)
        return false;
    const SQLHSTMT h = m_cell->stmt->handle;
    SQLLEN ind = 0;
    const SQLRETURN rc =
        SQLGetData(h, col, SQL_C_BINARY, buffer, static_cast<SQLLEN>(size), &ind);
    if (!SQL_SUCCEEDED(rc)) {
        ODBC_LOG("OdbcRecordSet::get").write(diagnostics(SQL_HANDLE_STMT, h));
        return false;
    }
    // Unlike in the other overloads NULL is a failure here, since a raw buffer has no value that
    // could stand for it.
    if (ind == SQL_NULL_DATA) {
        ODBC_LOG("OdbcRecordSet::get").write("22002: indicator variable required but not supplied");
        return false;
    }
    return true;
}

// OdbcCommand -----------------------------------------------------------------

OdbcCommand::OdbcCommand() : m_cell(new OdbcStatementCell) {}

// A copy shares the prepared statement instead of preparing its own: values bound through one are
// seen by the other, and running one closes the cursor the other was reading. The record set is
// not copied.
OdbcCommand::OdbcCommand(const OdbcCommand &other)
    : m_odbc(other.m_odbc), m_cell(new OdbcStatementCell{other.m_cell ? other.m_cell->stmt : nullptr})
{
}

// Leaves the source with a null m_cell, which is why other methods test m_cell before using it.
// The record set is not taken along.
OdbcCommand::OdbcCommand(OdbcCommand &&other) noexcept
    : m_odbc(other.m_odbc), m_cell(std::exchange(other.m_cell, nullptr))
{
}

OdbcCommand &OdbcCommand::operator=(const OdbcCommand &other)
{
    if (this != &other) {
        m_odbc = other.m_odbc;
        auto shared = other.m_cell ? other.m_cell->stmt : nullptr;
        if (!m_cell)
            m_cell = new OdbcStatementCell;
        m_cell->stmt = std::move(shared);
    }
    return *this;
}

OdbcCommand &OdbcCommand::operator=(OdbcCommand &&other) noexcept
{
    // The former statement of this command moves to other and lives until that one is destroyed or
    // prepared again.
    std::swap(m_odbc, other.m_odbc);
    std::swap(m_cell, other.m_cell);
    return *this;
}

OdbcCommand::~OdbcCommand()
{
    m_result.m_cell->stmt.reset();
    delete m_cell;
}

bool OdbcCommand::isPrepared() const
{
    return m_odbc && m_cell && m_cell->stmt;
}

SdkError OdbcCommand::prepare(OdbcImpl *odbc, const std::string &ansiSql)
{
    // The earlier statement is given up first, so a failed prepare leaves the command unprepared
    // instead of running the old SQL.
    finalize();
    if (!odbc) {
        ODBC_LOG("OdbcCommand::prepare").write("odbc is nullptr");
        return SdkError::InvalidArgument;
    }
    try {
        if (!odbc->conn)
            throw OdbcError("not connected");
        auto stmt = std::make_shared<OdbcStatement>(odbc->conn);
        stmt->fail(SQLPrepare(stmt->handle,
                              reinterpret_cast<SQLCHAR *>(const_cast<char *>(ansiSql.c_str())),
                              static_cast<SQLINTEGER>(ansiSql.size())));
        SQLSMALLINT count = 0;
        // The driver counts the parameter markers, and that count sets the range bindValue
        // accepts: an SQL text with two "?" takes index 1 and 2, while 0 and 3 fail.
        stmt->fail(SQLNumParams(stmt->handle, &count));
        stmt->params.resize(count > 0 ? static_cast<size_t>(count) : 0);
        if (!m_cell)
            m_cell = new OdbcStatementCell;
        m_cell->stmt = std::move(stmt);
        m_odbc = odbc;
        return SdkError::Success;
    } catch (const std::exception &e) {
        ODBC_LOG("OdbcCommand::prepare").write(e.what());
        return SdkError::Failure;
    }
}

// Only stores the value; the driver sees it in run(). The bytes are copied, so the caller may free
// data at once, and length counts bytes. Values stay set from one execution to the next, so only
// those that change need another bind.
SdkError OdbcCommand::bindValue(uint16_t index, int ctype, int sqltype, const void *data,
                                uint64_t length, bool isNull)
{
    if (!isPrepared())
        return SdkError::NotReady;
    try {
        auto &params = m_cell->stmt->params;
        if (index == 0 || index > params.size())
            throw OdbcError("parameter index " + std::to_string(index) + " out of range (1 to " +
                            std::to_string(params.size()) + ")");
        OdbcParameter &p = params[index - 1];
        p.ctype = static_cast<SQLSMALLINT>(ctype);
        p.sqltype = static_cast<SQLSMALLINT>(sqltype);
        if (isNull) {
            p.bytes.clear();
            p.indicator = SQL_NULL_DATA;
        } else {
            const char *bytes = static_cast<const char *>(data);
            p.bytes.assign(bytes, bytes + length);
            p.indicator = static_cast<SQLLEN>(length);
        }
        p.set = true;
        return SdkError::Success;
    } catch (const std::exception &e) {
        ODBC_LOG("OdbcCommand::bind").write(e.what());
        return SdkError::Failure;
    }
}

SdkError OdbcCommand::bind(uint16_t index, int32_t value)
{
    return bindValue(index, SQL_C_SLONG, SQL_INTEGER, &value, sizeof value, false);
}

SdkError OdbcCommand::bind(uint16_t index, int64_t value)
{
    return bindValue(index, SQL_C_SBIGINT, SQL_BIGINT, &value, sizeof value, false);
}

SdkError OdbcCommand::bind(uint16_t index, double value)
{
    return bindValue(index, SQL_C_DOUBLE, SQL_DOUBLE, &value, sizeof value, false);
}

// A null pointer binds SQL NULL, a non-null one with length 0 an empty string.
SdkError OdbcCommand::bind(uint16_t index, const char *text, uint64_t length)
{
    return bindValue(index, SQL_C_CHAR, SQL_VARCHAR, text, text ? length : 0, text == nullptr);
}

SdkError OdbcCommand::bind(uint16_t index, const std::string &text)
{
    return bind(index, text.data(), text.size());
}

SdkError OdbcCommand::bind(uint16_t index, const wchar_t *text, uint64_t length)
{
    // The converted text may end with this call because bindValue copies it.
    const std::string utf8 = text ? utils::codec::unicode2Utf8(text, length) : std::string();
    return bind(index, utf8.data(), utf8.size());
}

SdkError OdbcCommand::bind(uint16_t index, const std::wstring &text)
{
    return bind(index, text.data(), text.size());
}

// Length 0 binds SQL NULL, so an empty blob and no blob are the same to the database.
SdkError OdbcCommand::bind(uint16_t index, const uint8_t *bytes, uint64_t length)
{
    return bindValue(index, SQL_C_BINARY, SQL_VARBINARY, bytes, length, length == 0 || !bytes);
}

SdkError OdbcCommand::executeQuery(const OdbcRecordSet **result)
{
    if (!isPrepared())
        return SdkError::NotReady;
    try {
        // The old result goes before the run, so a failed query leaves an empty record set and not
        // the rows of the last one.
        m_result.m_cell->stmt.reset();
        m_cell->stmt->run();
        m_result.m_cell->stmt = m_cell->stmt;
        // The pointer refers to a member of this command: the caller must not delete it, and it
        // ends with the command. The next execution changes what it shows.
        if (result)
            *result = &m_result;
        return SdkError::Success;
    } catch (const std::exception &e) {
        ODBC_LOG("OdbcCommand::executeQuery").write(e.what());
        return SdkError::Failure;
    }
}

SdkError OdbcCommand::executeUpdate(uint64_t *affected)
{
    if (!isPrepared())
        return SdkError::NotReady;
    try {
        m_result.m_cell->stmt.reset();
        const SQLRETURN rc = m_cell->stmt->run();
        SQLLEN rows = 0;
        // After SQL_NO_DATA the count is 0 without asking. A driver that does not know the count
        // gives -1, which becomes 0 below, so 0 does not prove that no row changed.
        if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(SQLRowCount(m_cell->stmt->handle, &rows)))
            rows = 0;
        if (affected)
            *affected = rows > 0 ? static_cast<uint64_t>(rows) : 0;
        return SdkError::Success;
    } catch (const std::exception &e) {
        ODBC_LOG("OdbcCommand::executeUpdate").write(e.what());
        return SdkError::Failure;
    }
}

void OdbcCommand::reset_bind()
{
    if (!isPrepared())
        return;
    // Each parameter goes back to unset, so the next run throws until all are bound again.
    for (OdbcParameter &p : m_cell->stmt->params)
        p = OdbcParameter();
    // The driver may still hold the addresses of the buffers just freed, and they have to be
    // forgotten before anything executes.
    SQLFreeStmt(m_cell->stmt->handle, SQL_RESET_PARAMS);
}

// Gives up the record set only. The prepared SQL and the bound values stay, and the next run
// closes the cursor.
void OdbcCommand::reset()
{
    m_result.m_cell->stmt.reset();
}

void OdbcCommand::finalize()
{
    // This needs the statement, so it comes before the shares are dropped. The handle is freed
    // once no copy or record set holds it.
    reset_bind();
    m_result.m_cell->stmt.reset();
    if (m_cell)
        m_cell->stmt.reset();
    m_odbc = nullptr;
}

// Odbc ------------------------------------------------------------------------

Odbc::Odbc() : m_impl(new OdbcImpl{std::make_shared<OdbcEnvironment>(), nullptr})
{
    // The constructor does not throw; a later connect() finds the null handle and returns false.
    if (!m_impl->env->handle)
        UTILS_LOG(LogLevel::Error, kSource).write("Odbc::Odbc failed: no ODBC environment");
}

Odbc::~Odbc()
{
    m_impl->conn.reset();
    m_impl->env.reset();
    delete m_impl;
}

std::vector<OdbcDataSource> Odbc::getAllDataSources()
{
    std::vector<OdbcDataSource> out;
    try {
        OdbcEnvironment env;
        if (!env.handle)
            throw OdbcError("no ODBC environment");
        SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
        SQLCHAR description[1024];
        SQLUSMALLINT direction = SQL_FETCH_FIRST;
        for (;;) {
            SQLSMALLINT nameLength = 0, descriptionLength = 0;
            const SQLRETURN rc = SQLDataSources(env.handle, direction, name, sizeof name,
                                                &nameLength, description, sizeof description,
                                                &descriptionLength);
            if (rc == SQL_NO_DATA)
                break;
            check(rc, SQL_HANDLE_ENV, env.handle);
            // Later calls have to continue the list; SQL_FETCH_FIRST again would return the first
            // source without end.
            direction = SQL_FETCH_NEXT;
            OdbcDataSource ds;
            ds.name = utils::codec::ansi2Utf8(reinterpret_cast<const char *>(name),
                                              std::strlen(reinterpret_cast<const char *>(name)));
            ds.description =
                utils::codec::ansi2Utf8(reinterpret_cast<const char *>(description),
                                        std::strlen(reinterpret_cast<const char *>(description)));
            out.push_back(std::move(ds));
        }
    } catch (const std::exception &e) {
        // Sources collected before the failure are still returned.
        ODBC_LOG("Odbc::getAllDataSources").write(e.what());
    }
    return out;
}

bool Odbc::connect(const char *dsn, const char *user, const char *password,
                   uint16_t timeoutSeconds)
{
    try {
        // Gives up the earlier connection, which closes now unless a command or a record set still
        // uses it.
        m_impl->conn.reset();
        if (!m_impl->env->handle)
            throw OdbcError("no ODBC environment");
        auto conn = std::make_shared<OdbcConnection>();
        conn->env = m_impl->env;
        check(SQLAllocHandle(SQL_HANDLE_DBC, m_impl->env->handle, &conn->handle), SQL_HANDLE_ENV,
              m_impl->env->handle);
        m_impl->conn = conn;
        // ODBC takes integer attributes inside the pointer argument itself. 0 means waiting
        // without a limit, and the login timeout works only if it is set before SQLConnect.
        const auto seconds = reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(timeoutSeconds));
        check(SQLSetConnectAttr(conn->handle, SQL_ATTR_LOGIN_TIMEOUT, seconds, SQL_IS_UINTEGER),
              SQL_HANDLE_DBC, conn->handle);
        check(SQLSetConnectAttr(conn->handle, SQL_ATTR_CONNECTION_TIMEOUT, seconds,
                                SQL_IS_UINTEGER),
              SQL_HANDLE_DBC, conn->handle);
        std::string p = utils::codec::utf82ANSI(password ? password : "", password ? std::strlen(password) : 0);
        std::string u = utils::codec::utf82ANSI(user ? user : "", user ? std::strlen(user) : 0);
        std::string d = utils::codec::utf82ANSI(dsn ? dsn : "", dsn ? std::strlen(dsn) : 0);
        check(SQLConnect(conn->handle, reinterpret_cast<SQLCHAR *>(d.data()), SQL_NTS,
                         reinterpret_cast<SQLCHAR *>(u.data()), SQL_NTS,
                         reinterpret_cast<SQLCHAR *>(p.data()), SQL_NTS),
              SQL_HANDLE_DBC, conn->handle);
        // Set before the check below, so the destructor disconnects whatever that check answers.
        conn->connected = true;
        SQLUINTEGER dead = SQL_CD_FALSE;
        // A driver that cannot answer this question counts as connected.
        if (SQL_SUCCEEDED(SQLGetConnectAttr(conn->handle, SQL_ATTR_CONNECTION_DEAD, &dead,
                                            SQL_IS_UINTEGER, nullptr)))
            return dead == SQL_CD_FALSE;
        return true;
    } catch (const std::exception &e) {
        ODBC_LOG("Odbc::connect").write(e.what());
        return false;
    }
}

OdbcCommand Odbc::prepareCommand(const char *sql)
{
    // On failure this goes back unprepared, so isPrepared() tells the caller whether it worked.
    OdbcCommand command;
    try {
        if (!m_impl->conn) {
            ODBC_LOG("Odbc::prepareCommand").write("not connected");
            return command;
        }
        command.prepare(m_impl, utils::codec::utf82ANSI(sql ? sql : "", sql ? std::strlen(sql) : 0));
    } catch (const std::exception &e) {
        ODBC_LOG("Odbc::prepareCommand").write(e.what());
    }
    return command;
}

bool Odbc::executeQuery(const char *sql, OdbcRecordSet &result)
{
    return executeQuery_local(utils::codec::utf82ANSI(sql ? sql : "", sql ? std::strlen(sql) : 0),
                              result);
}

bool Odbc::executeQuery(const wchar_t *sql, OdbcRecordSet &result)
{
    return executeQuery_local(utils::codec::unicode2ANSI(sql ? sql : L"", sql ? std::wcslen(sql) : 0),
                              result);
}

bool Odbc::executeQuery_local(const std::string &ansiSql, OdbcRecordSet &result)
{
    try {
        if (!m_impl->conn)
            throw OdbcError("not connected");
        auto stmt = std::make_shared<OdbcStatement>(m_impl->conn);
        const SQLRETURN rc =
            SQLExecDirect(stmt->handle, reinterpret_cast<SQLCHAR *>(const_cast<char *>(ansiSql.c_str())),
                          static_cast<SQLINTEGER>(ansiSql.size()));
        if (rc != SQL_NO_DATA)
            stmt->fail(rc);
        // Assigned only after success, so a failed query leaves the caller's earlier result in
        // place, unlike OdbcCommand::executeQuery, which empties its own.
        result.m_cell->stmt = std::move(stmt);
        return true;
    } catch (const std::exception &e) {
        ODBC_LOG("Odbc::executeQuery_local").write(e.what());
        return false;
    }
}
