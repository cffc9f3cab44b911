// The correction test bench: its tables, the clamped bilinear lookup and the
// view of a corrected 3 x 3 grid.

#include "ui/galvo/calibration/galvocorrectiontest.h"

#include "ui/galvo/calibration/calibrationboxes.h"
#include "ui/galvo/calibration/fieldcorrectionsolver.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Simulates a galvo field correction and draws what it does to a 3 x 3 grid.
// ComputeDistortionCorrection turns the bulge, trapezoid and skew boxes into two offset tables;
// UpdateView scales the grid points, sends them through correct, logs the lengths and paints the
// lines. correct adds the offsets that lookup interpolates from the tables, so the tables have to
// be current before the view is drawn. Box changes reach these methods through slots connected by
// object name, and a timer triggers the first run.
constexpr float kTheta = 0.05235988f; // 3 degrees: the bulge profile's angle at the field's edge
constexpr int kPictureSize = 512;

// Half away from zero, to a 32-bit integer; the caller keeps v finite and in range.
int32_t roundHalfAway(float v)
{
    return int32_t(std::round(v));
}

// Packs an offset as sign and magnitude, not two's complement, with the magnitude capped at 4095:
// -100 becomes 0x8064, and -5000 becomes 0x8FFF. decode is the reverse.
uint16_t encode(int32_t d)
{
    const int32_t magnitude = std::min(d < 0 ? -d : d, 4095);
    return uint16_t(magnitude | (d < 0 ? 0x8000 : 0));
}

float decode(uint16_t e)
{
    const float magnitude = float(e & 0x7FFF);
    return (e & 0x8000) ? -magnitude : magnitude;
}

// Far outside the table and far inside the int range: every finite point
// within the table reads as before, and no value converts undefined.
float limited(float v)
{
    constexpr float kLimit = 1073741824.0f; // 2^30
    // std::clamp passes a NaN through, and converting a NaN to an integer is undefined, so it is
    // replaced by the field's centre first.
    if (std::isnan(v))
        return 0.0f;
    return std::clamp(v, -kLimit, kLimit);
}

// The node below and above a position, clamped to the table, and the
// fraction between them.
void cell(float v, int &n0, int &n1, float &fraction)
{
    // Shifts the signed position so that the table starts at 0, with 1024 units to a cell.
    // Position 1536 becomes 34304: node 33, node 34 and a fraction of 512 / 1024 = 0.5.
    const int32_t i = roundHalfAway(limited(v)) + 32768;
    const int32_t n = i / 1024;
    // From node 64 upwards both nodes are 64, so the interpolation returns the edge value whatever
    // the fraction is.
    n0 = std::clamp(n, 0, 64);
    n1 = std::clamp(n + 1, 0, 64);
    fraction = float(i - n0 * 1024) / 1024.0f;
}

// A pixel coordinate, truncated; kept far inside the int range.
int pixel(float v)
{
    return int(std::clamp(v, -1.0e6f, 1.0e6f));
}

} // namespace

GalvoCorrectionTest::GalvoCorrectionTest(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GalvoCorrectionTest"));
    setWindowTitle(tr("Dialog"));
    resize(739, 526);

    auto *grid = new QGridLayout(this);
    lblImage = new QLabel(this);
    lblImage->setObjectName(QStringLiteral("lblImage"));
    lblImage->setScaledContents(true);
    auto *controls = new QGridLayout;
    sbField = calibrationBox("sbField", 2, 0, 500, 5, 110, tr("mm"), this);
    sbSize = calibrationBox("sbSize", 2, 0, 500, 5, 80, tr("mm"), this);
    sbXScale = calibrationBox("sbXScale", 2, 0, 200, 1, 100, QString(), this);
    sbXBulge = calibrationBox("sbXBulge", 3, 0.875, 1.125, 0.005, 1.0, QString(), this);
    sbXTrap = calibrationBox("sbXTrap", 3, 0.875, 1.125, 0.005, 1.0, QString(), this);
    sbXSkew = calibrationBox("sbXSkew", 3, 0.875, 1.125, 0.005, 1.0, QString(), this);
    sbYScale = calibrationBox("sbYScale", 2, 0, 200, 1, 100, QString(), this);
    sbYBulge = calibrationBox("sbYBulge", 3, 0.875, 1.125, 0.005, 1.0, QString(), this);
    sbYTrap = calibrationBox("sbYTrap", 3, 0.875, 1.125, 0.005, 1.0, QString(), this);
    sbYSkew = calibrationBox("sbYSkew", 3, 0.875, 1.125, 0.005, 1.0, QString(), this);
    const std::pair<QString, QDoubleSpinBox *> rows[] = {
        {tr("Field"), sbField},       {tr("Size"), sbSize},         {tr("X Scale"), sbXScale},
        {tr("X Bulge"), sbXBulge},    {tr("X Trapezoid"), sbXTrap}, {tr("X Skew"), sbXSkew},
        {tr("Y Scale"), sbYScale},    {tr("Y Bulge"), sbYBulge},    {tr("Y Trapezoid"), sbYTrap},
        {tr("Y Skew"), sbYSkew},
    };
    int row = 0;
    QWidget *previous = nullptr;
    for (const auto &[label, box] : rows) {
        // The dividing line before the Y group takes a grid row of its own, hence the extra step
        // of row.
        if (box == sbYScale) {
            auto *line = new QFrame(this);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            controls->addWidget(line, row++, 0, 1, 2);
        }
        controls->addWidget(new QLabel(label, this), row, 0);
        controls->addWidget(box, row++, 1);
        if (previous)
            setTabOrder(previous, box);
        previous = box;
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    controls->addWidget(buttons, row, 0, 1, 2);
    grid->addWidget(lblImage, 0, 0);
    grid->addLayout(controls, 0, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 1);
    // The boxes got their starting values before this connection, so building the form runs no
    // slot.
    QMetaObject::connectSlotsByName(this);

    // With this as the context object, the call is dropped if the dialog is destroyed before the
    // timer fires.
    QTimer::singleShot(kFirstUpdateDelayMs, this, &GalvoCorrectionTest::UpdateBoth);
}

// Tables first, then the view, which reads them through correct.
void GalvoCorrectionTest::UpdateBoth()
{
    ComputeDistortionCorrection();
    UpdateView();
}

void GalvoCorrectionTest::ComputeDistortionCorrection()
{
    bulgeX = float(sbXBulge->value());
    bulgeY = float(sbYBulge->value());
    skewX = float(sbXSkew->value());
    skewY = float(sbYSkew->value());
    trapezoidX = float(sbXTrap->value());
    trapezoidY = float(sbYTrap->value());
    // With all six factors at exactly 1.0 every term below would be zero, so the tables are
    // cleared without the loop. The exact comparison works because the boxes round to three
    // decimals and 1.0 has an exact float value.
    if (bulgeX == 1.0f && bulgeY == 1.0f && skewX == 1.0f && skewY == 1.0f && trapezoidX == 1.0f
        && trapezoidY == 1.0f) {
        std::fill(std::begin(xTable), std::end(xTable), uint16_t(0));
        std::fill(std::begin(yTable), std::end(yTable), uint16_t(0));
        return;
    }
    const float c = std::cos(kTheta);
    // Scales the cosine profile so that it is 4096 on the centre line and falls to 0 at the
    // field's edge, where the cosine equals c.
    const float k = 4096.0f / (1.0f - c);
    for (int r = 0; r < kNodes; ++r) {
        for (int col = 0; col < kNodes; ++col) {
            // Node indices 0 to 64 become -1 to 1, with node 32 exactly at 0.
            const float u = float(col - 32) / 32.0f;
            const float v = float(r - 32) / 32.0f;
            // Each term is rounded on its own before the sum, so merging them would change table
            // entries. At u = v = 1 a skew of 1.125 gives 0.125 * 8 * 2047 = 2047 and a trapezoid
            // of 1.125 gives 4095; their sum of 6142 is then capped to 4095 by encode.
            const int32_t dx = roundHalfAway((skewX - 1.0f) * 8.0f * 2047.0f * v)
                               + roundHalfAway(u * ((trapezoidX - 1.0f) * 8.0f * 4095.0f * v))
                               + roundHalfAway(u * ((std::cos(std::fabs(v) * kTheta) - c) * k * ((bulgeX - 1.0f) * 8.0f)));
            const int32_t dy = roundHalfAway((skewY - 1.0f) * 8.0f * 2047.0f * u)
                               + roundHalfAway(v * ((trapezoidY - 1.0f) * 8.0f * 4095.0f * u))
                               + roundHalfAway(v * ((std::cos(std::fabs(u) * kTheta) - c) * k * ((bulgeY - 1.0f) * 8.0f)));
            xTable[r * kNodes + col] = encode(dx);
            yTable[r * kNodes + col] = encode(dy);
        }
    }
}

// Interpolates along x in the lower and the upper row of the cell, then between the two results
// along y. x selects the column and y the row, matching the r * kNodes + col order in which the
// tables are filled.
float GalvoCorrectionTest::lookup(const uint16_t *table, float x, float y)
{
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    float fx = 0.0f, fy = 0.0f;
    cell(x, c0, c1, fx);
    cell(y, r0, r1, fy);
    const float e00 = decode(table[r0 * kNodes + c0]);
    const float e01 = decode(table[r0 * kNodes + c1]);
    const float e10 = decode(table[r1 * kNodes + c0]);
    const float e11 = decode(table[r1 * kNodes + c1]);
    const float top = e00 + (e01 - e00) * fx;
    const float bottom = e10 + (e11 - e10) * fx;
    return top + (bottom - top) * fy;
}

// Both offsets are looked up at the uncorrected point; feeding the moved x into the y lookup would
// give another result.
Point2 GalvoCorrectionTest::correct(float x, float y) const
{
    return Point2(x + lookup(xTable, x, y), y + lookup(yTable, x, y));
}

void GalvoCorrectionTest::UpdateView()
{
    const float field = float(sbField->value());
    const float size = float(sbSize->value());
    scaleX = float(sbXScale->value()) / 100.0f;
    scaleY = float(sbYScale->value()) / 100.0f;
    // Galvo units per mm. A field of 110 gives about 595.8, so the grid's outer points for a size
    // of 80, at 40 mm, lie near 23831 units.
    const float k = 65535.0f / field;

    QPixmap picture(kPictureSize, kPictureSize);
    picture.fill(palette().color(QPalette::Window));
    // A field of 0 makes every point meaningless: nothing is measured or drawn.
    if (std::isfinite(k)) {
        Point2 raw[3][3], mm[3][3]; // [row i + 1][column j + 1]
        for (int i = -1; i <= 1; ++i) {
            for (int j = -1; j <= 1; ++j) {
                // The scales act on the points before the lookup and not on the tables, which is
                // why a scale change needs no new tables.
                raw[i + 1][j + 1] = Point2(float(j) * size * 0.5f * k * scaleX, float(i) * size * 0.5f * k * scaleY);
                const Point2 p = correct(raw[i + 1][j + 1].x, raw[i + 1][j + 1].y);
                // Converted back with k alone, so the logged lengths in mm show the effect of the
                // scale as well as that of the tables.
                mm[i + 1][j + 1] = Point2(p.x / k, p.y / k);
            }
        }
        auto length = [](const Point2 &a, const Point2 &b) {
            const float dx = b.x - a.x, dy = b.y - a.y;
            const float squared = dx * dx + dy * dy;
            return squared < 1e-11f ? 0.0f : std::sqrt(squared);
        };
        qDebug() << "-------------------------";
        qDebug() << "htop=" << length(mm[0][0], mm[0][2]);
        qDebug() << "hmid=" << length(mm[1][0], mm[1][2]);
        qDebug() << "hbot=" << length(mm[2][0], mm[2][2]);
        qDebug() << "vlft=" << length(mm[0][0], mm[2][0]);
        qDebug() << "vmid=" << length(mm[0][1], mm[2][1]);
        qDebug() << "vrgt=" << length(mm[0][2], mm[2][2]);
        qDebug() << "dia\\=" << length(mm[0][0], mm[2][2]);
        qDebug() << "dia/=" << length(mm[2][0], mm[0][2]);

        QPainter painter(&picture);
        auto drawLine = [&](const Point2 &a, const Point2 &b) {
            QPoint last;
            // A straight line may come out curved, so it is corrected at nine points and drawn as
            // eight segments. The first point only sets last.
            for (int s = 0; s <= 8; ++s) {
                const float t = float(s) / 8.0f;
                const Point2 p = correct(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
                // 128 units to a pixel with the centre at 256: -32768 lands on 0 and 32768 on 512,
                // so the full field fills the picture.
                const QPoint here(pixel(p.x / 128.0f + 256.0f), pixel(p.y / 128.0f + 256.0f));
                if (s > 0)
                    painter.drawLine(last, here);
                last = here;
            }
        };
        for (int i = 0; i < 3; ++i)
            drawLine(raw[i][0], raw[i][2]);
        for (int j = 0; j < 3; ++j)
            drawLine(raw[0][j], raw[2][j]);
    }
    // The painter's block has ended here, so painting is finished before the label receives the
    // pixmap.
    lblImage->setPixmap(picture);

    // The solver on a fixed set of marks; only its own log lines show.
    FieldCorrectionSolver solver;
    solver.init(175.0f, 0.9142857f);
    const Point2 marks[3][3] = {// [column][row]
                                {{-87.5f, 96.0f}, {-91.7f, 0.0f}, {-87.8f, -96.0f}},
                                {{0.0f, 93.5f}, {0.0f, 0.0f}, {0.0f, -93.5f}},
                                {{88.0f, 95.0f}, {91.9f, 0.0f}, {88.0f, -95.0f}}};
    for (int column = 0; column < 3; ++column) {
        for (int r = 0; r < 3; ++r)
            solver.setMeasured(column, r, marks[column][r]);
    }
    solver.solve();
}

// Field, size and the two scales don't enter the tables, so their slots redraw only.
void GalvoCorrectionTest::on_sbField_valueChanged(double)
{
    UpdateView();
}

void GalvoCorrectionTest::on_sbSize_valueChanged(double)
{
    UpdateView();
}

void GalvoCorrectionTest::on_sbXScale_valueChanged(double)
{
    UpdateView();
}

void GalvoCorrectionTest::on_sbYScale_valueChanged(double)
{
    UpdateView();
}

// The bulge, trapezoid and skew factors are built into the tables, so their slots recompute these
// before redrawing.
void GalvoCorrectionTest::on_sbXBulge_valueChanged(double)
{
    UpdateBoth();
}

void GalvoCorrectionTest::on_sbYBulge_valueChanged(double)
{
    UpdateBoth();
}

void GalvoCorrectionTest::on_sbXTrap_valueChanged(double)
{
    UpdateBoth();
}

void GalvoCorrectionTest::on_sbYTrap_valueChanged(double)
{
    UpdateBoth();
}

void GalvoCorrectionTest::on_sbXSkew_valueChanged(double)
{
    UpdateBoth();
}

void GalvoCorrectionTest::on_sbYSkew_valueChanged(double)
{
    UpdateBoth();
}
