#pragma once

// The calibration data a correction file carries: point pairs, the 600-byte
// 9-point block stored byte for byte, the correction grids and the
// equal-scale tables. Header only and standard library only, so the field
// calibration library can embed a GalvoCalPar in its lens record without
// linking param; both libraries therefore see one layout.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// One calibration point pair in mm: (x1, y1) where a mark should be,
// (x2, y2) where it was measured.
struct CalData {
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
};

static_assert(sizeof(CalData) == 16);
static_assert(std::is_trivially_copyable_v<CalData>);

// The lines of a correction grid whose commanded positions all lie on them:
// every point of column i has x1 == xs[i] and every point of row j (rows run
// from the top) y1 == ys[j]. The field calibration finds a point's cell from
// these instead of trying the cells one by one.
struct CalGridLines {
    int32_t side = 0;
    std::vector<float> xs;
    std::vector<float> ys;
};

// The points of one correction grid. Reading is free; every change goes
// through a member that also forgets the grid's lines, so a search never
// runs over lines the points no longer lie on. Writers that need the vector
// itself take it with edit() and must not keep it past their change.
class CalPointList
{
public:
    using const_iterator = std::vector<CalData>::const_iterator;

    CalPointList() = default;
    CalPointList(std::vector<CalData> points) : m_points(std::move(points)) {}
    CalPointList(const CalPointList &) = default;
    CalPointList &operator=(const CalPointList &) = default;
    CalPointList(CalPointList &&o) noexcept : m_points(std::move(o.m_points)), m_lines(std::move(o.m_lines))
    {
        o.m_points.clear();
    }
    CalPointList &operator=(CalPointList &&o) noexcept
    {
        if (this != &o) {
            m_points = std::move(o.m_points);
            m_lines = std::move(o.m_lines);
            o.m_points.clear();
        }
        return *this;
    }
    CalPointList &operator=(std::vector<CalData> points)
    {
        m_points = std::move(points);
        m_lines.reset();
        return *this;
    }
    ~CalPointList() = default;

    size_t size() const { return m_points.size(); }
    bool empty() const { return m_points.empty(); }
    const CalData *data() const { return m_points.data(); }
    const CalData &operator[](size_t i) const { return m_points[i]; }
    const CalData &back() const { return m_points.back(); }
    const_iterator begin() const { return m_points.begin(); }
    const_iterator end() const { return m_points.end(); }
    const std::vector<CalData> &list() const { return m_points; }

    void assign(size_t n, const CalData &value) { edit().assign(n, value); }
    void resize(size_t n) { edit().resize(n); }
    void reserve(size_t n) { m_points.reserve(n); }
    void push_back(const CalData &value) { edit().push_back(value); }
    void pop_back() { edit().pop_back(); }
    void clear() { edit().clear(); }
    void set(size_t i, const CalData &value) { edit()[i] = value; }
    std::vector<CalData> &edit()
    {
        m_lines.reset();
        return m_points;
    }

    // The lines the points lie on, as the field calibration found them; null
    // when not known.
    const CalGridLines *lines() const { return m_lines.get(); }
    void setLines(std::shared_ptr<const CalGridLines> lines) { m_lines = std::move(lines); }

private:
    std::vector<CalData> m_points;
    std::shared_ptr<const CalGridLines> m_lines; // shared by copies: they hold the same points
};

// One correction grid: gridNum x gridNum point pairs.
struct StackData {
    int32_t gridNum = 5;
    int32_t stackFlag = 1;
    CalPointList points;

    StackData() = default;
    StackData(const StackData &) = default;
    StackData &operator=(const StackData &) = default;
    StackData(StackData &&o) noexcept : gridNum(o.gridNum), stackFlag(o.stackFlag), points(std::move(o.points)) {}
    StackData &operator=(StackData &&o) noexcept
    {
        if (this != &o) {
            gridNum = o.gridNum;
            stackFlag = o.stackFlag;
            points = std::move(o.points);
            o.points.clear();
        }
        return *this;
    }
    ~StackData() = default;
};

// The 9-point block. Correction files hold these 600 bytes as they lie in
// memory (little-endian IEEE doubles and floats), so no member may move.
struct CalDataPt9 {
    CalData pts[9] = {};
    double coefs[10] = {0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0}; // 0-4 X, 5-9 Y
    double axisXL = 50.0;
    double axisXR = 50.0;
    double axisYT = 50.0;
    double axisYB = 50.0;
    double ox = 0.0;
    double oy = 0.0;
    double sxl = 1.0;
    double sxr = 1.0;
    double factorX = 1.0;
    double syt = 1.0;
    double syb = 1.0;
    double factorY = 1.0;
    double txl = 0.0;
    double txr = 0.0;
    double tyt = 0.0;
    double tyb = 0.0;
    double plx = 0.0;
    double ply = 0.0;
    double y2xAngle = 1.5707963267948966;
    double k[20] = {};
    double s[8] = {};
};

static_assert(std::is_standard_layout_v<CalDataPt9>);
static_assert(std::is_trivially_copyable_v<CalDataPt9>);
static_assert(sizeof(double) == 8 && sizeof(float) == 4);
static_assert(sizeof(CalDataPt9) == 600);
static_assert(offsetof(CalDataPt9, pts) == 0);
static_assert(offsetof(CalDataPt9, coefs) == 144);
static_assert(offsetof(CalDataPt9, axisXL) == 224);
static_assert(offsetof(CalDataPt9, axisXR) == 232);
static_assert(offsetof(CalDataPt9, axisYT) == 240);
static_assert(offsetof(CalDataPt9, axisYB) == 248);
static_assert(offsetof(CalDataPt9, ox) == 256);
static_assert(offsetof(CalDataPt9, oy) == 264);
static_assert(offsetof(CalDataPt9, sxl) == 272);
static_assert(offsetof(CalDataPt9, sxr) == 280);
static_assert(offsetof(CalDataPt9, factorX) == 288);
static_assert(offsetof(CalDataPt9, syt) == 296);
static_assert(offsetof(CalDataPt9, syb) == 304);
static_assert(offsetof(CalDataPt9, factorY) == 312);
static_assert(offsetof(CalDataPt9, txl) == 320);
static_assert(offsetof(CalDataPt9, txr) == 328);
static_assert(offsetof(CalDataPt9, tyt) == 336);
static_assert(offsetof(CalDataPt9, tyb) == 344);
static_assert(offsetof(CalDataPt9, plx) == 352);
static_assert(offsetof(CalDataPt9, ply) == 360);
static_assert(offsetof(CalDataPt9, y2xAngle) == 368);
static_assert(offsetof(CalDataPt9, k) == 376);
static_assert(offsetof(CalDataPt9, s) == 536);

// Calibration data of one loaded correction file.
struct GalvoCalPar {
    static constexpr int kTableSize = 100;

    int32_t calXYFlip = 0; // non-zero: set
    int32_t calXInvert = 0;
    int32_t calYInvert = 0;
    CalDataPt9 pt9Data;
    std::vector<StackData> stackDatas; // applied one after the other
    int32_t bEquiScaleCor = 0;         // 1: the tables below are used
    int32_t equiCorNum = 21;           // valid entries per table
    double setValX[kTableSize] = {};
    double setValY[kTableSize] = {};
    double actualValX[kTableSize] = {};
    double actualValY[kTableSize] = {};
    double fsrX[kTableSize] = {};
    double fsrY[kTableSize] = {};

    GalvoCalPar() = default;
    GalvoCalPar(const GalvoCalPar &) = default;
    GalvoCalPar &operator=(const GalvoCalPar &) = default;
    GalvoCalPar(GalvoCalPar &&o) noexcept { moveFrom(o); }
    GalvoCalPar &operator=(GalvoCalPar &&o) noexcept
    {
        // The grid list's own move assignment empties a vector moved onto
        // itself, so self-assignment must not reach it.
        if (this != &o)
            moveFrom(o);
        return *this;
    }
    ~GalvoCalPar() = default;

private:
    // Every member but the grid list is a plain value and is copied.
    void moveFrom(GalvoCalPar &o) noexcept
    {
        calXYFlip = o.calXYFlip;
        calXInvert = o.calXInvert;
        calYInvert = o.calYInvert;
        pt9Data = o.pt9Data;
        stackDatas = std::move(o.stackDatas);
        o.stackDatas.clear();
        bEquiScaleCor = o.bEquiScaleCor;
        equiCorNum = o.equiCorNum;
        copyTable(setValX, o.setValX);
        copyTable(setValY, o.setValY);
        copyTable(actualValX, o.actualValX);
        copyTable(actualValY, o.actualValY);
        copyTable(fsrX, o.fsrX);
        copyTable(fsrY, o.fsrY);
    }
    static void copyTable(double (&to)[kTableSize], const double (&from)[kTableSize]) noexcept
    {
        for (int i = 0; i < kTableSize; ++i)
            to[i] = from[i];
    }
};
