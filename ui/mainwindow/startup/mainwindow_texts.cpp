// The window title, the checked tool, the undo texts, the font and
// tool-button sizes, the dock options and the Labs marks.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/statictables.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/undo/undomanager.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/docks/move/movelaserdock.h"
#include "ui/docks/move/movelaserwidget.h"
#include "ui/machine/core_machinecontrol.h"
#include "ui/profiles/profiles.h"
#include "ui/text/qtextoptions.h"
#include "ui/theme/stylesheets.h"
#include "ui/widgets/multiactionbutton.h"
#include "ui/widgets/qnumedit.h"
#include "ui/widgets/qxycontrol.h"
#include "ui/widgets/qnumentry.h"

#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The title names a settings profile only when one of the listed profiles
// runs, not the configuration folder itself.
bool managedProfileInUse()
{
    // All three tests must pass. A profile that runs from the core folder is ruled out first,
    // whatever its key, then one with an empty key, then the default profile.
    const ActiveProfile &profile = activeProfile();
    return !profile.usesCoreFolder && !profile.key.isEmpty() && profile.key != defaultProfileKey();
}

} // namespace

// Builds the title from left to right: file name, star for unsaved changes, device, settings
// profile, mode. With a modified "sign.v2.abc" on a device shown as "Shop" in simple mode it reads
// "sign.v2 * - Shop (Beginner Mode)".
void MainWindow::updateWindowTitle(bool force)
{
    const AppState &state = appState();
    const ProjectDocument *document = state.document;
    const bool modified = document && document->modified;
    // Without force only a flip of the modified flag rebuilds the title. A caller that changed the
    // file path, device, profile or simple mode must pass force, or the old title stays.
    if (!force && m_modifiedMirror == modified)
        return;
    QString title;
    if (document) {
        // completeBaseName drops just the last suffix, and an empty path gives an empty name,
        // which the placeholder below then replaces.
        title = QFileInfo(document->filePath).completeBaseName();
        if (title.isEmpty())
            title = tr("<untitled>");
    }
    if (modified)
        title += QStringLiteral(" *");
    m_modifiedMirror = modified;
    if (state.device)
        title += QStringLiteral(" - ") + state.device->displayName;
    if (managedProfileInUse())
        title += QStringLiteral(" - ") + activeProfile().name;
    if (state.prefs && state.prefs->simpleMode)
        title += QStringLiteral(" (%1)").arg(tr("Beginner Mode"));
    setWindowTitle(title);
}

// Brings the tool actions and the dependent edit fields in line with m_toolId. An id without an
// entry in the table leaves every listed action unchecked.
void MainWindow::syncToolActions()
{
    const std::pair<int, QAction *> tools[] = {
        {ToolSelection, ui->actionSelect},
        {ToolLine, ui->actionDraw_Lines},
        {ToolRect, ui->actionRectangle},
        {ToolEllipse, ui->actionEllipse},
        {ToolTriangle, ui->actionTriangle},
        {ToolPentagon, ui->actionPentagon},
        {ToolHexagon, ui->actionPolygon},
        {ToolOctagon, ui->actionOctagon},
        {ToolStar, ui->actionStar},
        {ToolDualStar, ui->actionDualStar},
        {ToolNodeEdit, ui->actionEditNodes},
        {ToolScissor, ui->actionScissors},
        {ToolAddTabs, ui->actionAddTabs},
        {ToolStartPoints, ui->actionStart_Points},
        {ToolPositionLaser, ui->actionPosition_Laser},
        {ToolViewDrag, ui->actionPan_Drag_View},
        {ToolMeasure, ui->actionMeasure},
        {ToolFillet, ui->actionRound_Corners},
        {ToolText, ui->actionEditText},
    };
    // setChecked emits toggled but not triggered, so a slot connected to triggered does not run
    // from here.
    for (const auto &[id, action] : tools)
        action->setChecked(m_toolId == id);
    // Unlike the text options further down, the radius fields are switched both ways: off again as
    // soon as another tool is current.
    const bool fillet = m_toolId == ToolFillet;
    if (m_radiusLabel)
        m_radiusLabel->setEnabled(fillet);
    if (m_radiusEntry)
        m_radiusEntry->setEnabled(fillet);
    // Left alone for the other tools: the selection decides then.
    if (m_toolId == ToolText && m_textOptions)
        m_textOptions->setEnabled(true);
}

void MainWindow::updateUndoRedoActions()
{
    const UndoManager *undo = appState().undoManager;
    // A true flag also proves that undo is not null, which the undoName, redoName and refusal
    // calls below rely on. Without a manager both actions get their plain text and are disabled.
    const bool canUndo = undo && undo->canUndo();
    const bool canRedo = undo && undo->canRedo();
    ui->actionUndo->setText(canUndo ? tr("Undo %1", "undo <action name>").arg(undo->undoName()) : tr("Undo"));
    // An owner of shapes standing without a step may refuse the move.
    ui->actionUndo->setEnabled(canUndo && !undo->undoRefused());
    ui->actionRedo->setText(canRedo ? tr("Redo %1", "redo <action name>").arg(undo->redoName()) : tr("Redo"));
    ui->actionRedo->setEnabled(canRedo && !undo->redoRefused());
}

// The two-argument arg fills both %1 places in one pass. The 'g' format writes a point as decimal
// mark in any locale and no trailing zeros, as the style sheet needs: 12 gives "12px", 12.5 gives
// "12.5px".
QString MainWindow::fontSizeStyleSheet(float widgetSize, float menuSize)
{
    return QStringLiteral("QWidget { font-size: %1px; }\nQStatusBar { font-size: %1px; }\nQMenu { font-size: %2px; }")
        .arg(QString::number(widgetSize, 'g'), QString::number(menuSize, 'g'));
}

// Takes size in two meanings: a pixel size when it is above 7 without high DPI, otherwise a step
// relative to the button's original font.
void MainWindow::applyFontSize(float size)
{
    if (!m_unitsButton)
        return;
    // Measured once, before the first style sheet is set below. Measured again later, it would
    // read the already changed font, and the steps would add up from call to call.
    if (m_baseFontPixelSize == 0.0f)
        m_baseFontPixelSize = float(QFontInfo(m_unitsButton->font()).pixelSize());
    const AppPrefs *prefs = appState().prefs;
    const bool highDpi = prefs && prefs->highDpi;
    float widgetSize = size;
    // Without high DPI, 12 is used as it is, while 6 counts as step 0. With high DPI, 2.9 is cut
    // to step 2, so a base of 13 gives 15. With preferences present the step is also held within
    // their limits, step 0 included.
    if (!(size > 7.0f && !highDpi)) {
        int step = highDpi ? int(size) : 0;
        if (prefs)
            step = std::clamp(step, prefs->fontStepMinHDPI, prefs->fontStepMaxHDPI);
        widgetSize = m_baseFontPixelSize + float(step);
    }
    const float menuSize = widgetSize + 1.0f;
    // setStyleSheet replaces the whole sheet, so the base rules are passed again each time. The
    // sizes come after them and win over equally specific base rules.
    setStyleSheet(mainWindowBaseStyleSheet() + fontSizeStyleSheet(widgetSize, menuSize));

    QFont font = m_unitsButton->font();
    // setPointSize needs a value above zero; a small base with a negative step could fall below
    // that.
    font.setPointSize(std::max(1, int(widgetSize)));
    m_unitsButton->setFont(font);
    m_unitsButton->setMaximumWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("mm")) + 10);

    if (StyleSheets *sheets = appState().styleSheets)
        sheets->setBaseFontSize(widgetSize);
}

// Reads step in two ways. With high DPI it is an offset from entry 2: if that entry is 24 and the
// limits are -5 and 5, step 8 gives 29. Otherwise it is an index, held to 0 to 6, so 9 picks the
// last entry and -1 the first.
int MainWindow::iconSide(const std::array<int, 7> &table, int step, bool highDpi, int minStep, int maxStep)
{
    if (highDpi)
        return table[2] + std::clamp(step, minStep, maxStep);
    return table[std::clamp(step, 0, 6)];
}

void MainWindow::setToolButtonSize(int step)
{
    const AppPrefs *prefs = appState().prefs;
    const bool highDpi = prefs && prefs->highDpi;
    // The fallback limits have no effect on the result: without preferences highDpi is false, and
    // iconSide then ignores them.
    const int minStep = prefs ? prefs->toolButtonStepMinHDPI : -5;
    const int maxStep = prefs ? prefs->toolButtonStepMaxHDPI : 5;
    const int side = iconSide(kToolBarIconSides, step, highDpi, minStep, maxStep);
    for (QToolBar *bar : {ui->tbArrangement, ui->tbMain, ui->tbNumericEdits, ui->tbText, ui->tbTools,
                          ui->tbBoolTools, ui->tbArrangeLong, ui->tbCutPalette, ui->tbModes, ui->tbDocking})
        setToolBarButtonSize(bar, side);
    if (m_shapeButton)
        m_shapeButton->setIconSize(QSize(side, side));
    // Only the bar of the tool active now is reached, and it gets the icon size without the fixed
    // button sizes.
    if (m_canvas && m_canvas->tool) {
        if (QToolBar *own = m_canvas->tool->toolBar())
            own->setIconSize(QSize(side, side));
    }
    if (m_moveDock) {
        const int jog = iconSide(kMoveDockIconSides, step, highDpi, minStep, maxStep);
        m_moveDock->moveWidget()->setJogButtonSize(QSize(jog, jog));
    }
}

void MainWindow::setToolBarButtonSize(QToolBar *bar, int iconSize)
{
    bar->setIconSize(QSize(iconSize, iconSize));
    if (QScreen *screen = this->screen(); screen && fixesToolButtonSizes(screen->physicalDotsPerInchX()))
        fixToolButtonSizes(bar, iconSize);
}

void MainWindow::fixToolButtonSizes(QToolBar *bar, int iconSize)
{
    // An icon size of 24 gives buttons of 26 by 29 in a horizontal bar and 26 by 24 in a vertical
    // one. Buttons added to the bar later keep their own size until this runs again.
    const int extraHeight = bar->orientation() == Qt::Horizontal ? 5 : 0;
    for (QAction *action : bar->actions()) {
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
        // The multi-action buttons size themselves by their menus' arrow.
        if (!button || qobject_cast<MultiActionButton *>(button))
            continue;
        button->setFixedSize(iconSize + 2, iconSize + extraHeight);
    }
}

void MainWindow::buildDockOptions()
{
    auto *checks = new QWidget(ui->tbDocking);
    auto *checksLayout = new QVBoxLayout(checks);
    m_dockMoveAsGroup = new QCheckBox(checks);
    m_dockMoveAsGroup->setChecked(true);
    m_dockLockInner = new QCheckBox(checks);
    m_dockLockInner->setChecked(true);
    checksLayout->addWidget(m_dockMoveAsGroup);
    checksLayout->addWidget(m_dockLockInner);
    // clicked follows the user's clicks and not setChecked, so a change of state from code does
    // not reach these slots.
    connect(m_dockMoveAsGroup, &QCheckBox::clicked, this, &MainWindow::DockMoveAsGroup_Clicked);
    connect(m_dockLockInner, &QCheckBox::clicked, this, &MainWindow::DockLockInner_Clicked);
    ui->tbDocking->addWidget(checks);

    auto *padding = new QWidget(ui->tbDocking);
    auto *paddingLayout = new QVBoxLayout(padding);
    m_dockPaddingLabel = new QLabel(padding);
    m_dockPaddingLabel->setAlignment(Qt::AlignCenter);
    m_dockPadding = new QNumEntry(padding);
    m_dockPadding->setAlignment(Qt::AlignCenter);
    // Two ranges are set, and their last arguments, 0 and 1, match the two values given to
    // setUnitMode below.
    m_dockPadding->setRange(0.0, 100.0, 1.0, 1, 0);
    m_dockPadding->setRange(0.0, 4.0, 0.125, 3, 1);
    m_dockPadding->setUnitMode(appState().deviceUnits.mode >= 2 ? 1 : 0);
    m_dockPadding->setDisplayValue(0.0);
    paddingLayout->addWidget(m_dockPaddingLabel, 0, Qt::AlignHCenter);
    paddingLayout->addWidget(m_dockPadding, 0, Qt::AlignHCenter);
    // Connected after the starting value is set, so that value does not reach the slot.
    connect(m_dockPadding, &QNumEntry::textChanged, this, &MainWindow::DockPadding_Clicked);
    ui->tbDocking->addWidget(padding);

    // Has to come last: it sets texts on all of the widgets made above.
    retranslateDockOptions();
}

// One pointer stands for all the dock options, since buildDockOptions makes them together. Before
// that has run, the call does nothing.
void MainWindow::retranslateDockOptions()
{
    if (!m_dockMoveAsGroup)
        return;
    m_dockMoveAsGroup->setText(tr("Move as group"));
    m_dockMoveAsGroup->setToolTip(tr("Move all objects as a single group"));
    m_dockLockInner->setText(tr("Lock inner objects"));
    m_dockLockInner->setToolTip(tr("Inner objects move with the object surrounding them"));
    m_dockPaddingLabel->setText(tr("Padding:"));
    m_dockPaddingLabel->setToolTip(tr("Space kept between objects when docked"));
}

// Adds the mark to whatever text the action has, so it belongs after each fresh setting of the
// text and only once: a second call would mark it twice.
void MainWindow::markLabsAction(QAction *action)
{
    const QString labs =
        tr(" (Labs)", "As in laboratory. Features that are still in progress are marked as Labs features");
    // Read first: without its own tip the action shows its text as one.
    const QString tip = action->toolTip();
    action->setText(action->text() + labs);
    action->setToolTip(tip + labs);
    action->setIcon(QIcon(QStringLiteral(":/res/icons/labs_128.png")));
}

// Without a protocol all of these texts stay as they were, the support height label included.
void MainWindow::setMachineFileTexts()
{
    const Protocol *protocol = appState().protocol;
    if (!protocol)
        return;
    const QString type = protocol->machineFileType();
    const QString save = tr("Save %1", "Save <laser file format name>").arg(type);
    // Setting a button's text resets its shortcut to the one the text defines, or to none, so the
    // shortcut is kept here and put back afterwards.
    const QKeySequence shortcut = ui->pbSaveToUFile->shortcut();
    ui->pbSaveToUFile->setText(save);
    ui->pbSaveToUFile->setShortcut(shortcut);
    ui->actionSave_cut_file->setText(save);
    ui->pbRunFile->setText(tr("Run %1", "Run / execute <laser file format name>").arg(type));
    ui->lblSupportHeight->setText(supportHeightLabel());
}

QString MainWindow::supportHeightLabel() const
{
    // A SnapMaker's head focuses on the support height it is given.
    const Protocol *protocol = appState().protocol;
    if (protocol && protocol->name() == QLatin1String("SnapMaker"))
        return tr("Focus Height", "Height used for laser focusing");
    // Follows the interface units, whereas the edit bar's fields take the device units.
    return tr("Support (%1)").arg(appState().uiUnits.lengthAbbrev);
}

// Sets the labels again in the current language and the unit suffixes from the device units.
// Controls that do not exist are skipped one by one.
void MainWindow::retranslateEditBar()
{
    const QString length = appState().deviceUnits.lengthAbbrev;
    if (m_positionControl) {
        m_positionControl->setLabels(tr("XPos"), tr("YPos"));
        m_positionControl->setPostfix(length);
    }
    if (m_sizeControl) {
        m_sizeControl->setLabels(tr("Width"), tr("Height"));
        m_sizeControl->setPostfix(length);
    }
    if (m_scaleControl) {
        m_scaleControl->setLabels(QStringLiteral(" "), QStringLiteral(" "));
        m_scaleControl->setPostfix(QStringLiteral("%"));
    }
    if (m_rotateEdit)
        m_rotateEdit->setName(tr("Rotate"));
    // Built anew on each call, so tr uses the language of the moment. The padding spaces are added
    // outside tr and stay out of the translations.
    const struct
    {
        QCheckBox *box;
        QString text, tip;
    } drags[] = {
        {m_showMove, tr("Move", "Status Bar") + QStringLiteral("  "),
         tr("Allow drag-movement of selected objects", "Status Bar")},
        {m_showScale, tr("Size", "Status Bar") + QStringLiteral("  "),
         tr("Allow drag-scaling of selected objects", "Status Bar")},
        {m_showRotate, tr("Rotate", "Status Bar") + QStringLiteral("  "),
         tr("Allow drag-rotation of selected objects", "Status Bar")},
        {m_showShear, tr("Shear", "Status Bar") + QStringLiteral("     "),
         tr("Allow drag-shearing of selected objects", "Status Bar")},
    };
    for (const auto &d : drags) {
        if (d.box) {
            d.box->setText(d.text);
            d.box->setToolTip(d.tip);
        }
    }
}
