// The Variable Text dock.

#include "ui/docks/variabletextwidget.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "app/core/statictables.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/shapeiterator.h"
#include "model/shapes/shapelinks.h"
#include "model/shapes/textshape.h"
#include "model/shapes/variabletext.h"
#include "model/undo/undomanager.h"
#include "model/undo/undotextcommands.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/editcommandgate.h"
#include "ui/dialogs/filedialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>

#include <utility>

namespace {

// Ties the dock's widgets to the one record that variableText() returns. Refreshing copies the
// record into them under m_updating, which keeps their change signals from writing back. User
// edits run the other way: a slot writes one field, or asks the record to step, reset or load, and
// then announces the change through projectChanged. Test instead switches a global flag while it
// is held down and has the document redo its texts, and Bake goes through the undo manager. Slots
// are connected by object name, so the names given in the constructor are part of the wiring.
constexpr int kSerialMaximum = 2000000000;
// The largest serial plus the largest step is 2010000000, which still fits a 32-bit int
// (2147483647).
constexpr int kIncrementMaximum = 10000000;

// Sets the flag for a scope and puts the old value back after it.
class Updating
{
public:
    explicit Updating(bool &flag) : m_flag(flag), m_old(std::exchange(flag, true)) {}
    // A nested scope finds the flag already true and puts true back, so the outer scope stays
    // guarded.
    ~Updating() { m_flag = m_old; }
    Updating(const Updating &) = delete;
    Updating &operator=(const Updating &) = delete;

private:
    bool &m_flag;
    bool m_old;
};

// The object name is not decoration: connectSlotsByName uses it to find the slot, so sbStart must
// keep the name that on_sbStart_valueChanged contains.
QSpinBox *serialBox(QWidget *parent, const char *name, int minimum, int maximum)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, maximum);
    return box;
}

QPushButton *iconButton(QWidget *parent, const char *name, const char *icon)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setIconSize(QSize(16, 16));
    return button;
}

QLabel *caption(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    return label;
}

} // namespace

VariableTextWidget::VariableTextWidget(QWidget *parent) : QDockWidget(parent)
{
    Updating building(m_updating);
    setObjectName(QStringLiteral("VariableTextWidget"));
    resize(367, 170);

    dockWidgetContents = new QWidget(this);
    dockWidgetContents->setObjectName(QStringLiteral("dockWidgetContents"));
    gridLayout = new QGridLayout(dockWidgetContents);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    // Only the top and bottom margins are replaced; the sides keep what the style gives.
    const QMargins margins = gridLayout->contentsMargins();
    gridLayout->setContentsMargins(margins.left(), 0, margins.right(), 1);

    label_4 = caption(dockWidgetContents, "label_4");
    gridLayout->addWidget(label_4, 0, 0);
    sbCurrent = serialBox(dockWidgetContents, "sbCurrent", 0, kSerialMaximum);
    gridLayout->addWidget(sbCurrent, 0, 1);
    pbPrev = iconButton(dockWidgetContents, "pbPrev", ":/res/icons/arrow-88-left-128.png");
    gridLayout->addWidget(pbPrev, 0, 2);
    pbNext = iconButton(dockWidgetContents, "pbNext", ":/res/icons/arrow-24-right-128.png");
    gridLayout->addWidget(pbNext, 0, 3);

    label = caption(dockWidgetContents, "label");
    gridLayout->addWidget(label, 2, 0);
    sbStart = serialBox(dockWidgetContents, "sbStart", 0, kSerialMaximum);
    gridLayout->addWidget(sbStart, 2, 1);
    pbTest = iconButton(dockWidgetContents, "pbTest", ":/res/icons/desktop-2-128.png");
    gridLayout->addWidget(pbTest, 2, 2, 1, 2);

    label_2 = caption(dockWidgetContents, "label_2");
    gridLayout->addWidget(label_2, 5, 0);
    sbEnd = serialBox(dockWidgetContents, "sbEnd", 0, kSerialMaximum);
    gridLayout->addWidget(sbEnd, 5, 1);
    pbReset = iconButton(dockWidgetContents, "pbReset", ":/res/icons/ccw-2-128.png");
    gridLayout->addWidget(pbReset, 5, 2);
    pbBake = iconButton(dockWidgetContents, "pbBake", ":/res/icons/letter-a-128.png");
    gridLayout->addWidget(pbBake, 5, 3);

    label_3 = caption(dockWidgetContents, "label_3");
    gridLayout->addWidget(label_3, 7, 0);
    // The minimum of 1 keeps the user from entering a step of zero or a negative one.
    sbIncrement = serialBox(dockWidgetContents, "sbIncrement", 1, kIncrementMaximum);
    gridLayout->addWidget(sbIncrement, 7, 1);
    auto *switchRow = new QHBoxLayout;
    switchRow->setObjectName(QStringLiteral("horizontalLayout"));
    // One expanding spacer on each side keeps the switch centred under the buttons.
    switchRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    cbAutoAdvance = new QCheckBox(dockWidgetContents);
    cbAutoAdvance->setObjectName(QStringLiteral("cbAutoAdvance"));
    cbAutoAdvance->setStyleSheet(switchCheckBoxStyleSheet());
    // Just a starting state until refresh shows the record. No slot is connected yet, so this does
    // not reach the record.
    cbAutoAdvance->setChecked(true);
    switchRow->addWidget(cbAutoAdvance);
    switchRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout->addLayout(switchRow, 7, 2, 1, 2);

    line = new QFrame(dockWidgetContents);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    gridLayout->addWidget(line, 8, 0, 1, 4);

    groupBox = new QGroupBox(dockWidgetContents);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    gridLayout_2 = new QGridLayout(groupBox);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setContentsMargins(0, 1, 6, 1);
    lblFilename = new QLabel(groupBox);
    lblFilename->setObjectName(QStringLiteral("lblFilename"));
    gridLayout_2->addWidget(lblFilename, 0, 0, 1, 2);
    pbBrowse = new QPushButton(groupBox);
    pbBrowse->setObjectName(QStringLiteral("pbBrowse"));
    gridLayout_2->addWidget(pbBrowse, 0, 2);
    pbClear = new QPushButton(groupBox);
    pbClear->setObjectName(QStringLiteral("pbClear"));
    gridLayout_2->addWidget(pbClear, 0, 3);
    // The label lies over the first two columns, so it gets three of the five stretch shares and
    // each button gets one.
    gridLayout_2->setColumnStretch(0, 2);
    gridLayout_2->setColumnStretch(1, 1);
    gridLayout_2->setColumnStretch(2, 1);
    gridLayout_2->setColumnStretch(3, 1);
    gridLayout->addWidget(groupBox, 9, 0, 1, 4);
    // The last grid row takes the spare height, so a tall dock does not pull the controls apart.
    gridLayout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 10, 0);

    setWidget(dockWidgetContents);

    // Tab visits the four number boxes first and then the buttons, which differs from the order of
    // creation. The loop links each widget to the one before it, so a new control needs a place in
    // this list.
    const QList<QWidget *> order = {sbCurrent, sbStart, sbEnd,         sbIncrement, pbPrev, pbNext,
                                    pbTest,    pbReset, cbAutoAdvance, pbBrowse,    pbClear};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    retranslate();
    // Matches slots named on_<object>_<signal> with child widgets by object name, so it has to run
    // after the widgets exist and are named. A renamed object or slot still compiles but is no
    // longer connected.
    QMetaObject::connectSlotsByName(this);
}

VariableTextWidget::~VariableTextWidget() = default;

// Sets texts only and leaves the record alone, so it can run again at any time after the
// constructor has made the widgets.
void VariableTextWidget::retranslate()
{
    setWindowTitle(tr("Variable Text"));
    label_4->setText(tr("Current:"));
    pbPrev->setText(tr("Previous"));
    pbPrev->setToolTip(tr("Go to the previous page of entries"));
    pbNext->setText(tr("Next"));
    pbNext->setToolTip(tr("Go to the next page of entries"));
    label->setText(tr("Start:"));
    pbTest->setText(tr("Test"));
    pbTest->setToolTip(tr("Briefly show what the evaluated text will look like"));
    label_2->setText(tr("End:"));
    pbReset->setText(tr("Reset"));
    pbReset->setToolTip(tr("Reset back to the start of the sequence"));
    pbBake->setText(tr("Bake"));
    pbBake->setToolTip(tr("Convert all Variable Text into normal text objects"));
    label_3->setText(tr("Advance by:"));
    sbIncrement->setToolTip(tr("How far in the sequence to jump when clicking the Next / Previous buttons"));
    cbAutoAdvance->setText(tr("Auto-Advance"));
    cbAutoAdvance->setToolTip(tr("Automatically advance the serial text after a job is sent with Start or Send"));
    groupBox->setTitle(tr("CSV File"));
    // Once a file name has been shown, or cleared, the label belongs to the record and a language
    // change must not overwrite it.
    if (!m_fileNameShown)
        lblFilename->setText(tr("(None)"));
    pbBrowse->setText(tr("Browse"));
    pbBrowse->setToolTip(tr("Open a new CSV file for CSV/Merge text fields"));
    pbClear->setText(tr("Clear"));
    pbClear->setToolTip(tr("Unload the current CSV file"));
}

void VariableTextWidget::refresh()
{
    showValues();
    showFileName();
}

void VariableTextWidget::showValues()
{
    // Each setValue that changes a box emits valueChanged. Without the guard the slots would write
    // into the record and announce a project change for a mere display. It also protects values
    // outside a box's range: an increment of 0 shows as 1, yet the record keeps 0.
    Updating updating(m_updating);
    const VariableText &record = variableText();
    sbCurrent->setValue(record.current);
    sbStart->setValue(record.start);
    sbEnd->setValue(record.end);
    sbIncrement->setValue(record.increment);
    cbAutoAdvance->setChecked(record.autoAdvance);
}

void VariableTextWidget::showFileName()
{
    const QString &path = variableText().filename;
    // The label has room for the bare name only; the full path goes into the tooltip. An empty
    // path leaves both empty.
    lblFilename->setText(QFileInfo(path).fileName());
    lblFilename->setToolTip(path);
    m_fileNameShown = true;
}

void VariableTextWidget::showCurrent()
{
    // Used after the record has moved the serial itself. The guard stops sbCurrent's slot from
    // announcing the change as well, so one click sends one event.
    Updating updating(m_updating);
    sbCurrent->setValue(variableText().current);
}

void VariableTextWidget::projectChanged()
{
    // Called after the record has been written, so whoever handles the event reads the new values.
    LaserEvent::send(ShapesAddedOrRemoved);
}

void VariableTextWidget::on_sbCurrent_valueChanged(int value)
{
    // True while the dock is filling its own boxes; the value then came from the record and needs
    // no way back. The other value slots rely on the same test.
    if (m_updating)
        return;
    // Keyboard tracking is left at its default, so typing 125 into an empty box stores 1, 12 and
    // 125 in turn and announces each one.
    variableText().current = value;
    projectChanged();
}

void VariableTextWidget::on_sbStart_valueChanged(int value)
{
    if (m_updating)
        return;
    variableText().start = value;
    projectChanged();
}

void VariableTextWidget::on_sbEnd_valueChanged(int value)
{
    if (m_updating)
        return;
    variableText().end = value;
    projectChanged();
}

void VariableTextWidget::on_sbIncrement_valueChanged(int value)
{
    if (m_updating)
        return;
    variableText().increment = value;
    projectChanged();
}

void VariableTextWidget::on_pbPrev_clicked()
{
    // The record works out the new serial from its own fields, and the box is only told the
    // result. Next and Reset follow the same three steps.
    variableText().previousSerial();
    showCurrent();
    projectChanged();
}

void VariableTextWidget::on_pbNext_clicked()
{
    variableText().advanceSerial();
    showCurrent();
    projectChanged();
}

void VariableTextWidget::on_pbReset_clicked()
{
    variableText().resetSerial();
    showCurrent();
    projectChanged();
}

void VariableTextWidget::on_pbClear_clicked()
{
    variableText().clearCsv();
    lblFilename->clear();
    lblFilename->setToolTip(QString());
    // Leaves the label blank and stops retranslate from bringing "(None)" back.
    m_fileNameShown = true;
    projectChanged();
}

void VariableTextWidget::on_pbBrowse_clicked()
{
    AppPrefs *prefs = appState().prefs;
    // Without preferences the dialog simply gets no start folder; browsing still works.
    const QString startFolder = prefs ? prefs->lastCSVPath : QString();
    const QStringList chosen = getFileNameExt(this, tr("Open CSV file"), tr("CSV files (*.csv *.txt)"), startFolder,
                                              FileDialogOpenFile, QString(), QString());
    // An empty list, or an empty first entry, means no file was chosen; the record and the
    // remembered folder stay as they are.
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    const QString path = chosen.first();

    VariableText &record = variableText();
    // A file that does not read leaves the source in use as it was; the user
    // is told which one that is.
    const QString previous = record.filename;
    // The old file name was copied beforehand because record is a reference, and this call may
    // change the field the message needs.
    const int result = record.setCsvFile(path);
    // The folder is remembered even if the file could not be read, so the next try opens in the
    // same place.
    if (prefs)
        prefs->lastCSVPath = QFileInfo(path).absolutePath();
    // Stays empty when no file was in use, so the alert then has no second paragraph.
    const QString kept = previous.isEmpty()
                             ? QString()
                             : QStringLiteral("\n\n")
                                   + tr("The CSV file %1 stays in use.").arg(QDir::toNativeSeparators(previous));

    if (result == VariableText::CsvBadFormat) {
        // The kept text is added after arg has run, so a percent sign in a path is not taken for a
        // placeholder.
        showAlertCritical(tr("Bad CSV formatting"),
                          tr("The CSV file had an error on line %1").arg(record.goodRecords) + kept, false, false,
                          this);
    } else if (result != VariableText::CsvOk) {
        showAlertCritical(tr("CSV file not found"), tr("The CSV file was not found, or could not be opened") + kept,
                          false, false, this);
    } else {
        // Shows the whole record again, not just the file name, so the boxes match whatever it
        // holds after the load.
        showValues();
        showFileName();
    }
    projectChanged();
}

void VariableTextWidget::on_pbTest_pressed()
{
    // A file that cannot be read again leaves the rows of the last read,
    // which is what the job would print too.
    variableText().openCsvFile(false);
    // The flag has to be set before the document refreshes its texts, and the repaint comes last
    // so that it draws the refreshed ones.
    variableTextEnabled = true;
    if (ProjectDocument *document = appState().document)
        document->refreshVariableText();
    LaserEvent::send(RepaintCanvas);
}

// Mirrors the pressed slot with the flag off. Qt also emits released when the pointer slides off
// the held button, and pressed again when it slides back, so the preview ends and restarts
// accordingly, with another read of the file.
void VariableTextWidget::on_pbTest_released()
{
    variableTextEnabled = false;
    if (ProjectDocument *document = appState().document)
        document->refreshVariableText();
    LaserEvent::send(RepaintCanvas);
}

void VariableTextWidget::on_cbAutoAdvance_stateChanged(int state)
{
    if (m_updating)
        return;
    // Stored as a bool: anything but unchecked counts as on.
    variableText().autoAdvance = state != Qt::Unchecked;
    projectChanged();
}

void VariableTextWidget::on_pbBake_clicked()
{
    ProjectDocument *document = appState().document;
    UndoManager *undo = appState().undoManager;
    // Nothing is baked without a document to search, an undo manager to record the step, or
    // permission to edit.
    if (!document || !undo || !programEditCommandsAllowed())
        return;
    // The shapes are gathered first and changed only by the command, so the walk never runs over
    // shapes that are being altered.
    QList<Shape *> baked;
    ShapeIterator it(document->firstShape());
    while (Shape *s = it.current()) {
        const ShapeType type = s->type();
        // Bar codes can carry variable text as well. Mode 0 is left out: of four texts with modes
        // 0, 2, 0 and 1, two are baked.
        if ((type == ShapeType::Text || type == ShapeType::BarCode) && variableTextMode(s) != 0)
            baked.append(s);
        it.next(true);
    }
    // Without this check a click with nothing to bake would still add a step to the undo history.
    if (baked.isEmpty())
        return;
    // One command takes the whole list, so a single undo brings back all the baked texts together.
    undo->push(new UndoBakeVariableText(baked));
}
