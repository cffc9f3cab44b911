// The galvo editor's construction, its set-up calls and F1.

#include "ui/dialogs/cutsettings/cutsettingedit.h"

#include "ui/dialogs/cutsettings/cutsettingfields.h"
#include "ui/dialogs/cutsettings/cutsettingshared.h"
#include "ui_cutsettingeditgalvo.h"

#include "model/document/appprefs.h"
#include "model/layers/cutsetting_fields.h"
#include "ui/help/core_docs.h"

#include <QKeyEvent>

using cutsettings::beginnerMode;

// Follows the laser editor's order: form, lock list, icons, combo rows, ranges, size. The image
// mode combo loses a row before its tips are set, so the loop below works on the final rows.
CutSettingEditGalvo::CutSettingEditGalvo(QWidget *parent) : QDialog(parent), form(new Ui::CutSettingEditGalvo)
{
    form->setupUi(this);
    if (beginnerMode())
        setWindowTitle(QStringLiteral("%1 (%2)").arg(windowTitle(), tr("Beginner Mode")));
    layerControls = {form->swTypePane,       form->sbSpeed,          form->sbMaxPower,
                     form->sbMinPower,       form->cbCutMode,        form->sbFrequency,
                     form->sbQPulseWidth,    form->pbEditTiming,     form->tabCuts,
                     form->btnAddSubLayer,   form->btnCloneSubLayer, form->btnRemoveSubLayer,
                     form->lblSubLayerName,  form->txtSubLayerName,  form->cbSubOutput};
    iconCut = QIcon(QStringLiteral(":/res/icons/type_cut.png"));
    iconFill = QIcon(QStringLiteral(":/res/icons/type_fill.png"));
    iconOffsetFill = QIcon(QStringLiteral(":/res/icons/type_offset_fill.png"));
    iconImage = QIcon(QStringLiteral(":/res/icons/type_image.png"));
    connect(form->tabCuts, &QTabBar::tabMoved, this, &CutSettingEditGalvo::on_tabMoved);
    // Dot mode is not offered here; layers that arrive with it keep it.
    form->cbImgMode->removeItem(11);
    // Rows 0 to 10 keep their numbers after the removal, so row and mode number still agree for
    // them.
    for (int i = 0; i < form->cbImgMode->count(); ++i)
        form->cbImgMode->setItemData(i, imageModeTooltip(i), Qt::ToolTipRole);
    // Every box takes its range from the table a layer file is held to.
    cutsettings::applyBoxRanges(CutEditor_Galvo, this);
    // LoadSettings leaves the pane alone while pgTiming is the current page, so the dialog must
    // not depend on whichever page the form file was last saved with.
    form->swTypePane->setCurrentIndex(0);
    // Taken after the ranges are set, and fixed as the minimum so that the user cannot shrink the
    // dialog below the height its contents asked for here.
    setMinimumHeight(minimumSizeHint().height());
    adjustSize();
}

CutSettingEditGalvo::~CutSettingEditGalvo()
{
    delete form;
}

void CutSettingEditGalvo::SetCutSettingList(const QList<CutSetting *> &layers, int index, Protocol *proto)
{
    cutsettings::setCutSettingList(*this, layers, index, proto);
}

void CutSettingEditGalvo::SetCutSetting(CutSetting *setting, Protocol *proto)
{
    cutsettings::setCutSetting(*this, setting, proto);
}

void CutSettingEditGalvo::SelectLayer(const CutSetting &layer)
{
    cutsettings::selectLayer(*this, layer);
}

void CutSettingEditGalvo::FillPalette()
{
    cutsettings::fillPalette(*this);
}

void CutSettingEditGalvo::on_lwPalette_currentRowChanged(int row)
{
    cutsettings::paletteRowChanged(*this, row);
}

void CutSettingEditGalvo::keyPressEvent(QKeyEvent *event)
{
    // Opens a topic of its own, separate from the laser editor's. The key is used up whether or
    // not help is available.
    if (event->key() == Qt::Key_F1) {
        if (Core_Docs *docs = coreDocs())
            docs->openTopic(QStringLiteral("CutSettingsGalvo"));
        return;
    }
    QDialog::keyPressEvent(event);
}

void CutSettingEditGalvo::on_buttonBox_accepted()
{
    // Nothing in this class stands between accepting and closing, so saving is the only step of
    // its own that it adds to OK.
    SaveSettings();
}

void CutSettingEditGalvo::SetLayerControlsEnabled(bool enabled)
{
    for (QWidget *w : std::as_const(layerControls))
        w->setEnabled(enabled);
    // The group box is made uncheckable rather than disabled, so its title check box disappears on
    // a locked layer. As in the laser editor, turning it back on leaves the group checked until a
    // load corrects it.
    form->grp_Tabs->setCheckable(enabled);
}
