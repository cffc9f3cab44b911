/*
 * Reads old binary workbooks by holding two resources side by side, a read mapping of the file and
 * a FreeXL handle. open acquires both, setActiveWorksheet caches the sheet's size, and the cell
 * methods check against that size before asking FreeXL. close gives everything back and also runs
 * on destruction.
 */
#pragma once

// .xls workbooks (BIFF in a compound file) read through FreeXL.
#include "utils/filesystem/impl/excelreaderimpl.h"
#include "utils/filesystem/mmfile.h"

namespace utils {

class XlsReaderImpl : public ExcelReaderImpl {
public:
    XlsReaderImpl() = default;
    // Copying is ruled out because two objects would then close the same FreeXL handle.
    XlsReaderImpl(const XlsReaderImpl &) = delete;
    XlsReaderImpl &operator=(const XlsReaderImpl &) = delete;
    ~XlsReaderImpl() override;

    SdkError open(const path &file, const std::string &password) override;
    bool hasActiveWorksheet() const override { return m_hasSheet; }
    std::vector<std::string> worksheets() const override;
    SdkError setActiveWorksheet(uint64_t index) override;
    uint64_t maxRows() const override { return m_rows; }
    uint64_t maxCols() const override { return m_cols; }
    uint64_t colRowCount(uint64_t col) const override;
    uint64_t rowColCount(uint64_t row) const override;
    std::vector<std::string> colContent(uint64_t col) override;
    std::vector<std::string> rowContent(uint64_t row) override;
    std::string cellContent(uint64_t col, uint64_t row) override;
    void close() override;

    // The customary .xls error text for a FreeXL result code.
    static const char *errorText(int freexlCode);

private:
    // Expects indexes already checked against m_rows and m_cols.
    std::string cellText(uint32_t row, uint16_t col) const;

    ro_mmfile m_file;
    const void *m_book = nullptr; // FreeXL handle
    bool m_hasSheet = false;
    uint32_t m_sheetCount = 0;
    uint32_t m_rows = 0;
    uint16_t m_cols = 0;
};

} // namespace utils
