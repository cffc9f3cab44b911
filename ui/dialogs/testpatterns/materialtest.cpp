/*
 * Turns two groups of spin and combo boxes into a test grid and hands it to the laser. The
 * constructor lays out the widgets and wires the slots by object name; the first show fits ranges
 * and parameter lists to the connected protocol. Edits then pass through rebuildUnlessLoading() to
 * generate(), which gathers inputs() and replaces m_grid, while m_loading mutes this during
 * set-up. Runs and framing call generate() again and lend the new group to the job host as a bare
 * pointer. The template layers belong to the caller and are changed in place, so check boxes and
 * edit buttons must be kept in step.
 */
#include "ui/dialogs/testpatterns/materialtest.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/rect2.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/layers/cutsetting_fields.h"
#include "model/shapes/fontregistry.h"
#include "model/shapes/groupshape.h"
#include "model/undo/undolayercommands.h"
#include "model/undo/undomanager.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/canvashost.h"
#include "ui/dialogs/cutsettings/cutsettingshared.h"
#include "ui/dialogs/cutsettings/editcutsettingwithundo.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/jobroadhost.h"
#include "ui/dialogs/testpatterns/testpattern.h"
#include "ui/machine/pausepress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Upper limit of both counts as the form is built, so at most 40 x 40 = 1600 cells; showEvent()
// may lower it to the plain limit, which gives 11 x 11 = 121.
constexpr int kMaxCount = 40;
constexpr int kMaxCountPlain = 11; // controllers that are neither galvo nor G-code
// Compared with the host's startFromMode(), and also the mode assumed when there is no host.
constexpr int kStartFromAbsolute = 2;

// Positions in m_layers, so the caller's list must come in this order. Index with them only after
// checking that the list holds three layers.
enum Layer { MaterialCut = 0, TextCut = 1, BorderCut = 2 };

// Looked up at each call and not kept, so conversions follow the units the application shows at
// that moment.
const Units &units()
{
    return appState().uiUnits;
}

} // namespace

MaterialTest::MaterialTest(QWidget *parent, Protocol *protocol, const QList<CutSetting *> &layers, CanvasHost *host)
    : QDialog(parent), m_protocol(protocol), m_host(host), m_layers(layers)
{
    // Stays set until the slots are connected and the widgets hold their first values, so that
    // nothing here builds a grid.
    m_loading = true;
    buildForm();
    fields = {{0, {sbYCount, sbXCount}}, {1, {cbYParam, cbXParam}}, {2, {sbYMin, sbXMin}},
              {3, {sbYMax, sbXMax}},     {4, {sbYSize, sbXSize}},   {5, {sbYCenter, sbXCenter}}};
    // Same order as the layer list; the loop stops at the shorter of the two, so a list with fewer
    // than three layers leaves the remaining buttons without an icon.
    QPushButton *edits[] = {pbEditMat, pbEditTextMat, pbEditBorderMat};
    for (int i = 0; i < 3 && i < m_layers.size(); ++i) {
        edits[i]->setIcon(cutsettings::paletteIcon(*m_layers[i], false));
        edits[i]->setIconSize(QSize(24, 24));
    }
    fillPresetCombo();
    // Finds the on_<object name>_<signal> slots among the children that exist now, so it has to
    // follow buildForm(). The default values set there therefore reach no slot.
    QMetaObject::connectSlotsByName(this);
    m_loading = false;
    const Units &u = units();
    // Indexed by the unitKind of a limit row in chooseParam(), so the order is fixed by that
    // enumeration. The last text is empty for values shown without a suffix.
    m_unitTexts = {u.speedShortAbbrev,
                   u.lengthAbbrev,
                   tr("KHz", "kilohertz, abbreviation"),
                   QStringLiteral("%"),
                   tr("ns", "Nanosecond, abbreviation"),
                   QString()};
}

MaterialTest::~MaterialTest()
{
    clearTest();
}

// The object names are functional: renaming a widget here without its on_... slot silently cuts
// the connection, with no error when compiling.
void MaterialTest::buildForm()
{
    setObjectName(QStringLiteral("MaterialTest"));
    setWindowTitle(tr("Material Test Generator"));
    resize(862, 379);
    auto *top = new QGridLayout(this);
    top->setObjectName(QStringLiteral("gridLayout_3"));

    auto *presetRow = new QHBoxLayout;
    presetRow->setObjectName(QStringLiteral("layoutPreset"));
    presetRow->addWidget(namedWidget(new QLabel(tr("Presets")), "lblPreset"));
    cmbPreset = namedWidget(new QComboBox, "cmbPreset");
    cmbPreset->setMinimumWidth(250);
    cmbPreset->setMaxVisibleItems(15);
    presetRow->addWidget(cmbPreset);
    // Holds the address of each member pointer, so the loop below can create the button and store
    // it in the member in one step.
    struct Tool
    {
        QToolButton **button;
        const char *name, *icon;
        QString tip;
    };
    const Tool tools[] = {
        {&pbSavePreset, "pbSavePreset", ":/res/icons/save-128.png", tr("Save current values as preset")},
        {&pbDeletePreset, "pbDeletePreset", ":/res/icons/delete-128.png", tr("Delete currently selected preset")},
        {&pbExport, "pbExport", ":/res/icons/export-icon.png", tr("Export preset(s)")},
        {&pbImport, "pbImport", ":/res/icons/import-icon.png", tr("Import preset(s)")},
    };
    for (const Tool &t : tools) {
        *t.button = namedWidget(new QToolButton, t.name);
        (*t.button)->setText(QStringLiteral("..."));
        (*t.button)->setIcon(QIcon(QString::fromLatin1(t.icon)));
        (*t.button)->setToolTip(t.tip);
        presetRow->addWidget(*t.button);
    }
    presetRow->addWidget(namedWidget(new QLabel(tr("Title")), "lbTitle"));
    leTitle = namedWidget(new QLineEdit, "leTitle");
    presetRow->addWidget(leTitle);
    top->addLayout(presetRow, 0, 0, 1, 3);

    // The position of a text becomes its parameter id in showEvent(), and that id picks the row of
    // the limit table. Reordering or inserting entries would therefore give a parameter the limits
    // of another one.
    const QStringList params{tr("Speed"), tr("Power"), tr("Interval"), tr("Passes"), tr("Frequency"), tr("Q-Pulse")};
    // One entry per axis, so both groups come out of the same loop. The entries of names and
    // labels follow the row order of the form: count, parameter, minimum, maximum, size, centre.
    struct Axis
    {
        QString group;
        const char *groupName, *layout;
        QSpinBox **count;
        QComboBox **param;
        QDoubleSpinBox **min, **max, **size, **center;
        QLabel **centerLabel;
        const char *names[6];
        const char *labels[6];
        QString sizeText, centerText;
    };
    const Axis axes[] = {
        {tr("Vertical / Rows"), "groupBox_2", "gridLayout", &sbYCount, &cbYParam, &sbYMin, &sbYMax, &sbYSize, &sbYCenter,
         &lblYCenter, {"sbYCount", "cbYParam", "sbYMin", "sbYMax", "sbYSize", "sbYCenter"},
         {"label_2", "label", "label_3", "label_4", "label_5", "lblYCenter"}, tr("Height:"), tr("Y Center:")},
        {tr("Horizontal / Columns"), "groupBox_3", "gridLayout_2", &sbXCount, &cbXParam, &sbXMin, &sbXMax, &sbXSize,
         &sbXCenter, &lblXCenter, {"sbXCount", "cbXParam", "sbXMin", "sbXMax", "sbXSize", "sbXCenter"},
         {"label_8", "label_7", "label_6", "label_9", "label_10", "lblXCenter"}, tr("Width:"), tr("X Center:")},
    };
    int column = 0;
    for (const Axis &a : axes) {
        auto *group = namedWidget(new QGroupBox(a.group), a.groupName);
        auto *grid = new QGridLayout(group);
        grid->setObjectName(QString::fromLatin1(a.layout));
        *a.count = namedWidget(new QSpinBox, a.names[0]);
        (*a.count)->setRange(1, kMaxCount);
        (*a.count)->setValue(10);
        *a.param = namedWidget(new QComboBox, a.names[1]);
        (*a.param)->addItems(params);
        *a.min = namedWidget(new QDoubleSpinBox, a.names[2]);
        *a.max = namedWidget(new QDoubleSpinBox, a.names[3]);
        *a.size = namedWidget(new QDoubleSpinBox, a.names[4]);
        (*a.size)->setRange(1, 30);
        (*a.size)->setValue(5);
        (*a.size)->setSuffix(QStringLiteral("mm"));
        *a.center = namedWidget(new QDoubleSpinBox, a.names[5]);
        (*a.center)->setDecimals(0);
        (*a.center)->setRange(0, 5000);
        (*a.center)->setSingleStep(5);
        (*a.center)->setValue(50);
        (*a.center)->setSuffix(QStringLiteral("mm"));
        // These two arrays and a.labels share the row index and must keep the same order.
        const QString texts[] = {tr("Count:"), tr("Param:"), tr("Min:"), tr("Max:"), a.sizeText, a.centerText};
        QWidget *controls[] = {*a.count, *a.param, *a.min, *a.max, *a.size, *a.center};
        for (int row = 0; row < 6; ++row) {
            // Row 5 is the centre; its label is kept in a member because showEvent() greys it out
            // together with the box.
            QLabel *label = rightLabel(texts[row], a.labels[row]);
            if (row == 5)
                *a.centerLabel = label;
            grid->addWidget(label, row, 0);
            grid->addWidget(controls[row], row, 1);
        }
        top->addWidget(group, 1, column++);
    }

    auto *laser = namedWidget(new QGroupBox(tr("Laser")), "groupBox");
    auto *laserGrid = new QGridLayout(laser);
    laserGrid->setObjectName(QStringLiteral("gridLayout_4"));
    struct Button
    {
        QPushButton **button;
        const char *name;
        QString text;
        const char *icon;
        int row, column;
    };
    const Button buttons[] = {
        {&pbPreview, "pbPreview", tr("Preview"), ":/res/icons/desktop-2-128.png", 0, 0},
        {&pbFrame, "pbFrame", tr("Frame"), ":/res/icons/square-dashed-rounded-128.png", 0, 1},
        {&pbStart, "pbStart", tr("Start"), ":/res/icons/play-128.png", 2, 0},
        {&pbPause, "pbPause", tr("Pause"), ":/res/icons/pause-128.png", 2, 1},
        {&pbStop, "pbStop", tr("Stop"), ":/res/icons/stop-128.png", 4, 0},
        {&pbSave, "pbSave", tr("Save"), ":/res/icons/save-128.png", 4, 1},
    };
    for (const Button &b : buttons) {
        *b.button = namedWidget(new QPushButton(b.text), b.name);
        (*b.button)->setIcon(QIcon(QString::fromLatin1(b.icon)));
        laserGrid->addWidget(*b.button, b.row, b.column);
    }
    pbSendFile = namedWidget(new QPushButton(tr("Send")), "pbSendFile");
    pbSendFile->setIcon(QIcon(QStringLiteral(":/res/icons/arrow-up-6-128.png")));
    pbSendFile->setIconSize(QSize(16, 16));
    pbSendFile->setMinimumWidth(50);
    pbSendFile->setMaximumHeight(60);
    pbSendFile->setToolTip(tr("Send the current design to the laser as a named file (Alt+Shift+S)"));
    laserGrid->addWidget(pbSendFile, 5, 0, 1, 2);
    top->addWidget(laser, 1, 2);

    auto *heights = new QHBoxLayout;
    heights->setObjectName(QStringLiteral("horizontalLayout"));
    lblSupportHeight = namedWidget(new QLabel(tr("Support Height:")), "lblSupportHeight");
    sbSupportHeight = namedWidget(new QDoubleSpinBox, "sbSupportHeight");
    lblMaterialHeight = namedWidget(new QLabel(tr("Material Thickness:")), "lblMaterialHeight");
    sbMaterialHeight = namedWidget(new QDoubleSpinBox, "sbMaterialHeight");
    // Provisional limits and suffix in mm; with a machine, showEvent() replaces them by ones in
    // the user's length unit and raises the material limit to 300.
    for (QDoubleSpinBox *box : {sbSupportHeight, sbMaterialHeight}) {
        box->setDecimals(1);
        box->setMaximum(50);
        box->setSuffix(QStringLiteral("mm"));
    }
    heights->addWidget(lblSupportHeight);
    heights->addWidget(sbSupportHeight);
    heights->addWidget(lblMaterialHeight);
    heights->addWidget(sbMaterialHeight);
    top->addLayout(heights, 2, 0, 1, 2);
    lblOutputSize = namedWidget(new QLabel, "lblOutputSize");
    top->addWidget(lblOutputSize, 2, 2);

    auto *edits = new QGridLayout;
    edits->setObjectName(QStringLiteral("gridLayout_5"));
    pbEditMat = namedWidget(new QPushButton(tr("Edit Material Setting")), "pbEditMat");
    pbEditTextMat = namedWidget(new QPushButton(tr("Edit Text Setting")), "pbEditTextMat");
    pbEditBorderMat = namedWidget(new QPushButton(tr("Edit Border Setting")), "pbEditBorderMat");
    cbEnableText = namedWidget(new QCheckBox(tr("Enable Text")), "cbEnableText");
    cbEnableBorder = namedWidget(new QCheckBox(tr("Enable Border")), "cbEnableBorder");
    edits->addWidget(pbEditMat, 0, 0);
    edits->addWidget(pbEditTextMat, 0, 1);
    edits->addWidget(pbEditBorderMat, 0, 2);
    edits->addWidget(cbEnableText, 1, 1);
    edits->addWidget(cbEnableBorder, 1, 2);
    top->addLayout(edits, 3, 0, 1, 2);
    // Close has the reject role in Qt, so the button ends the dialog through reject().
    buttonBox = namedWidget(new QDialogButtonBox(QDialogButtonBox::Close), "buttonBox");
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttonBox, 3, 2);
    for (int i = 0; i < 3; ++i)
        top->setColumnStretch(i, 1);

    // Tab order follows this array and not the order of creation: each widget is chained to the
    // one before it, so a new entry goes where the focus should reach it.
    QWidget *order[] = {sbYCount,      cbYParam,       sbYMin,        sbYMax,          sbYSize,        sbYCenter,
                        sbXCount,      cbXParam,         sbXMin,        sbXMax,          sbXSize,        sbXCenter,
                        sbSupportHeight, sbMaterialHeight, pbEditMat,   pbEditTextMat,   cbEnableText,   pbEditBorderMat,
                        cbEnableBorder, pbPreview,       pbFrame,       pbStart,         pbPause,        pbStop,
                        cmbPreset,     pbSavePreset,     pbDeletePreset, pbExport,       pbImport,       leTitle};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Returns -1 for a null box. An entry without stored data answers 0, which is also the id of
// Speed, so the result means something only once showEvent() has stored the ids.
int MaterialTest::paramId(const QComboBox *box)
{
    return box ? box->currentData().toInt() : -1;
}

// Searches by id because positions shift as entries go; an id that is not in the list changes
// nothing. Removing the current entry moves the selection and so runs chooseParam() through the
// slot.
void MaterialTest::removeParamItem(QComboBox *box, int param)
{
    const int index = box->findData(param);
    if (index >= 0)
        box->removeItem(index);
}

// Set-up that depends on the machine runs once, at the first show. A later show returns early and
// keeps what the user has entered.
void MaterialTest::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_firstShow)
        return;
    // Must come before chooseParam() and before entries are removed. With Power (1) gone, Interval
    // moves to position 1 but still carries id 2 and so finds its own limits.
    for (QComboBox *box : {cbYParam, cbXParam})
        for (int i = 0; i < box->count(); ++i)
            box->setItemData(i, i);
    const Units &u = units();
    if (Protocol *p = m_protocol) {
        m_galvo = p->isGalvo();
        // Without this, filling in the heights below would reach their slots, which write the
        // preferences and push an undo step for a change nobody made.
        m_loading = true;
        if (const LaserDevice *device = p->device) {
            // Starts the grid in the middle of the bed: 400 x 300 gives 200 and 150. A galvo uses
            // the width for both axes, so there it would be 200 and 200.
            sbXCenter->setValue(device->width * 0.5);
            sbYCenter->setValue((m_galvo ? device->width : device->height) * 0.5);
        }
        // Other than on a galvo, the centre can be edited only in the absolute mode; the boxes
        // keep the bed's middle and the tooltip tells why they are grey.
        if (!m_galvo && (m_host ? m_host->startFromMode() : kStartFromAbsolute) != kStartFromAbsolute) {
            for (QWidget *w : std::initializer_list<QWidget *>{lblXCenter, lblYCenter, sbXCenter, sbYCenter})
                w->setEnabled(false);
            const QString tip = tr("Origin mode must be 'Absolute Coords' to enable this setting.");
            sbXCenter->setToolTip(tip);
            sbYCenter->setToolTip(tip);
        }
        const bool named = p->supportsControllerFiles();
        pbSendFile->setVisible(named);
        pbSendFile->setEnabled(named);
        pbStart->setEnabled(true);
        if (p->supportsMachineFiles()) {
            pbSave->setText(tr("Save %1", "Save <laser file format name>").arg(p->machineFileType()));
        } else {
            pbSave->setEnabled(false);
            pbSave->hide();
        }
        u.setupLengthSpinBox(sbSupportHeight, 0, 50, 0.1, 1);
        u.setupLengthSpinBox(sbMaterialHeight, 0, 300, 0.1, 1);
        sbSupportHeight->setSuffix(u.lengthAbbrev);
        sbMaterialHeight->setSuffix(u.lengthAbbrev);
        // Heights are stored in mm and shown times lengthFactor; the slots divide again. With a
        // factor of 1/25.4, 12.7 mm shows as 0.5 and comes back as 12.7.
        if (AppPrefs *prefs = appState().prefs)
            sbSupportHeight->setValue(prefs->supportHeight() * u.lengthFactor);
        if (ProjectDocument *doc = appState().document)
            sbMaterialHeight->setValue(doc->materialHeight * u.lengthFactor);
        // The heights matter to two controller types only, matched by their exact name; for any
        // other name the labels and boxes are hidden, though their values are already loaded.
        const QString type = p->name();
        if (type != QLatin1String("Faelite 2 / Core") && type != QLatin1String("Faelite Pro")) {
            for (QWidget *w : std::initializer_list<QWidget *>{lblSupportHeight, sbSupportHeight, lblMaterialHeight,
                                                              sbMaterialHeight})
                w->hide();
        }
    }

    m_loading = true;
    // Both lists normally start at entry 0, so the first call moves the column list on to entry 1:
    // rows vary Speed and columns Power. Each call also loads the limits of its axis.
    chooseParam(false);
    chooseParam(true);
    Protocol *p = m_protocol;
    // m_galvo starts out true and only a protocol can clear it, so a dialog without a machine
    // takes this branch and loses just Q-Pulse.
    if (m_galvo) {
        if (!p || !p->supportsQPulseWidth()) {
            removeParamItem(cbYParam, MaterialTestQPulse);
            removeParamItem(cbXParam, MaterialTestQPulse);
        }
        // The column list stands on Power at this point, so the removal moves it to a neighbour
        // and its slot loads that parameter's limits.
        if (p && p->isGalvo() && p->usesPulseWidthSource()) {
            removeParamItem(cbYParam, MaterialTestPower);
            removeParamItem(cbXParam, MaterialTestPower);
        }
    } else {
        removeParamItem(cbYParam, MaterialTestQPulse);
        removeParamItem(cbXParam, MaterialTestQPulse);
        if (!p || !p->supportsFrequencyOverride()) {
            removeParamItem(cbYParam, MaterialTestFrequency);
            removeParamItem(cbXParam, MaterialTestFrequency);
        }
        // Lowering the maximum would also cut a larger count; the default of 10 fits under 11 and
        // stays.
        if (p && !p->isGCodeDialect()) {
            sbYCount->setMaximum(kMaxCountPlain);
            sbXCount->setMaximum(kMaxCountPlain);
        }
    }
    // Ticking a box runs its slot, which writes the same doOutput back to the layer; the rebuild
    // is held off as m_loading is still set.
    if (m_layers.size() == 3) {
        cbEnableText->setChecked(m_layers[TextCut]->doOutput);
        if (m_layers[BorderCut]->subLayerCount() > 0)
            m_layers[BorderCut]->subLayer(0).type = CutType_Line;
        cbEnableBorder->setChecked(m_layers[BorderCut]->doOutput);
    }
    m_firstShow = false;
    m_loading = false;
    // Comes after m_loading is cleared and all limits are in place, so the whole set-up costs a
    // single build.
    generate();
}

// Loads the limits and start values of the parameter chosen for one axis, then makes sure that the
// other axis varies a different one. An id outside the table leaves the boxes as they are, but the
// second part still runs.
void MaterialTest::chooseParam(bool xAxis)
{
    QComboBox *box = xAxis ? cbXParam : cbYParam;
    QComboBox *other = xAxis ? cbYParam : cbXParam;
    QDoubleSpinBox *min = xAxis ? sbXMin : sbYMin;
    QDoubleSpinBox *max = xAxis ? sbXMax : sbYMax;
    const std::span<const MaterialTestLimit> table = materialTestTable(m_galvo);
    const int id = paramId(box);
    if (id >= 0 && id < int(table.size())) {
        const MaterialTestLimit &row = table[size_t(id)];
        // The range from the layer box table, which holds layer files too.
        const CutFieldBounds range =
            cutBoxBounds(m_galvo ? CutEditor_GalvoTest : CutEditor_LaserTest, QString(materialTestFieldKey(id)));
        const Units &u = units();
        // Turns the table's start values into shown units: with a speedFactor of 60, a start of 10
        // is shown as 600. It stays 1 for kinds that need no conversion.
        float factor = 1.0f;
        for (QDoubleSpinBox *b : {min, max}) {
            if (row.unitKind == MaterialTestUnitSpeed) {
                u.setupSpeedSpinBox(b, range.low, range.high, row.step, row.decimals);
                factor = u.speedFactor;
            } else if (row.unitKind == MaterialTestUnitLength) {
                u.setupLengthSpinBox(b, range.low, range.high, row.step, row.decimals);
                factor = u.lengthFactor;
            } else {
                b->setRange(range.low, range.high);
                b->setDecimals(row.decimals);
                b->setSingleStep(row.step);
            }
            b->setSuffix(m_unitTexts[size_t(row.unitKind)]);
        }
        // Only after the ranges are set, since a spin box clamps what it is given: 300 would
        // become 100 if the previous parameter ended there.
        min->setValue(double(row.rangeStart) * factor);
        max->setValue(double(row.rangeEnd) * factor);
    }
    // Compares positions, which works because both lists lose the same entries. The other list
    // steps one on, or one back from the end: of six entries, 2 pushes it to 3 and 5 pushes it to
    // 4. Its slot calls this method for the other axis, finds the positions different and goes no
    // further.
    const int i = box->currentIndex();
    if (other->currentIndex() == i)
        other->setCurrentIndex(i == other->count() - 1 ? i - 1 : i + 1);
    rebuildUnlessLoading();
}

// The one gate between an edited value and a new grid; code that sets several widgets at once
// raises m_loading first and calls generate() itself afterwards.
void MaterialTest::rebuildUnlessLoading()
{
    if (!m_loading)
        generate();
}

void MaterialTest::on_cbYParam_currentIndexChanged(int)
{
    chooseParam(false);
}

void MaterialTest::on_cbXParam_currentIndexChanged(int)
{
    chooseParam(true);
}

// The centres and the title have no such slot: a change to them shows up in m_grid at the next
// generate(), at the latest when a run or framing starts.
void MaterialTest::on_sbYSize_valueChanged(double) { rebuildUnlessLoading(); }
void MaterialTest::on_sbXSize_valueChanged(double) { rebuildUnlessLoading(); }
void MaterialTest::on_sbYCount_valueChanged(int) { rebuildUnlessLoading(); }
void MaterialTest::on_sbXCount_valueChanged(int) { rebuildUnlessLoading(); }
void MaterialTest::on_sbYMin_valueChanged(double) { rebuildUnlessLoading(); }
void MaterialTest::on_sbYMax_valueChanged(double) { rebuildUnlessLoading(); }
void MaterialTest::on_sbXMin_valueChanged(double) { rebuildUnlessLoading(); }
void MaterialTest::on_sbXMax_valueChanged(double) { rebuildUnlessLoading(); }

// Goes to the preferences and not into the grid, so no rebuild follows.
void MaterialTest::on_sbSupportHeight_valueChanged(double value)
{
    if (m_loading)
        return;
    if (AppPrefs *prefs = appState().prefs)
        prefs->setSupportHeight(float(value / units().lengthFactor));
}

void MaterialTest::on_sbMaterialHeight_valueChanged(double value)
{
    if (m_loading)
        return;
    ProjectDocument *doc = appState().document;
    if (!doc)
        return;
    const float height = float(value / units().lengthFactor);
    const float old = doc->materialHeight;
    // Keeps an unchanged height from adding an empty step to the undo list.
    if (height == old)
        return;
    if (UndoManager *undo = appState().undoManager)
        undo->push(new UndoEditMaterialHeight(height, old));
    else
        doc->materialHeight = height;
}

// Takes a snapshot of the form. Cell sizes and centres are in mm, whereas minimum and maximum are
// in the units shown, which is why the speed and length factors travel with them.
MaterialTestGridInputs MaterialTest::inputs() const
{
    MaterialTestGridInputs in;
    in.rows = sbYCount->value();
    in.columns = sbXCount->value();
    in.cellHeight = float(sbYSize->value());
    in.cellWidth = float(sbXSize->value());
    in.paramY = paramId(cbYParam);
    in.paramX = paramId(cbXParam);
    in.yMin = float(sbYMin->value());
    in.yMax = float(sbYMax->value());
    in.xMin = float(sbXMin->value());
    in.xMax = float(sbXMax->value());
    in.centerX = float(sbXCenter->value());
    in.centerY = float(sbYCenter->value());
    in.title = leTitle->text().trimmed();
    // With any other number of layers the three cuts keep the defaults of the struct.
    if (m_layers.size() == 3) {
        in.materialCut = m_layers[MaterialCut];
        in.textCut = m_layers[TextCut];
        in.borderCut = m_layers[BorderCut];
    }
    Protocol *p = m_protocol;
    in.galvo = p && p->isGalvo();
    // Needs no null check of its own: in.galvo is true only if p is set.
    in.uvSource = in.galvo && p->usesPulseWidthSource();
    in.supportsFrequency = p && p->supportsFrequencyOverride();
    in.supportsPulseWidth = p && p->supportsQPulseWidth();
    const Units &u = units();
    in.unitMode = u.mode;
    in.lengthFactor = u.lengthFactor;
    in.speedFactor = u.speedFactor;
    in.lengthAbbrev = u.lengthAbbrev;
    in.unitTexts = m_unitTexts;
    if (const AppPrefs *prefs = appState().prefs) {
        // Sends (1, 1) through the device mapping to learn the direction of each axis; a mapping
        // that negates y, for example, yields 1 and -1.
        const Point2 signs = prefs->toDeviceCoords({1.0f, 1.0f});
        in.signX = signs.x;
        in.signY = signs.y;
    }
    // Debian has no family called Arial: the dialog's own font stands in.
    const FontRegistry &fonts = fontRegistry();
    in.font = fonts.contains(QStringLiteral("Arial")) ? fonts.findFont(QStringLiteral("Arial"))
                                                      : fonts.findFont(font().family());
    return in;
}

// Drops the previous group before building the next, so a bare pointer taken from m_grid must not
// be used after this call.
void MaterialTest::generate()
{
    clearTest();
    m_grid = buildMaterialTestGrid(inputs());
    lblOutputSize->setText(m_grid.outputSize);
}

void MaterialTest::clearTest()
{
    m_grid = MaterialTestGrid();
}

bool MaterialTest::haveProtocol()
{
    if (m_protocol)
        return true;
    showAlertWarning(tr("No device selected"),
                     tr("In order to perform this operation, you need to set up and select a device."), false, false, this);
    return false;
}

// The modes used by the buttons are 1 to start, 2 to send, 3 to save and 4 to preview.
void MaterialTest::runTest(int mode)
{
    if (!haveProtocol())
        return;
    // Picks up what no slot reports, such as a moved centre, a new title or edited template
    // layers. If the build yields no group, the run ends without a message.
    generate();
    if (!m_grid.group)
        return;
    const Rect2 bounds = m_grid.group->bounds();
    JobRoadHost *host = jobRoadHost();
    // Has to live until runJob() returns, hence a local of the function and not of the block
    // below.
    RunOptionsGuard guard(host, true);
    if (host) {
        // The list only borrows the group; m_grid has to keep it until the job call is done.
        QList<Shape *> shapes{m_grid.group.get()};
        host->runJob(shapes, bounds, mode, nullptr, this);
    }
}

// A galvo gets the interactive framing, which can move the grid and ask for a start; other
// machines trace the bounding rectangle once.
void MaterialTest::frameTest()
{
    if (!haveProtocol())
        return;
    generate();
    if (!m_grid.group)
        return;
    JobRoadHost *host = jobRoadHost();
    if (!host)
        return;
    if (m_protocol->isGalvo()) {
        bool start = false;
        Point2 offset;
        const QList<Shape *> shapes{m_grid.group.get()};
        host->runAdvancedFraming(this, shapes, start, offset);
        // The shift goes into the boxes before runTest(), whose generate() then builds at the new
        // place: centre 100 with an offset of 5 runs at 105.
        if (offset.x != 0.0f || offset.y != 0.0f) {
            sbXCenter->setValue(sbXCenter->value() + offset.x);
            sbYCenter->setValue(sbYCenter->value() + offset.y);
        }
        if (start)
            runTest(1);
        return;
    }
    const Rect2 bounds = m_grid.group->bounds();
    host->frameRectangle(bounds, bounds, 0.0f, false);
}

void MaterialTest::on_pbPreview_clicked() { runTest(4); }
void MaterialTest::on_pbStart_clicked() { runTest(1); }
void MaterialTest::on_pbSendFile_clicked() { runTest(2); }
void MaterialTest::on_pbSave_clicked() { runTest(3); }
void MaterialTest::on_pbFrame_clicked() { frameTest(); }

void MaterialTest::on_pbPause_clicked()
{
    bool pausedNow = false;
    // The label changes only if the press took effect, and then names the next action: Resume
    // while paused, Pause otherwise.
    if (m_protocol && pressPauseButton(*m_protocol, pausedNow, this))
        pbPause->setText(pausedNow ? tr("Resume") : tr("Pause"));
}

void MaterialTest::on_pbStop_clicked()
{
    if (m_protocol && !m_protocol->stop())
        showStopNotConfirmedAlert(this);
}

void MaterialTest::editTemplate(CutSetting *layer, bool restricted)
{
    // The editor kind follows the dialog's own galvo flag, which stays set
    // without a machine.
    editCutSettingWithUndo(this, layer, restricted, m_galvo, m_protocol);
}

void MaterialTest::on_pbEditMat_clicked()
{
    if (m_layers.size() == 3)
        editTemplate(m_layers[MaterialCut], true);
}

void MaterialTest::on_pbEditTextMat_clicked()
{
    if (m_layers.size() != 3)
        return;
    editTemplate(m_layers[TextCut], false);
    // The editor can switch the layer's output, so the box is brought in line with it. A
    // difference runs the box's slot and with it a rebuild; other edits enter the grid at the next
    // generate().
    if (cbEnableText->isChecked() != m_layers[TextCut]->doOutput)
        cbEnableText->setChecked(m_layers[TextCut]->doOutput);
}

void MaterialTest::on_pbEditBorderMat_clicked()
{
    if (m_layers.size() != 3)
        return;
    CutSetting *border = m_layers[BorderCut];
    // The border always stays a Cut layer.
    if (border->subLayerCount() > 0)
        border->subLayer(0).type = CutType_Line;
    // The type is set on both sides of this call: before, so that the editor opens on a line
    // layer, and after, since the editor may have changed it.
    editTemplate(border, false);
    if (border->subLayerCount() > 0)
        border->subLayer(0).type = CutType_Line;
    if (cbEnableBorder->isChecked() != border->doOutput)
        cbEnableBorder->setChecked(border->doOutput);
}

// Writes straight into the caller's template layer without an undo step, so the choice outlasts
// the dialog.
void MaterialTest::on_cbEnableText_stateChanged(int state)
{
    if (m_layers.size() == 3)
        m_layers[TextCut]->doOutput = state != Qt::Unchecked;
    rebuildUnlessLoading();
}

void MaterialTest::on_cbEnableBorder_stateChanged(int state)
{
    if (m_layers.size() == 3)
        m_layers[BorderCut]->doOutput = state != Qt::Unchecked;
    rebuildUnlessLoading();
}
