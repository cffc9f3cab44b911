// The job-origin chooser of the Laser dock, clicked as a user clicks it, and
// everything that places a job by it: Save GCode and Start on a fake GRBL
// behind a pseudo-terminal, Frame, the out-of-bounds check, Start on a fake
// Ruida behind a network bridge on loopback, and the canvas's job-origin
// marker. Each of the nine points, in each Start-from mode that places a job
// by its origin; then a project saved with one point and opened again over
// another, with the device switch the opening asks for, and a new project
// that takes the next device's own point.
//
// By hand. The design is one closed rectangle, x 100 .. 180, y 60 .. 100
// (mm, y up); the nine points of the chooser are its corners, the middles
// of its sides and its centre (the table's anchors). Neither device mirrors
// an axis. Current Position places the anchor at the head, User Origin at
// the user origin (the GRBL's 120, 90): a design point p lands at
// base + p - anchor, in G-code relative to where the job starts. For
// Current Position the head stands where the job fills the bed up to the
// edges the anchor names, x 200 h, y 150 (2 - v): a check that took
// another point would find the job leaving the bed. The Ruida job's
// coordinates are micrometres from its origin: (p - anchor) x 1000. The
// marker is drawn centred on the anchor.

#include "tests/ui/mainwindow/grblwindowkit.h"

#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "fakes/dsp/fakedsp.h"
#include "support/gcodemoves.h"
#include "support/radiomark.h"
#include "ui/canvas/editwindow.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/widgets/originwidget.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

using gcodemoves::Point;

struct Corner
{
    const char *name;
    int h, v;      // the chooser's column and row
    Point anchor;  // that point of the design's bounds
};
const Corner kCorners[9] = {
    {"top left", 0, 0, {100, 100}},    {"top middle", 1, 0, {140, 100}},    {"top right", 2, 0, {180, 100}},
    {"middle left", 0, 1, {100, 80}},  {"centre", 1, 1, {140, 80}},         {"middle right", 2, 1, {180, 80}},
    {"bottom left", 0, 2, {100, 60}},  {"bottom middle", 1, 2, {140, 60}},  {"bottom right", 2, 2, {180, 60}},
};
const Point kDesign[4] = {{100, 60}, {180, 60}, {180, 100}, {100, 100}};
const Point kUserOrigin{120, 90};
// The bridge's port is fixed, so each test of the file listens on an address
// of its own: CTest runs them side by side.
QByteArray ruidaAddressOfThisTest()
{
    const testing::UnitTest *run = testing::UnitTest::GetInstance();
    const testing::TestSuite *suite = run->current_test_suite();
    for (int i = 0; suite && i < suite->total_test_count(); ++i)
        if (suite->GetTestInfo(i) == run->current_test_info())
            return "127.0.139." + QByteArray::number(i + 1);
    return "127.0.139.250";
}
// The design as a drawing of the bed's size (y down from the bed's top edge,
// so the rectangle's top at 300 - 200 = 100).
const char kDrawing[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400mm\" height=\"300mm\" "
                        "viewBox=\"0 0 400 300\"><rect x=\"100\" y=\"200\" width=\"80\" height=\"40\" "
                        "fill=\"none\" stroke=\"#000000\"/></svg>";

// The design's corners placed with the anchor at base.
QList<Point> placed(const Point &base, const Point &anchor, double scale = 1.0)
{
    QList<Point> out;
    for (const Point &p : kDesign)
        out << Point{(base.x + p.x - anchor.x) * scale, (base.y + p.y - anchor.y) * scale};
    return out;
}

// Every point is one of the expected ones, and each expected one is met.
::testing::AssertionResult sameCorners(const QList<Point> &got, const QList<Point> &want, double tolerance)
{
    const auto has = [&](const QList<Point> &in, const Point &p) {
        return std::any_of(in.begin(), in.end(), [&](const Point &q) { return gcodemoves::distance(p, q) <= tolerance; });
    };
    QString text;
    for (const Point &p : got)
        text += QStringLiteral(" (%1, %2)").arg(p.x).arg(p.y);
    for (const Point &p : got)
        if (!has(want, p))
            return ::testing::AssertionFailure() << "a point off the placed design at " << p.x << ", " << p.y
                                                 << " among" << text.toStdString();
    for (const Point &p : want)
        if (!has(got, p))
            return ::testing::AssertionFailure() << "no point at " << p.x << ", " << p.y << " among"
                                                 << text.toStdString();
    return ::testing::AssertionSuccess();
}

QList<QByteArray> wireLines(const QByteArray &file)
{
    // The stream keeps comments and empty lines off the wire.
    QList<QByteArray> out;
    for (const QByteArray &line : file.split('\n'))
        if (!line.trimmed().isEmpty() && !line.startsWith(';'))
            out << line.trimmed();
    return out;
}

class JobOriginWindow : public GrblWindowTest
{
protected:
    void SetUp() override
    {
        GrblWindowTest::SetUp();
        setAlertHandler([this](const AlertBoxRequest &box) {
            titles << box.title;
            return box.title == QLatin1String("Save Project?") ? 1 : 0; // Discard; else Yes or OK
        });
        ruida.registers[0x057E] = int32_t(0x65000000); // an RDC644XG
        ruida.registers[0x0026] = 400000;              // its bed, µm
        ruida.registers[0x0036] = 300000;
        setFileDialogHandler([this](const FileDialogRequest &, int &) { return QStringList{answer}; });
    }
    void TearDown() override
    {
        setFileDialogHandler({});
        if (fixture && fixture->window)
            activate(nullptr);
        GrblWindowTest::TearDown();
        setSerialPortLister({});
    }

    Protocol_GCode_Base *grbl() { return dynamic_cast<Protocol_GCode_Base *>(appState().protocol); }
    Protocol_Ruida *ruidaProtocol() { return dynamic_cast<Protocol_Ruida *>(appState().protocol); }
    bool idle()
    {
        Protocol_GCode_Base *p = grbl();
        return p && processUntil([&] { return gcodetest::streamIdle(*p) && !p->isBusy(); }, kHangMs);
    }

    QRadioButton *buttonOf(const Corner &c)
    {
        OriginWidget *chooser = form().owJobOrigin;
        QRadioButton *const buttons[3][3] = {{chooser->rb_UL, chooser->rb_UM, chooser->rb_UR},
                                             {chooser->rb_ML, chooser->rb_MM, chooser->rb_MR},
                                             {chooser->rb_BL, chooser->rb_BM, chooser->rb_BR}};
        return buttons[c.v][c.h];
    }
    void choose(const Corner &c)
    {
        clickRadioMark(buttonOf(c));
        ASSERT_TRUE(buttonOf(c)->isChecked());
    }
    void chooseMode(int mode)
    {
        QComboBox *modes = form().cbCutOrigin;
        ASSERT_GE(modes->findData(mode), 0);
        modes->setCurrentIndex(modes->findData(mode));
        ASSERT_EQ(window().startFromMode(), mode);
    }
    ::testing::AssertionResult chooserShows(const Corner &c)
    {
        for (QRadioButton *b : form().owJobOrigin->findChildren<QRadioButton *>())
            if (b->isChecked())
                return b == buttonOf(c) ? ::testing::AssertionSuccess()
                                        : ::testing::AssertionFailure()
                                              << "the chooser shows " << b->objectName().toStdString();
        return ::testing::AssertionFailure() << "the chooser shows no point";
    }

    // The marker's square is green where the anchor is, and at none of the
    // eight other points.
    void expectMarkerAt(const Corner &c)
    {
        EditWindow *canvas = window().canvas();
        ASSERT_NE(canvas, nullptr);
        form().actionFrame_Selection->trigger(); // the design fills the view
        const QImage image = canvas->grab().toImage();
        const auto green = [&](const Point &p) {
            const QPoint q = canvas->viewTransform.map(QPointF(p.x, p.y)).toPoint();
            if (!image.rect().contains(q))
                return false;
            const QColor k = image.pixelColor(q);
            return k.green() > k.red() + 40 && k.green() > k.blue() + 40;
        };
        for (const Corner &other : kCorners)
            EXPECT_EQ(green(other.anchor), &other == &c) << "the marker at " << other.name;
    }

    // Save GCode, Start and Frame on the GRBL, with the point chosen.
    void expectGrblAgrees(const Corner &c, int mode)
    {
        // Current Position: the head where the job reaches the bed's edges.
        const Point head{200.0 * c.h, 150.0 * (2 - c.v)};
        machine.grbl.setStatusFields(
            QStringLiteral("MPos:%1,%2,0.000|FS:0,0").arg(head.x, 0, 'f', 3).arg(head.y, 0, 'f', 3).toLatin1());
        ASSERT_TRUE(processUntil(
            [&] {
                float x = -1.0f, y = -1.0f;
                return grbl() && grbl()->positionXY(x, y) && x == float(head.x) && y == float(head.y);
            },
            kHangMs));
        const Point base = mode == 0 ? head : kUserOrigin;
        const QList<Point> want = placed(base, c.anchor);

        // Save GCode.
        answer = files.filePath(QStringLiteral("job.gc"));
        QFile::remove(answer);
        ASSERT_TRUE(form().pbSaveToUFile->isVisible());
        QTest::mouseClick(form().pbSaveToUFile, Qt::LeftButton);
        QFile file(answer);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << titles.join(", ").toStdString();
        const QByteArray saved = file.readAll();
        if (mode == 0) {
            const QString bounds = QStringLiteral("; Bounds: X%1 Y%2 to X%3 Y%4\n")
                                       .arg(100 - c.anchor.x).arg(60 - c.anchor.y)
                                       .arg(180 - c.anchor.x).arg(100 - c.anchor.y);
            EXPECT_TRUE(saved.contains(bounds.toLatin1())) << saved.left(300).toStdString();
        }
        const QList<QByteArray> job = wireLines(saved);
        QList<Point> burns;
        for (const gcodemoves::Move &m : gcodemoves::movesOf(job, head))
            if (!m.rapid && m.tool != 5 && m.s > 0)
                burns << m.from << m.to;
        EXPECT_TRUE(sameCorners(burns, want, 0.01)) << "Save GCode";

        // Start: the machine gets what was saved.
        qsizetype before = machine.grbl.lines().size();
        QTest::mouseClick(form().pbStart, Qt::LeftButton);
        const auto started = [&] { return wireLines(machine.grbl.lines().mid(before).join('\n')); };
        ASSERT_TRUE(processUntil([&] { return started().size() >= job.size(); }, kHangMs))
            << titles.join(", ").toStdString();
        ASSERT_TRUE(idle());
        EXPECT_EQ(started(), job) << "Start";

        // Frame: the head goes round the design where the job would cut it.
        before = machine.grbl.lines().size();
        QTest::mouseClick(form().pbFrame, Qt::LeftButton);
        ASSERT_TRUE(processUntil(
            [&] { return machine.grbl.lines().size() > before && machine.grbl.lines().last() == "G90"; }, kHangMs))
            << titles.join(", ").toStdString();
        ASSERT_TRUE(idle());
        QList<Point> frame;
        for (const gcodemoves::Move &m : gcodemoves::movesOf(machine.grbl.lines().mid(before), head))
            if (!m.rapid)
                frame << m.to;
        EXPECT_TRUE(sameCorners(frame, want, 0.01)) << "Frame";
        EXPECT_FALSE(titles.contains(QStringLiteral("Cut out of bounds"))) << "the bounds check placed it elsewhere";
    }

    // Start on the Ruida: the job's coordinates from the anchor.
    void expectRuidaAgrees(const Corner &c, int mode)
    {
        const qsizetype before = ruida.jobsRun().size();
        QTest::mouseClick(form().pbStart, Qt::LeftButton);
        ASSERT_TRUE(processUntil([&] { return ruida.jobsRun().size() > before && !ruida.jobRunning(); }, kHangMs))
            << titles.join(", ").toStdString();
        const RuidaJob job = ruida.jobsRun().last();
        EXPECT_EQ(job.startFrom, mode);
        QList<Point> cuts;
        for (const RuidaJobStep &s : job.cuts())
            cuts << Point{double(s.x0), double(s.y0)} << Point{double(s.x1), double(s.y1)};
        EXPECT_TRUE(sameCorners(cuts, placed({0, 0}, c.anchor, 1000.0), 1.0)) << "the Ruida job";
    }

    // What the window does with the point it shows.
    void expectAllAgree(const Corner &c, int mode)
    {
        SCOPED_TRACE(testing::Message() << c.name << ", mode " << mode);
        EXPECT_TRUE(chooserShows(c));
        expectMarkerAt(c);
        if (ruidaProtocol())
            expectRuidaAgrees(c, mode);
        else
            expectGrblAgrees(c, mode);
        EXPECT_TRUE(titles.isEmpty()) << titles.join(", ").toStdString();
        titles.clear();
    }

    void importDesign()
    {
        const QString path = files.filePath(QStringLiteral("design.svg"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kDrawing);
        file.close();
        ASSERT_TRUE(window().importFile(path, Point2(200.0f, 150.0f), true, true));
        ASSERT_TRUE(form().pbStart->isEnabled());
        const Rect2 placedAt = appState().document->firstShape()->bounds();
        ASSERT_NEAR(placedAt.x, 100.0f, 1e-3f);
        ASSERT_NEAR(placedAt.y, 60.0f, 1e-3f);
        ASSERT_NEAR(placedAt.width, 80.0f, 1e-3f);
        ASSERT_NEAR(placedAt.height, 40.0f, 1e-3f);
        // A click beside it leaves nothing selected, so no handle hides the
        // marker.
        EditWindow *canvas = window().canvas();
        form().actionZoom_to_Page->trigger();
        canvas->grab(); // the view as shown
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->viewTransform.map(QPointF(350, 250)).toPoint());
        ASSERT_TRUE(processUntil([&] { return window().selection().shapes.isEmpty(); }, kHangMs));
    }

    // Both devices listed, the GRBL chosen and idle, the design imported.
    void startOnTheGrbl()
    {
        ASSERT_TRUE(bridge.listening());
        grblDevice = addGrblDevice(machine, QStringLiteral("GRBL"));
        grblDevice->setSettingFloat("UserOriginX", float(kUserOrigin.x));
        grblDevice->setSettingFloat("UserOriginY", float(kUserOrigin.y));
        ruidaDevice = addDevice(QStringLiteral("Ruida"), 4, QStringLiteral("Shop Ruida"));
        ruidaDevice->info = QString::fromLatin1(ruidaAddress);
        ASSERT_NE(chooseIdleGrbl(grblDevice), nullptr);
        importDesign();
        appState().prefs->saveJobOriginPrefsToProject = true;
    }

    bool switchTo(LaserDevice *device)
    {
        if (!chooseInDeviceList(device))
            return false;
        if (device == ruidaDevice)
            return ruidaProtocol() && processUntil([&] { return ruidaProtocol()->isReady(); }, kHangMs);
        return idle();
    }

    FakeGrblPty machine;
    FakeDspCore ruida{DspFamily::Ruida};
    const QByteArray ruidaAddress = ruidaAddressOfThisTest();
    FakeDspRelayPeer bridge{ruida, ruidaAddress.constData(), 5005};
    LaserDevice *grblDevice = nullptr;
    LaserDevice *ruidaDevice = nullptr;
    QTemporaryDir files;
    QString answer;
    QStringList titles;
};

} // namespace

// Save GCode, Start and Frame on the GRBL and the marker, for each point in
// each mode.
TEST_F(JobOriginWindow, OnAGrblEveryPointIsWhereSaveStartFrameAndTheMarkerPutIt)
{
    ASSERT_NO_FATAL_FAILURE(startOnTheGrbl());
    for (int mode : {0, 1}) {
        chooseMode(mode);
        for (const Corner &c : kCorners) {
            choose(c);
            expectAllAgree(c, mode);
        }
    }
}

// The point chosen on the GRBL goes with the document to the Ruida, whose
// jobs then follow each point in each mode; a project saved with one point
// and opened over another asks to switch back and holds its point; a new
// project has no point of its own and takes each device's (the GRBL's is the
// opened project's, the Ruida's the one last chosen on it).
TEST_F(JobOriginWindow, OnARuidaEveryPointIsWhereTheJobPutsItAndProjectsAndSwitchesKeepThemAgreeing)
{
    ASSERT_NO_FATAL_FAILURE(startOnTheGrbl());
    const Corner &kept = kCorners[8];
    chooseMode(0);
    choose(kept);
    ASSERT_TRUE(switchTo(ruidaDevice)) << titles.join(", ").toStdString();
    expectAllAgree(kept, 0);
    for (int mode : {0, 1}) {
        chooseMode(mode);
        for (const Corner &c : kCorners) {
            choose(c);
            expectAllAgree(c, mode);
        }
    }

    const Corner &saved = kCorners[6], &other = kCorners[1];
    ASSERT_TRUE(switchTo(grblDevice));
    choose(saved);
    const QString project = files.filePath(QStringLiteral("origin.vtrn2"));
    answer = project;
    form().actionSave_As->trigger();
    ASSERT_TRUE(QFile::exists(project));
    ASSERT_TRUE(switchTo(ruidaDevice));
    choose(other);
    answer = project;
    form().action_Open->trigger();
    ASSERT_EQ(appState().device, grblDevice);
    EXPECT_EQ(titles, (QStringList{"Save Project?", "Switch devices?"}));
    titles.clear();
    ASSERT_TRUE(idle());
    expectAllAgree(saved, window().startFromMode());

    form().action_New->trigger();
    titles.clear();
    importDesign();
    expectAllAgree(saved, window().startFromMode());
    ASSERT_TRUE(switchTo(ruidaDevice));
    expectAllAgree(other, window().startFromMode());
}

// The Start-from mode chosen last is the one a new project starts from.
TEST_F(JobOriginWindow, ANewProjectStartsFromTheModeChosenLast)
{
    ASSERT_NO_FATAL_FAILURE(startOnTheGrbl());
    for (int mode : {1, 0}) {
        chooseMode(mode);
        form().action_New->trigger();
        titles.clear();
        EXPECT_EQ(appState().document->optimizeSettings.cutOrigin, mode);
        EXPECT_EQ(window().startFromMode(), mode);
    }
}

// Frame (the rectangle and the rubber band) and Start on the GRBL, each
// Start-from mode, where the placement takes the design off the 400 x 300
// bed and where it fits. Top-left anchor (100, 100): with the head at
// 350, 100 (Current Position) the design reaches x 430, with the user
// origin at 360, 90 (User Origin) x 440; in Absolute Coords a second
// rectangle drawn at x 400 .. 480 leaves the bed as drawn. Off the bed each
// asks "Cut out of bounds" before the head moves, and No sends nothing;
// where the design fits each runs unasked.
TEST_F(JobOriginWindow, FrameAndStartAskBeforeTheHeadLeavesTheBed)
{
    ASSERT_NO_FATAL_FAILURE(startOnTheGrbl());
    setAlertHandler([this](const AlertBoxRequest &box) {
        titles << box.title;
        return box.title == QLatin1String("Cut out of bounds") ? 1 : 0; // No
    });
    // Shapes are not dropped at the bed's edge: the question is about the
    // placement.
    appState().prefs->discardOutOfBoundsShapes = false;
    const struct
    {
        const char *what;
        int mode;
        bool off;
    } rows[] = {
        {"current position, fits", 0, false}, {"current position, off the bed", 0, true},
        {"user origin, fits", 1, false},       {"user origin, off the bed", 1, true},
        {"absolute, fits", 2, false},          {"absolute, off the bed", 2, true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        const Point head = r.mode == 0 && r.off ? Point{350, 100} : r.mode == 1 ? Point{r.off ? 360.0 : 120.0, 90}
                                                                                 : Point{100, 100};
        machine.grbl.setStatusFields(
            QStringLiteral("MPos:%1,%2,0.000|FS:0,0").arg(head.x, 0, 'f', 3).arg(head.y, 0, 'f', 3).toLatin1());
        if (r.mode == 1) {
            ASSERT_TRUE(idle());
            ASSERT_TRUE(grbl()->setUserOriginHere(1)); // the origin set where the head stands
        }
        if (r.mode == 2 && r.off) {
            const QString path = files.filePath(QStringLiteral("beyond.svg"));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"500mm\" height=\"300mm\" "
                       "viewBox=\"0 0 500 300\"><rect x=\"400\" y=\"200\" width=\"80\" height=\"40\" "
                       "fill=\"none\" stroke=\"#000000\"/></svg>");
            file.close();
            ASSERT_TRUE(window().importFile(path, Point2(250.0f, 150.0f), true, true));
            ASSERT_NEAR(appState().document->lastShape()->bounds().x, 400.0f, 1e-3f);
        }
        chooseMode(r.mode);
        if (r.mode != 2)
            choose(kCorners[0]);
        for (QPushButton *button : {form().pbFrame, form().pbOFrame, form().pbStart}) {
            SCOPED_TRACE(button->objectName().toStdString());
            ASSERT_TRUE(idle());
            titles.clear();
            const qsizetype before = machine.grbl.lines().size();
            const auto moves = [&] {
                QList<QByteArray> out;
                for (const QByteArray &line : machine.grbl.lines().mid(before))
                    if (line.startsWith("G0") || line.startsWith("G1"))
                        out << line;
                return out;
            };
            QTest::mouseClick(button, Qt::LeftButton);
            if (r.off) {
                EXPECT_EQ(titles, QStringList{"Cut out of bounds"});
                processFor(300); // room for a move, which must not come
                EXPECT_TRUE(moves().isEmpty()) << moves().join(" | ").toStdString();
            } else {
                EXPECT_TRUE(processUntil([&] { return !moves().isEmpty(); }, kHangMs));
                EXPECT_TRUE(titles.isEmpty()) << titles.join(", ").toStdString();
            }
        }
    }
}
