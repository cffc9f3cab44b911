// The .xls reader: FreeXL reads the workbook while a read mapping keeps
// writers out, and every cell comes back as text (numbers to 15 digits).

#include "utils/filesystem/impl/xlsreader.h"

#include "utils/log/utilslog.h"

#include <freexl.h>

#include <charconv>
#include <exception>

namespace utils {

namespace {
const char kSource[] = "filesystem/impl/xlsReader";
} // namespace

// Releases the FreeXL handle and the mapping if the owner never called close.
XlsReaderImpl::~XlsReaderImpl()
{
    close();
}

// Folds FreeXL's many codes into a few texts for the log. The structural errors of the container
// and of the workbook stream share one text, and a code not listed falls to "Unknown error".
const char *XlsReaderImpl::errorText(int code)
{
    switch (code) {
    case FREEXL_OK:
        return "No error";
    case FREEXL_FILE_NOT_FOUND:
        return "Unable to open file";
    case FREEXL_CFBF_SEEK_ERROR:
        return "Unable to seek within file";
    case FREEXL_CFBF_READ_ERROR:
        return "Unable to read from file";
    case FREEXL_INSUFFICIENT_MEMORY:
        return "Unable to allocate memory";
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
    case FREEXL_BIFF_ILLEGAL_SHEET_INDEX:
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_ILLEGAL_CELL_ROW_COL:
    case FREEXL_ILLEGAL_RK_VALUE:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY:
    case FREEXL_CRAFTED_FILE:
        return "Unable to parse file";
    default:
        return "Unknown error";
    }
}

// The password is ignored. Any earlier workbook is closed first, so after a failure this object
// holds none.
SdkError XlsReaderImpl::open(const path &file, const std::string &)
{
    close();
    try {
        // The mapping gives the documented codes for missing and empty files
        // and keeps writers out while the workbook is open.
        const SdkError mapped = m_file.open(file);
        if (mapped != SdkError::Success)
            return mapped;
        const void *book = nullptr;
        const int rc = freexl_open(file.getPathA().c_str(), &book);
        // Success needs both a good code and a handle. A handle that arrives with an error code
        // still has to be closed, or it would leak.
        if (rc != FREEXL_OK || !book) {
            if (book)
                freexl_close(book);
            m_file.close();
            // FreeXL can answer "no error" without a workbook (huge dimensions).
            UTILS_LOG(LogLevel::Error, kSource)
                .write("ExcelReader::open failed: ")
                .write(errorText(rc == FREEXL_OK ? FREEXL_UNKNOWN - 1000 : rc));
            return SdkError::NotOpen;
        }
        unsigned int count = 0;
        // An unreadable count becomes 0: the workbook opens, but setActiveWorksheet then refuses
        // each index with OutOfRange.
        if (freexl_get_info(book, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
            count = 0;
        m_book = book;
        m_sheetCount = count;
        // Set last, when the handle and the sheet count are already in place.
        m_open = true;
        return SdkError::Success;
    } catch (const std::exception &e) {
        close();
        UTILS_LOG(LogLevel::Error, kSource).write("ExcelReader::open failed: ").write(e.what());
        return SdkError::NotOpen;
    }
}

std::vector<std::string> XlsReaderImpl::worksheets() const
{
    std::vector<std::string> names;
    // FreeXL takes the index as an unsigned short, so the loop stops at 65535 rather than let the
    // cast wrap round to sheet 0.
    for (uint32_t i = 0; m_book && i < m_sheetCount && i <= 0xFFFF; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(m_book, static_cast<unsigned short>(i), &name) == FREEXL_OK)
            names.emplace_back(name ? name : "");
        else
            names.emplace_back();
    }
    return names;
}

SdkError XlsReaderImpl::setActiveWorksheet(uint64_t index)
{
    // An index outside the list is refused before anything changes, so the sheet selected earlier
    // stays active.
    if (index >= m_sheetCount || index > 0xFFFF)
        return SdkError::OutOfRange;
    // Cleared before FreeXL is asked to switch: if selecting or measuring fails, no sheet is
    // active, and the old sizes can't be applied to another sheet.
    m_hasSheet = false;
    m_rows = 0;
    m_cols = 0;
    int rc = freexl_select_active_worksheet(m_book, static_cast<unsigned short>(index));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (rc == FREEXL_OK)
        rc = freexl_worksheet_dimensions(m_book, &rows, &cols);
    if (rc != FREEXL_OK) {
        UTILS_LOG(LogLevel::Error, kSource)
            .write("ExcelReader::setActiveWorksheet failed: ")
            .write(errorText(rc));
        return SdkError::NotOpen;
    }
    m_rows = rows;
    m_cols = cols;
    m_hasSheet = true;
    return SdkError::Success;
}

uint64_t XlsReaderImpl::colRowCount(uint64_t col) const
{
    // The sheet is treated as a full rectangle, so each valid column has the same number of rows;
    // an index past the edge gives 0.
    return col < m_cols ? m_rows : 0;
}

uint64_t XlsReaderImpl::rowColCount(uint64_t row) const
{
    return row < m_rows ? m_cols : 0;
}

// Numbers with 15 significant digits, the usual .xls cell text, without the locale.
std::string XlsReaderImpl::cellText(uint32_t row, uint16_t col) const
{
    // Callers check the range first; a cell FreeXL can't deliver comes back empty, like a blank
    // one.
    FreeXL_CellValue value{};
    if (freexl_get_cell_value(m_book, row, col, &value) != FREEXL_OK)
        return std::string();
    char buffer[64];
    switch (value.type) {
    case FREEXL_CELL_INT: {
        auto r = std::to_chars(buffer, buffer + sizeof buffer, value.value.int_value);
        // to_chars writes no terminating zero, so the string is cut at the returned end. The 64
        // characters are ample for an int or for 15 digits with sign and exponent.
        return std::string(buffer, r.ptr);
    }
    case FREEXL_CELL_DOUBLE: {
        // Fifteen digits hide binary rounding: 0.1 + 0.2 is written as 0.3, not
        // 0.30000000000000004.
        auto r = std::to_chars(buffer, buffer + sizeof buffer, value.value.double_value,
                               std::chars_format::general, 15);
        return std::string(buffer, r.ptr);
    }
    // FreeXL hands over dates and times as ready text, so they share the string case. The text is
    // copied because the pointer belongs to the library.
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return value.value.text_value ? std::string(value.value.text_value) : std::string();
    default:
        return std::string();
    }
}

// Gives one entry per row from 0 to m_rows - 1, blank cells as empty strings, so an entry's
// position is its row index.
std::vector<std::string> XlsReaderImpl::colContent(uint64_t col)
{
    if (col >= m_cols) {
        UTILS_LOG(LogLevel::Error, kSource).write("ExcelReader::colContent failed: index out of range.");
        return {};
    }
    std::vector<std::string> out;
    try {
        out.reserve(m_rows);
        for (uint32_t r = 0; r < m_rows; ++r)
            out.push_back(cellText(r, static_cast<uint16_t>(col)));
    } catch (const std::exception &e) {
        // What was gathered before the exception is still returned, so after an error the list can
        // be shorter than m_rows.
        UTILS_LOG(LogLevel::Error, kSource).write("ExcelReader::colContent failed: ").write(e.what());
    }
    return out;
}

std::vector<std::string> XlsReaderImpl::rowContent(uint64_t row)
{
    if (row >= m_rows) {
        UTILS_LOG(LogLevel::Error, kSource)
            .write("ExcelReader::rowContent failed: : index out of range.");
        return {};
    }
    std::vector<std::string> out;
    try {
        out.reserve(m_cols);
        // The counter has the same 16-bit type as m_cols, and the strict comparison ends the loop
        // before it could wrap.
        for (uint16_t c = 0; c < m_cols; ++c)
            out.push_back(cellText(static_cast<uint32_t>(row), c));
    } catch (const std::exception &e) {
        UTILS_LOG(LogLevel::Error, kSource).write("ExcelReader::rowContent failed: ").write(e.what());
    }
    return out;
}

std::string XlsReaderImpl::cellContent(uint64_t col, uint64_t row)
{
    // Both indexes are checked at full width here, which is what makes the narrowing casts below
    // lose nothing.
    if (row >= m_rows || col >= m_cols) {
        UTILS_LOG(LogLevel::Error, kSource).write("ExcelReader::cellContent failed: index out of range.");
        return std::string();
    }
    return cellText(static_cast<uint32_t>(row), static_cast<uint16_t>(col));
}

void XlsReaderImpl::close()
{
    // The handle goes before the mapping, the reverse of open. With all fields reset, a repeated
    // close finds nothing to release.
    if (m_book)
        freexl_close(m_book);
    m_book = nullptr;
    m_hasSheet = false;
    m_sheetCount = 0;
    m_rows = 0;
    m_cols = 0;
    m_file.close();
    m_open = false;
}

} // namespace utils
