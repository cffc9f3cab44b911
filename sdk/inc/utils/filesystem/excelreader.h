#pragma once

// Read-only access to spreadsheets (.xlsx and .xls): worksheet names, sizes
// and cell texts (UTF-8). Indices count from 0.
#include "utils/error/sdkerror.h"
#include "utils/filesystem/path.h"
#include "utils/utils_global.h"

#include <cstdint>
#include <string>
#include <vector>

namespace utils {

class ExcelReaderImpl;

class UTILS_API ExcelReader {
public:
    ExcelReader();
    ExcelReader(const ExcelReader &) = delete;
    ExcelReader &operator=(const ExcelReader &) = delete;
    ExcelReader(ExcelReader &&other) noexcept;
    ExcelReader &operator=(ExcelReader &&other) noexcept;
    ~ExcelReader();

    // Chosen by extension (".xlsx" or ".xls", any case); selects sheet 0.
    // Encrypted workbooks are not supported; the password is not used.
    SdkError open(const path &file, const std::string &password = std::string());
    bool isOpen() const;
    bool hasActiveWorksheet() const;
    std::vector<std::string> worksheets() const;
    SdkError setActiveWorksheet(uint64_t index);

    uint64_t maxRows() const;
    uint64_t maxCols() const;
    uint64_t colRowCount(uint64_t col) const;
    uint64_t rowColCount(uint64_t row) const;
    std::vector<std::string> colContent(uint64_t col);
    std::vector<std::string> rowContent(uint64_t row);
    std::string cellContent(uint64_t col, uint64_t row);
    void close();

private:
    ExcelReaderImpl *m_impl = nullptr; // owned
};

} // namespace utils
