// The Move panel's form: the move page with the position row, go-to and
// saved positions, the jog grid and its settings, origin, finish, focus and
// fire; the adjust page with the speed and power overrides; their texts.

#include "ui/docks/move/movelaserwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Builds the panel's widgets and writes their texts in two separate passes. setupForm() creates
// the controls, stores them in the public pointers and places them in layouts on the two pages of
// swPanes; retranslate() then writes the translated texts and can run again at each language
// change. retranslate() uses those pointers without checking them, so setupForm() has to come
// first. No signal is connected in either pass, and the jog settings boxes get no range of their
// own here.
const char kSwitchSheet[] =
    "QCheckBox::indicator { width: 16px; height: 16px; }\n"
    "QCheckBox::indicator:checked, QCheckBox::indicator:checked:hover, QCheckBox::indicator:checked:pressed "
    "{ image: url(:/res/icons/switch-on-128-g.png); }\n"
    "QCheckBox::indicator:unchecked, QCheckBox::indicator:unchecked:hover, QCheckBox::indicator:unchecked:pressed "
    "{ image: url(:/res/icons/switch-off-128-r.png); }\n"
    "QCheckBox::indicator:checked:disabled { image: url(:/res/icons/switch-on-128-disabled.png); }\n"
    "QCheckBox::indicator:unchecked:disabled { image: url(:/res/icons/switch-off-128-disabled.png); }";

// T needs a constructor taking the parent widget. The parent owns the result, so callers keep a
// plain pointer and never delete it. The object name is the handle for style sheets, findChild()
// and Qt's connect-by-name, which pairs a slot such as on_pbFire_clicked with a child named
// pbFire; renaming one side alone breaks that pairing.
template <class T>
T *named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// Common look of the nine grid buttons. They carry only an icon, so the tooltips from
// retranslate() are the one place where their action is put into words.
QPushButton *jogButton(QWidget *parent, const char *name, const char *icon)
{
    auto *b = named<QPushButton>(parent, name);
    // This is a lower bound and not a fixed size: with the 20 x 18 icon it leaves 8 pixels in
    // width and 10 in height, and the layout may still stretch the button.
    b->setMinimumSize(28, 28);
    b->setIcon(QIcon(QLatin1String(icon)));
    b->setIconSize(QSize(20, 18));
    return b;
}

// The +10 and +1 buttons get the same icon, as do -1 and -10, so the text from retranslate() is
// what tells them apart.
QPushButton *overrideButton(QWidget *parent, const char *name, const char *icon)
{
    auto *b = named<QPushButton>(parent, name);
    b->setMinimumSize(100, 30);
    b->setIcon(QIcon(QLatin1String(icon)));
    return b;
}

// The label starts empty; retranslate() writes the first 100% into it.
QLabel *percentLabel(QWidget *parent, const char *name)
{
    auto *l = named<QLabel>(parent, name);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

// Run once per panel, before anything uses the control pointers, which are null until then. A
// widget takes only one layout, so a second run could not install its new top layout and would
// leave a second set of controls behind.
void MoveLaserWidget::setupForm()
{
    setObjectName(QStringLiteral("MoveLaserWidget"));
    setMinimumSize(395, 270);
    resize(395, 270);
    // Passing the panel to the constructor installs this as its layout. The inner layouts below
    // are created without a parent and get their owner from addLayout().
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(1, 1, 1, 1);
    swPanes = named<QStackedWidget>(this, "swPanes");
    swPanes->setMinimumHeight(30);
    top->addWidget(swPanes);

    // ---- pg_Move ----
    pg_Move = named<QWidget>(swPanes, "pg_Move");
    auto *move = new QVBoxLayout(pg_Move);

    gbGoToPosition = named<QFrame>(pg_Move, "gbGoToPosition");
    gridLayout_4 = new QGridLayout(gbGoToPosition);
    gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));
    gridLayout_4->setVerticalSpacing(1);
    gridLayout_4->setContentsMargins(3, 1, 3, 1);
    pbQueryPos = named<QPushButton>(gbGoToPosition, "pbQueryPos");
    // With this policy a right click emits customContextMenuRequested, the signal
    // on_pbQueryPos_customContextMenuRequested() is written for. Under the default policy that
    // signal is not emitted.
    pbQueryPos->setContextMenuPolicy(Qt::CustomContextMenu);
    gridLayout_4->addWidget(pbQueryPos, 0, 0);
    auto *positions = new QHBoxLayout;
    lblXPos = named<QLabel>(gbGoToPosition, "lblXPos");
    lblYPos = named<QLabel>(gbGoToPosition, "lblYPos");
    lblZPos = named<QLabel>(gbGoToPosition, "lblZPos");
    lblUPos = named<QLabel>(gbGoToPosition, "lblUPos");
    for (QLabel *l : {lblXPos, lblYPos, lblZPos, lblUPos})
        positions->addWidget(l);
    // The grid has six columns, 0 to 5. The button takes column 0 and the four position labels
    // share the other five, so their changing widths do not push single columns of the row below.
    gridLayout_4->addLayout(positions, 0, 1, 1, 5);
    lblMoveToPos = named<QLabel>(gbGoToPosition, "lblMoveToPos");
    lblX = named<QLabel>(gbGoToPosition, "lblX");
    sbXCoord = named<QDoubleSpinBox>(gbGoToPosition, "sbXCoord");
    lblY = named<QLabel>(gbGoToPosition, "lblY");
    sbYCoord = named<QDoubleSpinBox>(gbGoToPosition, "sbYCoord");
    // Not re-ranged for the display units.
    for (QDoubleSpinBox *b : {sbXCoord, sbYCoord}) {
        // The limits also hold for values set by code: -5 becomes 0 and 12000 becomes 10000. With
        // two decimals 12.346 is kept as 12.35, so reading the box back can give a slightly
        // different number from the one put in.
        b->setRange(0.0, 10000.0);
        b->setDecimals(2);
    }
    pbGoToPos = named<QPushButton>(gbGoToPosition, "pbGoToPos");
    gridLayout_4->addWidget(lblMoveToPos, 1, 0);
    gridLayout_4->addWidget(lblX, 1, 1);
    gridLayout_4->addWidget(sbXCoord, 1, 2);
    gridLayout_4->addWidget(lblY, 1, 3);
    gridLayout_4->addWidget(sbYCoord, 1, 4);
    gridLayout_4->addWidget(pbGoToPos, 1, 5);
    lblMoveToPos_2 = named<QLabel>(gbGoToPosition, "lblMoveToPos_2");
    cbSavedPositions = named<QComboBox>(gbGoToPosition, "cbSavedPositions");
    pbManagePositions = named<QPushButton>(gbGoToPosition, "pbManagePositions");
    // The spans fill the same six columns: the caption takes 0 and 1, the list 2 to 4, and Manage
    // sits in 5, right below Go.
    gridLayout_4->addWidget(lblMoveToPos_2, 2, 0, 1, 2);
    gridLayout_4->addWidget(cbSavedPositions, 2, 2, 1, 3);
    gridLayout_4->addWidget(pbManagePositions, 2, 5);
    move->addWidget(gbGoToPosition);

    lnPosSeparator = named<QFrame>(pg_Move, "lnPosSeparator");
    lnPosSeparator->setFrameShape(QFrame::HLine);
    lnPosSeparator->setFrameShadow(QFrame::Sunken);
    move->addWidget(lnPosSeparator);

    auto *jogRow = new QHBoxLayout;
    auto *jogColumn = new QVBoxLayout;
    auto *gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    pbJogANeg = jogButton(pg_Move, "pbJogANeg", ":/res/icons/ccw-2-128.png");
    pbJogYPos = jogButton(pg_Move, "pbJogYPos", ":/res/icons/arrow-141-up-128.png");
    pbJogAPos = jogButton(pg_Move, "pbJogAPos", ":/res/icons/cw-2-128.png");
    pbJogXNeg = jogButton(pg_Move, "pbJogXNeg", ":/res/icons/arrow-88-left-128.png");
    pbHomeXY = jogButton(pg_Move, "pbHomeXY", ":/res/icons/home-3-128.png");
    pbJogXPos = jogButton(pg_Move, "pbJogXPos", ":/res/icons/arrow-24-right-128.png");
    pbJogZNeg = jogButton(pg_Move, "pbJogZNeg", ":/res/icons/arrow-down-6-128.png");
    pbJogYNeg = jogButton(pg_Move, "pbJogYNeg", ":/res/icons/arrow-203-down-128.png");
    pbJogZPos = jogButton(pg_Move, "pbJogZPos", ":/res/icons/arrow-up-6-128.png");
    // The table is the picture on screen, since row 0 of a grid layout is the top: Y+ above, X- to
    // the left, home in the centre, and the A and Z pairs in the corners. Moving an entry moves
    // the button and leaves its action alone. The widgets themselves are not const, so casting the
    // const away again for addWidget() is valid.
    const QPushButton *grid[3][3] = {{pbJogANeg, pbJogYPos, pbJogAPos},
                                     {pbJogXNeg, pbHomeXY, pbJogXPos},
                                     {pbJogZNeg, pbJogYNeg, pbJogZPos}};
    // One counter serves rows and columns because the grid is square. Equal stretch shares spare
    // room evenly between them.
    for (int row = 0; row < 3; ++row) {
        gridLayout->setRowStretch(row, 1);
        gridLayout->setColumnStretch(row, 1);
        for (int column = 0; column < 3; ++column)
            gridLayout->addWidget(const_cast<QPushButton *>(grid[row][column]), row, column);
    }
    jogColumn->addLayout(gridLayout);
    cbJogContinuous = named<QCheckBox>(pg_Move, "cbJogContinuous");
    // The disabled rules of this sheet stand last on purpose of order: a rule for checked and
    // disabled weighs as much as one for checked and hover, and between equal rules the later one
    // wins. Keep them at the end when adding states.
    cbJogContinuous->setStyleSheet(QLatin1String(kSwitchSheet));
    jogColumn->addWidget(cbJogContinuous);
    // Gets no text here or in retranslate(); it only takes up room under the check box.
    lbSpacer = named<QLabel>(pg_Move, "lbSpacer");
    jogColumn->addWidget(lbSpacer);
    // The stretch of 1 here against 2 for the settings grid divides the row's width about one to
    // two, so 300 pixels give roughly 100 and 200, as far as the minimum sizes allow.
    jogRow->addLayout(jogColumn, 1);

    auto *gridLayout_2 = new QGridLayout;
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    lblDist = named<QLabel>(pg_Move, "lblDist");
    sbJogDistance = named<QDoubleSpinBox>(pg_Move, "sbJogDistance");
    lbDistUnit = named<QLabel>(pg_Move, "lbDistUnit");
    lblSpeed = named<QLabel>(pg_Move, "lblSpeed");
    sbJogSpeed = named<QDoubleSpinBox>(pg_Move, "sbJogSpeed");
    lbSpeedUnit = named<QLabel>(pg_Move, "lbSpeedUnit");
    lblDist_2 = named<QLabel>(pg_Move, "lblDist_2");
    sbJogZDistance = named<QDoubleSpinBox>(pg_Move, "sbJogZDistance");
    lbDistUnit_2 = named<QLabel>(pg_Move, "lbDistUnit_2");
    label_2 = named<QLabel>(pg_Move, "label_2");
    sbJogZSpeed = named<QDoubleSpinBox>(pg_Move, "sbJogZSpeed");
    lbZSpeedUnit = named<QLabel>(pg_Move, "lbZSpeedUnit");
    // Each row reads caption, box, unit. The boxes keep Qt's default range of 0 to 99.99 until
    // updateUnits() sets theirs, so a larger jog setting put in before that would be cut to 99.99.
    const QWidget *settingsRows[4][3] = {{lblDist, sbJogDistance, lbDistUnit},
                                         {lblSpeed, sbJogSpeed, lbSpeedUnit},
                                         {lblDist_2, sbJogZDistance, lbDistUnit_2},
                                         {label_2, sbJogZSpeed, lbZSpeedUnit}};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            gridLayout_2->addWidget(const_cast<QWidget *>(settingsRows[row][column]), row, column);
    // Start texts for the four unit labels. retranslate() leaves them alone, so a language change
    // cannot put mm back over another unit shown by then.
    lbDistUnit->setText(QStringLiteral("mm"));
    lbDistUnit_2->setText(QStringLiteral("mm"));
    lbSpeedUnit->setText(QStringLiteral("mm/s"));
    lbZSpeedUnit->setText(QStringLiteral("mm/s"));
    jogRow->addLayout(gridLayout_2, 2);
    move->addLayout(jogRow);

    auto *horizontalLayout_12 = new QHBoxLayout;
    pbSetOrigin = named<QPushButton>(pg_Move, "pbSetOrigin");
    pbClearOrigin = named<QPushButton>(pg_Move, "pbClearOrigin");
    pbSetFinishPos = named<QPushButton>(pg_Move, "pbSetFinishPos");
    pbFocusZ = named<QPushButton>(pg_Move, "pbFocusZ");
    pbFocusZ->setIcon(QIcon(QStringLiteral(":/res/icons/focus.png")));
    for (QPushButton *b : {pbSetOrigin, pbClearOrigin, pbSetFinishPos, pbFocusZ})
        horizontalLayout_12->addWidget(b);
    move->addLayout(horizontalLayout_12);

    auto *horizLayoutFireGroup = new QHBoxLayout;
    lblPower = named<QLabel>(pg_Move, "lblPower");
    sbFirePower = named<QDoubleSpinBox>(pg_Move, "sbFirePower");
    // Test-fire power stops at 20 percent, for typed and for set values alike: setting 35 leaves
    // 20 in the box, and firePower() can then not give back what was passed in. The step of 0.25
    // fits the default two decimals, so four steps from 1.00 end exactly at 2.00.
    sbFirePower->setRange(0.0, 20.0);
    sbFirePower->setSingleStep(0.25);
    sbFirePower->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    pbFire = named<QPushButton>(pg_Move, "pbFire");
    // Checkable makes clicked(bool) carry the new state: true on the click that presses the button
    // in, false on the one that lets it out. On a plain button the argument is false each time,
    // and on_pbFire_clicked() could not tell start from stop.
    pbFire->setCheckable(true);
    horizLayoutFireGroup->addWidget(lblPower);
    horizLayoutFireGroup->addWidget(sbFirePower);
    horizLayoutFireGroup->addWidget(pbFire);
    move->addLayout(horizLayoutFireGroup);
    // Being a child of swPanes does not make a page; addWidget() does, and the order of the calls
    // gives the index. The move page is added first and so is 0, the adjust page 1.
    swPanes->addWidget(pg_Move);

    // ---- pg_Adjust ----
    pg_Adjust = named<QWidget>(swPanes, "pg_Adjust");
    auto *horizontalLayout = new QHBoxLayout(pg_Adjust);
    const char *add = ":/res/icons/arrow-141-up-128.png";
    const char *reset = ":/res/icons/ccw-2-128.png";
    const char *sub = ":/res/icons/arrow-203-down-128.png";
    groupBox = named<QGroupBox>(pg_Adjust, "groupBox");
    auto *verticalLayout_3 = new QVBoxLayout(groupBox);
    verticalLayout_3->setContentsMargins(3, 3, 3, 3);
    lblSpeedPercent = percentLabel(groupBox, "lblSpeedPercent");
    pbSpeedAdd10 = overrideButton(groupBox, "pbSpeedAdd10", add);
    pbSpeedAdd1 = overrideButton(groupBox, "pbSpeedAdd1", add);
    pbSpeedReset = overrideButton(groupBox, "pbSpeedReset", reset);
    pbSpeedSub1 = overrideButton(groupBox, "pbSpeedSub1", sub);
    pbSpeedSub10 = overrideButton(groupBox, "pbSpeedSub10", sub);
    // The list type is spelled out because labels and buttons are different pointer types, from
    // which a bare braced list cannot deduce a common one. The order is top to bottom.
    for (QWidget *w : std::initializer_list<QWidget *>{lblSpeedPercent, pbSpeedAdd10, pbSpeedAdd1, pbSpeedReset,
                                                       pbSpeedSub1, pbSpeedSub10})
        verticalLayout_3->addWidget(w);
    groupBox_2 = named<QGroupBox>(pg_Adjust, "groupBox_2");
    auto *verticalLayout_4 = new QVBoxLayout(groupBox_2);
    verticalLayout_4->setContentsMargins(3, 3, 3, 3);
    lblPowerPercent = percentLabel(groupBox_2, "lblPowerPercent");
    pbPowerAdd10 = overrideButton(groupBox_2, "pbPowerAdd10", add);
    pbPowerAdd1 = overrideButton(groupBox_2, "pbPowerAdd1", add);
    pbPowerReset = overrideButton(groupBox_2, "pbPowerReset", reset);
    pbPowerSub1 = overrideButton(groupBox_2, "pbPowerSub1", sub);
    pbPowerSub10 = overrideButton(groupBox_2, "pbPowerSub10", sub);
    for (QWidget *w : std::initializer_list<QWidget *>{lblPowerPercent, pbPowerAdd10, pbPowerAdd1, pbPowerReset,
                                                       pbPowerSub1, pbPowerSub10})
        verticalLayout_4->addWidget(w);
    horizontalLayout->addWidget(groupBox);
    horizontalLayout->addWidget(groupBox_2);
    swPanes->addWidget(pg_Adjust);
    // Matches the start value of m_adjustPageShown, which is false; the flag and the visible page
    // have to agree.
    swPanes->setCurrentIndex(0);
}

// Touches texts only, never ranges or values, so it can be repeated at any time after setupForm().
void MoveLaserWidget::retranslate()
{
    setWindowTitle(tr("Move"));
    pbQueryPos->setText(tr("Get Position"));
    pbQueryPos->setToolTip(tr("Get the current position of the laser (and set the 'Move to Position' values from it)"));
    // These four lines put the bare captions back, so a reading shown in the labels is gone until
    // the next position is written.
    lblXPos->setText(tr("X: "));
    lblYPos->setText(tr("Y:"));
    lblZPos->setText(tr("Z: "));
    lblUPos->setText(tr("U:"));
    lblMoveToPos->setText(tr("Move to Position"));
    lblX->setText(tr("X"));
    lblY->setText(tr("Y"));
    sbXCoord->setToolTip(tr("input X coordinate"));
    sbYCoord->setToolTip(tr("input Y coordinate"));
    pbGoToPos->setText(tr("Go"));
    lblMoveToPos_2->setText(tr("Saved Positions:"));
    pbManagePositions->setText(tr("Manage"));
    pbJogXPos->setToolTip(tr("Move X+ (Ctrl = small steps, Shift = big steps)"));
    pbJogXNeg->setToolTip(tr("Move X- (Ctrl = small steps, Shift = big steps)"));
    pbJogYPos->setToolTip(tr("Move Y+ (Ctrl = small steps, Shift = big steps) "));
    pbJogYNeg->setToolTip(tr("Move Y- (Ctrl = small steps, Shift = big steps)"));
    pbJogZPos->setToolTip(tr("Move Z+"));
    pbJogZNeg->setToolTip(tr("Move Z-"));
    pbJogAPos->setToolTip(tr("Move A axis positive"));
    pbJogANeg->setToolTip(tr("Move A axis negative"));
    pbHomeXY->setToolTip(tr("Home X/Y"));
    cbJogContinuous->setText(tr("Continuous Jog"));
    lblDist->setText(tr("Distance"));
    lblSpeed->setText(tr("Speed"));
    lblDist_2->setText(tr("Z-Distance"));
    label_2->setText(tr("Z-Speed"));
    // The line break keeps the button narrow, as four of them share one row; a translation should
    // keep a break too.
    pbSetOrigin->setText(tr("Set\nOrigin"));
    pbSetOrigin->setToolTip(tr("Set the machine zero (origin) to the current position"));
    pbClearOrigin->setText(tr("Clear\nOrigin"));
    pbClearOrigin->setToolTip(tr("Clear the origin back to absolute 0,0"));
    pbSetFinishPos->setText(tr("Set Finish\nPosition"));
    pbSetFinishPos->setToolTip(
        tr("Set the position the laser returns to when finished cutting. Defaults to the origin (X0, Y0)"));
    // The shortcut in this tooltip is plain text. setupForm() binds no key to the button, so a
    // changed shortcut has to be changed here as well.
    pbFocusZ->setText(tr("Focus Z"));
    pbFocusZ->setToolTip(tr("Run the auto-focus cycle (Alt+Shift+Z)"));
    lblPower->setText(tr("Power"));
    // The suffix is display only: the box shows 5.25% while value() still returns 5.25.
    sbFirePower->setSuffix(tr("%"));
    sbFirePower->setToolTip(tr("Power setting for test firing the laser"));
    pbFire->setText(tr("Fire"));
    pbFire->setToolTip(tr("Test fire the laser"));
    groupBox->setTitle(tr("Adjust Speed"));
    groupBox_2->setTitle(tr("Adjust Power"));
    // Right as it stands on the move page, since switching pages starts the counts at 100. On the
    // adjust page with a speed count of 120 it is passing: the call at the end writes the labels
    // again from the counts.
    lblSpeedPercent->setText(tr("100%"));
    lblPowerPercent->setText(tr("100%"));
    for (QPushButton *b : {pbSpeedAdd10, pbPowerAdd10})
        b->setText(tr("+10%"));
    for (QPushButton *b : {pbSpeedAdd1, pbPowerAdd1})
        b->setText(tr("+1%"));
    for (QPushButton *b : {pbSpeedReset, pbPowerReset})
        b->setText(tr("Reset"));
    for (QPushButton *b : {pbSpeedSub1, pbPowerSub1})
        b->setText(tr("-1%"));
    for (QPushButton *b : {pbSpeedSub10, pbPowerSub10})
        b->setText(tr("-10%"));
    // A language change during a job keeps the counts shown.
    if (m_adjustPageShown)
        updateOverrideLabels();
}
