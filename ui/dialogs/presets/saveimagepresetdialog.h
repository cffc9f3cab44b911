#pragma once

// Asks for the name of a user image preset and the fields it holds. Names of
// built-in presets are refused, overwriting a user preset is warned of, and
// at least one field must be ticked. Also the numbering of the image preset
// fields, whose keys are the preset file's.

#include <QDialog>
#include <QList>
#include <QMap>
#include <QStringList>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

class SaveImagePresetDialog : public QDialog
{
    Q_OBJECT
public:
    enum ImagePresetField {
        ImgMode = 0,
        Negative = 1,
        HalftoneCells = 2,
        HalftoneAngle = 3,
        ImgInterval = 4,
        Contrast = 5,
        EnhanceRadius = 6,
        Brightness = 7,
        EnhanceAmount = 8,
        Gamma = 9,
    };
    Q_ENUM(ImagePresetField)

    explicit SaveImagePresetDialog(QWidget *parent = nullptr);
    ~SaveImagePresetDialog() override;

    // Fills the form: the proposed name (kept when empty), the proposed
    // fields ticked, and the names a new preset is checked against.
    void setup(const QString &proposedName, const QList<int> &proposedFields, const QStringList &builtInNames,
               const QStringList &userNames);
    void clear();
    // Every field number, ascending; for a preset that offers them all.
    QList<int> allFields() const;
    void validate();

    // After acceptance: the name as typed and the ticked fields, ascending.
    const QString &presetName() const { return m_presetName; }
    const QList<int> &fields() const { return m_fields; }

    QLabel *label = nullptr;
    QLineEdit *txtName = nullptr;
    QLabel *label_2 = nullptr;
    QCheckBox *cbImgMode = nullptr;
    QCheckBox *cbNegative = nullptr;
    QCheckBox *cbHalftoneCells = nullptr;
    QCheckBox *cbHalftoneAngle = nullptr;
    QCheckBox *cbImgInterval = nullptr;
    QCheckBox *cbContrast = nullptr;
    QCheckBox *cbEnhanceRadius = nullptr;
    QCheckBox *cbBrightness = nullptr;
    QCheckBox *cbEnhanceAmount = nullptr;
    QCheckBox *cbGamma = nullptr;
    QLabel *label_3 = nullptr;
    QPushButton *pbAll = nullptr;
    QPushButton *pbNone = nullptr;
    QPushButton *pbInvert = nullptr;
    QLabel *txtWarning = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

private slots:
    void on_checkbox_toggled(bool checked);
    void on_SaveImagePresetDialog_accepted();
    void on_txtName_textChanged(const QString &text);
    void on_pbAll_clicked();
    void on_pbNone_clicked();
    void on_pbInvert_clicked();

private:
    void setupUi();
    void retranslateUi();

    bool initializing = false;
    QMap<int, QCheckBox *> checks; // the form's boxes by field number
    QString m_presetName;
    QList<int> m_fields;
    QStringList builtInNames;
    QStringList userNames;
};
