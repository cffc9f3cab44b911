#pragma once
// Shared by the calibration tests: a temporary folder, the door to the
// class's private corrections, and the box points of a known field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "calib/taglenpar.h"
#include "calib/tvkcal.h"

struct TvkCalTestAccess {
    static bool calibPoint(const tagLenPar &rec, tagVelPointF in, tagVelPointF &out)
    {
        return TvkCal().CalibPoint(rec, in, out);
    }
    static bool cal(tagVelPointF in, tagVelPointF &out, const tagLenPar &rec)
    {
        return TvkCal().LP2DPEX_Cal(in, out, rec);
    }
    static bool sft(const tagVelPointF &in, tagVelPointF &out, const tagLenPar &rec, bool shift)
    {
        return TvkCal().LP2DPEX_SFT(in, out, rec, shift);
    }
};

namespace calibtest {

class TempDir {
public:
    TempDir()
    {
        std::random_device rd;
        m_dir = std::filesystem::temp_directory_path() / ("vt-calib-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_dir);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::filesystem::path dir() const { return m_dir; }
    std::string str() const { return m_dir.string(); }
    std::string file(const std::string &name) const { return (m_dir / name).string(); }
    std::string write(const std::string &name, const std::string &bytes) const
    {
        std::ofstream(file(name), std::ios::binary) << bytes;
        return file(name);
    }
    static std::string read(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path m_dir;
};

// Nine box points row by row from the top left, commanded at {-h, 0, h}
// with h = half; measured = commanded * scale + (dx, dy).
inline void setBox(tagLenPar &rec, float half, float scale = 1.0f, float dx = 0.0f, float dy = 0.0f)
{
    int k = 0;
    for (float y : {half, 0.0f, -half})
        for (float x : {-half, 0.0f, half})
            rec.calPar.pt9Data.pts[k++] = CalData{x, y, x * scale + dx, y * scale + dy};
}

// An n x n grid over the calibrated square, rows from the top, measured
// positions shifted by (dx, dy).
inline StackData makeGrid(const tagLenPar &rec, int n, float dx = 0.0f, float dy = 0.0f)
{
    StackData g;
    g.gridNum = n;
    const double s = rec.valSize / (n - 1);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const float x = static_cast<float>(-rec.valSize / 2 + i * s);
            const float y = static_cast<float>(rec.valSize / 2 - j * s);
            g.points.push_back(CalData{x, y, x + dx, y + dy});
        }
    return g;
}

} // namespace calibtest
