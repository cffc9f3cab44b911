/*
 * Builds a workbook in memory in two layers and stores it in one go: write passes the record
 * stream from workbookStream to compoundFile, which wraps it in the container. Both layers append
 * to a Bytes buffer, low byte first. The container uses a single FAT sector and fixed sector
 * positions, so the numbers in the header, the FAT and the directory depend on each other and must
 * be changed together.
 */
#pragma once
// Writes small .xls workbooks for the reader tests: BIFF8 records in the
// "Workbook" stream of a compound file with 512-byte sectors (FAT in sector 0,
// directory in sector 1, the stream from sector 2, padded to 4096 bytes so
// that no mini stream is needed).
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace xlsfixture {

struct Cell {
    uint16_t row, col;
    bool text;         // an SST string, else a NUMBER
    std::string value; // the text, or the number written by the test
    // Read only when text is false; value is read only when text is true.
    double number = 0;
};

struct Sheet {
    std::string name;
    // Written as given, not worked out from cells, so the caller keeps both sizes in step with the
    // cells.
    uint32_t rows; // DIMENSIONS: last row + 1
    uint16_t cols; // last column + 1
    std::vector<Cell> cells;
};

class Bytes {
public:
    std::string data;
    void u8(uint8_t v) { data.push_back(static_cast<char>(v)); }
    void u16(uint16_t v) { u8(v & 0xFF), u8(v >> 8); }
    void u32(uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); }
    void f64(double v)
    {
        char b[8];
        // Copies the host's own byte layout, so the host must store doubles little-endian as the
        // file format does.
        std::memcpy(b, &v, 8);
        data.append(b, 8);
    }
    void raw(const std::string &s) { data += s; }
};

inline void record(Bytes &out, uint16_t type, const std::string &body)
{
    out.u16(type);
    out.u16(static_cast<uint16_t>(body.size()));
    out.raw(body);
}

inline std::string bof(uint16_t kind)
{
    Bytes b;
    b.u16(0x0600), b.u16(kind), b.u16(0x0DBB), b.u16(0x07CC), b.u32(0), b.u32(6);
    return b.data;
}

inline std::string workbookStream(const std::vector<Sheet> &sheets)
{
    std::vector<std::string> strings;
    // Strings are gathered in sheet and cell order, duplicates included. The cell loop below
    // counts sst up in the same order, so both loops must visit the cells alike.
    for (const Sheet &s : sheets)
        for (const Cell &c : s.cells)
            if (c.text)
                strings.push_back(c.value);

    // Globals, with room left for the sheet offsets patched in below.
    Bytes g;
    record(g, 0x0809, bof(0x0005));
    {
        Bytes b;
        b.u16(1200);
        record(g, 0x0042, b.data); // CODEPAGE
    }
    {
        Bytes b;
        b.u16(0), b.u16(0), b.u16(0xFFF5), b.u16(0x20), b.u32(0), b.u32(0), b.u16(0x20C0);
        // Sixteen copies give indexes 0 to 15; every cell record below refers to index 15.
        for (int i = 0; i < 16; ++i)
            record(g, 0x00E0, b.data); // XF, format 0 (General)
    }
    std::vector<size_t> offsetAt;
    for (const Sheet &s : sheets) {
        Bytes b;
        // The offset is the first field of the body, 4 bytes past the record's start because type
        // and length take 2 bytes each.
        offsetAt.push_back(g.data.size() + 4);
        b.u32(0), b.u8(0), b.u8(0), b.u8(static_cast<uint8_t>(s.name.size())), b.u8(0);
        b.raw(s.name);
        record(g, 0x0085, b.data); // BOUNDSHEET8
    }
    {
        Bytes b;
        b.u32(static_cast<uint32_t>(strings.size())), b.u32(static_cast<uint32_t>(strings.size()));
        for (const std::string &s : strings)
            b.u16(static_cast<uint16_t>(s.size())), b.u8(0), b.raw(s);
        record(g, 0x00FC, b.data); // SST
    }
    record(g, 0x000A, "");

    uint32_t sst = 0;
    for (size_t i = 0; i < sheets.size(); ++i) {
        // The sheet's BOF starts here, and this position replaces the zero written earlier, low
        // byte first: 0x0234 is stored as 34 02 00 00.
        const uint32_t pos = static_cast<uint32_t>(g.data.size());
        for (int k = 0; k < 4; ++k)
            g.data[offsetAt[i] + k] = static_cast<char>((pos >> (8 * k)) & 0xFF);
        record(g, 0x0809, bof(0x0010));
        Bytes d;
        d.u32(0), d.u32(sheets[i].rows), d.u16(0), d.u16(sheets[i].cols), d.u16(0);
        record(g, 0x0200, d.data); // DIMENSIONS
        for (const Cell &c : sheets[i].cells) {
            Bytes b;
            b.u16(c.row), b.u16(c.col), b.u16(15);
            if (c.text) {
                b.u32(sst++);
                record(g, 0x00FD, b.data); // LABELSST
            } else {
                b.f64(c.number);
                record(g, 0x0203, b.data); // NUMBER
            }
        }
        record(g, 0x000A, "");
    }
    // Matches the 0x1000 cutoff in the header: a shorter stream would be looked for in the mini
    // stream.
    if (g.data.size() < 4096)
        g.data.resize(4096, '\0');
    return g.data;
}

inline std::string compoundFile(const std::string &stream)
{
    const uint32_t endOfChain = 0xFFFFFFFE, free = 0xFFFFFFFF, fatSect = 0xFFFFFFFD;
    // Rounds up: 4096 bytes give 8 sectors, 4097 give 9.
    const uint32_t sectors = static_cast<uint32_t>((stream.size() + 511) / 512);
    Bytes h;
    h.raw(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    h.raw(std::string(16, '\0'));
    h.u16(0x003E), h.u16(0x0003), h.u16(0xFFFE), h.u16(9), h.u16(6);
    h.raw(std::string(6, '\0'));
    h.u32(0), h.u32(1), h.u32(1), h.u32(0), h.u32(0x1000), h.u32(endOfChain), h.u32(0),
        h.u32(endOfChain), h.u32(0);
    h.u32(0); // the FAT is sector 0
    for (int i = 1; i < 109; ++i)
        h.u32(free);

    Bytes fat;
    fat.u32(fatSect), fat.u32(endOfChain);
    // Stream sector i is file sector i + 2, so its entry names i + 3. With 8 sectors, entries 2 to
    // 8 hold 3 to 9 and entry 9 ends the chain. One FAT sector has 128 entries, which leaves 126
    // for the stream.
    for (uint32_t i = 0; i < sectors; ++i)
        fat.u32(i + 1 < sectors ? i + 3 : endOfChain);
    while (fat.data.size() < 512)
        fat.u32(free);

    auto entry = [](const std::u16string &name, uint8_t type, uint32_t child, uint32_t start,
                    uint32_t size) {
        Bytes e;
        for (char16_t c : name)
            e.u16(c);
        e.data.resize(64, '\0');
        // Length in bytes with the terminator: "Workbook" gives (8 + 1) * 2 = 18, an unused entry
        // 0.
        e.u16(name.empty() ? 0 : static_cast<uint16_t>((name.size() + 1) * 2));
        e.u8(type), e.u8(1), e.u32(0xFFFFFFFF), e.u32(0xFFFFFFFF), e.u32(child);
        e.raw(std::string(16 + 4 + 16, '\0'));
        e.u32(start), e.u32(size), e.u32(0);
        return e.data;
    };
    // The root's child is entry 1, the stream, which starts at sector 2. Two unused entries
    // follow, as four entries of 128 bytes fill the sector.
    std::string dir = entry(u"Root Entry", 5, 1, endOfChain, 0) +
                      entry(u"Workbook", 2, 0xFFFFFFFF, 2, static_cast<uint32_t>(stream.size()));
    dir += entry(u"", 0, 0xFFFFFFFF, 0, 0) + entry(u"", 0, 0xFFFFFFFF, 0, 0);

    std::string body = stream;
    body.resize(sectors * 512, '\0');
    return h.data + fat.data + dir + body;
}

inline void write(const std::string &file, const std::vector<Sheet> &sheets)
{
    // The temporary stream is closed at the end of this statement, so the file can be read once
    // write returns.
    std::ofstream(file, std::ios::binary) << compoundFile(workbookStream(sheets));
}

} // namespace xlsfixture
