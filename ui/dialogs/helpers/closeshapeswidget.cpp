// The close-paths dialog: one closing attempt per change, each from the
// paths as they were when the dialog was made.

#include "ui/dialogs/helpers/closeshapeswidget.h"

#include "app/core/appstate.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/selection.h"
#include "model/undo/undomanager.h"
#include "ui/canvas/canvashost.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

CloseShapesWidget::CloseShapesWidget(QWidget *parent, CanvasHost &host) : QDialog(parent)
{
    setObjectName(QStringLiteral("CloseShapesWidget"));
    setWindowTitle(tr("Close Paths"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(400, 138);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto *row = new QHBoxLayout;
    lblDistanceThreshold = new QLabel(tr("Distance Threshold:"), this);
    lblDistanceThreshold->setObjectName(QStringLiteral("lblDistanceThreshold"));
    lblDistanceThreshold->setAlignment(Qt::AlignCenter);
    // Placeholder text only: the closeShapes call at the end of the constructor replaces it with
    // the threshold of the slider's starting value.
    lblTolerance = new QLabel(tr("0.5 mm"), this);
    lblTolerance->setObjectName(QStringLiteral("lblTolerance"));
    lblTolerance->setAlignment(Qt::AlignCenter);
    row->addWidget(lblDistanceThreshold);
    row->addWidget(lblTolerance);
    grid->addLayout(row, 0, 0, 1, 2);
    hsTolerance = new QSlider(Qt::Horizontal, this);
    hsTolerance->setObjectName(QStringLiteral("hsTolerance"));
    hsTolerance->setRange(0, 200);
    hsTolerance->setValue(0);
    grid->addWidget(hsTolerance, 1, 0, 1, 2);
    // Both radio buttons share the dialog as parent, which makes them exclusive, so an unchecked
    // rbMoveEndsTogether means that joining with a line is chosen.
    rbMoveEndsTogether = new QRadioButton(tr("Move Ends Together"), this);
    rbMoveEndsTogether->setObjectName(QStringLiteral("rbMoveEndsTogether"));
    rbMoveEndsTogether->setChecked(true);
    rbJoinWithLine = new QRadioButton(tr("Join with Line"), this);
    rbJoinWithLine->setObjectName(QStringLiteral("rbJoinWithLine"));
    grid->addWidget(rbMoveEndsTogether, 2, 0);
    grid->addWidget(rbJoinWithLine, 2, 1);
    lblResults = new QLabel(tr("Results:"), this);
    lblResults->setObjectName(QStringLiteral("lblResults"));
    lblResults->setAlignment(Qt::AlignCenter);
    grid->addWidget(lblResults, 3, 0, 1, 2);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttonBox, 4, 0, 1, 2);

    // Escape and the window's close undo the attempt as Cancel does.
    connect(hsTolerance, &QSlider::valueChanged, this, &CloseShapesWidget::on_hsTolerance_valueChanged);
    // Connected to the dialog's own signal rather than the button box's, since Escape and closing
    // the window reach reject without pressing Cancel.
    connect(this, &QDialog::rejected, this, &CloseShapesWidget::on_buttonBox_rejected);
    connect(rbMoveEndsTogether, &QRadioButton::clicked, this, &CloseShapesWidget::on_rbMoveEndsTogether_clicked);
    connect(rbJoinWithLine, &QRadioButton::clicked, this, &CloseShapesWidget::on_rbJoinWithLine_clicked);

    // The open paths are collected once, so later attempts work on this list and not on the
    // current selection. The type check has to come before the static_cast, which does no checking
    // itself.
    for (Shape *shape : std::as_const(host.selection().shapes)) {
        if (shape->type() != ShapeType::Path)
            continue;
        auto *path = static_cast<PathShape *>(shape);
        if (!path->isClosed())
            closeRequest.input.append(path);
    }
    // A first attempt runs at once with threshold 0, so the labels show real figures before the
    // slider is touched, and OK may keep a step although nothing was changed.
    closeShapes();
}

// Squaring gives fine steps at the low end and coarse ones at the top: 1 gives 0.0025 mm, 20 gives
// 1 mm, 100 gives 25 mm and the maximum of 200 gives 100 mm.
float CloseShapesWidget::thresholdForSlider(int value)
{
    const float root = float(value) * 0.05f;
    return root * root;
}

void CloseShapesWidget::on_hsTolerance_valueChanged(int)
{
    closeShapes();
}

void CloseShapesWidget::on_buttonBox_rejected()
{
    // applied can be true only if closeShapes had an undo manager, which is why the pointer is not
    // tested here.
    if (applied)
        appState().undoManager->undo();
    applied = false;
}

void CloseShapesWidget::on_rbMoveEndsTogether_clicked()
{
    closeShapes();
}

void CloseShapesWidget::on_rbJoinWithLine_clicked()
{
    closeShapes();
}

void CloseShapesWidget::closeShapes()
{
    UndoManager *undo = appState().undoManager;
    // The previous attempt is taken back first, so that a smaller threshold can reopen what a
    // larger one closed and attempts never pile up in the undo history.
    if (applied && undo)
        undo->undo();
    applied = false;
    // The threshold stays in millimetres for the closing itself; lengthFactor changes only the
    // text shown.
    const float threshold = thresholdForSlider(hsTolerance->value());
    const Units &units = appState().deviceUnits;
    if (units.lengthFactor != 1.0f)
        lblTolerance->setText(QString::asprintf("%1.5f in", double(threshold * units.lengthFactor)));
    else
        lblTolerance->setText(QString::asprintf("%1.3f mm", double(threshold)));
    // Without an undo manager run is not called at all, as its changes could not be taken back.
    // Its result decides whether the next attempt or a cancel calls undo, so it must be true only
    // when a step was made.
    applied = undo && closeRequest.run(threshold, rbMoveEndsTogether->isChecked());
    lblResults->setText(tr("Found %1 open shapes, closed %2 shapes, %3 remain")
                            .arg(closeRequest.found)
                            .arg(closeRequest.closed)
                            .arg(closeRequest.found - closeRequest.closed));
}
