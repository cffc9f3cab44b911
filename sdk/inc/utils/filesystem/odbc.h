#pragma once

// Databases through the ODBC driver manager (unixODBC): an environment with
// one connection, prepared commands with parameters bound by type, and query
// results read row by row. Texts are UTF-8 on this side.
#include "utils/error/sdkerror.h"
#include "utils/utils_global.h"

#include <cstdint>
#include <string>
#include <vector>

struct OdbcImpl;
struct OdbcResultCell;
struct OdbcStatementCell;

struct UTILS_API OdbcDataSource {
    std::string name;
    std::string description;
};

// One query result (or none). It keeps its statement, and through it the
// connection, alive, so it may outlive the Odbc that made it.
class UTILS_API OdbcRecordSet {
public:
    OdbcRecordSet();
    OdbcRecordSet(const OdbcRecordSet &) = delete;
    OdbcRecordSet &operator=(const OdbcRecordSet &) = delete;
    ~OdbcRecordSet();

    bool hasQueryResult() const; // true while a result is held
    // Moves to the next row; false at the end, without a result, or on a
    // fetch error (which is logged).
    bool nextRow() const;
    // Columns count from 1. SQL NULL reads as 0 or an empty string, true.
    bool get(uint16_t col, int32_t &value) const;
    bool get(uint16_t col, int64_t &value) const;
    bool get(uint16_t col, double &value) const;
    bool get(uint16_t col, std::string &value) const; // as the driver delivers it
    // At most size bytes into buffer; a NULL column fails.
    bool get(uint16_t col, void *buffer, int32_t size) const;

private:
    friend class Odbc;
    friend class OdbcCommand;
    OdbcResultCell *m_cell;
};

// A prepared statement. Copies share the statement (a parameter bound on one
// is seen by the other); each copy has its own result.
class UTILS_API OdbcCommand {
public:
    OdbcCommand(const OdbcCommand &other);
    OdbcCommand(OdbcCommand &&other) noexcept;
    OdbcCommand &operator=(const OdbcCommand &other);
    OdbcCommand &operator=(OdbcCommand &&other) noexcept;
    ~OdbcCommand();

    bool isPrepared() const;

    // Parameters count from 1; values are copied.
    SdkError bind(uint16_t index, int32_t value);
    SdkError bind(uint16_t index, int64_t value);
    SdkError bind(uint16_t index, double value);
    SdkError bind(uint16_t index, const char *text, uint64_t length); // null binds NULL
    SdkError bind(uint16_t index, const std::string &text);
    SdkError bind(uint16_t index, const wchar_t *text, uint64_t length);
    SdkError bind(uint16_t index, const std::wstring &text);
    SdkError bind(uint16_t index, const uint8_t *bytes, uint64_t length); // 0 bytes bind NULL

    // The result stays valid while the command lives, until its next query,
    // reset or finalize.
    SdkError executeQuery(const OdbcRecordSet **result);
    SdkError executeUpdate(uint64_t *affected);
    void reset_bind();
    void reset();
    void finalize();

private:
    friend class Odbc;
    OdbcCommand();
    SdkError prepare(OdbcImpl *odbc, const std::string &ansiSql);
    SdkError bindValue(uint16_t index, int ctype, int sqltype, const void *data, uint64_t length,
                       bool isNull);

    OdbcImpl *m_odbc = nullptr; // not owned; marks the command as prepared
    OdbcStatementCell *m_cell;
    OdbcRecordSet m_result;
};

class UTILS_API Odbc {
public:
    Odbc();
    Odbc(const Odbc &) = delete;
    Odbc &operator=(const Odbc &) = delete;
    ~Odbc();

    static std::vector<OdbcDataSource> getAllDataSources();
    bool connect(const char *dsn, const char *user, const char *password, uint16_t timeoutSeconds);
    OdbcCommand prepareCommand(const char *sql);
    bool executeQuery(const char *sql, OdbcRecordSet &result);
    bool executeQuery(const wchar_t *sql, OdbcRecordSet &result);
    bool executeQuery_local(const std::string &ansiSql, OdbcRecordSet &result);

private:
    OdbcImpl *m_impl;
};
