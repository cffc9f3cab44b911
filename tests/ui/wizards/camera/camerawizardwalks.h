#pragma once

// The camera wizards walked as a user walks them on the real window, for
// the window's scripted dialogs: the camera-type chooser's two buttons, the
// overhead alignment from its first page to Finish over one still the
// camera delivers, and the head camera's manual procedure over the camera's
// frames.

#include "tests/fakes/vision/handcamerasource.h"
#include "ui/dialogs/camera/cameratypechooser.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/widgets/bitmapinteractionwidget.h"
#include "ui/wizards/camera/cameraalignmentwizard.h"
#include "ui/wizards/camera/headcameraalignmentform.h"
#include "ui/wizards/camera/headcameraalignmentwizard.h"

#include "ui_cameratypechooser.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace camerawalks {

inline void settle(int rounds = 8)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

inline void click(QPushButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

// The chooser answered with its head-mounted or its overhead button.
inline DialogScript chooseCameraType(bool headMounted)
{
    return [headMounted](QDialog &d) {
        auto &chooser = static_cast<CameraTypeChooser &>(d);
        chooser.show();
        QTest::mouseClick(headMounted ? chooser.form()->pbHeadMounted : chooser.form()->pbOverhead, Qt::LeftButton);
        return chooser.result();
    };
}

// From page 2: one capture of a grey still of the camera's size, the four
// marks double-clicked in their order (content coordinates), Finish.
inline int walkOverheadAlignment(CameraAlignmentWizard &wizard, FakeVisionWorker *camera, QSize still,
                                 const QList<QPointF> &marks)
{
    CameraAlignmentWizardForm &f = *wizard.form();
    wizard.show();
    settle();
    EXPECT_EQ(f.stackedWidget->currentIndex(), 2);
    click(f.pbNext);
    click(f.pbCapture);
    QImage picture(still, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    emitImage(camera, 0, picture);
    settle();
    click(f.pbNext);
    EXPECT_EQ(f.stackedWidget->currentIndex(), 5);
    BitmapInteractionWidget *view = f.bmPreview;
    for (const QPointF &p : marks) {
        view->center = Point2(float(p.x()), float(p.y()));
        view->zoom = view->maxZoom;
        view->updateViewTransform();
        QTest::mouseDClick(view, Qt::LeftButton, {}, view->viewTransform.map(p).toPoint());
        settle();
    }
    click(f.pbNext);
    EXPECT_EQ(f.pbNext->text(), "Finish");
    click(f.pbNext);
    return wizard.result();
}

// The manual procedure over 640 x 480 frames with the target centre on the
// frame centre and the crossings a pitch away at 10 px/mm, which solves to
// an identity perspective; beforeFinish runs just before Finish (a machine
// taking the procedure's moves, say).
inline int walkHeadCameraManual(HeadCameraAlignmentWizard &w, FakeVisionWorker *camera,
                                const std::function<void()> &beforeFinish = {})
{
    w.show();
    HeadCameraAlignmentForm &f = *w.form();
    f.cbMode->setCurrentIndex(0);
    QTest::mouseClick(f.pbNext, Qt::LeftButton);
    EXPECT_TRUE(w.streaming());
    // The camera's frames reach the preview through the wizard's stream.
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(Qt::gray);
    QElapsedTimer timer;
    timer.start();
    while (w.previewImage().isNull() && timer.elapsed() < 10000) {
        emitImage(camera, 0, frame);
        settle(4);
    }
    EXPECT_EQ(w.previewImage().size(), QSize(640, 480));
    auto mark = [&](QPointF p) { emit f.bmPreview->imageDoubleClicked(p); };
    QTest::mouseClick(f.pbNext, Qt::LeftButton);
    mark(QPointF(320, -240));
    QTest::mouseClick(f.pbNext, Qt::LeftButton);
    mark(QPointF(351.25, -240));
    QTest::mouseClick(f.pbNext, Qt::LeftButton);
    QTest::mouseClick(f.pbNext, Qt::LeftButton);
    mark(QPointF(320, -271.25));
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(f.pbNext, Qt::LeftButton);
    EXPECT_TRUE(w.perspectiveValid());
    EXPECT_EQ(f.pbNext->text(), "Finish");
    if (beforeFinish)
        beforeFinish();
    QTest::mouseClick(f.pbNext, Qt::LeftButton);
    return w.result();
}

} // namespace camerawalks
