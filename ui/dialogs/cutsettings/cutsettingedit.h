/*
 * Declares two dialogs that deliberately use the same names for their shared members, so that one
 * set of function templates can drive either of them. A set-up call hands over the layers and the
 * protocol; LoadSettings then fills the widgets from workingCopy for the sub-layer in
 * currentSubLayer, and accepting the button box calls SaveSettings. Filling widgets sets off their
 * change slots, so updating is raised for most of a load and a nested LoadSettings returns at
 * once. What the protocol and its device can do decides which controls are shown or enabled.
 */
#pragma once

// The layer editor, for laser cutters and engravers (CutSettingEdit) and for
// galvo markers (CutSettingEditGalvo). Both edit copies of the layers they are
// given; the opener reads the copies back after an accepted exec and applies
// the differences itself. Only the tab controls act on the document while the
// dialog is open.

#include "model/layers/cutsetting.h"

#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>

class Protocol;
class QKeyEvent;
class QShowEvent;

namespace Ui {
// Declared ahead so that the generated form headers are needed only by the sources that touch the
// widgets.
class CutSettingEdit;
class CutSettingEditGalvo;
} // namespace Ui

// The data members are public because the templates in the cutsettings code take the dialog by
// reference and read and write them directly. Renaming one here means renaming it in the galvo
// class too.
class CutSettingEdit : public QDialog
{
    Q_OBJECT
public:
    explicit CutSettingEdit(QWidget *parent = nullptr);
    ~CutSettingEdit() override;

    // The document's layers in palette order, the row shown first and the
    // active protocol (or none).
    void SetCutSettingList(const QList<CutSetting *> &layers, int index, Protocol *protocol);
    // One record outside the document; the palette is hidden.
    void SetCutSetting(CutSetting *setting, Protocol *protocol);
    void SelectLayer(const CutSetting &layer);
    void FillPalette();
    // Fills the widgets from workingCopy. It is not purely a read: it settles currentSubLayer from
    // the tab strip and replaces tab values that cannot work inside workingCopy itself.
    void LoadSettings();
    void SaveSettings();
    void UpdateTabPreview();
    // A load enables the group at its start and, for a linked layer, disables it again near its
    // end.
    void SetLayerControlsEnabled(bool enabled);
    // A load passes -1 and then takes the sub-layer to show from whichever tab is current
    // afterwards.
    void RebuildSubLayerTabs(int select);
    void UpdateTypePane();
    void updateDitherPreview();
    void updateOverscanLabel();

    // QDialog's accept and reject both end in done, so this one override sees every ordinary way
    // of closing and can hold the dialog open.
    void done(int result) override;

    // Hides the output switch and the three default buttons. It is read during LoadSettings, so a
    // change shows only after the next load.
    bool hideLayerButtons = false;
    // Owned: allocated in the constructor and deleted in the destructor.
    Ui::CutSettingEdit *form = nullptr;
    QList<CutSetting> layerCopies;
    // Plain pointers; destroying the list or the dialog deletes none of the layers.
    QList<CutSetting *> layerTargets;
    int currentLayer = 0;
    // True while LoadSettings is filling widgets. LoadSettings tests it on entry, which stops a
    // slot fired by the filling from starting a second load inside the first.
    bool updating = false;
    // The user last typed the lines per inch, which the interval box shows
    // only to its decimals: the store takes the interval from it.
    bool linesPerInchTyped = false;
    // The one record the widgets show. Edits to it, such as clearing its link, become visible by
    // calling LoadSettings again.
    CutSetting workingCopy;
    // May be null. Loads test for that each time, and the outcome differs by feature: without a
    // protocol the PPI controls stay, while the U axis controls are hidden.
    Protocol *protocol = nullptr;
    QPixmap previewPixmap;
    QImage previewImage;
    QList<QWidget *> layerControls;
    // When set, a load shows no library link, and so never locks the controls for one.
    bool singleSetting = false;
    bool switchingSubLayer = false;
    // An index into workingCopy's sub-layers. It falls back to 0 when the current tab has no
    // matching sub-layer.
    int currentSubLayer = 0;
    bool ignoreTabChange = false;
    QIcon iconCut;
    QIcon iconFill;
    QIcon iconOffsetFill;
    QString tipIndependent;
    QString tipMergeGroups;
    QString tipMergeAll;
    bool paneSizesMeasured = false;
    int paneHeightLine = 0;
    int paneHeightFill = 0;
    int paneHeightImage = 0;
    float fontHeightFactor = 6.0f;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

public slots:
    // Slots named on_, object, signal are connected by name when the form is set up. Renaming a
    // widget or changing an argument type breaks the connection without a compile error.
    void on_buttonBox_accepted();
    void on_pbUnlink_clicked();
    void on_lwPalette_currentRowChanged(int row);
    void UpdateTabsUI();
    void TabsTypeChanged();
    void TabGenChanged(bool enabled, bool manual, bool fromTool);
    void TabGenChanged(bool enabled, bool manual);
    void TabsUpdateLimits();
    void on_rbTabsAuto_clicked(bool checked);
    void on_rbTabsManual_clicked(bool checked);
    void on_rbTabUseSpacing_clicked();
    void on_rbTabUseCount_clicked();
    void on_sbTabSize_valueChanged(double value);
    void on_sbTabSpacing_valueChanged(double value);
    void on_sbTabCount_valueChanged(int value);
    void on_sbTabCountMax_valueChanged(int value);
    void on_cbSkipInner_clicked(bool checked);
    void on_pbClearAllTabs_clicked();
    void on_grp_Tabs_clicked(bool checked);
    bool ClearTabs();
    void on_cbTabsLimitMax_clicked(bool checked);
    // Connected explicitly in the constructor, since its name holds no object name.
    void on_tabMoved(int from, int to);
    void on_cbCutMode_currentIndexChanged(int mode);
    void on_tabCuts_currentChanged(int index);
    void on_btnAddSubLayer_clicked();
    void on_btnRemoveSubLayer_clicked();
    void on_btnCloneSubLayer_clicked();
    void on_txtSubLayerName_textChanged(const QString &text);
    void on_cbSubOutput_toggled(bool on);
    void on_pbResetToDefault_clicked();
    void on_pbMakeDefault_clicked();
    void on_pbMakeDefaultForAll_clicked();
    // A load calls this with image true for image sub-layers, and with offsetFill telling the two
    // fill types apart. It does not call it for cut lines.
    void UpdateScanPattern(bool image, bool offsetFill);
    void on_cbImgBiDir_clicked();
    void on_sbImgAngle_valueChanged(int angle);
    void on_sbAngle_valueChanged(int angle);
    void on_cbBiDirectional_clicked();
    void on_cbCrossHatch_clicked();
    void on_cbImgMode_currentIndexChanged(int mode);
    void on_sbHalftoneCells_valueChanged(double cells);
    void on_sbHalftoneAngle_valueChanged(double angle);
    void on_cbOverscan_clicked(bool checked);
    void on_cbOverscan_Image_clicked(bool checked);
    void on_sbOverscan_valueChanged(double percent);
    void on_sbOverscan_Image_valueChanged(double percent);
    void on_sbSpeed_valueChanged(double speed);
    void on_cbCutThroughStart_clicked(bool checked);
    void on_cbCutThroughEnd_clicked(bool checked);
    // Setting a check box from code does not emit clicked, so a load that wants the effect of such
    // a slot calls it itself with the stored value.
    void on_cbPassThrough_clicked(bool checked);
    void on_cbPerforationMode_clicked(bool checked);
    void on_cbFloodFill_stateChanged(int state);
    void on_sbImgDPI_valueChanged(int dpi);
    void on_sbImgInterval_valueChanged(double interval);
    void on_sbMaxPower_editingFinished();
    void on_sbMinPower_editingFinished();
    void on_sbMaxPower_L2_editingFinished();
    void on_sbMinPower_L2_editingFinished();
    void on_sbKerf_valueChanged(double kerf);
    void on_sbZOffset_valueChanged(double value);
    void on_sbZOffset_Scan_valueChanged(double value);
    void on_sbZOffset_Img_valueChanged(double value);
    void on_cbDotMode_clicked(bool checked);
    void on_cbAirAssistPowerOverride_stateChanged(int state);
    void on_cbAirAssist_stateChanged(int state);
    void on_sbLinesPerInch_valueChanged(double linesPerInch);
    void on_sbInterval_valueChanged(double interval);
    void on_cbLeadIn_clicked();
    void on_cbLeadOut_clicked();
    void on_sbZPassStep_valueChanged(double value);
    void on_sbZPassStep_Scan_valueChanged(double value);
    void on_sbRampLength_valueChanged(double length);
    void on_cbDefaultSpeed_stateChanged(int state);
    void on_cbDefaultPower_stateChanged(int state);
    void on_cbDefaultPower_L2_stateChanged(int state);
    void on_cbOverrideFrequency_stateChanged(int state);
    void on_cbOverrideFrequency_Scan_stateChanged(int state);
    void on_cbOverrideFrequency_Img_stateChanged(int state);
    void on_cbDotSizeCorrection_Img_stateChanged(int state);
    // The two laser switches are loaded separately and may both be on, unless the device setting
    // Laser2_OnlyOneAtOnce forbids it.
    void on_rbLaser1_stateChanged(int state);
    void on_rbLaser2_stateChanged(int state);
};

// Works like the laser editor and must keep the member names the shared templates use. It adds a
// timing page and a clean-up pass. It has no done override, so accepting it asks no DPI question.
class CutSettingEditGalvo : public QDialog
{
    Q_OBJECT
public:
    explicit CutSettingEditGalvo(QWidget *parent = nullptr);
    ~CutSettingEditGalvo() override;

    void SetCutSettingList(const QList<CutSetting *> &layers, int index, Protocol *protocol);
    void SetCutSetting(CutSetting *setting, Protocol *protocol);
    void SelectLayer(const CutSetting &layer);
    void FillPalette();
    void LoadSettings();
    void SaveSettings();
    void UpdateTabPreview();
    void SetLayerControlsEnabled(bool enabled);
    void RebuildSubLayerTabs(int select);
    void UpdateTypePane();
    void updateDitherPreview();
    // The last widget update of a load, made while updating is still set.
    void updateCleanupPass();
    // A load calls this directly after setting the override box with its signals blocked.
    void applyTimingOverride();

    bool hideLayerButtons = false;
    Ui::CutSettingEditGalvo *form = nullptr;
    QList<CutSetting> layerCopies;
    QList<CutSetting *> layerTargets;
    int currentLayer = 0;
    bool updating = false;
    // The user last typed the lines per inch, which the interval box shows
    // only to its decimals: the store takes the interval from it.
    bool linesPerInchTyped = false;
    CutSetting workingCopy;
    Protocol *protocol = nullptr;
    QPixmap previewPixmap;
    QImage previewImage;
    // Holds fewer widgets than the laser editor's list, but serves the same lock.
    QList<QWidget *> layerControls;
    bool singleSetting = false;
    bool switchingSubLayer = false;
    bool storeTimingFirst = false;
    int currentSubLayer = 0;
    bool ignoreTabChange = false;
    QIcon iconCut;
    QIcon iconFill;
    QIcon iconOffsetFill;
    QIcon iconImage;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

public slots:
    void on_buttonBox_accepted();
    void on_pbUnlink_clicked();
    void on_lwPalette_currentRowChanged(int row);
    void UpdateTabsUI();
    void TabsTypeChanged();
    void TabGenChanged(bool enabled, bool manual, bool fromTool);
    void TabGenChanged(bool enabled, bool manual);
    void TabsUpdateLimits();
    void on_rbTabsAuto_clicked(bool checked);
    void on_rbTabsManual_clicked(bool checked);
    void on_rbTabUseSpacing_clicked();
    void on_rbTabUseCount_clicked();
    void on_sbTabSize_valueChanged(double value);
    void on_sbTabSpacing_valueChanged(double value);
    void on_sbTabCount_valueChanged(int value);
    void on_sbTabCountMax_valueChanged(int value);
    void on_cbSkipInner_clicked(bool checked);
    void on_pbClearAllTabs_clicked();
    void on_grp_Tabs_clicked(bool checked);
    bool ClearTabs();
    void on_cbTabsLimitMax_clicked(bool checked);
    void on_tabMoved(int from, int to);
    void on_cbCutMode_currentIndexChanged(int mode);
    void on_tabCuts_currentChanged(int index);
    void on_btnAddSubLayer_clicked();
    void on_btnRemoveSubLayer_clicked();
    void on_btnCloneSubLayer_clicked();
    void on_txtSubLayerName_textChanged(const QString &text);
    void on_cbSubOutput_toggled(bool on);
    void on_pbResetToDefault_clicked();
    void on_pbMakeDefault_clicked();
    void on_pbMakeDefaultForAll_clicked();
    void UpdateScanPattern(bool image, bool offsetFill);
    void on_cbImgBiDir_clicked();
    void on_sbImgAngle_valueChanged(int angle);
    void on_sbAngle_valueChanged(int angle);
    void on_cbBiDirectional_clicked();
    void on_cbCrossHatch_clicked();
    void on_cbImgMode_currentIndexChanged(int mode);
    void on_sbHalftoneCells_valueChanged(double cells);
    void on_sbHalftoneAngle_valueChanged(double angle);
    void on_cbEnableCleanUpPass_clicked();
    void on_cbPassThrough_clicked(bool checked);
    void on_cbPerforationMode_clicked(bool checked);
    void on_cbFloodFill_stateChanged(int state);
    void on_sbImgDPI_valueChanged(int dpi);
    void on_sbImgInterval_valueChanged(double interval);
    void on_sbMaxPower_editingFinished();
    void on_sbMinPower_editingFinished();
    void on_sbKerf_valueChanged(double kerf);
    void UpdateKerfLabel(float kerf);
    void on_sbLinesPerInch_valueChanged(double linesPerInch);
    void on_sbInterval_valueChanged(double interval);
    void on_sbRampLength_valueChanged(double length);
    void on_cbWobble_stateChanged(int state);
    void on_cbWobble_Scan_stateChanged(int state);
    void on_pbEditTiming_clicked();
    void on_cbOverrideTiming_stateChanged(int state);
};
