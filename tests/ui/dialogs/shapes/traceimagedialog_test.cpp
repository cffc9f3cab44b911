// The trace image dialog on small generated pictures, driven through its
// widgets: the threshold and cutoff kept in step, changes queued together
// traced once off the window's thread, the reduced preview of a large
// picture, the boundary, the hand-over on OK and what Cancel leaves.

#include "ui/dialogs/shapes/traceimagedialog.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "model/document/appprefs.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/pathshape.h"
#include "ui/dialogs/backgroundpreview.h"
#include "ui/help/core_docs.h"
#include "ui/help/desktopurl.h"
#include "ui/widgets/previewwidget.h"
#include "support/alertrecorder.h"
#include "support/waitfor.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QThreadPool>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

// Black squares on white, given as (x, y, size) in pixels.
QImage squares(int w, int h, const QList<QRect> &dark)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (const QRect &r : dark)
        p.fillRect(r, Qt::black);
    return img;
}

QStringList *g_lines = nullptr;

struct TraceRig
{
    explicit TraceRig(const QImage &picture = squares(40, 40, {QRect(10, 10, 20, 20)}))
        : savedPrefs(appState().prefs)
    {
        appState().prefs = &prefs;
        bitmap = std::make_unique<BitmapShape>();
        if (!picture.isNull()) {
            EXPECT_TRUE(bitmap->setImage(picture, true, false, false));
        }
    }
    ~TraceRig()
    {
        dialog.reset();
        appState().prefs = savedPrefs;
    }
    // Shown with its first trace run, as exec runs it.
    TraceImageDialog &open()
    {
        dialog = std::make_unique<TraceImageDialog>(nullptr, bitmap.get());
        dialog->show();
        settle();
        return *dialog;
    }
    // Lets what is queued trace and the traces end; answers how many began.
    int settle()
    {
        const int before = dialog->traces();
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !dialog->tracePending(); }, kHangMs));
        QCoreApplication::processEvents();
        return dialog->traces() - before;
    }
    QPoint at(float x, float y) const
    {
        return dialog->pwPreview->viewTransform().map(QPointF(x, y)).toPoint();
    }
    // Space on the focused box, as a user toggles it.
    static void toggle(QAbstractButton *button)
    {
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    }
    static void type(QAbstractSpinBox *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        // Each key reaches the value; Return would press OK.
        QTest::keyClicks(box, text);
    }

    AppPrefs prefs;
    std::unique_ptr<BitmapShape> bitmap;
    std::unique_ptr<TraceImageDialog> dialog;
    AppPrefs *savedPrefs;
};

} // namespace

TEST(TraceImageDialog, TheFormStartsFromThePartsValuesAndTheStoredChoice)
{
    for (bool stored : {false, true}) {
        TraceRig rig;
        rig.prefs.deleteAfterTrace = stored;
        TraceImageDialog &d = rig.open();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Trace Image"));
        EXPECT_EQ(d.cbDeleteImageAfterTrace->isChecked(), stored);
        EXPECT_EQ(d.sbCutoff->value(), 0);
        EXPECT_EQ(d.sbThreshold->value(), 128);
        EXPECT_EQ(d.hsThreshold->maximum(), 255);
        EXPECT_EQ(d.sbTurdSize->maximum(), 100000);
        EXPECT_EQ(d.sbTurdSize->value(), 2);
        EXPECT_DOUBLE_EQ(d.sbCornerSmooth->maximum(), 1.334);
        EXPECT_DOUBLE_EQ(d.sbCornerSmooth->value(), 1.0);
        EXPECT_DOUBLE_EQ(d.sbCurveOpt->value(), 0.2);
        EXPECT_EQ(d.pwPreview->lineColor, QColor(255, 0, 255));
        EXPECT_TRUE(d.pwPreview->dragEnabled);
        EXPECT_EQ(d.lblCutoff->toolTip(), QStringLiteral("Lowest brightness to include in the traced output"));
        EXPECT_EQ(d.cbDeleteImageAfterTrace->toolTip(),
                  QStringLiteral("Delete source image from project after trace completes"));
        // The first trace ran: the preview copy, then the square's outline,
        // on the picture's pixels.
        ASSERT_EQ(d.previewShapes.size(), 2);
        EXPECT_EQ(d.previewShapes[0], d.previewImage);
        EXPECT_EQ(d.tracer.results.size(), 1);
        const Rect2 image = d.previewImage->bounds();
        EXPECT_NEAR(image.x, 0.0, 1e-3);
        EXPECT_NEAR(image.y, 0.0, 1e-3);
        EXPECT_NEAR(image.width, 40.0, 1e-3);
        EXPECT_NEAR(image.height, 40.0, 1e-3);
        const Rect2 path = d.tracer.results[0]->bounds();
        EXPECT_NEAR(path.x, 10.0, 0.5);
        EXPECT_NEAR(path.width, 20.0, 0.5);
    }
}

// Threshold and cutoff: the twin follows, the other pair is pushed only
// when it would cross, and one user change traces once.
TEST(TraceImageDialog, ThresholdAndCutoffStayInStepWithOneTracePerChange)
{
    TraceRig rig;
    TraceImageDialog &d = rig.open();
    TraceRig::type(d.sbCutoff, QStringLiteral("80"));
    rig.settle();
    EXPECT_EQ(d.hsCutoff->value(), 80);
    EXPECT_EQ(d.sbThreshold->value(), 128);

    d.hsThreshold->setFocus();
    d.hsThreshold->setValue(50); // as a drag leaves it
    EXPECT_EQ(d.sbThreshold->value(), 50);
    EXPECT_EQ(d.sbCutoff->value(), 50);
    EXPECT_EQ(d.hsCutoff->value(), 50);
    EXPECT_EQ(rig.settle(), 1);
    EXPECT_EQ(d.tracer.threshold, 50);
    EXPECT_EQ(d.tracer.lowThreshold, 50);

    TraceRig::type(d.sbThreshold, QStringLiteral("150"));
    rig.settle();
    int changes = 0;
    QObject::connect(d.sbCutoff, &QSpinBox::valueChanged, &d, [&changes] { ++changes; });
    TraceRig::type(d.sbCutoff, QStringLiteral("200"));
    EXPECT_EQ(d.sbThreshold->value(), 200);
    EXPECT_EQ(d.hsThreshold->value(), 200);
    EXPECT_EQ(d.hsCutoff->value(), 200);
    // The values the box took while typed, queued together, trace once.
    EXPECT_GE(changes, 3);
    EXPECT_EQ(rig.settle(), 1);
    EXPECT_EQ(d.tracer.threshold, 200);
}

TEST(TraceImageDialog, SketchModeDisablesTheCutoffButStillPassesIt)
{
    TraceRig rig;
    TraceImageDialog &d = rig.open();
    TraceRig::type(d.sbCutoff, QStringLiteral("40"));
    TraceRig::toggle(d.cbSketchTrace);
    rig.settle();
    for (QWidget *w : std::initializer_list<QWidget *>{d.lblCutoff, d.sbCutoff, d.hsCutoff})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(d.tracer.sketchMode);
    EXPECT_EQ(d.tracer.lowThreshold, 40);
    TraceRig::toggle(d.cbSketchTrace);
    rig.settle();
    for (QWidget *w : std::initializer_list<QWidget *>{d.lblCutoff, d.sbCutoff, d.hsCutoff})
        EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(d.tracer.sketchMode);
}

TEST(TraceImageDialog, TheParametersReachTheTracer)
{
    TraceRig rig;
    TraceImageDialog &d = rig.open();
    TraceRig::type(d.sbCurveOpt, QStringLiteral("0"));
    TraceRig::type(d.sbTurdSize, QStringLiteral("7"));
    TraceRig::type(d.sbCornerSmooth, QStringLiteral("0.5"));
    TraceRig::toggle(d.cbTraceTransparency);
    rig.settle();
    EXPECT_EQ(d.tracer.optimize, 0.0f); // no curve optimisation
    EXPECT_EQ(d.tracer.ignoreSize, 7);
    EXPECT_FLOAT_EQ(d.tracer.smoothness, 0.5f);
    EXPECT_TRUE(d.tracer.traceTransparency);
}

// A dragged boundary traces only what it holds; Clear Boundary traces the
// whole picture again.
TEST(TraceImageDialog, ABoundaryAndClearBoundaryMakeTwoTraces)
{
    // Placed alike under the picture's mirroring either way.
    TraceRig rig(squares(60, 40, {QRect(5, 15, 10, 10), QRect(45, 15, 10, 10)}));
    TraceImageDialog &d = rig.open();
    ASSERT_EQ(d.tracer.results.size(), 2);
    const QPoint from = rig.at(2, 2);
    const QPoint to = rig.at(25, 38);
    QTest::mousePress(d.pwPreview, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(d.pwPreview, to);
    QTest::mouseRelease(d.pwPreview, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(rig.settle(), 1);
    EXPECT_TRUE(d.boundaryActive);
    EXPECT_TRUE(d.tracer.useCrop);
    EXPECT_NEAR(d.boundaryRect.x, 2.0, 1.0);
    EXPECT_NEAR(d.boundaryRect.width, 23.0, 1.5);
    EXPECT_NEAR(d.boundaryRect.height, 36.0, 1.5);
    EXPECT_EQ(d.tracer.results.size(), 1);

    QTest::mouseClick(d.pbClearBoundary, Qt::LeftButton);
    EXPECT_EQ(rig.settle(), 1);
    EXPECT_FALSE(d.boundaryActive);
    EXPECT_FALSE(d.pwPreview->hasDragRect);
    EXPECT_FALSE(d.tracer.useCrop);
    EXPECT_EQ(d.tracer.results.size(), 2);
}

TEST(TraceImageDialog, FadeAndShowPointsChangeOnlyThePreview)
{
    TraceRig rig;
    TraceImageDialog &d = rig.open();
    QTest::mouseClick(d.pbFade, Qt::LeftButton);
    QTest::mouseClick(d.pbShowPoints, Qt::LeftButton);
    EXPECT_EQ(d.pwPreview->imageAlpha, 96);
    EXPECT_TRUE(d.pwPreview->showPoints);
    QTest::mouseClick(d.pbFade, Qt::LeftButton);
    EXPECT_EQ(d.pwPreview->imageAlpha, 255);
    EXPECT_EQ(rig.settle(), 0);
}

TEST(TraceImageDialog, ZoomIsKeptAcrossTraces)
{
    TraceRig rig;
    TraceImageDialog &d = rig.open();
    const float fitted = d.pwPreview->zoom();
    const QPointF middle(d.pwPreview->width() / 2.0, d.pwPreview->height() / 2.0);
    QWheelEvent wheel(middle, d.pwPreview->mapToGlobal(middle), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(d.pwPreview, &wheel);
    const float zoomed = d.pwPreview->zoom();
    ASSERT_NE(zoomed, fitted);
    TraceRig::type(d.sbTurdSize, QStringLiteral("3"));
    rig.settle();
    EXPECT_EQ(d.pwPreview->zoom(), zoomed);
}

TEST(TraceImageDialog, F1OpensTheTraceTopicAndTheDialogStaysOpen)
{
    TraceRig rig;
    TraceImageDialog &d = rig.open();
    Core_Docs *docs = coreDocs();
    ASSERT_NE(docs, nullptr);
    const QMap<QString, QString> savedTopics = docs->topics;
    const bool savedLoaded = docs->loaded;
    docs->topics = {{QStringLiteral("Trace"), QStringLiteral("https://docs.example/trace")},
                    {QStringLiteral("CutSettings"), QStringLiteral("https://docs.example/cuts")}};
    docs->loaded = true;
    QList<QUrl> opened;
    setDesktopUrlOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    QTest::keyClick(&d, Qt::Key_F1);
    setDesktopUrlOpener({});
    docs->topics = savedTopics;
    docs->loaded = savedLoaded;
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://docs.example/trace"))});
    EXPECT_TRUE(d.isVisible());
}

TEST(TraceImageDialog, OkHandsThePathsOverAndTheNextDialogRemembersTheChoice)
{
    TraceRig rig;
    {
        TraceImageDialog &d = rig.open();
        TraceRig::toggle(d.cbDeleteImageAfterTrace);
        QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
        ASSERT_EQ(d.tracedShapes.size(), 1);
        EXPECT_TRUE(d.deleteSourceImage);
        EXPECT_TRUE(d.previewShapes.isEmpty());
        EXPECT_TRUE(d.tracer.results.isEmpty());
        EXPECT_NE(dynamic_cast<PathShape *>(d.tracedShapes[0]), nullptr);
        // The opener owns them now.
        qDeleteAll(std::exchange(d.tracedShapes, {}));
    }
    EXPECT_TRUE(rig.prefs.deleteAfterTrace);
    TraceImageDialog &next = rig.open();
    EXPECT_TRUE(next.cbDeleteImageAfterTrace->isChecked());
}

TEST(TraceImageDialog, CancelHandsNothingOverAndKeepsTheStoredChoice)
{
    TraceRig rig;
    TraceImageDialog &d = rig.open();
    TraceRig::toggle(d.cbDeleteImageAfterTrace);
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
    EXPECT_TRUE(d.tracedShapes.isEmpty());
    EXPECT_FALSE(d.deleteSourceImage);
    EXPECT_FALSE(rig.prefs.deleteAfterTrace);
    // The paths go with the dialog (the leak check of the test run sees it).
    EXPECT_EQ(d.tracer.results.size(), 1);
}

// A failed trace keeps the preview copy and says so in the debug log; a
// picture without pixels traces nothing and the dialog stays usable.
TEST(TraceImageDialog, AFailedTraceKeepsThePreviewAndLogsIt)
{
    QStringList lines;
    g_lines = &lines;
    const bool wasOn = debugLogFlag.exchange(true);
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { g_lines->append(m); });
    {
        TraceRig rig;
        TraceImageDialog &d = rig.open();
        BitmapShape *copy = d.previewImage;
        potrace_param_t *params = std::exchange(d.tracer.params, nullptr);
        TraceRig::type(d.sbTurdSize, QStringLiteral("4"));
        rig.settle();
        d.tracer.params = params;
        EXPECT_TRUE(lines.contains(QStringLiteral("Trace failed")));
        EXPECT_EQ(d.previewImage, copy);
        EXPECT_EQ(d.previewShapes, QList<Shape *>{copy});
    }
    lines.clear();
    {
        TraceRig rig{QImage()};
        TraceImageDialog &d = rig.open();
        EXPECT_TRUE(lines.contains(QStringLiteral("Trace failed")));
        EXPECT_TRUE(d.tracer.results.isEmpty());
        TraceRig::type(d.sbThreshold, QStringLiteral("100"));
        rig.settle();
        QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
        EXPECT_TRUE(d.tracedShapes.isEmpty());
    }
    qInstallMessageHandler(previous);
    debugLogFlag = wasOn;
    g_lines = nullptr;
}

// A trace that ends in nothing on OK (the engine refused it, as it does
// when memory runs out): the dialog stays open with the reason, hands over
// nothing, and OK once the engine works again hands the paths over.
TEST(TraceImageDialog, ATraceThatFailsOnOkKeepsTheDialogOpenWithTheReason)
{
    AlertRecorder alerts;
    TraceRig rig;
    TraceImageDialog &d = rig.open();
    d.show();
    potrace_param_t *params = std::exchange(d.tracer.params, nullptr);
    // Shown failed, and failing again on OK.
    TraceRig::type(d.sbTurdSize, QStringLiteral("4"));
    rig.settle();
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.titles.isEmpty(); }, 60000));
    d.tracer.params = params;
    EXPECT_EQ(d.result(), 0);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.tracedShapes.isEmpty());
    EXPECT_EQ(alerts.titles, QStringList{QStringLiteral("Trace failed")});
    EXPECT_TRUE(alerts.texts.first().contains(QStringLiteral("40 x 40 pixels"))) << alerts.texts.first().toStdString();
    EXPECT_TRUE(alerts.texts.first().contains(QStringLiteral("too little memory")));
    EXPECT_TRUE(d.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_TRUE(d.sbTurdSize->isEnabled());

    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.result() == int(QDialog::Accepted); }, 60000));
    EXPECT_EQ(d.tracedShapes.size(), 1);
    EXPECT_EQ(alerts.titles.size(), 1);
    qDeleteAll(std::exchange(d.tracedShapes, {}));
}

// Ten changes queued before the loop runs again trace once, with the last
// values; the window's thread goes on while it traces.
TEST(TraceImageDialog, TenQueuedChangesRunOneTrace)
{
    TraceRig rig;
    TraceImageDialog &d = rig.open();
    for (int v = 100; v < 110; ++v)
        d.hsThreshold->setValue(v); // as a drag's steps arrive
    EXPECT_EQ(d.sbThreshold->value(), 109);
    EXPECT_EQ(rig.settle(), 1);
    EXPECT_EQ(d.tracer.threshold, 109);
    ASSERT_EQ(d.tracer.results.size(), 1);
}

// A picture larger than the preview's bound: the preview traces a reduced
// copy, shown on the picture's pixels; OK traces the whole picture once
// more and hands that over, and Cancel on the row while it runs keeps the
// dialog open with nothing handed over.
TEST(TraceImageDialog, ALargePicturePreviewsReducedAndOkTracesItWhole)
{
    TraceRig rig(squares(400, 400, {QRect(101, 103, 197, 151)}));
    rig.prefs.deleteAfterTrace = false;
    rig.dialog = std::make_unique<TraceImageDialog>(nullptr, rig.bitmap.get());
    TraceImageDialog &d = *rig.dialog;
    d.previewPixels = 100 * 100;
    d.show();
    rig.settle();
    ASSERT_EQ(d.tracer.results.size(), 1);
    // Traced at a quarter of the size, drawn at the whole: within a few of
    // the reduction's four-pixel steps.
    const Rect2 preview = d.tracer.results[0]->bounds();
    EXPECT_NEAR(preview.x, 101.0, 6.0);
    EXPECT_NEAR(preview.width, 197.0, 6.0);
    EXPECT_NEAR(preview.height, 151.0, 6.0);

    const int before = d.traces();
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.result() == int(QDialog::Accepted); }, kHangMs));
    EXPECT_EQ(d.traces(), before + 1);
    ASSERT_EQ(d.tracedShapes.size(), 1);
    const Rect2 whole = d.tracedShapes[0]->bounds();
    EXPECT_NEAR(whole.x, 101.0, 0.5);
    EXPECT_NEAR(whole.width, 197.0, 0.5);
    EXPECT_NEAR(whole.height, 151.0, 0.5);
    qDeleteAll(std::exchange(d.tracedShapes, {}));

    // Cancel on the row while OK waits: the dialog stays, nothing goes.
    rig.dialog = std::make_unique<TraceImageDialog>(nullptr, rig.bitmap.get());
    TraceImageDialog &again = *rig.dialog;
    again.previewPixels = 100 * 100;
    again.show();
    rig.settle();
    QTest::mouseClick(again.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_FALSE(again.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    again.work()->cancelButton()->click(); // the row shows past a second
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(kHangMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(again.result(), 0);
    EXPECT_TRUE(again.isVisible());
    EXPECT_TRUE(again.tracedShapes.isEmpty());
    EXPECT_TRUE(again.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
}
