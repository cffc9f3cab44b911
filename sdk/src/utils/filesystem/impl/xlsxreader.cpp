// The .xlsx reader: the workbook's parts found through their relationships,
// each sheet read whole on selection, numbers shown through their formats.

#include "utils/filesystem/impl/xlsxreader.h"

#include "utils/log/utilslog.h"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>

namespace utils {

namespace {

const char kSource[] = "filesystem/impl/xlsxReader";

// No part of a workbook we read may unpack to more than this; the sizes a zip
// announces are not trusted, the bytes are counted as they come.
constexpr uint64_t kMaxPartBytes = 256ull << 20;
// The sheet limits of the .xlsx format, whose last cell is XFD1048576. References beyond them are
// refused, which also keeps row and column arithmetic well within 32 bits.
constexpr uint32_t kMaxRow = 1048576;
constexpr uint32_t kMaxCol = 16384;

// Thrown by the helpers below for a malformed or incomplete workbook. The public methods catch it,
// log its text and answer NotOpen.
struct XlsxError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ZipCloser {
    // Discarding closes the archive without writing anything back.
    void operator()(zip_t *z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

Zip openZip(const std::string &file)
{
    int code = 0;
    zip_t *z = zip_open(file.c_str(), ZIP_RDONLY, &code);
    // On failure there is no archive to ask for the reason, so a temporary error object is built
    // from the code, and it must be released again after its text is copied.
    if (!z) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw XlsxError(file + ": " + text);
    }
    return Zip(z);
}

bool hasPart(zip_t *z, const std::string &name)
{
    // Without flags the lookup is exact, upper and lower case included.
    return zip_name_locate(z, name.c_str(), 0) >= 0;
}

// SAX over one zip part; element and attribute names lose their prefix.
class XmlReader {
public:
    virtual ~XmlReader() = default;
    virtual void start(const char *name, const char **attrs) = 0;
    virtual void end(const char *name) = 0;
    virtual void text(const char *, int) {}

    // Unpacks the part in 64 KiB pieces and feeds each to expat, which calls start, end and text
    // on the derived reader. Failures of any kind leave as XlsxError, and the two unique_ptrs free
    // the parser and the zip entry on each path.
    void parse(zip_t *z, const std::string &part)
    {
        zip_file_t *f = zip_fopen(z, part.c_str(), 0);
        if (!f)
            throw XlsxError(part + ": " + zip_strerror(z));
        std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> owner(f, zip_fclose);
        std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate("UTF-8"),
                                                                      XML_ParserFree);
        if (!parser)
            throw XlsxError("out of memory");
        m_parser = parser.get();
        XML_SetUserData(parser.get(), this);
        XML_SetElementHandler(parser.get(), &XmlReader::onStart, &XmlReader::onEnd);
        XML_SetCharacterDataHandler(parser.get(), &XmlReader::onText);
        char buffer[65536];
        uint64_t total = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
            if (n < 0)
                throw XlsxError(part + ": " + zip_file_strerror(f));
            total += static_cast<uint64_t>(n);
            if (total > kMaxPartBytes)
                throw XlsxError(part + ": part too large");
            // The read of 0 bytes is passed on as the final piece, so expat can report a document
            // that breaks off in the middle.
            if (XML_Parse(parser.get(), buffer, static_cast<int>(n), n == 0) != XML_STATUS_OK) {
                // When a handler called fail, expat only knows that it was stopped; the handler's
                // own reason is the useful one and takes precedence.
                if (!m_error.empty())
                    throw XlsxError(part + ": " + m_error);
                throw XlsxError(part + ": XML error at line " +
                                std::to_string(XML_GetCurrentLineNumber(parser.get())) + ": " +
                                XML_ErrorString(XML_GetErrorCode(parser.get())));
            }
            if (n == 0)
                break;
        }
    }

protected:
    static const char *localName(const char *name)
    {
        const char *colon = std::strrchr(name, ':');
        return colon ? colon + 1 : name;
    }
    static const char *attr(const char **attrs, const char *name)
    {
        // expat passes names and values alternately, closed by a null. As the prefix is dropped,
        // "r:id" is found under "id", while "sheetId" is a different name and doesn't match.
        for (; attrs && attrs[0]; attrs += 2)
            if (std::strcmp(localName(attrs[0]), name) == 0)
                return attrs[1];
        return nullptr;
    }
    // Stops the parser: a handler must not throw through expat's C frames.
    void fail(std::string why)
    {
        // The first reason is kept, since later ones would only follow from it.
        if (m_error.empty())
            m_error = std::move(why);
        XML_StopParser(m_parser, XML_FALSE);
    }
    bool failed() const { return !m_error.empty(); }

private:
    static void onStart(void *self, const char *name, const char **attrs)
    {
        auto *r = static_cast<XmlReader *>(self);
        // expat may still deliver a few events after being stopped, so each callback checks for a
        // failure before passing anything on.
        if (!r->failed())
            r->start(localName(name), attrs);
    }
    static void onEnd(void *self, const char *name)
    {
        auto *r = static_cast<XmlReader *>(self);
        if (!r->failed())
            r->end(localName(name));
    }
    static void onText(void *self, const char *s, int len)
    {
        auto *r = static_cast<XmlReader *>(self);
        if (!r->failed())
            r->text(s, len);
    }

    std::string m_error;
    // Set by parse for its own run, so fail may be called only from within a handler.
    XML_Parser m_parser = nullptr;
};

struct Relationships : XmlReader {
    std::map<std::string, std::pair<std::string, std::string>> byId; // id -> (type, target)
    void start(const char *name, const char **attrs) override
    {
        if (std::strcmp(name, "Relationship") != 0)
            return;
        const char *id = attr(attrs, "Id");
        const char *type = attr(attrs, "Type");
        const char *target = attr(attrs, "Target");
        // A relationship without id or target can't be followed and is skipped; a repeated id
        // keeps the last one.
        if (id && target)
            byId[id] = {type ? type : "", target};
    }
    void end(const char *) override {}
    std::string targetOfType(const char *suffix) const
    {
        // Only the end of the type is compared, because the strict and the transitional form of
        // the format use different URI prefixes. With several matches, the first in id order wins;
        // with none the result is empty.
        const size_t n = std::strlen(suffix);
        for (const auto &[id, rel] : byId)
            if (rel.first.size() >= n && rel.first.compare(rel.first.size() - n, n, suffix) == 0)
                return rel.second;
        return std::string();
    }
};

// A relationship target is relative to the folder of the part that names it.
std::string resolve(const std::string &base, const std::string &target)
{
    // A leading slash means the root of the package: "/xl/styles.xml" becomes "xl/styles.xml",
    // while "worksheets/sheet1.xml" under "xl/" becomes "xl/worksheets/sheet1.xml". Zip entry
    // names have no leading slash.
    std::string joined = !target.empty() && target[0] == '/' ? target.substr(1) : base + target;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t slash = joined.find('/', start);
        if (slash == std::string::npos)
            slash = joined.size();
        const std::string piece = joined.substr(start, slash - start);
        if (piece == "..") {
            // A ".." above the root is dropped, so the result can't climb out of the package.
            if (!parts.empty())
                parts.pop_back();
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        start = slash + 1;
    }
    std::string out;
    for (const std::string &p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

std::string folderOf(const std::string &part)
{
    // Keeps the trailing slash so that a target can be appended directly: "xl/workbook.xml" gives
    // "xl/", and a part at the root gives an empty string.
    const size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string relsOf(const std::string &part)
{
    // The relationships of "xl/workbook.xml" are in "xl/_rels/workbook.xml.rels".
    const size_t slash = part.rfind('/');
    const std::string name = slash == std::string::npos ? part : part.substr(slash + 1);
    return folderOf(part) + "_rels/" + name + ".rels";
}

struct WorkbookXml : XmlReader {
    // In document order, which is the order that worksheets reports and setActiveWorksheet counts
    // in.
    std::vector<std::pair<std::string, std::string>> sheets; // name, relationship id
    bool date1904 = false;
    void start(const char *name, const char **attrs) override
    {
        if (std::strcmp(name, "sheet") == 0) {
            const char *n = attr(attrs, "name");
            const char *id = attr(attrs, "id");
            sheets.emplace_back(n ? n : "", id ? id : "");
        } else if (std::strcmp(name, "workbookPr") == 0) {
            const char *d = attr(attrs, "date1904");
            // An absent or different value means the 1900 date system.
            date1904 = d && (std::strcmp(d, "1") == 0 || std::strcmp(d, "true") == 0);
        }
    }
    void end(const char *) override {}
};

// Collects the string table that cells point into by position. The vector belongs to the caller
// and must outlive the reader.
struct SharedStringsXml : XmlReader {
    std::vector<std::string> &out;
    explicit SharedStringsXml(std::vector<std::string> &o) : out(o) {}
    bool inSi = false, inT = false;
    int phonetic = 0; // text of <rPh> runs is not part of the value
    std::string current;
    void start(const char *name, const char **) override
    {
        if (std::strcmp(name, "si") == 0) {
            inSi = true;
            // An entry may hold several formatted runs, each with its own <t>; their texts are
            // joined, so it is cleared per <si>, not per <t>.
            current.clear();
        } else if (std::strcmp(name, "rPh") == 0) {
            ++phonetic;
        } else if (std::strcmp(name, "t") == 0) {
            inT = inSi && phonetic == 0;
        }
    }
    void end(const char *name) override
    {
        if (std::strcmp(name, "si") == 0) {
            // Empty entries are stored too, because leaving one out would shift the index of each
            // string after it.
            out.push_back(current);
            inSi = false;
        } else if (std::strcmp(name, "rPh") == 0) {
            --phonetic;
        } else if (std::strcmp(name, "t") == 0) {
            inT = false;
        }
    }
    void text(const char *s, int len) override
    {
        // expat may deliver one text in several pieces, hence appending rather than assigning.
        if (inT)
            current.append(s, static_cast<size_t>(len));
    }
};

// Format codes for ids that the styles part doesn't define itself. Ids not listed here are shown
// as General.
const char *builtinFormat(unsigned id)
{
    switch (id) {
    case 0: return "General";
    case 1: return "0";
    case 2: return "0.00";
    case 3: return "#,##0";
    case 4: return "#,##0.00";
    case 9: return "0%";
    case 10: return "0.00%";
    case 11: return "0.00E+00";
    case 14: return "mm-dd-yy";
    case 15: return "d-mmm-yy";
    case 16: return "d-mmm";
    case 17: return "mmm-yy";
    case 18: return "h:mm AM/PM";
    case 19: return "h:mm:ss AM/PM";
    case 20: return "h:mm";
    case 21: return "h:mm:ss";
    case 22: return "m/d/yy h:mm";
    case 37: return "#,##0 ;(#,##0)";
    case 38: return "#,##0 ;[Red](#,##0)";
    case 39: return "#,##0.00;(#,##0.00)";
    case 40: return "#,##0.00;[Red](#,##0.00)";
    case 45: return "mm:ss";
    case 46: return "[h]:mm:ss";
    case 47: return "mmss.0";
    case 48: return "##0.0E+0";
    case 49: return "@";
    default: return "General";
    }
}

struct StylesXml : XmlReader {
    // Codes defined by the workbook, by id; open looks here before it turns to builtinFormat.
    std::map<unsigned, std::string> custom;
    // A cell's style number is a position in this list, so an <xf> without a format id still adds
    // an entry, with id 0.
    std::vector<unsigned> xfIds;
    bool inCellXfs = false;
    void start(const char *name, const char **attrs) override
    {
        if (std::strcmp(name, "numFmt") == 0) {
            const char *id = attr(attrs, "numFmtId");
            const char *code = attr(attrs, "formatCode");
            if (id && code)
                custom[static_cast<unsigned>(std::strtoul(id, nullptr, 10))] = code;
        } else if (std::strcmp(name, "cellXfs") == 0) {
            inCellXfs = true;
        } else if (inCellXfs && std::strcmp(name, "xf") == 0) {
            const char *id = attr(attrs, "numFmtId");
            xfIds.push_back(id ? static_cast<unsigned>(std::strtoul(id, nullptr, 10)) : 0);
        }
    }
    void end(const char *name) override
    {
        if (std::strcmp(name, "cellXfs") == 0)
            inCellXfs = false;
    }
};

// "C3" -> column 3, row 3; false for anything else.
bool parseRef(const char *ref, uint32_t &row, uint32_t &col)
{
    // Works on locals and writes row and col only when the whole reference is valid. Letters are a
    // base-26 number without a zero: "A" is 1, "AA" is 1 * 26 + 1 = 27, "XFD" is 16384.
    uint32_t c = 0, r = 0;
    const char *p = ref;
    int letters = 0;
    for (; *p >= 'A' && *p <= 'Z'; ++p, ++letters)
        c = c * 26 + static_cast<uint32_t>(*p - 'A' + 1);
    if (letters == 0 || letters > 3 || c > kMaxCol)
        return false;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
        r = r * 10 + static_cast<uint32_t>(*p - '0');
        // Checked after each digit, so a long run of digits is refused before r can overflow.
        if (r > kMaxRow)
            return false;
    }
    // Refuses a missing row, row 0 and trailing characters, so "C", "C0" and "C3:D4" all fail.
    if (digits == 0 || *p != '\0' || r == 0)
        return false;
    row = r;
    col = c;
    return true;
}

// Turns one worksheet part into finished cell texts keyed by (row, column), both counted from 1.
// It holds references only, so the string table, the formats and the map have to outlive it.
struct SheetXml : XmlReader {
    const std::vector<std::string> &shared;
    const std::vector<std::string> &xfFormats;
    bool date1904;
    std::map<XlsxReaderImpl::Key, std::string> &cells;

    SheetXml(const std::vector<std::string> &s, const std::vector<std::string> &x, bool d1904,
             std::map<XlsxReaderImpl::Key, std::string> &c)
        : shared(s), xfFormats(x), date1904(d1904), cells(c)
    {
    }

    bool inData = false, inCell = false, inValue = false, inInline = false, inT = false;
    int phonetic = 0;
    // The position of the latest row and cell. It carries over between elements, as both may leave
    // out their reference and then follow the one before.
    uint32_t row = 0, col = 0;
    std::string type, value, inlineText;
    unsigned style = 0;

    void start(const char *name, const char **attrs) override
    {
        if (std::strcmp(name, "sheetData") == 0) {
            inData = true;
        } else if (!inData) {
            return;
        } else if (std::strcmp(name, "row") == 0) {
            const char *r = attr(attrs, "r");
            // A row without a number comes right after the previous one: after row 4 it is row 5.
            uint32_t next = row + 1;
            if (r) {
                char *end = nullptr;
                const unsigned long v = std::strtoul(r, &end, 10);
                if (*end || v == 0 || v > kMaxRow)
                    return fail(std::string("invalid row number \"") + r + "\"");
                next = static_cast<uint32_t>(v);
            }
            if (next > kMaxRow)
                return fail("too many rows");
            row = next;
            // Columns start again, so the first cell without a reference lands in column 1.
            col = 0;
        } else if (std::strcmp(name, "c") == 0) {
            const char *r = attr(attrs, "r");
            if (r) {
                uint32_t cr = 0, cc = 0;
                if (!parseRef(r, cr, cc))
                    return fail(std::string("invalid cell reference \"") + r + "\"");
                // The cell's own reference decides both row and column, and cells without one
                // continue from there.
                row = cr;
                col = cc;
            } else {
                // Covers a cell that appears before any row element, since row 0 doesn't exist.
                if (row == 0)
                    row = 1;
                if (++col > kMaxCol)
                    return fail("too many columns");
            }
            const char *t = attr(attrs, "t");
            // A cell without a type holds a number.
            type = t ? t : "n";
            const char *s = attr(attrs, "s");
            style = s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : 0;
            value.clear();
            inlineText.clear();
            inCell = true;
        } else if (inCell && std::strcmp(name, "v") == 0) {
            inValue = true;
        } else if (inCell && std::strcmp(name, "is") == 0) {
            inInline = true;
        } else if (inInline && std::strcmp(name, "rPh") == 0) {
            ++phonetic;
        } else if (inInline && std::strcmp(name, "t") == 0) {
            inT = phonetic == 0;
        }
    }

    void end(const char *name) override
    {
        if (std::strcmp(name, "sheetData") == 0) {
            inData = false;
        } else if (std::strcmp(name, "v") == 0) {
            inValue = false;
        } else if (std::strcmp(name, "t") == 0) {
            inT = false;
        } else if (std::strcmp(name, "rPh") == 0) {
            --phonetic;
        } else if (std::strcmp(name, "is") == 0) {
            inInline = false;
        } else if (std::strcmp(name, "c") == 0 && inCell) {
            inCell = false;
            std::string text;
            if (!cellText(text))
                return;
            // A cell without a value is stored as an empty string, so a cell that carries only
            // formatting still widens the used range. If a reference occurs twice, the later cell
            // replaces the earlier.
            cells[{row, col}] = std::move(text);
        }
    }

    void text(const char *s, int len) override
    {
        if (inValue)
            value.append(s, static_cast<size_t>(len));
        else if (inT)
            inlineText.append(s, static_cast<size_t>(len));
    }

    // Turns the collected raw value into the text shown, according to the cell type. A false
    // result means fail was called, and the whole sheet is then rejected.
    bool cellText(std::string &out)
    {
        if (type == "s") {
            if (value.empty())
                return true;
            char *end = nullptr;
            const unsigned long i = std::strtoul(value.c_str(), &end, 10);
            // The index must be a whole number inside the table; "12x" and an index equal to the
            // table's size are both refused.
            if (*end || i >= shared.size()) {
                fail("shared string index " + value + " out of range");
                return false;
            }
            out = shared[i];
        } else if (type == "b") {
            out = value.empty() ? std::string() : (value == "0" ? "FALSE" : "TRUE");
        } else if (type == "inlineStr") {
            out = inlineText;
        } else if (type == "str" || type == "e" || type == "d") {
            out = value;
        } else if (!value.empty()) {
            double v = 0;
            const char *b = value.data(), *e = b + value.size();
            const auto r = std::from_chars(b, e, v);
            // from_chars ignores the locale, and the end test makes sure the whole value was a
            // number, so "1.5abc" is an error rather than 1.5.
            if (r.ec != std::errc() || r.ptr != e) {
                fail("invalid number \"" + value + "\"");
                return false;
            }
            // A style number beyond the list, or a workbook without a styles part, falls back to
            // General.
            const std::string code = style < xfFormats.size() ? xfFormats[style] : "General";
            out = XlsxReaderImpl::formatNumber(v, code, date1904);
        }
        return true;
    }
};

// Number formats ------------------------------------------------------------
//
// Supported subset: General; digit patterns of 0, # and , with a fixed count
// of decimals, a percent sign or an E+ exponent; date and time patterns of
// y, m, d, h, s (with mmm/mmmm and ddd/dddd in English, AM/PM); quoted and
// backslash literals; a second section for negative numbers. Colours,
// locales, fractions, fill and padding characters are dropped; any other
// pattern falls back to General.

const char *const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char *const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                             "Thursday", "Friday", "Saturday"};

std::string toChars(double v, std::chars_format f, int precision)
{
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, f, precision);
    // Gives an empty string if the text doesn't fit, which takes a pattern with a great many
    // decimals, as the largest double has 309 digits before the point.
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string();
}

std::string general(double v)
{
    // Whole numbers below 1e15 are written in full through an integer, which also turns -0.0 into
    // "0". The finiteness and size tests keep the cast to int64_t in range.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
        char buffer[32];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(v));
        return std::string(buffer, r.ptr);
    }
    // Anything else gets 15 significant digits and a capital E: 0.1 + 0.2 gives "0.3" and 1e15
    // gives "1E+15".
    std::string out = toChars(v, std::chars_format::general, 15);
    const size_t e = out.find('e');
    if (e != std::string::npos)
        out[e] = 'E';
    return out;
}

// Days since 1970-01-01 -> civil date.
void civil(int64_t z, int64_t &y, unsigned &m, unsigned &d)
{
    // Shifts the origin to 0000-03-01. With years starting in March, the leap day is the last day
    // of its year, and the month lengths follow one simple formula.
    z += 719468;
    // An era is 400 years, or 146097 days. The adjustment for negative z makes the division round
    // down, so days before the origin work as well.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before. For day 0 the year so far is
    // 1969, the month comes out as 1, and this step makes it 1970.
    y += m <= 2;
}

struct Token {
    // Date stands for a run of one pattern letter in lower case, or "ampm"; Digits for a run of
    // number placeholders.
    enum Kind { Literal, Date, Digits } kind;
    std::string text;
};

// Splits one section into literals and pattern characters.
std::vector<Token> tokenize(const std::string &section)
{
    std::vector<Token> out;
    auto literal = [&](const std::string &t) {
        // Neighbouring literals are merged into one token, so "(" followed by quoted text stays a
        // single piece.
        if (!out.empty() && out.back().kind == Token::Literal)
            out.back().text += t;
        else
            out.push_back({Token::Literal, t});
    };
    for (size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        if (c == '"') {
            const size_t close = section.find('"', i + 1);
            // An unclosed quote takes the rest of the section as literal text.
            literal(section.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1));
            i = close == std::string::npos ? section.size() : close;
        } else if (c == '\\' && i + 1 < section.size()) {
            // A backslash makes the next character literal, even one that would otherwise be a
            // pattern letter.
            literal(std::string(1, section[++i]));
        } else if (c == '[') {
            const size_t close = section.find(']', i);
            i = close == std::string::npos ? section.size() : close;
        } else if (c == '_' || c == '*') {
            // Both signs use up the character after them. "_" asks for a gap as wide as that
            // character and becomes one space, "*" asks for filling and leaves nothing: "#,##0_)"
            // gives the digits "#,##0" and a space.
            if (c == '_')
                literal(" ");
            ++i;
        } else if (std::strchr("yYmMdDhHsS", c)) {
            size_t j = i;
            while (j < section.size() && std::tolower(static_cast<unsigned char>(section[j])) ==
                                             std::tolower(static_cast<unsigned char>(c)))
                ++j;
            std::string run = section.substr(i, j - i);
            for (char &ch : run)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            out.push_back({Token::Date, run});
            // Stops on the last letter of the run, because the loop itself steps on by one.
            i = j - 1;
        } else if (section.compare(i, 5, "AM/PM") == 0 || section.compare(i, 5, "am/pm") == 0) {
            out.push_back({Token::Date, "ampm"});
            // Skips four of the five characters; the loop takes the fifth.
            i += 4;
        } else if (std::strchr("0#?.,%Ee+-", c) && !(std::strchr("+-", c) && (out.empty() || out.back().kind != Token::Digits || out.back().text.back() != 'E'))) {
            // Signs count as part of the number only straight after the E of an exponent, so
            // "0.00E+00" stays one run while the minus in "d-mmm" is plain text.
            if (c == 'e')
                out.push_back({Token::Digits, "E"});
            else if (!out.empty() && out.back().kind == Token::Digits)
                out.back().text += c;
            else
                out.push_back({Token::Digits, std::string(1, c)});
            if (c == 'E' || c == 'e')
                out.back().text.back() = 'E';
        } else if (c == '@') {
            literal("");
        } else {
            literal(std::string(1, c));
        }
    }
    return out;
}

std::string formatDate(double value, const std::vector<Token> &tokens, bool date1904)
{
    // The whole part of the value is the day and the fraction the time: with the 1900 system,
    // 45000.75 shown as "m/d/yy h:mm" gives "3/15/23 18:00".
    int64_t days = static_cast<int64_t>(std::floor(value));
    int64_t secs = std::llround((value - static_cast<double>(days)) * 86400.0);
    // Rounding can reach a full day: 0.999999 of a day is 86399.91 seconds, which rounds to 86400
    // and must become 00:00:00 of the next day.
    if (secs >= 86400) {
        ++days;
        secs -= 86400;
    }
    int64_t y = 0;
    unsigned mo = 0, d = 0, wday = 0;
    if (!date1904 && days == 60) {
        y = 1900, mo = 2, d = 29, wday = 3; // the day Excel keeps for Lotus' sake
    } else {
        // Day 0 of the 1900 system is 1899-12-31 up to the phantom 29 February,
        // 1899-12-30 after it; the 1904 system counts from 1904-01-01.
        const int64_t epochShift = date1904 ? 24107 : (days < 60 ? 25568 : 25569);
        const int64_t unixDays = days - epochShift;
        civil(unixDays, y, mo, d);
        // Adding 11, that is 4 for Thursday plus 7, keeps the sum positive for days before 1970,
        // where the remainder can be as low as -6.
        wday = static_cast<unsigned>(((unixDays % 7) + 11) % 7); // 1970-01-01 was a Thursday
    }
    // Must be known before the loop, since the AM/PM mark usually comes after the hour it affects.
    const bool ampm = std::any_of(tokens.begin(), tokens.end(),
                                  [](const Token &t) { return t.text == "ampm"; });
    const int64_t hour = secs / 3600, minute = secs / 60 % 60, second = secs % 60;
    auto two = [](int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    std::string out;
    bool afterHour = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.kind != Token::Date) {
            out += t.text;
            // Leaves afterHour as it is, so the colon in "h:mm" doesn't break the link between the
            // hour and the minutes.
            continue;
        }
        const char k = t.text[0];
        const size_t n = t.text.size();
        bool minutes = false;
        if (k == 'm') {
            // "m" right after an hour or right before seconds means minutes.
            minutes = afterHour;
            for (size_t j = i + 1; j < tokens.size() && !minutes; ++j) {
                if (tokens[j].kind == Token::Date) {
                    // Only the next date token counts, with literals in between skipped: in
                    // "mm:ss" the first run is minutes, in "mm-dd-yy" it is the month.
                    minutes = tokens[j].text[0] == 's';
                    break;
                }
            }
        }
        if (k == 'y')
            out += n <= 2 ? two(y % 100) : std::to_string(y);
        else if (k == 'm' && minutes)
            out += n == 1 ? std::to_string(minute) : two(minute);
        else if (k == 'm')
            out += n == 1 ? std::to_string(mo) : n == 2 ? two(mo) : n == 3 ? std::string(kMonths[mo - 1], 3) : kMonths[mo - 1];
        else if (k == 'd')
            out += n == 1 ? std::to_string(d) : n == 2 ? two(d) : n == 3 ? std::string(kDays[wday], 3) : kDays[wday];
        else if (k == 'h') {
            // On the 12-hour clock, hours 0 and 12 are both written as 12, and 13 becomes 1.
            const int64_t h = ampm ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
            out += n == 1 ? std::to_string(h) : two(h);
        } else if (k == 's')
            out += n == 1 ? std::to_string(second) : two(second);
        else if (t.text == "ampm")
            out += hour < 12 ? "AM" : "PM";
        afterHour = k == 'h';
        if (k != 'h' && k != 'm' && k != 's')
            afterHour = false;
    }
    return out;
}

std::string formatDigits(double value, const std::string &pattern)
{
    // The value is scaled here but the sign is added by formatNumber: 0.256 with "0%" comes back
    // as "26" and ends up as "26%".
    const bool percent = pattern.find('%') != std::string::npos;
    if (percent)
        value *= 100.0;
    const size_t ePos = pattern.find('E');
    const std::string mantissa = pattern.substr(0, ePos);
    const size_t dot = mantissa.find('.');
    const std::string intPart = mantissa.substr(0, dot);
    int decimals = 0;
    if (dot != std::string::npos)
        for (char c : mantissa.substr(dot + 1))
            decimals += (c == '0' || c == '#' || c == '?');
    std::string out;
    if (ePos != std::string::npos) {
        out = toChars(value, std::chars_format::scientific, decimals);
        const size_t e = out.find('e');
        if (e != std::string::npos) {
            // Rebuilds the exponent with a sign and at least two digits: 12345 with "0.00E+00"
            // gives "1.23e+04" and then "1.23E+04".
            std::string exp = out.substr(e + 1);
            const char sign = exp[0] == '-' ? '-' : '+';
            if (exp[0] == '-' || exp[0] == '+')
                exp.erase(0, 1);
            while (exp.size() > 2 && exp[0] == '0')
                exp.erase(0, 1);
            while (exp.size() < 2)
                exp.insert(0, "0");
            out = out.substr(0, e) + "E" + sign + exp;
        }
    } else {
        out = toChars(value, std::chars_format::fixed, decimals);
        // The minus sign is set aside, so that padding and grouping deal with digits only.
        const bool negative = !out.empty() && out[0] == '-';
        if (negative)
            out.erase(0, 1);
        size_t intEnd = out.find('.');
        if (intEnd == std::string::npos)
            intEnd = out.size();
        // Leading zeros as the pattern asks; none where it has only "#".
        const size_t minDigits = static_cast<size_t>(std::count(intPart.begin(), intPart.end(), '0'));
        // With no '0' before the point, a lone zero there is dropped: 0.5 with "#.00" gives ".50".
        // With "000", 7 is filled up to "007".
        if (minDigits == 0 && out.compare(0, intEnd, "0") == 0) {
            out.erase(0, 1);
            --intEnd;
        }
        while (intEnd < minDigits) {
            out.insert(0, "0");
            ++intEnd;
        }
        // Commas go in from the right, so the positions still to come don't move: 1234567.89
        // becomes 1234,567.89 and then 1,234,567.89.
        if (intPart.find(',') != std::string::npos)
            for (size_t i = intEnd; i > 3; i -= 3)
                out.insert(i - 3, ",");
        // The sign returns only if a nonzero digit is left, so -0.001 with "0.00" gives "0.00",
        // not "-0.00".
        if (negative && out.find_first_not_of("0.,") != std::string::npos)
            out.insert(0, "-");
    }
    return out;
}

} // namespace

std::string XlsxReaderImpl::formatNumber(double value, const std::string &formatCode,
                                         bool date1904)
{
    // Splits the code at semicolons, picks a section by the value's sign, and then writes the
    // number as General, as a date or as digits. Splitting yields at least one section, even for
    // an empty code.
    std::vector<std::string> sections;
    {
        std::string current;
        bool quoted = false;
        for (size_t i = 0; i < formatCode.size(); ++i) {
            const char c = formatCode[i];
            if (c == '"')
                quoted = !quoted;
            // The pair is copied with its backslash: an escaped semicolon or quote has no effect
            // on the splitting, and tokenize still sees the escape.
            if (c == '\\' && i + 1 < formatCode.size()) {
                current += c;
                current += formatCode[++i];
                continue;
            }
            if (c == ';' && !quoted) {
                sections.push_back(current);
                current.clear();
            } else {
                current += c;
            }
        }
        sections.push_back(current);
    }
    std::string section = sections[0];
    if (value < 0 && sections.size() > 1 && !sections[1].empty()) {
        section = sections[1]; // the negative section writes its own sign
        // Made positive so that no second minus appears: -1234.5 with "#,##0.00;(#,##0.00)" gives
        // "(1,234.50)". Without a second section, formatDigits writes the minus itself.
        value = -value;
    }
    std::string lower = section;
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.empty() || lower == "general" || lower == "@" || !std::isfinite(value))
        return general(value);

    const std::vector<Token> tokens = tokenize(section);
    const bool isDate = std::any_of(tokens.begin(), tokens.end(),
                                    [](const Token &t) { return t.kind == Token::Date; });
    // A negative value has no date here and is shown as a plain number.
    if (isDate)
        return value < 0 ? general(value) : formatDate(value, tokens, date1904);
    std::string out;
    bool digits = false;
    for (const Token &t : tokens) {
        if (t.kind == Token::Digits && !digits && t.text.find_first_of("0#?") != std::string::npos) {
            out += formatDigits(value, t.text);
            digits = true;
        } else if (t.kind == Token::Digits) {
            // A lone "%" or "," outside the number pattern.
            for (char c : t.text)
                if (c == '%')
                    out += '%';
        } else {
            out += t.text;
        }
    }
    // A pattern without any digit placeholder can't show the value, so General is used and the
    // literals gathered so far are dropped.
    if (!digits)
        return general(value);
    // The percent sign inside the digit run is written here.
    for (const Token &t : tokens)
        if (t.kind == Token::Digits && t.text.find_first_of("0#?") != std::string::npos &&
            t.text.find('%') != std::string::npos) {
            out += '%';
            break;
        }
    return out;
}

// XlsxReaderImpl -------------------------------------------------------------

XlsxReaderImpl::~XlsxReaderImpl()
{
    close();
}

// Reads everything but the sheets themselves, which setActiveWorksheet loads later through the
// archive kept open. The password is ignored. Results are gathered in locals and stored at the
// end, so a failure part-way leaves a closed reader.
SdkError XlsxReaderImpl::open(const path &file, const std::string &)
{
    close();
    try {
        const std::string name = file.getPathA();
        Zip zip = openZip(name);

        Relationships root;
        // The usual place, used when the package relationships are absent or name no main
        // document.
        std::string workbook = "xl/workbook.xml";
        if (hasPart(zip.get(), "_rels/.rels")) {
            root.parse(zip.get(), "_rels/.rels");
            const std::string target = root.targetOfType("/officeDocument");
            if (!target.empty())
                workbook = resolve("", target);
        }
        if (!hasPart(zip.get(), workbook))
            throw XlsxError("no workbook part " + workbook);
        WorkbookXml book;
        book.parse(zip.get(), workbook);

        Relationships rels;
        if (hasPart(zip.get(), relsOf(workbook)))
            rels.parse(zip.get(), relsOf(workbook));
        const std::string base = folderOf(workbook);
        std::vector<Sheet> sheets;
        for (const auto &[sheetName, id] : book.sheets) {
            const auto it = rels.byId.find(id);
            // One sheet entry without a matching relationship makes the whole workbook fail to
            // open. Whether the part itself exists is tested when the sheet is selected.
            if (it == rels.byId.end())
                throw XlsxError("sheet \"" + sheetName + "\" has no part");
            sheets.push_back({sheetName, resolve(base, it->second.second)});
        }

        std::vector<std::string> shared;
        std::string sharedPart = rels.targetOfType("/sharedStrings");
        sharedPart = sharedPart.empty() ? base + "sharedStrings.xml" : resolve(base, sharedPart);
        // The string table may be absent, as a workbook with only numbers or inline text doesn't
        // need it. A cell that does refer to it then fails in SheetXml.
        if (hasPart(zip.get(), sharedPart)) {
            SharedStringsXml reader(shared);
            reader.parse(zip.get(), sharedPart);
        }

        std::vector<std::string> formats;
        std::string stylesPart = rels.targetOfType("/styles");
        stylesPart = stylesPart.empty() ? base + "styles.xml" : resolve(base, stylesPart);
        if (hasPart(zip.get(), stylesPart)) {
            StylesXml styles;
            styles.parse(zip.get(), stylesPart);
            for (unsigned id : styles.xfIds) {
                const auto it = styles.custom.find(id);
                // One code per style position, so that SheetXml can use a cell's style number
                // directly as an index.
                formats.push_back(it != styles.custom.end() ? it->second : builtinFormat(id));
            }
        }

        // Ownership passes to the member, and from here close has to discard the archive.
        m_zip = zip.release();
        m_sheets = std::move(sheets);
        m_shared = std::move(shared);
        m_xfFormats = std::move(formats);
        m_date1904 = book.date1904;
        m_open = true;
        return SdkError::Success;
    } catch (const std::exception &e) {
        close();
        UTILS_LOG(LogLevel::Error, kSource).write("ExcelReader::open failed: ").write(e.what());
        return SdkError::NotOpen;
    } catch (...) {
        close();
        UTILS_LOG(LogLevel::Error, kSource).write("ExcelReader::open failed: unknown reason.");
        return SdkError::Failure;
    }
}

std::vector<std::string> XlsxReaderImpl::worksheets() const
{
    std::vector<std::string> names;
    for (const Sheet &s : m_sheets)
        names.push_back(s.name);
    return names;
}

SdkError XlsxReaderImpl::setActiveWorksheet(uint64_t index)
{
    try {
        // A wrong index is thrown like any other error here, so it reaches the caller as NotOpen,
        // with the details in the log.
        if (index >= m_sheets.size())
            throw XlsxError("sheet index " + std::to_string(index) + " out of range (" +
                            std::to_string(m_sheets.size()) + " sheets)");
        // The sheet is read here, once; the one held before stays on failure.
        std::map<Key, std::string> cells;
        SheetXml reader(m_shared, m_xfFormats, m_date1904, cells);
        if (!hasPart(m_zip, m_sheets[index].part))
            throw XlsxError("no worksheet part " + m_sheets[index].part);
        reader.parse(m_zip, m_sheets[index].part);

        // The same cells with the key turned to (column, row), so that a column can be walked in
        // row order. It points to the texts in cells instead of copying them.
        std::map<Key, const std::string *> byCol;
        uint32_t minRow = 0, maxRow = 0, minCol = 0, maxCol = 0;
        for (const auto &[key, text] : cells) {
            byCol.emplace(Key{key.second, key.first}, &text);
            // Rows and columns count from 1, so 0 can stand for "none seen yet", and all four
            // limits stay 0 for an empty sheet.
            if (!minRow || key.first < minRow)
                minRow = key.first;
            if (key.first > maxRow)
                maxRow = key.first;
            if (!minCol || key.second < minCol)
                minCol = key.second;
            if (key.second > maxCol)
                maxCol = key.second;
        }
        m_byRow = std::move(cells); // map nodes move with their addresses
        // Each pointer now refers to a string held by m_byRow, so the two maps have to be replaced
        // or cleared together.
        m_byCol = std::move(byCol);
        m_minRow = minRow;
        m_maxRow = maxRow;
        m_minCol = minCol;
        m_maxCol = maxCol;
        m_hasSheet = true;
        return SdkError::Success;
    } catch (const std::exception &e) {
        UTILS_LOG(LogLevel::Error, kSource)
            .write("ExcelReader::setActiveWorksheet failed: ")
            .write(e.what());
        return SdkError::NotOpen;
    } catch (...) {
        UTILS_LOG(LogLevel::Error, kSource)
            .write("ExcelReader::setActiveWorksheet failed: unknown reason.");
        return SdkError::Failure;
    }
}

uint64_t XlsxReaderImpl::maxRows() const
{
    // One more than the number of the last used row: with cells down to row 7 this is 8, and an
    // empty sheet gives 2. Unlike colRowCount, it isn't reduced by empty rows at the top.
    return (m_maxRow ? m_maxRow : 1) + uint64_t(1);
}

uint64_t XlsxReaderImpl::maxCols() const
{
    return (m_maxCol ? m_maxCol : 1) + uint64_t(1);
}

uint64_t XlsxReaderImpl::colRowCount(uint64_t col) const
{
    // Indexes are relative to the first used column. If the cells span C3 to E7, columns 0 to 2
    // are valid and each reports 7 - 3 + 1 = 5 rows.
    if (!m_maxCol || col >= uint64_t(m_maxCol - m_minCol) + 1)
        return 0;
    return uint64_t(m_maxRow - m_minRow) + 1;
}

uint64_t XlsxReaderImpl::rowColCount(uint64_t row) const
{
    // The zero test comes first, because an empty sheet would otherwise appear to have one row.
    if (!m_maxRow || row >= uint64_t(m_maxRow - m_minRow) + 1)
        return 0;
    return uint64_t(m_maxCol - m_minCol) + 1;
}

std::vector<std::string> XlsxReaderImpl::colContent(uint64_t col)
{
    std::vector<std::string> out;
    try {
        if (!m_maxCol || col >= uint64_t(m_maxCol - m_minCol) + 1)
            return out;
        const uint32_t c = m_minCol + static_cast<uint32_t>(col);
        // Rows start at 1, so {c, 0} sorts before each cell of the column. Positions with no cell
        // in the file add no entry, so the list can be shorter than colRowCount, and an index in
        // it need not be a row offset.
        for (auto it = m_byCol.lower_bound({c, 0}); it != m_byCol.end() && it->first.first == c; ++it)
            out.push_back(*it->second);
    } catch (const std::exception &e) {
        UTILS_LOG(LogLevel::Error, kSource).write("ExcelReader::colContent failed: ").write(e.what());
    }
    return out;
}

std::vector<std::string> XlsxReaderImpl::rowContent(uint64_t row)
{
    std::vector<std::string> out;
    try {
        if (!m_maxRow || row >= uint64_t(m_maxRow - m_minRow) + 1)
            return out;
        const uint32_t r = m_minRow + static_cast<uint32_t>(row);
        // Walks the run of keys with this row, in column order. As in colContent, gaps add no
        // entry; cellContent is the call that keeps exact positions.
        for (auto it = m_byRow.lower_bound({r, 0}); it != m_byRow.end() && it->first.first == r; ++it)
            out.push_back(it->second);
    } catch (const std::exception &e) {
        UTILS_LOG(LogLevel::Error, kSource).write("ExcelReader::rowContent failed: ").write(e.what());
    }
    return out;
}

std::string XlsxReaderImpl::cellContent(uint64_t col, uint64_t row)
{
    // Both indexes count from the corner of the used range, so in a sheet that starts at C3,
    // column 0 and row 0 mean C3.
    if (colRowCount(col) == 0 || row >= colRowCount(col)) {
        UTILS_LOG(LogLevel::Error, kSource).write("ExcelReader::cellContent failed: index out of range.");
        return std::string();
    }
    const auto it = m_byRow.find({m_minRow + static_cast<uint32_t>(row),
                                  m_minCol + static_cast<uint32_t>(col)});
    // A gap inside the used range is an ordinary blank and isn't logged.
    return it == m_byRow.end() ? std::string() : it->second;
}

void XlsxReaderImpl::close()
{
    m_hasSheet = false;
    // Cleared before m_byRow, because its pointers lead into that map.
    m_byCol.clear();
    m_byRow.clear();
    m_minRow = m_maxRow = m_minCol = m_maxCol = 0;
    m_sheets.clear();
    m_shared.clear();
    m_xfFormats.clear();
    // The archive is kept for the reader's whole open life, so this is where it is released. The
    // null afterwards makes a second close harmless.
    if (m_zip)
        zip_discard(m_zip);
    m_zip = nullptr;
    m_open = false;
}

} // namespace utils
