#pragma once

// .xlsx workbooks: the zip container through libzip, the sheet, shared
// string and style parts through expat.
#include "utils/filesystem/impl/excelreaderimpl.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

struct zip;

namespace utils {

class XlsxReaderImpl : public ExcelReaderImpl {
public:
    XlsxReaderImpl() = default;
    XlsxReaderImpl(const XlsxReaderImpl &) = delete;
    XlsxReaderImpl &operator=(const XlsxReaderImpl &) = delete;
    ~XlsxReaderImpl() override;

    SdkError open(const path &file, const std::string &password) override;
    bool hasActiveWorksheet() const override { return m_hasSheet; }
    std::vector<std::string> worksheets() const override;
    SdkError setActiveWorksheet(uint64_t index) override;
    uint64_t maxRows() const override;
    uint64_t maxCols() const override;
    uint64_t colRowCount(uint64_t col) const override;
    uint64_t rowColCount(uint64_t row) const override;
    std::vector<std::string> colContent(uint64_t col) override;
    std::vector<std::string> rowContent(uint64_t row) override;
    std::string cellContent(uint64_t col, uint64_t row) override;
    void close() override;

    // Cell text of a number under an Excel number format (the supported
    // subset, see the source); exposed for tests.
    static std::string formatNumber(double value, const std::string &formatCode, bool date1904);

    struct Sheet {
        std::string name;
        std::string part; // zip entry of the worksheet XML
    };
    using Key = std::pair<uint32_t, uint32_t>; // 1-based (row, col) or (col, row)

private:
    zip *m_zip = nullptr; // owned; kept open so sheets read later come from the same file
    std::vector<Sheet> m_sheets;
    std::vector<std::string> m_shared;
    std::vector<std::string> m_xfFormats; // format code per cell style index
    bool m_date1904 = false;

    bool m_hasSheet = false;
    std::map<Key, std::string> m_byRow;         // (row, col) -> text
    std::map<Key, const std::string *> m_byCol; // (col, row) -> text in m_byRow
    uint32_t m_minRow = 0, m_maxRow = 0, m_minCol = 0, m_maxCol = 0; // 0: no cells
};

} // namespace utils
