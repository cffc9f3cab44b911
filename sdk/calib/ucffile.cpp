// Binary correction files: reading with every size checked against the file
// before anything is allocated, and writing through a temporary file.

#include "calib/ucffile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "calib/calibfit.h"
#include "calib/ucftext.h"

namespace tvkcal {

// Files hold the block and every number as they lie in memory here.
static_assert(std::endian::native == std::endian::little);

namespace {

using namespace ucf;

template <typename T>
T at(const std::vector<char> &bytes, size_t offset)
{
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

template <typename T>
void put(std::vector<char> &bytes, size_t offset, const T &v)
{
    std::memcpy(bytes.data() + offset, &v, sizeof v);
}

// Reads [offset, offset + n) of a file known to be long enough.
bool readRange(std::ifstream &in, uint64_t offset, char *dst, size_t n)
{
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(dst, static_cast<std::streamsize>(n));
    return static_cast<size_t>(in.gcount()) == n;
}

bool finite(const CalData &p)
{
    return std::isfinite(p.x1) && std::isfinite(p.y1) && std::isfinite(p.x2) && std::isfinite(p.y2);
}

bool finite(const CalDataPt9 &d)
{
    if (!std::all_of(std::begin(d.pts), std::end(d.pts), [](const CalData &p) { return finite(p); }))
        return false;
    // Everything after the points is doubles.
    const char *from = reinterpret_cast<const char *>(&d.coefs);
    const size_t count = (sizeof d - offsetof(CalDataPt9, coefs)) / sizeof(double);
    for (size_t i = 0; i < count; ++i) {
        double v;
        std::memcpy(&v, from + i * sizeof v, sizeof v);
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

// A flag word holds the lens flag in bits 0-7 and the calibration flag in
// bits 8-15; a flag that does not fit a byte is stored as set.
uint32_t flagByte(int32_t flag)
{
    return flag >= 0 && flag <= 255 ? static_cast<uint32_t>(flag) : 1u;
}

int equalEntries(int32_t count)
{
    return std::clamp(count, 0, GalvoCalPar::kTableSize);
}

bool readBinary(std::ifstream &in, uint64_t size, tagLenPar &out)
{
    // A file this library writes always holds the header, the block, the
    // switch and its equal-scale entries; a shorter one was cut off.
    if (size < kEntriesAt)
        return false;
    std::vector<char> head(std::min<uint64_t>(size, kGridsAt));
    if (!readRange(in, 0, head.data(), head.size()))
        return false;
    if (head[kVersionAt] == '3')
        return false;

    tagLenPar rec = out;
    GalvoCalPar &cal = rec.calPar;
    const double galvo = at<double>(head, kGalvoSizeAt);
    if (std::isfinite(galvo) && galvo > 1.0)
        rec.galvoSize = galvo;
    const double val = at<double>(head, kValSizeAt);
    if (std::isfinite(val) && val > 1.0)
        rec.valSize = val;
    cal.equiCorNum = at<int32_t>(head, kEquiCountAt);
    rec.nResolution = std::max(at<int32_t>(head, kResolutionAt), 65535);
    int32_t *lens[3] = {&rec.lenXYFlip, &rec.lenXInvert, &rec.lenYInvert};
    int32_t *calib[3] = {&cal.calXYFlip, &cal.calXInvert, &cal.calYInvert};
    for (int i = 0; i < 3; ++i) {
        const uint32_t word = at<uint32_t>(head, kFlagWordsAt + 4 * i);
        *lens[i] = static_cast<int32_t>(word & 0xFF);
        *calib[i] = static_cast<int32_t>((word >> 8) & 0xFF);
    }
    rec.halfResolution = static_cast<int32_t>((static_cast<int64_t>(rec.nResolution) + 1) / 2);
    rec.resolutionSq = static_cast<double>(rec.nResolution) * rec.nResolution;

    std::memcpy(&cal.pt9Data, head.data() + kBlockAt, sizeof cal.pt9Data);
    if (!finite(cal.pt9Data))
        return false;

    cal.bEquiScaleCor = at<int32_t>(head, kEquiSwitchAt);
    const int entries = equalEntries(cal.equiCorNum);
    if (size < kEntriesAt + kEntrySize * entries)
        return false;
    for (int i = 0; i < entries; ++i) {
        const size_t o = kEntriesAt + kEntrySize * i;
        double *tables[4] = {cal.setValX, cal.setValY, cal.actualValX, cal.actualValY};
        for (int t = 0; t < 4; ++t) {
            const double v = at<double>(head, o + 8 * t);
            if (!std::isfinite(v))
                return false;
            tables[t][i] = v;
        }
    }

    const int32_t grids = size >= kGridSizesAt ? at<int32_t>(head, kGridCountAt) : -1;
    if (grids > kMaxGrids)
        return false;
    if (grids >= 1) {
        if (size < kGridSizesAt + 4ull * grids)
            return false;
        // The listed sizes are provisional (each grid repeats its own), so
        // the chain is walked first: nothing is allocated for a grid that
        // the file does not hold.
        struct Extent {
            int32_t side;
            int32_t flag;
            uint64_t at;
        };
        std::vector<Extent> extents;
        uint64_t pos = kGridsAt;
        for (int32_t g = 0; g < grids; ++g) {
            char pair[8];
            if (size < pos + 8 || !readRange(in, pos, pair, 8))
                return false;
            int32_t side, flag;
            std::memcpy(&side, pair, 4);
            std::memcpy(&flag, pair + 4, 4);
            const uint64_t bytes = 16ull * static_cast<uint64_t>(side) * static_cast<uint64_t>(side);
            if (side < 1 || bytes > size - pos - 8)
                return false;
            extents.push_back({side, flag, pos + 8});
            pos += 8 + bytes;
        }
        cal.stackDatas.assign(extents.size(), StackData());
        for (size_t g = 0; g < extents.size(); ++g) {
            StackData &grid = cal.stackDatas[g];
            grid.gridNum = extents[g].side;
            grid.stackFlag = extents[g].flag;
            std::vector<CalData> &points = grid.points.edit();
            points.assign(static_cast<size_t>(grid.gridNum) * grid.gridNum, CalData());
            if (!readRange(in, extents[g].at, reinterpret_cast<char *>(points.data()), points.size() * sizeof(CalData)))
                return false;
            if (!std::all_of(grid.points.begin(), grid.points.end(), [](const CalData &p) { return finite(p); }))
                return false;
        }
    }

    out = std::move(rec);
    return true;
}

bool storable(const tagLenPar &rec)
{
    const GalvoCalPar &cal = rec.calPar;
    if (!std::isfinite(rec.galvoSize) || !std::isfinite(rec.valSize) || !finite(cal.pt9Data))
        return false;
    for (int i = 0; i < equalEntries(cal.equiCorNum); ++i)
        if (!std::isfinite(cal.setValX[i]) || !std::isfinite(cal.setValY[i]) || !std::isfinite(cal.actualValX[i]) ||
            !std::isfinite(cal.actualValY[i]))
            return false;
    if (cal.stackDatas.size() > static_cast<size_t>(kMaxGrids))
        return false;
    for (const StackData &grid : cal.stackDatas) {
        // The reader refuses what it could not read back.
        if (grid.gridNum < 1 || grid.points.size() / grid.gridNum < static_cast<size_t>(grid.gridNum))
            return false;
        const size_t n = static_cast<size_t>(grid.gridNum) * grid.gridNum;
        if (!std::all_of(grid.points.begin(), grid.points.begin() + n, [](const CalData &p) { return finite(p); }))
            return false;
    }
    return true;
}

std::vector<char> image(const tagLenPar &rec)
{
    const GalvoCalPar &cal = rec.calPar;
    const int entries = equalEntries(cal.equiCorNum);
    size_t size = kEntriesAt + kEntrySize * entries;
    if (!cal.stackDatas.empty()) {
        size = kGridsAt;
        for (const StackData &grid : cal.stackDatas)
            size += 8 + sizeof(CalData) * grid.gridNum * grid.gridNum;
    }
    std::vector<char> bytes(size, 0); // the gaps stay zero
    std::memcpy(bytes.data(), kMagic, sizeof kMagic);
    put(bytes, kGalvoSizeAt, rec.galvoSize);
    put(bytes, kValSizeAt, rec.valSize);
    put(bytes, kEquiCountAt, cal.equiCorNum);
    put(bytes, kResolutionAt, rec.nResolution);
    const int32_t lens[3] = {rec.lenXYFlip, rec.lenXInvert, rec.lenYInvert};
    const int32_t calib[3] = {cal.calXYFlip, cal.calXInvert, cal.calYInvert};
    for (int i = 0; i < 3; ++i)
        put(bytes, kFlagWordsAt + 4 * i, flagByte(calib[i]) << 8 | flagByte(lens[i]));
    put(bytes, kFourAt, 4.0);
    std::memcpy(bytes.data() + kBlockAt, &cal.pt9Data, sizeof cal.pt9Data);
    put(bytes, kEquiSwitchAt, cal.bEquiScaleCor);
    for (int i = 0; i < entries; ++i) {
        const size_t o = kEntriesAt + kEntrySize * i;
        put(bytes, o, cal.setValX[i]);
        put(bytes, o + 8, cal.setValY[i]);
        put(bytes, o + 16, cal.actualValX[i]);
        put(bytes, o + 24, cal.actualValY[i]);
    }
    if (!cal.stackDatas.empty()) {
        put(bytes, kGridCountAt, static_cast<int32_t>(cal.stackDatas.size()));
        size_t pos = kGridsAt;
        for (size_t g = 0; g < cal.stackDatas.size(); ++g) {
            const StackData &grid = cal.stackDatas[g];
            put(bytes, kGridSizesAt + 4 * g, grid.gridNum);
            put(bytes, pos, grid.gridNum);
            put(bytes, pos + 4, grid.stackFlag);
            const size_t n = sizeof(CalData) * grid.gridNum * grid.gridNum;
            std::memcpy(bytes.data() + pos + 8, grid.points.data(), n);
            pos += 8 + n;
        }
    }
    return bytes;
}

bool writeAll(int fd, const std::vector<char> &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool loadUcfFile(const char *path, tagLenPar &rec)
{
    rec.calPar.stackDatas.clear();
    if (!path)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < 0)
        return false;
    const uint64_t size = static_cast<uint64_t>(end);
    char magic[sizeof kMagic] = {};
    if (size >= sizeof magic && !readRange(in, 0, magic, sizeof magic))
        return false;
    if (std::memcmp(magic, kMagic, sizeof magic) != 0) {
        in.close();
        if (!readUcfText(path, rec))
            return false;
        calcCalib9PtParas(rec);
        return true;
    }
    return readBinary(in, size, rec);
}

bool writeUcfFile(const char *path, const tagLenPar &rec)
{
    if (!path || !*path || !storable(rec))
        return false;
    const std::vector<char> bytes = image(rec);
    const std::string tmp = std::string(path) + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // A replaced file keeps its permissions.
    struct stat st;
    if (::stat(path, &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tmp.c_str(), path) == 0;
    if (!ok)
        ::unlink(tmp.c_str());
    return ok;
}

bool readUcfBasePara(const char *path, double &galvoSize, double &valSize, int32_t &count)
{
    if (!path)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<char> head(ucf::kResolutionAt);
    if (!readRange(in, 0, head.data(), head.size()))
        return false;
    const double galvo = at<double>(head, ucf::kGalvoSizeAt);
    const double val = at<double>(head, ucf::kValSizeAt);
    if (!std::isfinite(galvo) || !std::isfinite(val))
        return false;
    galvoSize = galvo;
    valSize = val;
    count = at<int32_t>(head, ucf::kEquiCountAt);
    return true;
}

} // namespace tvkcal
