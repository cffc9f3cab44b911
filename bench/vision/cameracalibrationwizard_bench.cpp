// The camera calibration wizard's model build (Next on the capture page: the
// standard, extended and fisheye solves of the same samples, on the GUI
// thread) over nine samples of the whole 6 × 9 board at 2592 × 1944,
// against one cv::calibrateCamera with CALIB_USE_LU on the same points: the
// ratio is what the two further models and the wizard's own work add to the
// time the window stands still.

#include "bench/support/benchapp.h"
#include "ui/wizards/camera/cameracalibrationwizard.h"
#include "vision/calibration/lenssolve.h"

#include <benchmark/benchmark.h>

#include <opencv2/calib3d.hpp>

#include <QApplication>

#include <memory>

namespace {

const cv::Size kFrame(2592, 1944);
constexpr double kTagMm = 20.0;

// Nine views of the board's 54 tags through a known lens: tilted to every
// side at a few distances, each corner moved by a little noise.
std::vector<MarkerCorners> boardSamples()
{
    const cv::Matx33d k(2500, 0, 1300, 0, 2510, 968, 0, 0, 1);
    const cv::Vec<double, 5> d(-0.11, 0.04, 0.001, -0.0008, 0);
    const double poses[9][5] = {
        {0, 0, 0, 0, 620},   {0.35, 0, 0, -30, 620},  {-0.35, 0, 0, 30, 680}, {0, 0.35, 25, 0, 620},
        {0, -0.35, -25, 0, 680}, {0.25, 0.25, 10, 10, 650}, {-0.25, -0.25, -10, -10, 600}, {0.2, -0.3, 0, 20, 700},
        {-0.2, 0.3, 20, 0, 580},
    };
    const double cx = (kMarkerBoardColumns - 1) * kMarkerBoardSpacing / 2 + kTagMm / 2;
    const double cy = (kMarkerBoardRows - 1) * kMarkerBoardSpacing / 2 + kTagMm / 2;
    cv::RNG rng(11);
    std::vector<MarkerCorners> out;
    for (const auto &p : poses) {
        const cv::Vec3d rvec(p[0], p[1], 0);
        cv::Matx33d r;
        cv::Rodrigues(rvec, r);
        const cv::Vec3d tvec = cv::Vec3d(p[2], p[3], p[4]) - r * cv::Vec3d(cx, cy, 0);
        MarkerCorners sample;
        for (int row = 0; row < kMarkerBoardRows; ++row)
            for (int c = 0; c < kMarkerBoardColumns; ++c) {
                const float x = float(c * kMarkerBoardSpacing), y = float(row * kMarkerBoardSpacing);
                const float s = float(kTagMm);
                const std::vector<cv::Point3f> corners{{x, y, 0}, {x + s, y, 0}, {x + s, y + s, 0}, {x, y + s, 0}};
                std::vector<cv::Point2f> image;
                cv::projectPoints(corners, rvec, tvec, k, d, image);
                for (cv::Point2f &q : image)
                    q += cv::Point2f(float(rng.gaussian(0.3)), float(rng.gaussian(0.3)));
                sample[kMarkerBoardFirstId + row * kMarkerBoardColumns + c] = image;
            }
        out.push_back(sample);
    }
    return out;
}

std::shared_ptr<CameraCalibration> boardRecord()
{
    auto record = std::make_shared<CameraCalibration>();
    for (const MarkerCorners &sample : boardSamples()) {
        record->addMarkerSamples(sample);
        record->commitSamples();
    }
    record->setCameraSize(kFrame);
    return record;
}

void BM_CameraCalibrationWizardModelBuild(benchmark::State &state)
{
    benchApplication();
    const std::shared_ptr<CameraCalibration> record = boardRecord();
    CameraCalibrationWizard wizard(nullptr, nullptr, QString());
    wizard.samples = record;
    wizard.sampleCount = 9;
    auto job = std::make_shared<FrameProcessingJob>();
    job->width = float(kFrame.width);
    job->height = float(kFrame.height);
    wizard.latestJob = job;
    for (auto _ : state) {
        wizard.page = 1;
        wizard.on_pbNext_clicked();
        benchmark::DoNotOptimize(wizard.currentModel.get());
    }
    state.counters["standard_error"] = double(wizard.standardModel->avgReprojectionError);
    state.counters["extended_error"] = double(wizard.extendedModel->avgReprojectionError);
    state.counters["fisheye_error"] = double(wizard.fisheyeModel->avgReprojectionError);
}
BENCHMARK(BM_CameraCalibrationWizardModelBuild)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The baseline: OpenCV's own solve of the same point sets, once.
void BM_CameraCalibrationWizardModelBuild_Baseline(benchmark::State &state)
{
    const std::shared_ptr<CameraCalibration> record = boardRecord();
    for (auto _ : state) {
        cv::Mat k, d;
        std::vector<cv::Mat> r, t;
        const double error =
            cv::calibrateCamera(record->objectPoints, record->imagePoints, kFrame, k, d, r, t, cv::CALIB_USE_LU);
        benchmark::DoNotOptimize(error);
    }
}
BENCHMARK(BM_CameraCalibrationWizardModelBuild_Baseline)->Unit(benchmark::kMillisecond)->Iterations(3)
    ->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
