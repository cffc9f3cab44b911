// The converter's fixed data, read by codec.cpp: the Arabic-script byte table
// and the Windows code pages this port serves, with their iconv names.

#include "utils/string/codec_table.h"

namespace utils::codec::detail {

// Upper half of the built-in Arabic-script code; 0xFFFF marks a byte without a character.
// clang-format off
const uint16_t kArabicHigh[128] = {
    /* 0x80 */ 0xFFFF, 0x0640, 0x0627, 0x0622, 0x0628, 0x067B, 0x0680, 0x067E, 0x06A6, 0x062A, 0x0629, 0x067F, 0x0679, 0x067A, 0x062B, 0x062C,
    /* 0x90 */ 0x0684, 0x0683, 0x0686, 0x0687, 0x062D, 0x062E, 0x062F, 0x068C, 0x0688, 0x068F, 0x068D, 0x0630, 0x0631, 0x0691, 0x0699, 0x0632,
    /* 0xA0 */ 0x0698, 0x0633, 0x0634, 0x0635, 0x0636, 0x0637, 0x0638, 0x0639, 0x063A, 0x0641, 0x0642, 0x06AA, 0x06A9, 0x06AF, 0x06B3, 0x06B1,
    /* 0xB0 */ 0x0644, 0x0645, 0x0646, 0x06BA, 0x06BB, 0x0648, 0x06C4, 0x0647, 0x06BE, 0x0621, 0x0649, 0x0620, 0x06D3, 0x06D2, 0x064E, 0x0650,
    /* 0xC0 */ 0x064F, 0x0657, 0x0654, 0x0655, 0x0654, 0x065F, 0x0651, 0x0653, 0x06E1, 0x0670, 0x0656, 0xFFFF, 0x2026, 0x0614, 0x060C, 0x0610,
    /* 0xD0 */ 0x0613, 0x0612, 0x0611, 0x08D7, 0xFFFF, 0x06D9, 0x06DA, 0x06E2, 0x0601, 0x066A, 0x066C, 0x066B, 0x06F0, 0x06F1, 0x06F2, 0x06F3,
    /* 0xE0 */ 0x06F4, 0x06F5, 0x06F6, 0x06F7, 0x06F8, 0x06F9, 0x0021, 0x201C, 0x201D, 0x2018, 0x2019, 0x0028, 0x0029, 0x066D, 0x002B, 0x00EF,
    /* 0xF0 */ 0x002D, 0x002F, 0x061B, 0x003A, 0x061F, 0x003D, 0x06D4, 0x06DD, 0x25CF, 0x066C, 0x00FA, 0x00FB, 0x25CC, 0x00B7, 0xFFFF, 0xFFFF,
};
// clang-format on

// Windows code-page numbers this port can serve, with the converter's name
// for each; load() keeps those the converter actually opens.
const CodePageEntry kCodePages[] = {
    {37, "IBM037", "37 (IBM EBCDIC - U.S./Canada)"},
    {437, "IBM437", "437 (OEM - United States)"},
    {737, "CP737", "737 (OEM - Greek 437G)"},
    {775, "IBM775", "775 (OEM - Baltic)"},
    {850, "IBM850", "850 (OEM - Multilingual Latin I)"},
    {852, "IBM852", "852 (OEM - Latin II)"},
    {855, "IBM855", "855 (OEM - Cyrillic)"},
    {857, "IBM857", "857 (OEM - Turkish)"},
    {860, "IBM860", "860 (OEM - Portuguese)"},
    {861, "IBM861", "861 (OEM - Icelandic)"},
    {862, "IBM862", "862 (OEM - Hebrew)"},
    {863, "IBM863", "863 (OEM - Canadian French)"},
    {864, "IBM864", "864 (OEM - Arabic)"},
    {865, "IBM865", "865 (OEM - Nordic)"},
    {866, "IBM866", "866 (OEM - Russian)"},
    {869, "IBM869", "869 (OEM - Modern Greek)"},
    {874, "CP874", "874 (ANSI/OEM - Thai)"},
    {932, "CP932", "932 (ANSI/OEM - Japanese Shift-JIS)"},
    {936, "CP936", "936 (ANSI/OEM - Simplified Chinese GBK)"},
    {949, "CP949", "949 (ANSI/OEM - Korean)"},
    {950, "CP950", "950 (ANSI/OEM - Traditional Chinese Big5)"},
    {1200, "UTF-16LE", "1200 (Unicode UTF-16, little endian)"},
    {1201, "UTF-16BE", "1201 (Unicode UTF-16, big endian)"},
    {1250, "CP1250", "1250 (ANSI - Central Europe)"},
    {1251, "CP1251", "1251 (ANSI - Cyrillic)"},
    {1252, "CP1252", "1252 (ANSI - Latin I)"},
    {1253, "CP1253", "1253 (ANSI - Greek)"},
    {1254, "CP1254", "1254 (ANSI - Turkish)"},
    {1255, "CP1255", "1255 (ANSI - Hebrew)"},
    {1256, "CP1256", "1256 (ANSI - Arabic)"},
    {1257, "CP1257", "1257 (ANSI - Baltic)"},
    {1258, "CP1258", "1258 (ANSI/OEM - Viet Nam)"},
    {1361, "JOHAB", "1361 (Korean - Johab)"},
    {10000, "MACINTOSH", "10000 (MAC - Roman)"},
    {10007, "MAC-CYRILLIC", "10007 (MAC - Cyrillic)"},
    {12000, "UTF-32LE", "12000 (Unicode UTF-32, little endian)"},
    {12001, "UTF-32BE", "12001 (Unicode UTF-32, big endian)"},
    {20127, "ASCII", "20127 (US-ASCII)"},
    {20866, "KOI8-R", "20866 (Russian - KOI8)"},
    {20932, "EUC-JP", "20932 (JIS X 0208-1990 & 0212-1990)"},
    {21866, "KOI8-U", "21866 (Ukrainian - KOI8-U)"},
    {28591, "ISO-8859-1", "28591 (ISO 8859-1 Latin I)"},
    {28592, "ISO-8859-2", "28592 (ISO 8859-2 Central Europe)"},
    {28593, "ISO-8859-3", "28593 (ISO 8859-3 Latin 3)"},
    {28594, "ISO-8859-4", "28594 (ISO 8859-4 Baltic)"},
    {28595, "ISO-8859-5", "28595 (ISO 8859-5 Cyrillic)"},
    {28596, "ISO-8859-6", "28596 (ISO 8859-6 Arabic)"},
    {28597, "ISO-8859-7", "28597 (ISO 8859-7 Greek)"},
    {28598, "ISO-8859-8", "28598 (ISO 8859-8 Hebrew: Visual Ordering)"},
    {28599, "ISO-8859-9", "28599 (ISO 8859-9 Latin 5)"},
    {28603, "ISO-8859-13", "28603 (ISO 8859-13 Latin 7)"},
    {28605, "ISO-8859-15", "28605 (ISO 8859-15 Latin 9)"},
    {50220, "ISO-2022-JP", "50220 (ISO-2022 Japanese with no halfwidth Katakana)"},
    {50225, "ISO-2022-KR", "50225 (ISO-2022 Korean)"},
    {51932, "EUC-JP", "51932 (EUC - Japanese)"},
    {51936, "GB2312", "51936 (EUC - Simplified Chinese)"},
    {51949, "EUC-KR", "51949 (EUC - Korean)"},
    {54936, "GB18030", "54936 (GB18030 Simplified Chinese)"},
    {65000, "UTF-7", "65000 (UTF-7)"},
    {65001, "UTF-8", "65001 (UTF-8)"},
};
// The element count has to be taken in this file, after the table: the header declares
// kCodePages[] without a bound, and sizeof doesn't work on such an array elsewhere. With 8-byte
// pointers a row takes 24 bytes, so the table gives 1440 / 24 = 60. A new row changes the count by
// itself, and load(), which walks the table by index, picks it up.
const size_t kCodePageCount = sizeof(kCodePages) / sizeof(kCodePages[0]);

// Looks the number up row by row, so 936 gives CP936, and 65001, the page behind codec.cpp's ANSI
// helpers, gives UTF-8 from the last row. It doesn't ask whether the converter can open the name:
// a page that load() left out of its list still gets a name here, and the conversion then fails in
// codec.cpp. The text is a string literal, so the caller may keep the pointer and must not free
// it.
const char *codePageCharset(uint32_t codePage)
{
    // The first row with the number wins, so a number must not be entered twice. Character set
    // names may repeat: 20932 and 51932 both lead to EUC-JP. The rows are sorted by number, but
    // this loop doesn't depend on it; the order shows in the list that load() builds.
    for (const auto &e : kCodePages)
        if (e.number == codePage)
            return e.charset;
    // Page 0 and other numbers without a row end here. codePage2Unicode and unicode2CodePage turn
    // the null into InvalidArgument before they start a conversion, and a new caller has to test
    // for it too.
    return nullptr;
}

} // namespace utils::codec::detail
