#pragma once

// The text options bar's form, built in code: the font, height and style
// switches on the left, spacing, alignment and variable text on the right,
// under the object names the bar's slots are connected by.

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QNumEntry;
class QSpinBox;
class QVTFontComboBox;

namespace Ui {

class QTextOptions
{
public:
    void setupUi(QFrame *frame);
    // The translated texts; also the chooser's edit text "Arial" and
    // "Middle" in cbHAlign, as the form starts.
    void retranslateUi(QFrame *frame);

    QHBoxLayout *horizontalLayout = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QGridLayout *gridLayout_3 = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *label_2 = nullptr;
    QVTFontComboBox *fcFont = nullptr;
    QLabel *label = nullptr;
    QNumEntry *sbHeight = nullptr;
    QCheckBox *cbBold = nullptr;
    QCheckBox *cbForceUpperCase = nullptr;
    QCheckBox *cbWeld = nullptr;
    QCheckBox *cbItalic = nullptr;
    QCheckBox *cbDistort = nullptr;
    QCheckBox *cbRTL = nullptr;
    QLabel *lblHSpacing = nullptr;
    QNumEntry *sbLetterSpacing = nullptr;
    QLabel *label_3 = nullptr;
    QComboBox *cbHAlign = nullptr;
    QComboBox *cbEvalType = nullptr;
    QLabel *VSpace = nullptr;
    QNumEntry *sbLineSpacing = nullptr;
    QLabel *label_4 = nullptr;
    QComboBox *cbVAlign = nullptr;
    QLabel *lblVariableOffset = nullptr;
    QSpinBox *sbVariableOffset = nullptr;
};

} // namespace Ui
