#pragma once

// What the program knows about one camera: its lens model (camera matrix and
// distortion) from the lens calibration, its alignment homography and map
// scale from the camera alignment, the pixel size both were measured at, the
// sample sets of a running lens calibration, and the undistortion maps with
// the last undistorted frame.
//
// A plain value: the camera dock and every camera wizard hold their own, and
// copies share their matrix buffers (OpenCV reference counting). No lock: a
// record is used by one thread at a time.
//
// The lens and alignment values live in the device profile's "Settings"
// under seven keys; a 3 × 3 matrix is nine numbers in column order (element
// (row, column) at index row + 3 × column).
//
// The members are defined by concern: the record, its keys and the sample
// bookkeeping in cameracalibration.cpp, the lens solve in lenssolve.cpp, the
// undistortion in undistort.cpp.

#include <QImage>
#include <QList>
#include <QSize>

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <map>
#include <vector>

class LaserDevice;

using MarkerCorners = std::map<int, std::vector<cv::Point2f>>;

class CameraCalibration
{
public:
    // The two calibration targets.
    enum Target { CircleGrid = 0, MarkerBoard = 1 };
    // Results of processFrame besides an error.
    static constexpr float kNoisyFrame = 9990.0f;
    static constexpr float kNoResult = 9999.0f;
    static constexpr float kRejected = 8888.0f;
    // Frames refused as noisy score above this.
    static constexpr float kNoiseLimit = 60.0f;
    // Frame widths above this have their solve error normalised to it.
    static constexpr int kErrorReferenceWidth = 2592;

    CameraCalibration();

    // The device profile's keys. A null device changes nothing.
    void fromJson(LaserDevice *device);
    // Needs a 3 × 3 camera matrix of doubles; writes nothing otherwise.
    void writeLensJson(LaserDevice *device);
    // An alignment measured on frames of frameSize, stored for the record's
    // camera size.
    void writeAlignmentJson(LaserDevice *device, const cv::Mat &perspective, cv::Size frameSize);
    // The stored alignment for frames of frameSize; empty without a 3 × 3
    // alignment or for a frame size that is not positive.
    cv::Mat scaledPerspective(cv::Size frameSize) const;
    void setCameraSize(cv::Size size);

    // The wizards' undo of captures.
    void commitSamples();
    void revertSamples();
    void rollbackSamples(bool dropSets);

    // Detects the target in a frame, adds its sample sets, solves and shows
    // the frame in display (undistorted once the lens is valid). found and
    // markerCount are written only as each target says (set found false first).
    float processFrame(const QImage &frame, QImage *display, bool *found, int *markerCount, bool rotate90,
                       bool checkNoise);
    // The four sample sets of markers found elsewhere; no solve.
    void addMarkerSamples(MarkerCorners markers);
    void calibrate();
    bool solveLens(cv::Size frameSize, cv::Mat &cameraMatrixOut, cv::Mat &distortionOut);
    bool runSolver(bool fisheye, std::vector<std::vector<cv::Point2f>> imagePointSets, cv::Size frameSize,
                   std::vector<std::vector<cv::Point3f>> objectPointSets, cv::Mat &cameraMatrixOut,
                   cv::Mat &distortionOut, std::vector<cv::Vec3d> &rotations, std::vector<cv::Vec3d> &translations,
                   std::vector<float> &perViewErrors, double &totalError);
    // High when strong local contrast is everywhere (a honeycomb bed behind
    // the target). An 8-bit grey image.
    static float frameNoiseScore(const QImage &grey);

    // Undistortion. The maps are made for the frame size at hand when the
    // lens model changed (mapsDirty) or the frame size did.
    void ComputeUndistortMaps();
    // Form 1: out refers to the record's buffer, or to in when nothing could be done.
    void UndistortImage(const cv::Mat &in, cv::Mat &out);
    // Form 2: a new ARGB32 (colour) or grey image; colour must match the
    // matrix (four 8-bit channels, or one).
    void UndistortImage(const cv::Mat &in, QImage *out, bool colour);
    // Form 3: converted, undistorted and converted back; without a lens a
    // plain copy (not rotated).
    void UndistortImage(const QImage &in, QImage *out, bool colour, bool rotate90);
    // Form 4: converted and undistorted; out refers to the record's buffer.
    void UndistortImage(const QImage &in, cv::Mat &out, bool colour, bool rotate90);
    cv::Mat scaledCameraMatrix(cv::Size frameSize);

    int32_t cameraSizeX = 0;
    int32_t cameraSizeY = 0;
    cv::Mat cameraMatrix;     // 3 × 3 doubles
    cv::Mat distortionMatrix; // n × 1 doubles
    bool hasPerspective = false;
    cv::Mat inversePerspective; // 3 × 3 doubles, for cameraSizeX × cameraSizeY
    float mapScale = 1.0f;
    bool cameraIsFisheye = false;
    bool lensValid = false;
    QList<int32_t> commitStack;
    int32_t capturedImages = 0;
    int32_t wizardCounter = 0; // the lens wizard's own
    int32_t committedIndex = 0;
    float avgReprojectionError = 0;
    int32_t targetType = MarkerBoard;
    int32_t solverFlags = 131072; // CALIB_USE_LU
    std::vector<std::vector<cv::Point2f>> imagePoints;
    std::vector<std::vector<cv::Point3f>> objectPoints;
    float lastImageError = 0;
    bool wizardFlag = true; // the lens wizard's own
    QSize wizardSize;       // the camera wizards' own; invalid (-1, -1)
    cv::Size imageSize;
    cv::Size mapSize;
    cv::Mat undistorted;
    bool modified = false;
    bool mapsDirty = true;
    cv::Mat undistortMap1; // CV_16SC2
    cv::Mat undistortMap2; // CV_16UC1

private:
    friend void resetCameraCalibrationState(CameraCalibration &calibration);

    // Makes the maps when they are dirty or were made for another size.
    void ensureMaps();
    // Undistorts m into `undistorted`; false (logged under the form's name)
    // when the remap failed.
    bool remapInto(const cv::Mat &m, const char *form);
    // `undistorted` stops referring to a caller's frame before it is written.
    void ownUndistorted();
    // Drops the newest capture's sets after the outlier test refused it.
    void dropNewestCapture();

    // The frame size the maps were last made for (also when making failed),
    // so a frame of another size gets maps of its own.
    cv::Size m_mapsMadeFor;
    // `undistorted` is a caller's frame, not a buffer of the record.
    bool m_undistortedBorrowed = false;
    // The sample sets the newest capture added: four for a marker frame, one
    // for a circle grid; a rejected capture loses them all.
    int m_newestCaptureSets = 1;
    // The frame converted for undistortion, reused from frame to frame; a
    // copy of the record starts without one, so that two copies used on two
    // threads never share it.
    struct Scratch
    {
        Scratch() = default;
        Scratch(const Scratch &) {}
        Scratch &operator=(const Scratch &) { return *this; }
        cv::Mat mat;
    };
    Scratch m_converted;
};

// Clears the sample sets and counters; the lens and alignment stay.
void resetCameraCalibrationState(CameraCalibration &calibration);
