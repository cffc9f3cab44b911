/*
 * Builds the form, gathers the paths of the current selection into the optimiser and reruns it
 * whenever a control changes. The constructor, the six slots and nothing else lead into
 * runOptimize(), which takes back the previous run, reads the controls, runs again and refreshes
 * the labels. The flag changed carries the state from one run to the next and finally to the
 * destructor: it tells whether a recorded step is standing. That scheme relies on the step of the
 * last run still being the newest one in the undo manager when undo() is called.
 */
#include "ui/dialogs/properties/optimizeshapesdialog.h"

#include "app/core/appstate.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undohooks.h"
#include "model/undo/undomanager.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Used for the labels alone; the optimiser is given millimetres whatever the display units are.
constexpr float kMmPerInch = 25.4f;

// Adds to c without clearing it, so one Counts can sum several paths; the caller starts from a
// fresh one. Whatever is not a Line primitive counts as a curve.
void count(const PathShape *path, OptimizeShapesDialog::Counts &c)
{
    c.primitives += int(path->prims.size());
    c.points += int(path->verts.size());
    for (const Prim &prim : path->prims) {
        if (prim.type == Prim::Line)
            ++c.lines;
        else
            ++c.curves;
    }
}

// The whole-number position is multiplied by a step in runOptimize(): 200 means 200 * 0.025 = 5 mm
// for smoothing and 200 * 0.002 = 0.4 mm for the two fits.
QSlider *slider(QWidget *parent, const char *name)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, 200);
    s->setValue(0);
    return s;
}

// A switch with its distance beside it, in a row of their own.
QHBoxLayout *switchRow(QWidget *parent, const char *layoutName, QCheckBox *&box, const char *boxName,
                       const QString &text, bool checked, QLabel *&distance, const char *labelName)
{
    // Made without a parent; the addLayout() call in buildForm() takes ownership of it.
    auto *row = new QHBoxLayout;
    row->setObjectName(QString::fromLatin1(layoutName));
    box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(boxName));
    box->setChecked(checked);
    // This text is a placeholder that the first runOptimize() overwrites before the dialog can be
    // shown.
    distance = new QLabel(QStringLiteral("0.5 mm"), parent);
    distance->setObjectName(QString::fromLatin1(labelName));
    distance->setAlignment(Qt::AlignCenter);
    row->addWidget(box);
    row->addWidget(distance);
    return row;
}

} // namespace

OptimizeShapesDialog::OptimizeShapesDialog(QWidget *parent) : QDialog(parent)
{
    // The form comes first because runOptimize() reads its boxes and sliders through the member
    // pointers.
    buildForm();
    for (Shape *shape : currentSelection()) {
        // The type test is what makes the static_cast below valid.
        if (!shape || shape->type() != ShapeType::Path)
            continue;
        auto *path = static_cast<PathShape *>(shape);
        optimizer.input.append(path);
        // Counted before the first run, so "before" describes the untouched sources and stays
        // fixed for the dialog's life.
        count(path, before);
    }
    // The sliders stand at 0 here, so this run uses zero for all three distances and also fills in
    // the labels.
    runOptimize();
}

OptimizeShapesDialog::~OptimizeShapesDialog()
{
    // A QDialog's result is Rejected until it is accepted, so destroying a dialog that was never
    // finished takes the run back as well.
    if (result() == QDialog::Rejected && changed)
        if (UndoManager *undo = appState().undoManager)
            undo->undo();
}

void OptimizeShapesDialog::buildForm()
{
    setObjectName(QStringLiteral("OptimizeShapesDialog"));
    setWindowTitle(tr("Optimize Shapes"));
    resize(419, 239);

    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->addLayout(switchRow(this, "horizontalLayout_3", cbSmoothShapes, "cbSmoothShapes",
                                        tr("Smooth source shapes"), false, lblSmoothDistance,
                                        "lblSmoothDistance"));
    hsSmoothDist = slider(this, "hsSmoothDist");
    verticalLayout->addWidget(hsSmoothDist);
    verticalLayout->addLayout(switchRow(this, "horizontalLayout", cbLineFit, "cbLineFit", tr("Fit shapes to lines"),
                                        true, lblLineTolerance, "lblLineTolerance"));
    hsLineFit = slider(this, "hsLineFit");
    verticalLayout->addWidget(hsLineFit);
    verticalLayout->addLayout(switchRow(this, "horizontalLayout_2", cbArcFit, "cbArcFit", tr("Fit shapes to arcs"),
                                        true, lblArcTolerance, "lblArcTolerance"));
    hsArcFit = slider(this, "hsArcFit");
    verticalLayout->addWidget(hsArcFit);

    lblResults = new QLabel(QStringLiteral("Results:"), this);
    lblResults->setObjectName(QStringLiteral("lblResults"));
    lblResults->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(lblResults);
    lblResults_stats = new QLabel(this);
    lblResults_stats->setObjectName(QStringLiteral("lblResults_stats"));
    lblResults_stats->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(lblResults_stats);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    verticalLayout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connects by name, on_<object name>_<signal>, so it must follow the creation and naming of
    // the controls. Changing an object name without its slot cuts the connection while the code
    // still compiles.
    QMetaObject::connectSlotsByName(this);
}

void OptimizeShapesDialog::runOptimize()
{
    // The previous run is undone first so that each run starts from the original shapes; otherwise
    // smoothing would pile up with every slider move.
    UndoManager *undo = appState().undoManager;
    if (changed && undo)
        undo->undo();
    changed = false;

    // A switch that is off passes 0, wherever its slider stands. With the box on, position 40
    // gives 40 * 0.025 = 1 mm of smoothing.
    const float smooth = cbSmoothShapes->isChecked() ? hsSmoothDist->value() * kSmoothStep : 0.0f;
    const float line = cbLineFit->isChecked() ? hsLineFit->value() * kFitStep : 0.0f;
    const float arc = cbArcFit->isChecked() ? hsArcFit->value() * kFitStep : 0.0f;

    // Modes 0 and 1 show millimetres, the rest inches. Inches get five decimals because the
    // tolerances are small: 0.2 mm shows as 0.00787 in.
    const int mode = appState().deviceUnits.mode;
    const QLocale locale;
    auto shown = [&](float mm) {
        if (mode == 0 || mode == 1)
            return tr("%1 mm").arg(locale.toString(double(mm), 'f', 3));
        return tr("%1 in").arg(locale.toString(double(mm / kMmPerInch), 'f', 5));
    };
    lblSmoothDistance->setText(shown(smooth));
    lblLineTolerance->setText(shown(line));
    lblArcTolerance->setText(shown(arc));

    // The arc tolerance goes before the line tolerance. All the arguments are floats, so swapping
    // them would compile unnoticed. Without an undo manager nothing runs, as the result could not
    // be taken back.
    if (undo)
        changed = optimizer.run(smooth, arc, line);

    // The optimiser replaces only the top-level, unlocked sources, one
    // result each in their order; the others stay as they are.
    after = Counts();
    // Index into the results, which hold no entry for skipped sources. With sources A (inside a
    // group), B and C, A counts as itself and leaves next at 0, then B takes result 0 and C result
    // 1.
    qsizetype next = 0;
    for (PathShape *source : std::as_const(optimizer.input)) {
        const PathShape *counted = source;
        const bool replaced = source && !source->parent && !source->isLocked();
        if (replaced && changed && next < optimizer.results.size() && optimizer.results.at(next))
            counted = optimizer.results.at(next);
        // Advances even when the source itself was counted, which keeps the later sources paired
        // with their own results.
        if (replaced)
            ++next;
        if (counted)
            count(counted, after);
    }

    lblResults->setText(tr("%1 points  -=>  %2 points").arg(before.points).arg(after.points));
    lblResults_stats->setText(tr("%1 lines / %2 curves -=>  %3 lines / %4 curves")
                                  .arg(before.lines)
                                  .arg(before.curves)
                                  .arg(after.lines)
                                  .arg(after.curves));
}

void OptimizeShapesDialog::on_cbSmoothShapes_clicked()
{
    runOptimize();
}

// A slider reports each new value while it is dragged, so one drag undoes and reruns many times.
void OptimizeShapesDialog::on_hsSmoothDist_valueChanged(int)
{
    runOptimize();
}

void OptimizeShapesDialog::on_cbLineFit_clicked()
{
    runOptimize();
}

void OptimizeShapesDialog::on_hsLineFit_valueChanged(int)
{
    runOptimize();
}

void OptimizeShapesDialog::on_cbArcFit_clicked()
{
    runOptimize();
}

void OptimizeShapesDialog::on_hsArcFit_valueChanged(int)
{
    runOptimize();
}
