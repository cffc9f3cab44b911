/*
 * Builds small workbooks in a temporary folder and checks the values, sizes, error codes and log
 * text that ExcelReader gives for them. For .xlsx, workbook() turns sheet rows, shared strings and
 * styles into a map of parts, writeZip() stores the map as a zip and the reader opens it; .xls
 * files come from xlsfixture::write(). The two formats differ on row totals, gaps and some error
 * codes, so each has its own expectations. Indices passed to the reader count from 0.
 */
#include "utils/filesystem/excelreader.h"

#include "sdk/utils/tempdir.h"
#include "sdk/utils/utils_test_access.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <map>

using utils::ExcelReader;
using Strings = std::vector<std::string>;

namespace {

using Parts = std::map<std::string, std::string>;

// Writes a zip of the given parts (name -> bytes).
std::string writeZip(const std::string &file, const Parts &parts)
{
    int err = 0;
    zip_t *z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    EXPECT_NE(z, nullptr);
    for (const auto &[name, bytes] : parts) {
        // The last argument 0 leaves the buffer with the caller, and libzip reads it only in
        // zip_close(). The bytes must live until then, which holds because the loop refers into
        // parts and makes no copies.
        zip_source_t *src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        EXPECT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE), 0);
    }
    EXPECT_EQ(zip_close(z), 0);
    return file;
}

const char kNs[] = R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
const char kRelNs[] = R"( xmlns="http://schemas.openxmlformats.org/package/2006/relationships")";
const char kRelType[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string sheetXml(const std::string &rows)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet") + kNs +
           "><sheetData>" + rows + "</sheetData></worksheet>";
}

// A workbook of the given sheets (name -> sheetData rows), shared strings and styles.
Parts workbook(const std::vector<std::pair<std::string, std::string>> &sheets,
               const Strings &shared = {}, const std::string &styles = std::string())
{
    Parts p;
    p["_rels/.rels"] = std::string("<Relationships") + kRelNs + "><Relationship Id=\"rId1\" Type=\"" +
                       kRelType + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    std::string book = std::string("<workbook") + kNs + "><sheets>";
    std::string rels = std::string("<Relationships") + kRelNs + ">";
    // Three places must agree on a sheet's number. For i = 0 the workbook lists rId1, the
    // relationship rId1 points to worksheets/sheet1.xml, and the part is stored as
    // xl/worksheets/sheet1.xml.
    for (size_t i = 0; i < sheets.size(); ++i) {
        const std::string id = "rId" + std::to_string(i + 1);
        book += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + std::to_string(i + 1) +
                "\" r:id=\"" + id + "\"/>";
        rels += "<Relationship Id=\"" + id + "\" Type=\"" + kRelType +
                "worksheet\" Target=\"worksheets/sheet" + std::to_string(i + 1) + ".xml\"/>";
        p["xl/worksheets/sheet" + std::to_string(i + 1) + ".xml"] = sheetXml(sheets[i].second);
    }
    // Written even when there are no shared strings; the id rS cannot clash with the numbered
    // sheet ids.
    rels += std::string("<Relationship Id=\"rS\" Type=\"") + kRelType +
            "sharedStrings\" Target=\"sharedStrings.xml\"/>";
    // This target starts at the package root while the others here are relative to xl/, so tests
    // with styles cover both forms.
    if (!styles.empty())
        rels += std::string("<Relationship Id=\"rY\" Type=\"") + kRelType +
                "styles\" Target=\"/xl/styles.xml\"/>";
    p["xl/workbook.xml"] = book + "</sheets></workbook>";
    p["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
    std::string sst = std::string("<sst") + kNs + ">";
    // Each entry is the inner XML of one item, so a test can give plain text or several runs. Its
    // position is the index that s() writes.
    for (const std::string &s : shared)
        sst += "<si>" + s + "</si>";
    p["xl/sharedStrings.xml"] = sst + "</sst>";
    if (!styles.empty())
        p["xl/styles.xml"] = std::string("<styleSheet") + kNs + ">" + styles + "</styleSheet>";
    return p;
}

std::string s(const std::string &ref, int index)
{
    return "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(index) + "</v></c>";
}
// The value goes in as given, so malformed numbers are possible. A negative style leaves out the s
// attribute altogether.
std::string n(const std::string &ref, const std::string &v, int style = -1)
{
    return "<c r=\"" + ref + "\"" + (style >= 0 ? " s=\"" + std::to_string(style) + "\"" : "") +
           "><v>" + v + "</v></c>";
}

// 3 rows x 2 columns from A1.
const char *const kGrid = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
                          "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\"><v>2.5</v></c></row>"
                          "<row r=\"3\"><c r=\"A3\" t=\"b\"><v>1</v></c><c r=\"B3\" t=\"b\"><v>0</v></c></row>";

} // namespace

TEST(ExcelReaderXlsx, GridSizesAndContent)
{
    TempDir dir;
    // The upper-case extension has to be recognised as well.
    const std::string file = writeZip(dir.file("grid.XLSX"),
                                      workbook({{"First", kGrid}, {"Second", ""}},
                                               {"<t>name</t>", "<t>val</t>"}));
    ExcelReader r;
    ASSERT_EQ(r.open(file, ""), SdkError::Success);
    EXPECT_TRUE(r.isOpen());
    EXPECT_TRUE(r.hasActiveWorksheet());
    EXPECT_EQ(r.worksheets(), (Strings{"First", "Second"}));
    // For .xlsx the totals are one more than the last row and column in use, counted from 1: row 3
    // gives 4, column B gives 3.
    EXPECT_EQ(r.maxRows(), 4u);
    EXPECT_EQ(r.maxCols(), 3u);
    EXPECT_EQ(r.colRowCount(0), 3u);
    EXPECT_EQ(r.colRowCount(2), 0u);
    EXPECT_EQ(r.rowColCount(2), 2u);
    EXPECT_EQ(r.rowColCount(3), 0u);
    EXPECT_EQ(r.rowContent(0), (Strings{"name", "val"}));
    EXPECT_EQ(r.rowContent(1), (Strings{"1", "2.5"}));
    EXPECT_EQ(r.colContent(0), (Strings{"name", "1", "TRUE"}));
    EXPECT_EQ(r.colContent(1), (Strings{"val", "2.5", "FALSE"}));
    EXPECT_TRUE(r.colContent(2).empty());
    EXPECT_TRUE(r.rowContent(3).empty());
    // The column comes first, then the row: (1, 2) is B3.
    EXPECT_EQ(r.cellContent(1, 2), "FALSE");
    {
        LogCapture log;
        EXPECT_EQ(r.cellContent(2, 0), "");
        EXPECT_EQ(r.cellContent(0, 3), "");
        EXPECT_NE(log.text().find("(filesystem/impl/xlsxReader:"), std::string::npos);
        EXPECT_NE(log.text().find("ExcelReader::cellContent failed: index out of range."),
                  std::string::npos);
    }

    // An empty sheet.
    ASSERT_EQ(r.setActiveWorksheet(1), SdkError::Success);
    // The totals of an empty sheet equal those of a sheet using only A1: 1 + 1 = 2.
    EXPECT_EQ(r.maxRows(), 2u);
    EXPECT_EQ(r.maxCols(), 2u);
    EXPECT_EQ(r.colRowCount(0), 0u);
    EXPECT_TRUE(r.colContent(0).empty());

    // Beyond the sheets: logged, and the selection stays.
    {
        LogCapture log;
        EXPECT_EQ(r.setActiveWorksheet(2), SdkError::NotOpen);
        EXPECT_NE(log.text().find("ExcelReader::setActiveWorksheet failed: "), std::string::npos);
    }
    EXPECT_TRUE(r.hasActiveWorksheet());
    EXPECT_EQ(r.maxRows(), 2u);

    // Sheets come from the file opened, even once its name is gone.
    boost::filesystem::rename(file, file + ".moved");
    ASSERT_EQ(r.setActiveWorksheet(0), SdkError::Success);
    EXPECT_EQ(r.cellContent(0, 0), "name");
    boost::filesystem::rename(file + ".moved", file);

    // A closed reader answers queries with false, zero or an empty result, and the same object can
    // be opened again.
    r.close();
    EXPECT_FALSE(r.isOpen());
    EXPECT_FALSE(r.hasActiveWorksheet());
    EXPECT_EQ(r.maxRows(), 0u);
    EXPECT_EQ(r.colRowCount(0), 0u);
    EXPECT_TRUE(r.worksheets().empty());
    EXPECT_TRUE(r.rowContent(0).empty());
    EXPECT_EQ(r.cellContent(0, 0), "");
    EXPECT_EQ(r.setActiveWorksheet(0), SdkError::NotOpen);
    ASSERT_EQ(r.open(file, ""), SdkError::Success);
    EXPECT_EQ(r.cellContent(0, 0), "name");
}

// Indices count from the top left corner of the used range, not from A1. The cells span C3 to E5,
// so column 0 is C and row 0 is row 3. The cell without a reference takes the column after D5 and
// becomes E5.
TEST(ExcelReaderXlsx, UsedRangeStartsAtFirstCellAndSkipsGaps)
{
    TempDir dir;
    // C3, D4, C5 (C4 missing), and a cell without a reference after D5.
    const std::string rows = "<row r=\"3\">" + n("C3", "1") + "</row>"
                             "<row r=\"4\">" + n("D4", "2") + "</row>"
                             "<row r=\"5\">" + n("C5", "3") + n("D5", "4") + "<c><v>5</v></c></row>";
    const std::string file = writeZip(dir.file("gap.xlsx"), workbook({{"S", rows}}));
    ExcelReader r;
    ASSERT_EQ(r.open(file), SdkError::Success);
    EXPECT_EQ(r.maxRows(), 6u);
    EXPECT_EQ(r.maxCols(), 6u); // E5 is the highest column
    // The missing C4 is left out of the list, although colRowCount() still counts its row. A
    // position in this list is therefore not a row index.
    EXPECT_EQ(r.colContent(0), (Strings{"1", "3"})); // column C
    EXPECT_EQ(r.colRowCount(0), 3u);                  // counts the gap
    EXPECT_EQ(r.rowContent(0), (Strings{"1"}));       // row 3
    EXPECT_EQ(r.rowColCount(0), 3u);
    EXPECT_EQ(r.rowContent(2), (Strings{"3", "4", "5"}));
    EXPECT_EQ(r.cellContent(0, 0), "1");
    EXPECT_EQ(r.cellContent(1, 1), "2");
    EXPECT_EQ(r.cellContent(0, 1), ""); // the gap
    EXPECT_EQ(r.cellContent(2, 2), "5");
}

TEST(ExcelReaderXlsx, CellTexts)
{
    TempDir dir;
    // A cell's s attribute is a position in cellXfs, counted from 0: style 1 is the second xf,
    // with format 2, and turns 1234567.891 into 1234567.89. The xf in cellStyleXfs must not be
    // counted, or style 1 would land on format 0.
    const std::string styles =
        "<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"0.000\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"yyyy-mm-dd hh:mm:ss\"/>"
        "<numFmt numFmtId=\"166\" formatCode=\"&quot;EUR &quot;#,##0.00;&quot;-EUR &quot;#,##0.00\"/></numFmts>"
        "<cellStyleXfs><xf numFmtId=\"2\"/></cellStyleXfs>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"2\"/><xf numFmtId=\"3\"/><xf numFmtId=\"10\"/>"
        "<xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"166\"/>"
        "<xf numFmtId=\"49\"/><xf numFmtId=\"11\"/><xf numFmtId=\"21\"/></cellXfs>";
    // Dates are day counts with the time as a fraction: 45292 is 2024-01-01, and the .75 in A8
    // adds 18 of 24 hours. Style 7 has a section of its own for negative values which brings the
    // minus, so -1234.5 shows a single sign.
    struct Case {
        std::string cell, text;
    } cases[] = {
        {n("A1", "42"), "42"},
        {n("A2", "0.1"), "0.1"},
        {n("A3", "1234567.891", 1), "1234567.89"},
        {n("A4", "1234567.891", 2), "1,234,568"},
        {n("A5", "0.1234", 3), "12.34%"},
        {n("A6", "45292", 4), "01-01-24"},
        {n("A7", "2.5", 5), "2.500"},
        {n("A8", "45292.75", 6), "2024-01-01 18:00:00"},
        {n("A9", "-1234.5", 7), "-EUR 1,234.50"},
        {n("A10", "1234.5", 7), "EUR 1,234.50"},
        {n("A11", "3", 8), "3"},
        {n("A12", "12345", 9), "1.23E+04"},
        {n("A13", "0.5", 10), "12:00:00"},
        {n("A14", "7", 99), "7"}, // style beyond the table: General
        {"<c r=\"A15\" t=\"b\"><v>1</v></c>", "TRUE"},
        {"<c r=\"A16\" t=\"e\"><v>#DIV/0!</v></c>", "#DIV/0!"},
        {"<c r=\"A17\" t=\"str\"><f>A1&amp;\"x\"</f><v>42x</v></c>", "42x"},
        {"<c r=\"A18\" t=\"inlineStr\"><is><r><t>in</t></r><r><t xml:space=\"preserve\"> line</t></r></is></c>", "in line"},
        {s("A19", 0), "rich text"},
        {s("A20", 1), "\u4e2d&<"},
        {"<c r=\"A21\" s=\"1\"/>", ""},
        {n("A22", "1e20"), "1E+20"},
    };
    std::string rows;
    // The rows carry no number, so each follows the one before it, which agrees with the
    // references A1, A2 and so on.
    for (const Case &c : cases)
        rows += "<row>" + c.cell + "</row>";
    // The first string joins its two runs into "rich text" and drops the phonetic text in rPh. The
    // second has its escaped characters decoded.
    const std::string file = writeZip(
        dir.file("texts.xlsx"),
        workbook({{"S", rows}},
                 {"<r><t>rich</t></r><r><t xml:space=\"preserve\"> text</t></r><rPh><t>ignored</t></rPh>",
                  "<t>\u4e2d&amp;&lt;</t>"},
                 styles));
    ExcelReader r;
    ASSERT_EQ(r.open(file), SdkError::Success);
    // Case i sits in row i of column A. A different count stops the test, since the loop below
    // could no longer pair cells with texts.
    ASSERT_EQ(r.colRowCount(0), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(r.cellContent(0, i), cases[i].text) << cases[i].cell;
}

TEST(ExcelReaderXlsx, BadFilesFailCleanly)
{
    TempDir dir;
    Parts badXml = workbook({{"S", kGrid}}, {"<t>a</t>", "<t>b</t>"});
    badXml["xl/worksheets/sheet1.xml"] = "<worksheet><sheetData><row>";
    // The string table is empty, so index 7 has no entry.
    Parts badIndex = workbook({{"S", s("A1", 7)}});
    // XFD, column 16384, is the last one the format allows; XFE is 24 * 676 + 6 * 26 + 5 = 16385.
    Parts badRef = workbook({{"S", "<row>" + n("XFE1", "1") + "</row>"}});
    Parts badRow = workbook({{"S", "<row r=\"99999999999\"/>"}});
    Parts badNumber = workbook({{"S", "<row>" + n("A1", "1x") + "</row>"}});
    Parts noBook = {{"hello.txt", "hi"}};
    Parts noSheetPart = workbook({{"S", kGrid}});
    // The workbook and its relationships still name the sheet; only the part is gone.
    noSheetPart.erase("xl/worksheets/sheet1.xml");
    Parts entity = workbook({{"S", kGrid}}, {"<t>a</t>", "<t>b</t>"});
    // Each entity from b to f repeats the one before it 16 times, so f stands for 16^5 = 1048576
    // copies of a, and the text uses f eight times. An XML error has to come back, not the
    // expanded text.
    entity["xl/sharedStrings.xml"] =
        "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
        "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
        "<sst><si><t>&f;&f;&f;&f;&f;&f;&f;&f;</t></si></sst>";
    // The error code is NotOpen for each of these cases, so reason, a piece of the log text, is
    // what tells the failures apart.
    struct Case {
        const char *name;
        Parts parts;
        const char *reason;
    } cases[] = {
        {"xml", badXml, "XML error at line 1"},
        {"index", badIndex, "shared string index 7 out of range"},
        {"ref", badRef, "invalid cell reference \"XFE1\""},
        {"row", badRow, "invalid row number"},
        {"number", badNumber, "invalid number \"1x\""},
        {"nobook", noBook, "no workbook part xl/workbook.xml"},
        {"nosheet", noSheetPart, "no worksheet part xl/worksheets/sheet1.xml"},
        {"entity", entity, "XML error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a file named after it; nobook.xlsx is opened again at the end of the
        // test.
        const std::string file = writeZip(dir.file(std::string(c.name) + ".xlsx"), c.parts);
        LogCapture log;
        ExcelReader r;
        EXPECT_EQ(r.open(file), SdkError::NotOpen);
        EXPECT_FALSE(r.isOpen());
        EXPECT_NE(log.text().find(c.reason), std::string::npos) << log.text();
    }

    // Not a zip at all, and a missing file.
    for (const std::string &file : {dir.write("junk.xlsx", "PK\x03\x04 not really a zip"),
                                    dir.file("missing.xlsx")}) {
        LogCapture log;
        ExcelReader r;
        EXPECT_EQ(r.open(file), SdkError::NotOpen);
        EXPECT_NE(log.text().find("ExcelReader::open failed: "), std::string::npos);
    }

    // A failed open keeps the workbook opened before.
    LogCapture log;
    ExcelReader r;
    ASSERT_EQ(r.open(writeZip(dir.file("good.xlsx"), workbook({{"S", kGrid}}, {"<t>a</t>", "<t>b</t>"}))),
              SdkError::Success);
    EXPECT_EQ(r.open(dir.file("nobook.xlsx")), SdkError::NotOpen);
    EXPECT_EQ(r.cellContent(1, 0), "b");
}

TEST(ExcelReader, ExtensionsAndXlsErrors)
{
    TempDir dir;
    ExcelReader r;
    EXPECT_EQ(r.open(dir.write("a.csv", "a,b\n")), SdkError::NotSupported);
    // A missing .xls gives NotFound, where a missing .xlsx gives NotOpen. An empty .xls has a code
    // of its own, SystemError.
    EXPECT_EQ(r.open(dir.file("missing.xls")), SdkError::NotFound);
    EXPECT_EQ(r.open(dir.write("empty.xls", "")), SdkError::SystemError);
    LogCapture log;
    // With content in the file, the open gets as far as parsing and fails there.
    EXPECT_EQ(r.open(dir.write("junk.xls", std::string(4096, 'x'))), SdkError::NotOpen);
    EXPECT_NE(log.text().find("(filesystem/impl/xlsReader:"), std::string::npos);
    EXPECT_NE(log.text().find("ExcelReader::open failed: Unable to parse file"), std::string::npos)
        << log.text();
    EXPECT_FALSE(r.isOpen());
}

static_assert(!std::is_copy_constructible_v<ExcelReader> && !std::is_copy_assignable_v<ExcelReader>);

#include "sdk/utils/filesystem/xlsfixture.h"

TEST(ExcelReaderXls, GridSizesAndContent)
{
    TempDir dir;
    // The fixture lists a cell as row, column, whether it is text, the text and the number. That
    // order is the reverse of cellContent(): the cell {1, 0, false, "", 1} is read back as
    // cellContent(0, 1).
    const std::string file = dir.file("grid.xls");
    // Same 3x2 data as the .xlsx grid, B3 left out.
    xlsfixture::write(file, {{"First", 3, 2,
                              {{0, 0, true, "name"}, {0, 1, true, "val"},
                               {1, 0, false, "", 1}, {1, 1, false, "", 2.5},
                               {2, 0, false, "", 0.1}}},
                             {"Second", 1, 1, {{0, 0, true, "x"}}}});
    ExcelReader r;
    ASSERT_EQ(r.open(file), SdkError::Success);
    EXPECT_EQ(r.worksheets(), (Strings{"First", "Second"}));
    // For .xls the totals are the plain 3 rows and 2 columns, without the extra one of .xlsx.
    EXPECT_EQ(r.maxRows(), 3u);
    EXPECT_EQ(r.maxCols(), 2u);
    EXPECT_EQ(r.colRowCount(1), 3u);
    EXPECT_EQ(r.colRowCount(2), 0u);
    EXPECT_EQ(r.rowColCount(2), 2u);
    EXPECT_EQ(r.rowColCount(3), 0u);
    EXPECT_EQ(r.rowContent(0), (Strings{"name", "val"}));
    // Unlike in the .xlsx reader, a position in this list is the row index, because gaps keep
    // their place.
    EXPECT_EQ(r.colContent(1), (Strings{"val", "2.5", ""})); // every row, the gap empty
    EXPECT_EQ(r.colContent(0), (Strings{"name", "1", "0.1"}));
    EXPECT_EQ(r.cellContent(1, 2), "");
    {
        LogCapture log;
        EXPECT_TRUE(r.colContent(2).empty());
        EXPECT_TRUE(r.rowContent(3).empty());
        EXPECT_EQ(r.cellContent(2, 0), "");
        EXPECT_EQ(r.cellContent(0, 3), "");
        const std::string text = log.text();
        EXPECT_NE(text.find("ExcelReader::colContent failed: index out of range."), std::string::npos);
        EXPECT_NE(text.find("ExcelReader::rowContent failed: : index out of range."), std::string::npos);
        EXPECT_NE(text.find("ExcelReader::cellContent failed: index out of range."), std::string::npos);
    }
    ASSERT_EQ(r.setActiveWorksheet(1), SdkError::Success);
    EXPECT_EQ(r.cellContent(0, 0), "x");
    // The same mistake gives NotOpen for an .xlsx file.
    EXPECT_EQ(r.setActiveWorksheet(2), SdkError::OutOfRange);
    EXPECT_EQ(r.cellContent(0, 0), "x"); // kept
    r.close();
    EXPECT_FALSE(r.isOpen());
    EXPECT_EQ(r.maxRows(), 0u);
    ASSERT_EQ(r.open(file), SdkError::Success);
    // The first sheet is active again after reopening; Second has no row 1.
    EXPECT_EQ(r.cellContent(0, 1), "1");
}

TEST(ExcelReaderXls, DamagedFilesFailCleanly)
{
    TempDir dir;
    const std::string good = dir.file("good.xls");
    xlsfixture::write(good, {{"S", 1, 1, {{0, 0, true, "x"}}}});
    const std::string bytes = TempDir::read(good);
    std::string badFat = bytes;
    badFat.replace(512 + 8, 4, "\x10\x27\x00\x00"); // chain into a sector past the end
    std::string badSig = bytes;
    badSig[0] = 'X';
    // The cut to 1024 bytes keeps the 512-byte header and as much again of what follows; the cut
    // to 100 bytes does not even keep the whole header.
    const std::string cases[] = {bytes.substr(0, 1024), badFat, badSig, bytes.substr(0, 100)};

    // Dimensions far beyond what the file holds.
    const std::string huge = dir.file("huge.xls");
    xlsfixture::write(huge, {{"S", 0xFFFFFFF0u, 0xFFFF, {{0, 0, true, "x"}}}});
    {
        LogCapture log;
        ExcelReader r;
        const SdkError err = r.open(huge);
        // Either result passes, but it has to be consistent: a success must deliver the one real
        // cell, and a failure must be NotOpen with its reason in the log.
        if (err == SdkError::Success) {
            EXPECT_EQ(r.cellContent(0, 0), "x");
        } else {
            EXPECT_EQ(err, SdkError::NotOpen);
            EXPECT_NE(log.text().find("ExcelReader::open failed: Unknown error"), std::string::npos)
                << log.text();
        }
    }
    int i = 0;
    for (const std::string &damaged : cases) {
        SCOPED_TRACE(i);
        LogCapture log;
        ExcelReader r;
        // The counter goes up after SCOPED_TRACE has taken its value, so the trace and the file
        // name show the same number.
        EXPECT_EQ(r.open(dir.write("bad" + std::to_string(i++) + ".xls", damaged)), SdkError::NotOpen);
        EXPECT_NE(log.text().find("ExcelReader::open failed: Unable to "), std::string::npos)
            << log.text();
    }
}
