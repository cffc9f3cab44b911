#pragma once

// The quick settings box under the layer list, for the most used values of
// one sub-layer of the selected layer without opening the settings editor.

#include <QIcon>
#include <QObject>

class CutSetting;
class LayerListPanel;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QNumEntry;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QWidget;

// Besides the values it holds the sub-layer tabs, and the material and support
// height entries beside them. Every edit becomes one undo command on the
// sub-layer shown; the commands' change events make the main window redraw
// the box. The widgets are the main window's form's, found by their names.
// The shown sub-layer tab, the tab-move flag and the filling guard are the
// layer list's (it resets and reads them); the box works on them there.
class LaserDevice;

class QuickLayerSettings : public QObject
{
    Q_OBJECT
public:
    // The panel and the form must outlive the box.
    QuickLayerSettings(LayerListPanel *panel, QWidget *form, QObject *parent = nullptr);
    ~QuickLayerSettings() override;

    void RedrawQuickCutSettings();
    void ReloadQuickCutTabs(CutSetting *layer);
    // The Air column and the entries' ranges for the current kind of device,
    // from the layer box table.
    void updateDeviceLayerControls();
    // A galvo's frequency entry: the device's Min and Max Freq within its row.
    void setFrequencyRange(const LaserDevice *device);
    // A galvo's pulse width entry; a fine source takes 0.05 ns steps.
    void setPulseWidthRange(bool fine);

    // The sub-layer the entries edit: currentSubLayerTab clamped to the
    // layer's sub-layers (the list may have shrunk since the tab was chosen).
    int editedSubLayer(const CutSetting *layer);

    LayerListPanel *const panel;
    bool quickTabRedraw = false;
    bool intervalCommitting = false;
    bool updatingMainControls = false;
    bool nonGalvoDevice = true;
    QIcon subLayerIcons[3]; // line, fill, offset fill

    QGroupBox *gbCutInfoBox = nullptr;
    QStackedWidget *stackCutInfo = nullptr;
    QWidget *pgLinkedLayerDetails = nullptr;
    QLabel *lblLinkPath = nullptr;
    QPushButton *pbUnlinkLayer = nullptr;
    QTabBar *tabCuts = nullptr;
    QLabel *lblCutColor = nullptr;
    QDoubleSpinBox *sbMinPower = nullptr;
    QLabel *lblMinPower = nullptr;
    QDoubleSpinBox *sbMaxPower = nullptr;
    QDoubleSpinBox *sbSpeed = nullptr;
    QSpinBox *sbNumberOfPasses = nullptr;
    QNumEntry *sbInterval = nullptr;
    QLabel *lblInterval = nullptr;
    QDoubleSpinBox *sbFrequency = nullptr;
    QDoubleSpinBox *sbQPulseWidth = nullptr;
    QCheckBox *cbLaserEnabled = nullptr;
    QRadioButton *rbLaser1 = nullptr;
    QRadioButton *rbLaser2 = nullptr;
    QDoubleSpinBox *sbMaterialHeight = nullptr;
    QDoubleSpinBox *sbSupportHeight = nullptr;

public slots:
    void on_pbUnlinkLayer_clicked();
    void on_tabCuts_currentChanged(int index);
    void on_quickCutTabMoved(int from, int to);
    void on_sbMinPower_valueChanged(double value);
    void on_sbMinPower_editingFinished();
    void on_sbMaxPower_valueChanged(double value);
    void on_sbMaxPower_editingFinished();
    void on_sbSpeed_valueChanged(double value);
    void on_sbSpeed_editingFinished();
    void on_sbNumberOfPasses_editingFinished();
    void on_sbFrequency_editingFinished();
    void on_sbQPulseWidth_editingFinished();
    void on_sbInterval_editingFinished();
    void on_cbLaserEnabled_stateChanged(int state);
    void on_rbLaser1_clicked(bool checked);
    void on_rbLaser2_clicked(bool checked);
    void on_sbMaterialHeight_editingFinished();
    void on_sbSupportHeight_editingFinished();

private:
    void bindForm(const QWidget *form);
    // The layer an entry edits, or null while the program fills the entries
    // or no layer is selected.
    CutSetting *editableLayer();
    void pushFloat(CutSetting *layer, int property, float value);
    void showLaserValues(bool enabled, float minPower, float maxPower);
    void showPowers(float minPower, float maxPower);
    static QString tabText(const CutSetting &layer, int subLayer);
    CutSetting *selectedLayer() const;
    int &currentSubLayerTab();
    bool &quickTabMoved();
    bool &updatingQuickSettings();

    // What a box shows for a stored value it cannot show as it stands (past
    // its range on this machine, or finer than its decimals): while the box
    // still shows that, Return, leaving it or its value signal store
    // nothing, so only a value the user changed is written.
    struct ShownValue
    {
        bool held = false;
        double shown = 0.0;
        bool untouched(double value) const;
    };
    ShownValue m_speed, m_passes, m_interval, m_frequency, m_pulseWidth, m_minPower, m_maxPower;
};
