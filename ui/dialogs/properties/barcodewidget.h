#pragma once

// The barcode properties dialog: symbology, content (raw, or built from the
// Wi-Fi and contact forms of a QR Code), variable text, options, input mode
// and the human-readable text. Every change goes to the shape at once so the
// canvas shows it; closing puts the shape back to its loaded values and the
// caller applies the final ones (an edit as one undo step).

#include "model/shapes/barcodeshape.h"
#include "model/shapes/barcodetype.h"

#include <QByteArray>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;

class BarCodeWidget : public QDialog
{
    Q_OBJECT
public:
    explicit BarCodeWidget(QWidget *parent = nullptr);

    // Takes the shape's content, variable-text mode, offset and settings as
    // both the loaded and the current values.
    void loadShape(BarCodeShape *shape);
    // Restores the shape to the loaded values; an accepted result stores the
    // current values in the preferences' "LastBarCode_" keys. Accepting an
    // empty content is refused: the dialog stays open and says why.
    void done(int result) override;
    bool isModified() const;

    BarCodeShape *shape() const { return m_shape; }
    // The dialog lets go of the shape (its end put the loaded values back):
    // nothing writes into it any more. The current values stay.
    BarCodeShape *releaseShape();

    // The current values, read by the caller after the dialog closed.
    QByteArray content;
    int variableMode = 0;
    int variableOffset = 0;
    BarCodeSettings settings;

    QLineEdit *teLine = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void restoreLoadedValues();
    void buildForm();
    void fillTypeList();
    void on_cmbBarcodeType_currentIndexChanged(int index);
    void applyType(int symbology);
    void setContent(const QString &text, QWidget *source);
    int updateRemaining(const QString &text);
    void applySettings();
    void refreshPreview();
    // The error line under the preview; hidden for an empty text.
    void showError(const QString &error);
    void rebuildOptions();
    void optionChecked(int option, bool checked);
    void optionSlid(int option, int value);
    void buildWifiPayloadFromTab();
    void buildContactPayloadFromTab();
    void setBuiltContent(const QByteArray &payload);
    bool readWifiIntoTab();
    bool readContactIntoTab();
    void on_twTabs_tabBarClicked(int index);
    void fillControls();

    QComboBox *cmbBarcodeType = nullptr;
    QTabWidget *twTabs = nullptr;
    QPlainTextEdit *teContent = nullptr;
    QLabel *lCharactersRemaining = nullptr;
    QLabel *lblError = nullptr;
    QGroupBox *grpEvaluated = nullptr;
    QLabel *lblEvaluatedText = nullptr;
    QComboBox *cbEvalType = nullptr;
    QSpinBox *sbVariableOffset = nullptr;
    QComboBox *cbInputMode = nullptr;
    QCheckBox *cbProcessControlChars = nullptr;
    QCheckBox *cbShowText = nullptr;
    QHBoxLayout *layOpt[3] = {};
    QLabel *optionValueLabel[3] = {};
    QLineEdit *leSSID = nullptr;
    QLineEdit *lePassword = nullptr;
    QCheckBox *cbHidden = nullptr;
    QComboBox *cbAuthType = nullptr;
    QLineEdit *leFirstName = nullptr;
    QLineEdit *leLastName = nullptr;
    QLineEdit *leAddress = nullptr;
    QLineEdit *lePhone = nullptr;
    QLineEdit *leNote = nullptr;
    QLineEdit *leEmail = nullptr;
    QLineEdit *leURL = nullptr;

    BarcodeType m_type;
    bool m_typeKnown = false; // m_type is the table's entry, not the empty stand-in
    BarCodeShape *m_shape = nullptr; // not owned
    QByteArray m_loadedContent;
    int m_loadedVariableMode = 0;
    int m_loadedVariableOffset = 0;
    BarCodeSettings m_loadedSettings;
    bool m_loading = false;
};

// The evaluated text as rich text: non-printable characters other than line
// breaks as red "\xNN", angle brackets as entities.
QString barcodeEvaluatedTextHtml(const QString &text);
// The longest prefix of at most maxLength bytes that splits no UTF-8 sequence.
QByteArray cutBarcodeContent(const QByteArray &bytes, int maxLength);
