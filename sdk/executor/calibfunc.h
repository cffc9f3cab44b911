#pragma once

// The mapping of logical points (mm) to galvo device coordinates, and access
// to correction files, over the library's one TvkCal object. Stateless
// static operations: any thread may call them.

#include <cstdint>
#include <vector>

#include "executor/executor_global.h"
#include "param/galvocalpar.h"
#include "param/galvoparam.h"
#include "param/lmcparam.h"
#include "param/shape/point2d.h"

struct MRPara;
struct tagLenPar;

// 2 plain scaling, 100 to 199 fly marking, anything else corrected.
using MarkType = int32_t;

class EXECUTOR_API CalibFunc {
public:
    using Lvs = double[9];
    using CalPar = double[8];

    CalibFunc() = default;
    CalibFunc &operator=(const CalibFunc &) { return *this; }
    CalibFunc &operator=(CalibFunc &&) { return *this; }

    // 1 when the mapping step succeeded, else 0; device is always clamped to
    // 0 .. nResolution. A point that maps to a value that is not finite
    // becomes the field centre and gives 0.
    static int LP2DPEX(MarkType markType, Point2dConcept<double> logical,
                       Point2dConcept<int> &device, const GalvoParam &galvo,
                       const RedlightParam &redlight, bool redLightMode, const MRPara *manual);

    // Paths are UTF-8 and reach TvkCal as they are (the file system takes
    // UTF-8).
    static bool loadUcf(const char *path, GalvoParam &galvo);
    static bool saveUcf(const char *path, GalvoParam &galvo);
    static bool getBasePara(const char *path, double &galvoSize, double &valSize, int &count);
    // True only when TvkCal succeeds and the answers are plausible: the first
    // two above 0, the other six strictly between 0.8 and 1.2.
    static bool getRecManParas(const Lvs lvs, double value, const CalPar par, CalPar &result);
    // Appends what the file holds; points is not cleared first.
    static bool getEqualPnts(const char *path, int kind, std::vector<Point2dConcept<double>> &points);
    static bool setEqualPnts(const char *path, int kind,
                             const std::vector<Point2dConcept<double>> &points);
    static bool getCalibPnts(const char *path, int kind, int &n, std::vector<CalData> &points);
    static bool setCalibPnts(const char *path, int kind, int n, const std::vector<CalData> &points);

    // Most points a file's equal-scale set can give back.
    static constexpr int kEqualPointRoom = 1000;
    static constexpr int kEqualPointMax = GalvoCalPar::kTableSize;

protected:
    static bool logicPtToDevPt(Point2dConcept<double> p, Point2dConcept<int> &device,
                               const GalvoParam &galvo);
    static bool logicPtToDevPtFly(MarkType markType, Point2dConcept<double> p,
                                  Point2dConcept<int> &device, const GalvoParam &galvo,
                                  const RedlightParam &redlight, bool redLightMode);
    static bool calibPoint(const GalvoParam &galvo, Point2dConcept<double> p,
                           Point2dConcept<int> &device);

private:
    static void fillLens(tagLenPar &lens, const GalvoParam &galvo, bool pointForm);
    // The point form of the lens record for galvo, built again only when
    // galvo differs from the parameters of the calling thread's last one.
    static const tagLenPar &pointLens(const GalvoParam &galvo);
};
