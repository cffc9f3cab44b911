#pragma once

// The "Material Test Generator": a grid of squares in which one cut
// parameter changes from row to row and another from column to column,
// built anew at every change and before every run, previewed, framed,
// started, sent or saved through the main window's job road, with the three
// template layers the window keeps for it edited with undo. Made and run by
// the window's Material Test command through the dialog factory; the test
// design never enters the document.

#include "app/core/jsonfile.h"
#include "ui/dialogs/testpatterns/materialtestgrid.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QVariantMap>

#include <array>
#include <utility>

class CanvasHost;
class CutSetting;
class Protocol;
class QComboBox;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

class MaterialTest : public QDialog
{
    Q_OBJECT
public:
    // layers: MaterialCut, TextCut and BorderCut, the window's for the whole
    // run; host answers the Start-from mode (none: Absolute Coords).
    MaterialTest(QWidget *parent, Protocol *protocol, const QList<CutSetting *> &layers,
                 CanvasHost *host = nullptr);
    ~MaterialTest() override;

    Protocol *protocol() const { return m_protocol; }
    const QList<CutSetting *> &layers() const { return m_layers; }
    bool isGalvo() const { return m_galvo; }

    // The current item's parameter id, not its position.
    static int paramId(const QComboBox *box);
    static void removeParamItem(QComboBox *box, int param);

    // Builds the test anew from the current settings.
    void generate();
    void clearTest();
    // The last build: the group the job road gets and the generated layers.
    const MaterialTestGrid &grid() const { return m_grid; }

    void runTest(int mode);
    void frameTest();
    void editTemplate(CutSetting *layer, bool restricted);

    // Presets: the built-in ones (read-only) and the user's, in one file of
    // the presets folder.
    static QString userPresetsPath();
    void loadPresets();
    void fillPresetCombo();
    void applyPreset();
    void savePreset();
    void deletePreset();
    void exportPresets();
    void importPresets();
    // False when the file could not be written (the user has been told).
    bool saveUserPresets();
    const QVariantMap &builtInPresets() const { return m_builtInPresets; }
    const QVariantMap &userPresets() const { return m_userPresets; }

    QComboBox *cmbPreset = nullptr;
    QToolButton *pbSavePreset = nullptr;
    QToolButton *pbDeletePreset = nullptr;
    QToolButton *pbExport = nullptr;
    QToolButton *pbImport = nullptr;
    QLineEdit *leTitle = nullptr;
    QSpinBox *sbYCount = nullptr;
    QSpinBox *sbXCount = nullptr;
    QComboBox *cbYParam = nullptr;
    QComboBox *cbXParam = nullptr;
    QDoubleSpinBox *sbYMin = nullptr;
    QDoubleSpinBox *sbXMin = nullptr;
    QDoubleSpinBox *sbYMax = nullptr;
    QDoubleSpinBox *sbXMax = nullptr;
    QDoubleSpinBox *sbYSize = nullptr;
    QDoubleSpinBox *sbXSize = nullptr;
    QDoubleSpinBox *sbYCenter = nullptr;
    QDoubleSpinBox *sbXCenter = nullptr;
    QLabel *lblYCenter = nullptr;
    QLabel *lblXCenter = nullptr;
    QLabel *lblSupportHeight = nullptr;
    QLabel *lblMaterialHeight = nullptr;
    QDoubleSpinBox *sbSupportHeight = nullptr;
    QDoubleSpinBox *sbMaterialHeight = nullptr;
    QLabel *lblOutputSize = nullptr;
    QPushButton *pbEditMat = nullptr;
    QPushButton *pbEditTextMat = nullptr;
    QPushButton *pbEditBorderMat = nullptr;
    QCheckBox *cbEnableText = nullptr;
    QCheckBox *cbEnableBorder = nullptr;
    QPushButton *pbPreview = nullptr;
    QPushButton *pbFrame = nullptr;
    QPushButton *pbStart = nullptr;
    QPushButton *pbPause = nullptr;
    QPushButton *pbStop = nullptr;
    QPushButton *pbSave = nullptr;
    QPushButton *pbSendFile = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    // Field id (MaterialTestField) -> the Y and the X widget.
    QMap<int, std::pair<QWidget *, QWidget *>> fields;

public slots:
    void on_cbYParam_currentIndexChanged(int index);
    void on_cbXParam_currentIndexChanged(int index);
    void on_sbYSize_valueChanged(double);
    void on_sbXSize_valueChanged(double);
    void on_sbYCount_valueChanged(int);
    void on_sbXCount_valueChanged(int);
    void on_sbYMin_valueChanged(double);
    void on_sbYMax_valueChanged(double);
    void on_sbXMin_valueChanged(double);
    void on_sbXMax_valueChanged(double);
    void on_sbSupportHeight_valueChanged(double value);
    void on_sbMaterialHeight_valueChanged(double value);
    void on_pbPreview_clicked();
    void on_pbStart_clicked();
    void on_pbSendFile_clicked();
    void on_pbSave_clicked();
    void on_pbFrame_clicked();
    void on_pbPause_clicked();
    void on_pbStop_clicked();
    void on_pbEditMat_clicked();
    void on_pbEditTextMat_clicked();
    void on_pbEditBorderMat_clicked();
    void on_cbEnableText_stateChanged(int state);
    void on_cbEnableBorder_stateChanged(int state);
    void on_cmbPreset_activated(int index);
    void on_pbSavePreset_clicked();
    void on_pbDeletePreset_clicked();
    void on_pbExport_clicked();
    void on_pbImport_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void chooseParam(bool xAxis);
    void rebuildUnlessLoading();
    // Without a machine nothing can run: the job road's own warning.
    bool haveProtocol();
    MaterialTestGridInputs inputs() const;
    // The preset the list shows: its store entry, name and kind.
    bool currentPreset(QVariantMap &preset, QString *name = nullptr, bool *builtIn = nullptr) const;

    Protocol *m_protocol = nullptr; // not owned
    CanvasHost *m_host = nullptr;   // not owned
    QList<CutSetting *> m_layers;   // the window's
    bool m_galvo = true;
    JsonFile m_userPresetFile;
    QVariantMap m_userPresets;
    JsonFile m_builtInPresetFile;
    QVariantMap m_builtInPresets;
    // A user file there that is no preset file: moved aside before the
    // first save writes over it.
    bool m_userFileUnreadable = false;
    // The last write failed: the store in memory is newer than the file.
    bool m_presetsUnsaved = false;
    bool m_firstShow = true;
    bool m_loading = true;
    std::array<QString, 6> m_unitTexts;
    MaterialTestGrid m_grid;
};
