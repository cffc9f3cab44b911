/*
 * Builds the text options bar's widgets and layouts in code and fills in their translated texts.
 * setupUi creates everything first, then calls retranslateUi, which labels the widgets and fills
 * the combo boxes, and finally sets the starting alignment. retranslateUi can run again later to
 * change the language. The object names and the order of the combo box items are relied on by the
 * bar itself: names connect its slots, and item indexes are the values stored in texts.
 */
#include "ui/text/qtextoptionsform.h"

#include "app/core/statictables.h"
#include "ui/formobject.h"
#include "ui/text/qvtfontcombobox.h"
#include "ui/widgets/qnumentry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// The context must match the one in the translation files. Where no translation is found, Qt
// returns the source text.
QString tx(const char *text)
{
    return QCoreApplication::translate("QTextOptions", text);
}

QLabel *rightLabel(QWidget *parent, const char *name)
{
    auto *label = namedWidget<QLabel>(parent, name);
    label->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    return label;
}

QCheckBox *switchBox(QWidget *parent, const char *name)
{
    auto *box = namedWidget<QCheckBox>(parent, name);
    box->setStyleSheet(switchCheckBoxStyleSheet());
    return box;
}

// Refills a list while keeping the chosen index, so a language change does not alter the choice:
// with Bottom at index 2, index 2 is selected again. A box that was still empty reports -1 and
// starts at 0. Signals are blocked because clear and addItem change the index on the way, and the
// earlier blocking state is put back afterwards.
void setItems(QComboBox *box, std::initializer_list<const char *> texts)
{
    const int current = box->currentIndex();
    const bool blocked = box->blockSignals(true);
    box->clear();
    for (const char *text : texts)
        box->addItem(tx(text));
    box->setCurrentIndex(current < 0 ? 0 : current);
    box->blockSignals(blocked);
}

} // namespace

namespace Ui {

void QTextOptions::setupUi(QFrame *frame)
{
    frame->setObjectName(QStringLiteral("QTextOptions"));
    frame->resize(722, 70);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Raised);
    frame->setLineWidth(0);

    // Given the frame as parent, this becomes the frame's own layout. The grids are made without a
    // parent and belong to it once added with addLayout.
    horizontalLayout = new QHBoxLayout(frame);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(2);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    gridLayout_2 = new QGridLayout;
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    // A margin of -1 leaves that side at its default.
    gridLayout_2->setContentsMargins(-1, -1, 0, -1);
    label_2 = rightLabel(frame, "label_2");
    gridLayout_2->addWidget(label_2, 0, 0);
    fcFont = namedWidget<QVTFontComboBox>(frame, "fcFont");
    fcFont->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    fcFont->setMinimumSize(110, 0);
    fcFont->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    fcFont->setFontFilters(13);
    gridLayout_2->addWidget(fcFont, 0, 1);
    label = rightLabel(frame, "label");
    gridLayout_2->addWidget(label, 0, 2);
    // The bar's slots are found through these object names, so on_sbHeight_editingFinished needs
    // exactly this one.
    sbHeight = namedWidget<QNumEntry>(frame, "sbHeight");
    gridLayout_2->addWidget(sbHeight, 0, 3);

    gridLayout_3 = new QGridLayout;
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_3->setVerticalSpacing(2);
    gridLayout_3->setContentsMargins(3, -1, 3, -1);
    cbBold = switchBox(frame, "cbBold");
    gridLayout_3->addWidget(cbBold, 0, 0);
    cbForceUpperCase = switchBox(frame, "cbForceUpperCase");
    gridLayout_3->addWidget(cbForceUpperCase, 0, 2);
    cbWeld = switchBox(frame, "cbWeld");
    // The bar's constructor reads the check boxes into its stored values, so new texts start out
    // welded because of this line.
    cbWeld->setChecked(true);
    gridLayout_3->addWidget(cbWeld, 0, 3);
    cbItalic = switchBox(frame, "cbItalic");
    gridLayout_3->addWidget(cbItalic, 1, 0);
    cbDistort = switchBox(frame, "cbDistort");
    cbDistort->setChecked(false);
    gridLayout_3->addWidget(cbDistort, 1, 2);
    cbRTL = switchBox(frame, "cbRTL");
    gridLayout_3->addWidget(cbRTL, 1, 3);
    // The switches sit in the second row and span three columns, below the font chooser, the
    // height label and the height entry.
    gridLayout_2->addLayout(gridLayout_3, 1, 1, 1, 3);
    horizontalLayout->addLayout(gridLayout_2);

    gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(10, -1, -1, -1);
    lblHSpacing = rightLabel(frame, "lblHSpacing");
    gridLayout->addWidget(lblHSpacing, 0, 0);
    sbLetterSpacing = namedWidget<QNumEntry>(frame, "sbLetterSpacing");
    gridLayout->addWidget(sbLetterSpacing, 0, 1);
    label_3 = rightLabel(frame, "label_3");
    gridLayout->addWidget(label_3, 0, 2);
    cbHAlign = namedWidget<QComboBox>(frame, "cbHAlign");
    gridLayout->addWidget(cbHAlign, 0, 3);
    cbEvalType = namedWidget<QComboBox>(frame, "cbEvalType");
    // Spans two columns so that it covers the width of the offset label and its spin box in the
    // row below.
    gridLayout->addWidget(cbEvalType, 0, 4, 1, 2);
    VSpace = rightLabel(frame, "VSpace");
    gridLayout->addWidget(VSpace, 1, 0);
    sbLineSpacing = namedWidget<QNumEntry>(frame, "sbLineSpacing");
    gridLayout->addWidget(sbLineSpacing, 1, 1);
    label_4 = rightLabel(frame, "label_4");
    gridLayout->addWidget(label_4, 1, 2);
    cbVAlign = namedWidget<QComboBox>(frame, "cbVAlign");
    gridLayout->addWidget(cbVAlign, 1, 3);
    lblVariableOffset = rightLabel(frame, "lblVariableOffset");
    gridLayout->addWidget(lblVariableOffset, 1, 4);
    sbVariableOffset = namedWidget<QSpinBox>(frame, "sbVariableOffset");
    sbVariableOffset->setRange(0, 200000000);
    // A typed number is one edit (Return, focus out or an arrow step), not one
    // per digit.
    sbVariableOffset->setKeyboardTracking(false);
    gridLayout->addWidget(sbVariableOffset, 1, 5);
    horizontalLayout->addLayout(gridLayout);

    // Must come after all widgets exist and before the indexes are set, since a combo box without
    // items cannot take index 1. That index is Middle in both alignment lists.
    retranslateUi(frame);
    cbHAlign->setCurrentIndex(1);
    cbVAlign->setCurrentIndex(1);

    // Each call places the second widget right after the first, so the calls follow the chain from
    // font to vertical alignment in order.
    QWidget::setTabOrder(fcFont, sbHeight);
    QWidget::setTabOrder(sbHeight, cbBold);
    QWidget::setTabOrder(cbBold, sbLetterSpacing);
    QWidget::setTabOrder(sbLetterSpacing, sbLineSpacing);
    QWidget::setTabOrder(sbLineSpacing, cbHAlign);
    QWidget::setTabOrder(cbHAlign, cbVAlign);
}

void QTextOptions::retranslateUi(QFrame *frame)
{
    frame->setWindowTitle(tx("Font"));
    label_2->setText(tx("Font"));
    // Puts a fixed name into the chooser's edit field, whatever font is current. On a language
    // change the bar's updateControls then shows the stored font again.
    fcFont->setEditText(tx("Arial"));
    label->setText(tx("Height"));
    cbBold->setText(tx("Bold"));
    cbForceUpperCase->setText(tx("Upper Case"));
    cbForceUpperCase->setToolTip(tx("Force text to be upper case"));
    cbWeld->setText(tx("Welded"));
    cbWeld->setToolTip(tx("Automatically weld resulting text if the shapes overlap"));
    cbItalic->setText(tx("Italic"));
    cbDistort->setText(tx("Distort"));
    cbDistort->setToolTip(tx("Enable this to distort the letters slightly when bending text"));
    cbRTL->setText(tx("Right-to-Left"));
    cbRTL->setToolTip(tx("Render text Right-to-Left, such as for Hebrew or Arabic"));
    lblHSpacing->setText(tx("HSpace"));
    sbLetterSpacing->setToolTip(tx("Space to add or remove between characters"));
    label_3->setText(tx("Align X"));
    // The item order is part of the data: the index is stored as a text's alignment, 0 for Left, 1
    // for Middle and 2 for Right. Reordering would change what existing values mean.
    setItems(cbHAlign, {"Left", "Middle", "Right"});
    // Horizontal alignment returns to Middle on every run, even if Right was chosen, and this
    // change does emit a signal. The bar therefore calls this function under its updating guard
    // and restores the stored index afterwards.
    const int middle = cbHAlign->findText(tx("Middle"));
    if (middle >= 0)
        cbHAlign->setCurrentIndex(middle);
    // The index is the text's variable mode. Normal has to stay first, because new texts are
    // created with mode 0.
    setItems(cbEvalType, {"Normal", "Date/Time", "Merge/CSV", "Serial Number", "Cut Setting"});
    cbEvalType->setToolTip(tx("Text type for variable text serial numbers, dates, or CSV merge feature"));
    VSpace->setText(tx("VSpace"));
    sbLineSpacing->setToolTip(tx("Space to add or remove between lines"));
    label_4->setText(tx("Align Y"));
    // Unlike the horizontal list, this one keeps its index on a language change. Its start on
    // Middle comes from setupUi.
    setItems(cbVAlign, {"Top", "Middle", "Bottom"});
    lblVariableOffset->setText(tx("Offset"));
    sbVariableOffset->setToolTip(tx("Variable text offset used to increase the serial number for this entry, \n or "
                                    "in CSV/Merge to look up text from a different row of the file"));
}

} // namespace Ui
