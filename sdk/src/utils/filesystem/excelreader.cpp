// The spreadsheet facade: picks the .xlsx or .xls reader by the file's
// extension, and answers empty or NotOpen while no worksheet is active.

#include "utils/filesystem/excelreader.h"

#include "utils/filesystem/impl/excelreaderimpl.h"
#include "utils/filesystem/impl/xlsreader.h"
#include "utils/filesystem/impl/xlsxreader.h"

#include <memory>
#include <new>
#include <utility>

namespace utils {

ExcelReader::ExcelReader() = default;

// Takes over the reader pointer and leaves the source with none, so the source then answers as a
// closed reader and its destructor deletes nothing.
ExcelReader::ExcelReader(ExcelReader &&other) noexcept
    : m_impl(std::exchange(other.m_impl, nullptr))
{
}

ExcelReader &ExcelReader::operator=(ExcelReader &&other) noexcept
{
    // Without the self check, the reader would be closed and deleted before being taken from
    // itself.
    if (this != &other) {
        if (m_impl)
            m_impl->close();
        delete m_impl;
        m_impl = std::exchange(other.m_impl, nullptr);
    }
    return *this;
}

ExcelReader::~ExcelReader()
{
    if (m_impl)
        m_impl->close();
    delete m_impl;
}

// The new workbook must open and accept worksheet 0 before the current one is touched, so a failed
// open leaves the previous workbook in use. A workbook whose first sheet can't be selected doesn't
// open at all.
SdkError ExcelReader::open(const path &file, const std::string &password)
{
    const std::wstring ext = file.getExtensionW();
    std::unique_ptr<ExcelReaderImpl> reader;
    // The extension is compared exactly as getExtensionW returns it.
    if (ext == L".xlsx")
        reader.reset(new (std::nothrow) XlsxReaderImpl);
    else if (ext == L".xls")
        reader.reset(new (std::nothrow) XlsReaderImpl);
    else
        return SdkError::NotSupported;
    if (!reader)
        return SdkError::NoSpace;
    SdkError err = reader->open(file, password);
    if (err == SdkError::Success)
        err = reader->setActiveWorksheet(0);
    if (err != SdkError::Success) {
        reader->close();
        return err;
    }
    // Past every failure exit, so the old reader can go and ownership passes from the unique_ptr
    // to m_impl.
    if (m_impl)
        m_impl->close();
    delete m_impl;
    m_impl = reader.release();
    return SdkError::Success;
}

bool ExcelReader::isOpen() const
{
    return m_impl && m_impl->isOpen();
}

bool ExcelReader::hasActiveWorksheet() const
{
    // The guard in front of the size and cell queries: a reader is asked for them only with a
    // workbook open and a sheet selected.
    return isOpen() && m_impl->hasActiveWorksheet();
}

std::vector<std::string> ExcelReader::worksheets() const
{
    return isOpen() ? m_impl->worksheets() : std::vector<std::string>();
}

SdkError ExcelReader::setActiveWorksheet(uint64_t index)
{
    // Needs an open workbook only, since this call is what makes a sheet active.
    return isOpen() ? m_impl->setActiveWorksheet(index) : SdkError::NotOpen;
}

uint64_t ExcelReader::maxRows() const
{
    return hasActiveWorksheet() ? m_impl->maxRows() : 0;
}

uint64_t ExcelReader::maxCols() const
{
    return hasActiveWorksheet() ? m_impl->maxCols() : 0;
}

uint64_t ExcelReader::colRowCount(uint64_t col) const
{
    return hasActiveWorksheet() ? m_impl->colRowCount(col) : 0;
}

uint64_t ExcelReader::rowColCount(uint64_t row) const
{
    return hasActiveWorksheet() ? m_impl->rowColCount(row) : 0;
}

std::vector<std::string> ExcelReader::colContent(uint64_t col)
{
    return hasActiveWorksheet() ? m_impl->colContent(col) : std::vector<std::string>();
}

std::vector<std::string> ExcelReader::rowContent(uint64_t row)
{
    return hasActiveWorksheet() ? m_impl->rowContent(row) : std::vector<std::string>();
}

std::string ExcelReader::cellContent(uint64_t col, uint64_t row)
{
    return hasActiveWorksheet() ? m_impl->cellContent(col, row) : std::string();
}

void ExcelReader::close()
{
    // The closed reader object is kept; isOpen then turns false through it, and the next
    // successful open deletes it.
    if (m_impl)
        m_impl->close();
}

} // namespace utils
