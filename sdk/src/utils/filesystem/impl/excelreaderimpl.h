/*
 * Defines the one interface through which the facade drives either workbook format, so code above
 * it needs no knowledge of the format. A reader is opened first, then given a worksheet, and after
 * that asked for sizes and cells.
 */
#pragma once

// What the spreadsheet facade asks of each file format's reader.
#include "utils/error/sdkerror.h"
#include "utils/filesystem/path.h"

#include <cstdint>
#include <string>
#include <vector>

namespace utils {

class ExcelReaderImpl {
public:
    virtual ~ExcelReaderImpl() = default;
    virtual SdkError open(const path &file, const std::string &password) = 0;
    virtual bool hasActiveWorksheet() const = 0;
    virtual std::vector<std::string> worksheets() const = 0;
    virtual SdkError setActiveWorksheet(uint64_t index) = 0;
    virtual uint64_t maxRows() const = 0;
    virtual uint64_t maxCols() const = 0;
    virtual uint64_t colRowCount(uint64_t col) const = 0;
    virtual uint64_t rowColCount(uint64_t row) const = 0;
    virtual std::vector<std::string> colContent(uint64_t col) = 0;
    virtual std::vector<std::string> rowContent(uint64_t row) = 0;
    virtual std::string cellContent(uint64_t col, uint64_t row) = 0;
    virtual void close() = 0;

    bool isOpen() const { return m_open; }

protected:
    // Raised by the derived open at its very end and cleared by its close; isOpen merely reports
    // it.
    bool m_open = false;
};

} // namespace utils
