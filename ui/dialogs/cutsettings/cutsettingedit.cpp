// The laser editor's construction, its set-up calls, F1 and the DPI sanity
// check on OK.

#include "ui/dialogs/cutsettings/cutsettingedit.h"

#include "ui/dialogs/cutsettings/cutsettingfields.h"
#include "ui/dialogs/cutsettings/cutsettingshared.h"
#include "ui_cutsettingedit.h"

#include "model/document/appprefs.h"
#include "ui/alerts/alertbox.h"
#include "ui/help/core_docs.h"

#include <QKeyEvent>

using cutsettings::beginnerMode;

// setupUi comes first because later lines reach widgets it creates. The rest is work done once per
// dialog: tips, the lock list, icons and the starting ranges. Layer values come later, through the
// set-up calls and LoadSettings.
CutSettingEdit::CutSettingEdit(QWidget *parent) : QDialog(parent), form(new Ui::CutSettingEdit)
{
    form->setupUi(this);
    if (beginnerMode())
        setWindowTitle(QStringLiteral("%1 (%2)").arg(windowTitle(), tr("Beginner Mode")));
    tipIndependent = form->rbIndependent->toolTip();
    tipMergeGroups = form->rbMergeGroups->toolTip();
    tipMergeAll = form->rbMergeAll->toolTip();
    // SetLayerControlsEnabled switches these as one group, which is how a layer that follows a
    // library entry is locked. Disabling a container such as swTypePane also disables the widgets
    // inside it, so those need no entry of their own.
    layerControls = {form->swTypePane,        form->rbLaser1,         form->rbLaser2,
                     form->sbSpeed,           form->cbDefaultSpeed,   form->sbMaxPower,
                     form->sbMaxPower_L2,     form->cbAirAssist,      form->cbAutoAirAssist,
                     form->sbMinPower,        form->sbMinPower_L2,    form->cbAirAssistPowerOverride,
                     form->swPowerMode,       form->cbCutMode,        form->sbAirAssistPower,
                     form->tabCuts,           form->btnAddSubLayer,   form->btnCloneSubLayer,
                     form->btnRemoveSubLayer, form->lblSubLayerName,  form->txtSubLayerName,
                     form->cbSubOutput,       form->sbPulseFrequency, form->sbQPulseWidth};
    iconCut = QIcon(QStringLiteral(":/res/icons/type_cut.png"));
    iconFill = QIcon(QStringLiteral(":/res/icons/type_fill.png"));
    iconOffsetFill = QIcon(QStringLiteral(":/res/icons/type_offset_fill.png"));
    // Connected by hand: connecting by name needs both an object and a signal in the slot's name,
    // and on_tabMoved names no object.
    connect(form->tabCuts, &QTabBar::tabMoved, this, &CutSettingEdit::on_tabMoved);
    // The row number doubles as the mode number, here and in showImage, so the combo's rows must
    // stay in mode order.
    for (int i = 0; i < form->cbImgMode->count(); ++i)
        form->cbImgMode->setItemData(i, imageModeTooltip(i), Qt::ToolTipRole);
    // Every box takes its range from the table a layer file is held to.
    cutsettings::applyBoxRanges(CutEditor_Laser, this);
    // Last, because a spin box's preferred width depends on its range.
    adjustSize();
}

CutSettingEdit::~CutSettingEdit()
{
    // The Ui class is a plain holder and not a QObject, so the dialog's parent-child clean-up does
    // not free it. The widgets it points to belong to the dialog.
    delete form;
}

void CutSettingEdit::SetCutSettingList(const QList<CutSetting *> &layers, int index, Protocol *proto)
{
    cutsettings::setCutSettingList(*this, layers, index, proto);
}

void CutSettingEdit::SetCutSetting(CutSetting *setting, Protocol *proto)
{
    cutsettings::setCutSetting(*this, setting, proto);
}

void CutSettingEdit::SelectLayer(const CutSetting &layer)
{
    cutsettings::selectLayer(*this, layer);
}

void CutSettingEdit::FillPalette()
{
    cutsettings::fillPalette(*this);
}

void CutSettingEdit::on_lwPalette_currentRowChanged(int row)
{
    cutsettings::paletteRowChanged(*this, row);
}

void CutSettingEdit::keyPressEvent(QKeyEvent *event)
{
    // F1 is used up here even when there is no help object to open; other keys, Escape and Enter
    // among them, go on to QDialog.
    if (event->key() == Qt::Key_F1) {
        if (Core_Docs *docs = coreDocs())
            docs->openTopic(QStringLiteral("CutSettings"));
        return;
    }
    QDialog::keyPressEvent(event);
}

// Few lasers resolve more than this; a typing slip of one digit would
// otherwise run an engraving for hours.
void CutSettingEdit::done(int result)
{
    // Only an accepted close is questioned; a cancel has to get through whatever the DPI. The
    // count is tested before subLayer(0) is asked for, so a layer without sub-layers closes too.
    if (result != QDialog::Accepted || workingCopy.subLayerCount() == 0 || workingCopy.subLayer(0).type != 4) {
        QDialog::done(result);
        return;
    }
    // Read from the boxes rather than from workingCopy, so the check sees the values on screen
    // whether or not SaveSettings has run.
    const float dpi = float(form->sbImgDPI->value());
    const int mode = form->cbImgMode->currentIndex();
    int limit = 600;
    // 800 DPI in mode 6 passes against 1000, but brings up the question in mode 3 or in Beginner
    // Mode, where the limit stays 600. A value equal to the limit passes.
    if (!beginnerMode() && (mode == 0 || mode == 6 || mode == 7))
        limit = 1000;
    if (dpi <= float(limit)) {
        QDialog::done(result);
        return;
    }
    // When the answer is no, nothing calls QDialog::done, so the dialog stays open with its
    // entries in place.
    if (showAlertWarning(tr("Setting sanity check"),
                         tr("Your DPI setting is over %1, and very few lasers are physically capable of this.\n500 "
                            "DPI is the highest most CO2 lasers are able to achieve without customized lenses.\nDid "
                            "you intend to set it this high?")
                             .arg(limit),
                         true, false, this))
        QDialog::done(QDialog::Accepted);
}

void CutSettingEdit::on_buttonBox_accepted()
{
    SaveSettings();
}

void CutSettingEdit::SetLayerControlsEnabled(bool enabled)
{
    for (QWidget *w : std::as_const(layerControls))
        w->setEnabled(enabled);
    // Making a group box checkable also checks it, so LoadSettings has to set the real state of
    // grp_Tabs after this call.
    form->grp_Tabs->setCheckable(enabled);
}
