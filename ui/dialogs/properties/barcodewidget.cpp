// The barcode properties dialog: its form, the live edits of the shape, the
// option rows, the preview and the Wi-Fi and contact tabs.

#include "ui/dialogs/properties/barcodewidget.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "ui/dialogs/properties/barcodepayloads.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// The one symbology whose type enables the Wi-Fi and contact tabs. It is compared with the item
// data of the type list, not with a list position.
constexpr int QrCodeSymbology = 58;
// Position of the GS1 entry in cbInputMode and also the number stored in settings.inputMode, so
// the order of that list's items must not change.
constexpr int InputModeGs1 = 2;

// The limit of 300 counts UTF-16 units and applies to text set from code as well as to typing. The
// raw editors are not made here and do not have this limit.
QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(300);
    return edit;
}

QLabel *label(QWidget *parent, const char *name, const QString &text,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(align);
    return l;
}

// The name sits at the same position as the value in the two parallel lists. With values 1, 2, 3
// and only two names, 2 gives the second name and 3 falls back to the digits "3", as does a value
// that is not in the list (indexOf gives -1).
QString optionValueName(const BarcodeOption &option, int value)
{
    const int index = int(option.values.indexOf(value));
    if (index >= 0 && index < option.valueNames.size())
        return option.valueNames.at(index);
    return QString::number(value);
}

} // namespace

// Walks the text once and keeps neighbouring non-printable characters inside a single red run,
// which the next printable character or the end of the text closes. The characters 0x1D and 0x07
// side by side become \x1d\x07 within one run.
QString barcodeEvaluatedTextHtml(const QString &text)
{
    QString html;
    bool inRun = false;
    for (const QChar c : text) {
        const bool shown = c.isPrint() || c == u'\n' || c == u'\r';
        if (!shown) {
            if (!inRun)
                html += QStringLiteral("<font color='red'>");
            inRun = true;
            // Two digits are a minimum, not a fixed width: 0x07 is padded to \x07, while U+200B
            // comes out whole as \x200b.
            html += QStringLiteral("\\x") + QString::number(c.unicode(), 16).rightJustified(2, u'0');
            continue;
        }
        if (inRun)
            html += QStringLiteral("</font>");
        inRun = false;
        if (c == u'<')
            html += QStringLiteral("&lt;");
        else if (c == u'>')
            html += QStringLiteral("&gt;");
        else
            html += c;
    }
    // A text that ends in a non-printable character leaves the loop with the run still open.
    if (inRun)
        html += QStringLiteral("</font>");
    return html;
}

// Steps back from the limit until the byte just after the cut starts a new character. For the
// bytes 61 C3 A9 and a limit of 2, the byte at 2 is A9, a continuation, so length 1 is tried; the
// byte there is C3 and the result is the single byte 61. An empty input, a limit below 1, or a
// first character longer than the limit gives an empty array. The test against the full size must
// come first, as it keeps at() from reading past the end.
QByteArray cutBarcodeContent(const QByteArray &bytes, int maxLength)
{
    for (int length = std::min<int>(maxLength, int(bytes.size())); length >= 1; --length) {
        // A byte of the form 10xxxxxx continues the sequence before it.
        if (length == bytes.size() || (uchar(bytes.at(length)) & 0xC0) != 0x80)
            return bytes.left(length);
    }
    return QByteArray();
}

// fillTypeList fills the list with signals blocked, so the type handler is called by hand for the
// entry that became current. m_loading is set around it so that applyType keeps the option values
// from the default settings.
BarCodeWidget::BarCodeWidget(QWidget *parent) : QDialog(parent)
{
    buildForm();
    m_loadedSettings = settings = BarCodeSettings();
    fillTypeList();
    m_loading = true;
    on_cmbBarcodeType_currentIndexChanged(cmbBarcodeType->currentIndex());
    m_loading = false;
}

// All signal connections are made at the end, after the lists have their items, so building the
// form runs none of the handlers. The pages must be added in the order raw, Wi-Fi, contact,
// because other methods address them as tabs 0, 1 and 2.
void BarCodeWidget::buildForm()
{
    setObjectName(QStringLiteral("BarCodeWidget"));
    setWindowTitle(tr("Bar Code Properties"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(443, 602);

    auto *grid = new QGridLayout(this);
    grid->setVerticalSpacing(3);
    auto *typeRow = new QHBoxLayout;
    typeRow->setSpacing(8);
    typeRow->addWidget(label(this, "lblBarCodeType", tr("Bar Code Type")));
    cmbBarcodeType = new QComboBox(this);
    cmbBarcodeType->setObjectName(QStringLiteral("cmbBarcodeType"));
    typeRow->addWidget(cmbBarcodeType, 1);
    typeRow->addStretch(1);
    grid->addLayout(typeRow, 0, 0);

    twTabs = new QTabWidget(this);
    twTabs->setObjectName(QStringLiteral("twTabs"));
    twTabs->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(twTabs, 1, 0);

    // Raw content.
    auto *raw = new QWidget;
    raw->setObjectName(QStringLiteral("tab_Raw"));
    auto *rawGrid = new QGridLayout(raw);
    rawGrid->setVerticalSpacing(3);
    // The single-line and the multi-line editor hold the same text. applyType shows the one that
    // suits the symbology and setContent keeps the other in step.
    teLine = new QLineEdit(raw);
    teLine->setObjectName(QStringLiteral("teLine"));
    rawGrid->addWidget(teLine, 0, 0, 1, 2);
    teContent = new QPlainTextEdit(raw);
    teContent->setObjectName(QStringLiteral("teContent"));
    rawGrid->addWidget(teContent, 1, 0, 1, 2);
    lCharactersRemaining = label(raw, "lCharactersRemaining", QStringLiteral("0/0"),
                                 Qt::AlignRight | Qt::AlignVCenter);
    rawGrid->addWidget(lCharactersRemaining, 3, 1);
    lblError = label(raw, "lblError", tr("Render Errors Appear Here"), Qt::AlignRight | Qt::AlignVCenter);
    rawGrid->addWidget(lblError, 4, 0, 1, 2);
    grpEvaluated = new QGroupBox(tr("Evaluated Text"), raw);
    grpEvaluated->setObjectName(QStringLiteral("grpEvaluated"));
    auto *evaluatedLayout = new QVBoxLayout(grpEvaluated);
    lblEvaluatedText = label(grpEvaluated, "lblEvaluatedText",
                             tr("<html><head/><body><p>Evaluated<br/>Text<br/>Will Go Here</p></body></html>"));
    lblEvaluatedText->setWordWrap(true);
    lblEvaluatedText->setTextFormat(Qt::RichText);
    evaluatedLayout->addWidget(lblEvaluatedText);
    rawGrid->addWidget(grpEvaluated, 5, 0, 1, 2);
    rawGrid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 7, 0);

    auto *gridVarText = new QGridLayout;
    gridVarText->setObjectName(QStringLiteral("gridVarText"));
    gridVarText->setColumnStretch(1, 1);
    gridVarText->setColumnStretch(2, 1);
    gridVarText->addWidget(label(raw, "lblTextEval", tr("Text Evaluation")), 0, 0);
    cbEvalType = new QComboBox(raw);
    cbEvalType->setObjectName(QStringLiteral("cbEvalType"));
    // The item index is used directly as the variable-text mode of the shape and of the
    // preferences, so new entries may only go at the end.
    cbEvalType->addItems({tr("Normal"), tr("Date/Time"), tr("Merge/CSV"), tr("Serial Number")});
    cbEvalType->setToolTip(tr("Text type for variable text serial numbers, dates, or CSV merge feature"));
    gridVarText->addWidget(cbEvalType, 0, 1);
    gridVarText->addWidget(label(raw, "label_2", tr("Variable Offset:")), 1, 0);
    sbVariableOffset = new QSpinBox(raw);
    sbVariableOffset->setObjectName(QStringLiteral("sbVariableOffset"));
    sbVariableOffset->setRange(0, 10000);
    gridVarText->addWidget(sbVariableOffset, 1, 1);
    gridVarText->addWidget(label(raw, "label_11", tr("Input Mode")), 2, 0);
    cbInputMode = new QComboBox(raw);
    cbInputMode->setObjectName(QStringLiteral("cbInputMode"));
    cbInputMode->addItems({tr("Data"), tr("Unicode"), tr("GS1")});
    cbInputMode->setToolTip(
        tr("<html><head/><body><p>Select input mode for given data.</p>"
           "<p><b>Data</b>: Interpret data as binary</p>"
           "<p><b>Unicode</b>: Interpret data with full unicode / UTF-8 support</p>"
           "<p><b>GS1</b>: Process using GS1 data specification (see docs)</p></body></html>"));
    gridVarText->addWidget(cbInputMode, 2, 1);
    rawGrid->addLayout(gridVarText, 8, 0, 1, 2);
    rawGrid->addItem(new QSpacerItem(20, 6, QSizePolicy::Minimum, QSizePolicy::Fixed), 10, 0);

    cbProcessControlChars = new QCheckBox(tr("Process Control Characters"), raw);
    cbProcessControlChars->setObjectName(QStringLiteral("cbProcessControlChars"));
    cbProcessControlChars->setToolTip(
        tr("<html><head/><body><p>Convert control characters (&lt;RS&gt;, &lt;GS&gt;, etc) to raw ascii "
           "values.</p><p>Automatically disabled if Input Mode is set to GS1</p></body></html>"));
    rawGrid->addWidget(cbProcessControlChars, 11, 0, 1, 2);
    cbShowText = new QCheckBox(tr("Show Bar Code Text"), raw);
    cbShowText->setObjectName(QStringLiteral("cbShowText"));
    rawGrid->addWidget(cbShowText, 12, 0, 1, 2);
    // Row i belongs to option i + 1 of the type and of the settings. The rows start empty and
    // rebuildOptions fills them for each symbology.
    for (int i = 0; i < 3; ++i) {
        layOpt[i] = new QHBoxLayout;
        layOpt[i]->setObjectName(QStringLiteral("layOpt%1").arg(i + 1));
        layOpt[i]->setSpacing(10);
        rawGrid->addLayout(layOpt[i], 13 + i, 0, 1, 2);
    }
    rawGrid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 16, 0);
    twTabs->addTab(raw, tr("Raw Content"));

    // Wi-Fi.
    auto *wifi = new QWidget;
    wifi->setObjectName(QStringLiteral("tab_WIFI"));
    auto *wifiGrid = new QGridLayout(wifi);
    wifiGrid->addWidget(label(wifi, "label", tr("Network Name / SSID:")), 0, 0);
    leSSID = lineEdit(wifi, "leSSID");
    wifiGrid->addWidget(leSSID, 0, 1);
    wifiGrid->addWidget(label(wifi, "label_3", tr("Password:")), 1, 0);
    lePassword = lineEdit(wifi, "lePassword");
    wifiGrid->addWidget(lePassword, 1, 1);
    cbHidden = new QCheckBox(tr("Hidden network"), wifi);
    cbHidden->setObjectName(QStringLiteral("cbHidden"));
    wifiGrid->addWidget(cbHidden, 2, 1);
    wifiGrid->addWidget(label(wifi, "label_4", tr("Authentication Type:")), 3, 0);
    cbAuthType = new QComboBox(wifi);
    cbAuthType->setObjectName(QStringLiteral("cbAuthType"));
    cbAuthType->addItems({tr("WPA / WPA2"), tr("WEP"), tr("None (no password)")});
    wifiGrid->addWidget(cbAuthType, 3, 1);
    wifiGrid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
    twTabs->addTab(wifi, tr("WIFI"));

    // Contact.
    auto *contact = new QWidget;
    contact->setObjectName(QStringLiteral("tab_Contact"));
    auto *contactGrid = new QGridLayout(contact);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Returns the label along with the edit because the note row needs both for its tooltip; the
    // other rows use just the edit.
    const auto contactRow = [&](int row, const char *labelName, const QString &text, const char *editName) {
        QLabel *l = label(contact, labelName, text, right);
        contactGrid->addWidget(l, row, 0);
        QLineEdit *edit = lineEdit(contact, editName);
        contactGrid->addWidget(edit, row, 1);
        return std::pair{l, edit};
    };
    leFirstName = contactRow(0, "label_5", tr("First name:"), "leFirstName").second;
    leLastName = contactRow(1, "label_6", tr("Last name:"), "leLastName").second;
    leAddress = contactRow(2, "label_7", tr("Address:"), "leAddress").second;
    lePhone = contactRow(3, "label_8", tr("Phone:"), "lePhone").second;
    const auto note = contactRow(5, "label_10", tr("Note:"), "leNote");
    leNote = note.second;
    note.first->setToolTip(tr("Often used for company name or nickname"));
    leNote->setToolTip(tr("Often used for company name or nickname"));
    leEmail = contactRow(6, "label_9", tr("Email:"), "leEmail").second;
    leURL = contactRow(7, "label_19", tr("URL"), "leURL").second;
    contactGrid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 8, 0);
    twTabs->addTab(contact, tr("Contact"));
    twTabs->setCurrentIndex(0);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(buttons, 2, 0);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // setTabOrder places its second widget after its first, so the chain has to be linked pair by
    // pair from front to back.
    QWidget *order[] = {teContent, leSSID, lePassword, cbHidden, cbAuthType, leFirstName, leLastName,
                        leAddress, lePhone, leNote, leEmail, leURL, twTabs};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // textChanged also fires when setContent writes into the editor. The m_loading test stops that
    // from calling setContent again.
    connect(teContent, &QPlainTextEdit::textChanged, this, [this] {
        if (m_shape && !m_loading)
            setContent(teContent->toPlainText(), teContent);
    });
    connect(teLine, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_shape && !m_loading)
            setContent(text, teLine);
    });
    connect(sbVariableOffset, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_shape || m_loading)
            return;
        variableOffset = value;
        m_shape->variableOffset = value;
        m_shape->invalidate();
        refreshPreview();
    });
    // The text fields rebuild the payload on Enter or loss of focus, and setText does not trigger
    // that. The switch and the list rebuild it on every change, including one made from code,
    // which readWifiIntoTab has to allow for.
    connect(leSSID, &QLineEdit::editingFinished, this, &BarCodeWidget::buildWifiPayloadFromTab);
    connect(lePassword, &QLineEdit::editingFinished, this, &BarCodeWidget::buildWifiPayloadFromTab);
    connect(cbHidden, &QCheckBox::toggled, this, &BarCodeWidget::buildWifiPayloadFromTab);
    connect(cbAuthType, &QComboBox::currentIndexChanged, this, &BarCodeWidget::buildWifiPayloadFromTab);
    // This signal comes from a mouse press on the tab bar and not from setCurrentIndex, which is
    // why fillControls reads the payload into the form itself before it switches tabs.
    connect(twTabs, &QTabWidget::tabBarClicked, this, &BarCodeWidget::on_twTabs_tabBarClicked);
    for (QLineEdit *edit : {leFirstName, leLastName, leAddress, lePhone, leEmail, leNote, leURL})
        connect(edit, &QLineEdit::editingFinished, this, &BarCodeWidget::buildContactPayloadFromTab);
    connect(cmbBarcodeType, &QComboBox::currentIndexChanged, this,
            &BarCodeWidget::on_cmbBarcodeType_currentIndexChanged);
    // The setting is stored even while loading; applySettings decides whether the shape gets it.
    // The variable-text handlers differ and ignore changes altogether while loading.
    connect(cbShowText, &QCheckBox::toggled, this, [this](bool on) {
        settings.showText = on;
        applySettings();
    });
    connect(cbEvalType, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_shape || m_loading)
            return;
        variableMode = index;
        m_shape->setVariableTextMode(index);
        m_shape->invalidate();
        refreshPreview();
    });
    connect(cbProcessControlChars, &QCheckBox::toggled, this, [this](bool on) {
        settings.processControlChars = on;
        applySettings();
    });
    connect(cbInputMode, &QComboBox::currentIndexChanged, this, [this](int index) {
        settings.inputMode = index;
        applySettings();
        cbProcessControlChars->setEnabled(cbInputMode->currentIndex() != InputModeGs1);
    });
}

// The map orders the entries by name, and for two types of the same name the later one replaces
// the earlier. Each symbology number travels as item data, since the list position says nothing
// about it. Signals are blocked because the first item added becomes current and would start
// applyType.
void BarCodeWidget::fillTypeList()
{
    const QSignalBlocker blocker(cmbBarcodeType);
    cmbBarcodeType->clear();
    QMap<QString, int> byName;
    for (const BarcodeType &type : barcodeTypes())
        byName.insert(type.name, type.symbology);
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        cmbBarcodeType->addItem(QIcon(), it.key(), it.value());
}

// Copies the values without touching the controls; fillControls does that when the dialog is
// shown, so a shape has to be loaded before then.
void BarCodeWidget::loadShape(BarCodeShape *shape)
{
    m_shape = shape;
    if (!shape)
        return;
    m_loadedContent = content = shape->content;
    m_loadedVariableMode = variableMode = shape->variableMode;
    m_loadedVariableOffset = variableOffset = shape->variableOffset;
    m_loadedSettings = settings = shape->settings();
}

// With no entry selected the data is invalid and toInt gives 0, so applyType would store symbology
// 0. fillControls therefore blocks this signal when it clears the selection.
void BarCodeWidget::on_cmbBarcodeType_currentIndexChanged(int)
{
    applyType(cmbBarcodeType->currentData().toInt());
}

// Makes the form, the settings and the shape follow a symbology. It runs when the user picks a
// type and also while loading; in the second case the option values are kept and the shape is not
// written, but the preview is still refreshed.
void BarCodeWidget::applyType(int symbology)
{
    const bool qr = symbology == QrCodeSymbology;
    twTabs->setTabEnabled(1, qr);
    twTabs->setTabEnabled(2, qr);
    settings.barCodeType = symbology;
    // For an unknown number m_type becomes a default-constructed type, and m_typeKnown tells the
    // two cases apart for the length limit.
    m_type = barcodeTypes().value(symbology, BarcodeType());
    m_typeKnown = barcodeTypes().contains(symbology);

    // Option values of one symbology mean nothing to the next, so a change of type resets them.
    // Kinds 0 and 2 take the default of the new type. A slider (kind 1) or an absent option gets
    // the neutral value, -1 for the first option and 0 for the other two.
    if (!m_loading) {
        const BarcodeOption *options[] = {&m_type.option1, &m_type.option2, &m_type.option3};
        int32_t *values[] = {&settings.option1, &settings.option2, &settings.option3};
        for (int i = 0; i < 3; ++i) {
            const BarcodeOption &option = *options[i];
            if (option.present && (option.kind == 0 || option.kind == 2))
                *values[i] = option.defaultValue;
            else
                *values[i] = i == 0 ? -1 : 0;
        }
    }

    teContent->setVisible(!m_type.singleLine);
    teLine->setVisible(m_type.singleLine);
    cbShowText->setVisible(m_type.showText);

    // The list has no call of its own to disable one entry, so this goes through the standard item
    // model that QComboBox uses by default.
    if (auto *model = qobject_cast<QStandardItemModel *>(cbInputMode->model()))
        model->item(InputModeGs1)->setEnabled(m_type.gs1);
    // A type without GS1 falls back to the first mode. The signal is blocked because the handler
    // would push the settings to the shape and redraw before the option rows match the new type.
    if (settings.inputMode == InputModeGs1 && !m_type.gs1) {
        settings.inputMode = 0;
        const QSignalBlocker blocker(cbInputMode);
        cbInputMode->setCurrentIndex(0);
    }

    // Brings the counter to the limit of the new type. The content itself is not cut here;
    // setContent does that.
    updateRemaining(teContent->toPlainText());
    rebuildOptions();
    // Has to follow the possible fallback above, whose blocked signal skipped the handler that
    // would set this.
    cbProcessControlChars->setEnabled(cbInputMode->currentIndex() != InputModeGs1);

    if (!m_loading && m_shape) {
        m_shape->setSettings(settings);
        m_shape->invalidate();
    }
    refreshPreview();
}

// Takes a new raw text from one editor, or from code when source is null, mirrors it into the
// other editor and stores it as UTF-8. The source editor is not rewritten, so its cursor stays
// where the user is typing. Without a shape only the editors change.
void BarCodeWidget::setContent(const QString &text, QWidget *source)
{
    m_loading = true;
    if (source != teContent)
        teContent->setPlainText(text);
    if (source != teLine)
        teLine->setText(text);
    // Cleared without regard to its earlier state, so a caller that was loading is no longer
    // loading after this call; fillControls has no other place that ends it.
    m_loading = false;
    if (!m_shape)
        return;

    const QString typed = teContent->toPlainText();
    QByteArray bytes = typed.toUtf8();
    // The editors keep the whole text and just the stored bytes are shortened. With a limit of 10
    // and 12 ASCII characters typed, the counter gives -2 and the first 10 bytes are kept.
    if (updateRemaining(typed) < 0)
        bytes = cutBarcodeContent(bytes, m_type.maxLength);
    content = bytes;
    m_shape->content = bytes;
    m_shape->invalidate();
    refreshPreview();
}

// Shows how much room is left and returns it; a negative result tells setContent to cut. Length is
// counted in UTF-16 units: 104 of them against a limit of 100 show "-4 / 100" in dark red.
int BarCodeWidget::updateRemaining(const QString &text)
{
    // A symbology outside the table (a project from elsewhere keeps its
    // number) has no known limit: its content is kept as it is, and the
    // counter shows only the length.
    if (!m_typeKnown) {
        lCharactersRemaining->setText(QString::number(text.size()));
        lCharactersRemaining->setPalette(palette());
        return 0;
    }
    const int remaining = m_type.maxLength - int(text.size());
    lCharactersRemaining->setText(QStringLiteral("%1 / %2").arg(remaining).arg(m_type.maxLength));
    if (remaining < 0) {
        QPalette warning = lCharactersRemaining->palette();
        warning.setColor(QPalette::WindowText, QColor(140, 0, 0));
        lCharactersRemaining->setPalette(warning);
    } else {
        // Puts the dialog's own palette back, which removes the warning colour left by an earlier
        // text that was too long.
        lCharactersRemaining->setPalette(palette());
    }
    return remaining;
}

// Common end of the handlers that change settings. While loading, the shape is left alone but the
// preview is still brought up to date.
void BarCodeWidget::applySettings()
{
    if (!m_loading && m_shape) {
        m_shape->setSettings(settings);
        m_shape->invalidate();
    }
    refreshPreview();
}

// The order matters: the old error is cleared first so it cannot outlive the render that caused
// it, then the path is rebuilt, and only then are the error and the evaluated text read. The
// repaint request goes last so that the canvas draws the new path.
void BarCodeWidget::refreshPreview()
{
    if (!m_shape)
        return;
    m_shape->renderError.clear();
    m_shape->regeneratePath();
    showError(m_shape->renderError);
    lblEvaluatedText->setText(barcodeEvaluatedTextHtml(QString::fromUtf8(m_shape->evaluatedText())));
    LaserEvent::send(RepaintCanvas);
}

void BarCodeWidget::showError(const QString &error)
{
    lblError->setText(QStringLiteral("<font color='red'>Error: %1</font>").arg(error));
    lblError->setVisible(!error.isEmpty());
}

// Rebuilds the three option rows from m_type and settings. It deletes the old controls, so it must
// not be called from optionSlid or optionChecked, which run inside a signal of one of those
// controls.
void BarCodeWidget::rebuildOptions()
{
    const BarcodeOption *options[] = {&m_type.option1, &m_type.option2, &m_type.option3};
    const int32_t values[] = {settings.option1, settings.option2, settings.option3};
    for (int i = 0; i < 3; ++i) {
        // The label is deleted with its row just below, so the pointer is dropped first;
        // optionSlid tests it for null.
        optionValueLabel[i] = nullptr;
        // takeAt hands over the layout item, and deleting that does not delete its widget, hence
        // the two deletes.
        while (QLayoutItem *item = layOpt[i]->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const BarcodeOption &option = *options[i];
        // An empty value list is skipped here because first() and last() below need at least one
        // entry.
        if (!option.present || option.values.isEmpty())
            continue;
        QWidget *raw = twTabs->widget(0);
        if (option.kind == 1) {
            auto *caption = new QLabel(QStringLiteral("<b>%1</b>").arg(option.label.toHtmlEscaped()), raw);
            auto *slider = new QSlider(Qt::Horizontal, raw);
            // The list has to run from its smallest to its largest value, as just the two ends are
            // used. The slider also stops at whole numbers between listed values, which
            // optionValueName then shows as digits.
            slider->setRange(option.values.first(), option.values.last());
            // A neutral or foreign value shows the default without storing it. With a range of 1
            // to 4, a default of 2 and a setting of -1, the slider stands at 2 and the setting
            // remains -1 until the slider is moved.
            const int value = values[i] >= slider->minimum() && values[i] <= slider->maximum()
                                  ? values[i]
                                  : option.defaultValue;
            slider->setValue(value);
            optionValueLabel[i] = new QLabel(optionValueName(option, value), raw);
            layOpt[i]->addWidget(caption);
            layOpt[i]->addWidget(slider);
            layOpt[i]->addWidget(optionValueLabel[i]);
            // Connected after setValue, so placing the slider does not count as an edit.
            connect(slider, &QSlider::valueChanged, this, [this, i](int v) { optionSlid(i, v); });
        } else if (option.kind == 2) {
            auto *check = new QCheckBox(option.label, raw);
            // The second listed value is the one that means ticked; the size test protects at(1)
            // for a list with a single entry.
            check->setChecked(option.values.size() > 1 && values[i] == option.values.at(1));
            layOpt[i]->addWidget(check);
            // clicked reports user actions and not setChecked, unlike toggled.
            connect(check, &QCheckBox::clicked, this, [this, i](bool on) { optionChecked(i, on); });
        }
        // Shares the width evenly: three parts in a slider row, one in a check box row. Kind 0 has
        // no control, so its row is empty and the loop does nothing.
        for (int k = 0; k < std::min(5, layOpt[i]->count()); ++k)
            layOpt[i]->setStretch(k, 1);
    }
}

// Clearing the box stores the same neutral values that applyType uses, -1 for the first option and
// 0 for the others.
void BarCodeWidget::optionChecked(int option, bool checked)
{
    const BarcodeOption *options[] = {&m_type.option1, &m_type.option2, &m_type.option3};
    int32_t *values[] = {&settings.option1, &settings.option2, &settings.option3};
    *values[option] = checked ? options[option]->defaultValue : (option == 0 ? -1 : 0);
    applySettings();
}

// Updates the value label in place rather than rebuilding the row, which would delete the slider
// while the user drags it.
void BarCodeWidget::optionSlid(int option, int value)
{
    const BarcodeOption *options[] = {&m_type.option1, &m_type.option2, &m_type.option3};
    int32_t *values[] = {&settings.option1, &settings.option2, &settings.option3};
    *values[option] = value;
    if (optionValueLabel[option])
        optionValueLabel[option]->setText(optionValueName(*options[option], value));
    applySettings();
}

// The payload is built anew from the whole form and replaces the content. With SSID and password
// both empty there is no payload, so toggling the switch on a blank form leaves the existing
// content as it is.
void BarCodeWidget::buildWifiPayloadFromTab()
{
    WifiPayloadFields fields;
    fields.ssid = leSSID->text();
    fields.password = lePassword->text();
    fields.hidden = cbHidden->isChecked();
    fields.authIndex = cbAuthType->currentIndex();
    if (const std::optional<QByteArray> payload = buildWifiPayload(fields))
        setBuiltContent(*payload);
}

// An edit in one field replaces the whole content, built from all seven. Emptying the last filled
// field yields no payload, so the previous content stays.
void BarCodeWidget::buildContactPayloadFromTab()
{
    ContactPayloadFields fields;
    fields.firstName = leFirstName->text();
    fields.lastName = leLastName->text();
    fields.address = leAddress->text();
    fields.phone = lePhone->text();
    fields.email = leEmail->text();
    fields.note = leNote->text();
    fields.url = leURL->text();
    if (const std::optional<QByteArray> payload = buildContactPayload(fields))
        setBuiltContent(*payload);
}

void BarCodeWidget::setBuiltContent(const QByteArray &payload)
{
    // The raw editors catch up when their tab is clicked.
    content = payload;
    if (!m_shape)
        return;
    m_shape->content = payload;
    m_shape->invalidate();
    refreshPreview();
}

// Starts from what the form shows, because the reader leaves fields the payload does not name as
// they were. Gives whether content was a Wi-Fi payload; if not, the form ends up reset.
bool BarCodeWidget::readWifiIntoTab()
{
    WifiPayloadFields fields;
    fields.ssid = leSSID->text();
    fields.password = lePassword->text();
    fields.hidden = cbHidden->isChecked();
    fields.authIndex = cbAuthType->currentIndex();
    const bool isWifi = readWifiPayload(content, fields);
    // The texts first: the switch and the list rebuild the payload from the
    // fields as they are when they change, which must already be the read ones
    // (and, for content that is no payload, empty, so it is left alone).
    leSSID->setText(fields.ssid);
    lePassword->setText(fields.password);
    // This can already rebuild content while the switch below still has its old state. For a
    // hidden WEP network read into a form set to WPA and visible, this line builds a visible WEP
    // payload and the next line corrects it. The values still to be set are safe in the local
    // fields.
    cbAuthType->setCurrentIndex(fields.authIndex);
    cbHidden->setChecked(fields.hidden);
    return isWifi;
}

// Works like the Wi-Fi reader but has no order to respect: setText does not emit editingFinished,
// so filling these fields leaves content unchanged.
bool BarCodeWidget::readContactIntoTab()
{
    ContactPayloadFields fields;
    fields.firstName = leFirstName->text();
    fields.lastName = leLastName->text();
    fields.address = leAddress->text();
    fields.phone = lePhone->text();
    fields.email = leEmail->text();
    fields.note = leNote->text();
    fields.url = leURL->text();
    const bool isContact = readContactPayload(content, fields);
    leFirstName->setText(fields.firstName);
    leLastName->setText(fields.lastName);
    leAddress->setText(fields.address);
    lePhone->setText(fields.phone);
    leEmail->setText(fields.email);
    leNote->setText(fields.note);
    leURL->setText(fields.url);
    return isContact;
}

// content is what all three tabs share, so the clicked tab is refreshed from it. The raw tab
// passes no source, as both editors may be out of date after an edit in a form. A click beside the
// tabs gives -1 and does nothing.
void BarCodeWidget::on_twTabs_tabBarClicked(int index)
{
    if (index == 0)
        setContent(QString::fromUtf8(content), nullptr);
    else if (index == 1)
        readWifiIntoTab();
    else if (index == 2)
        readContactIntoTab();
}

void BarCodeWidget::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Keeps the width and fits the height to what the layout asks for.
    resize(width(), sizeHint().height());
    fillControls();
}

// Sets every control from the loaded values. The type goes first, because it decides the length
// limit that setContent applies and whether GS1 may be chosen.
void BarCodeWidget::fillControls()
{
    m_loading = true;
    const int typeIndex = cmbBarcodeType->findData(settings.barCodeType);
    // Setting the index that is already current emits no signal, so applyType is called directly.
    // For an unknown symbology the index is -1, and the blocked signal keeps the handler from
    // replacing its number with 0.
    if (typeIndex < 0 || typeIndex == cmbBarcodeType->currentIndex()) {
        // An unknown symbology keeps its number, with no options.
        const QSignalBlocker blocker(cmbBarcodeType);
        cmbBarcodeType->setCurrentIndex(typeIndex);
        applyType(settings.barCodeType);
    } else {
        // The index differs here, so the signal runs applyType, and m_loading makes it keep the
        // loaded option values.
        cmbBarcodeType->setCurrentIndex(typeIndex);
    }

    setContent(QString::fromUtf8(m_loadedContent), nullptr);
    // setContent updates the counter only when there is a shape; this covers the case without one.
    updateRemaining(teContent->toPlainText());

    // setContent has ended the loading state, so from here on a control whose value changes runs
    // its handler, which passes the control's value to the settings and the shape.
    cbEvalType->setCurrentIndex(m_loadedVariableMode);
    sbVariableOffset->setValue(m_loadedVariableOffset);
    cbShowText->setChecked(m_loadedSettings.showText);
    cbProcessControlChars->setChecked(m_loadedSettings.processControlChars);
    cbInputMode->setCurrentIndex(m_loadedSettings.inputMode);

    // The prefix is tested before the reader is called, because reading content of another kind
    // would reset the form. A matching prefix with an unreadable rest gives false and falls
    // through to the raw editor.
    if (m_loadedContent.startsWith("WIFI:") && readWifiIntoTab()) {
        twTabs->setCurrentIndex(1);
        leSSID->setFocus();
    } else if (m_loadedContent.startsWith("MECARD:") && readContactIntoTab()) {
        twTabs->setCurrentIndex(2);
        leFirstName->setFocus();
    } else {
        teContent->setFocus();
    }

    rebuildOptions();
    // Set explicitly because the input mode handler did not run if its index was already the
    // loaded one.
    cbProcessControlChars->setEnabled(cbInputMode->currentIndex() != InputModeGs1);
}

// Both accept() and reject() end here, so the shape is put back however the dialog is closed.
void BarCodeWidget::done(int result)
{
    // Nothing to encode: the shape would only show a placeholder symbol.
    if (result == QDialog::Accepted && m_shape && content.isEmpty()) {
        // Returning without QDialog::done keeps the dialog open. The message stays until the next
        // refreshPreview replaces it with the result of a render.
        showError(tr("The bar code has no content. Type the text it should hold."));
        return;
    }
    // Must come before QDialog::done, which emits the closing signals: whoever reacts to them
    // finds the shape with its loaded values.
    restoreLoadedValues();
    if (result == QDialog::Accepted) {
        if (AppPrefs *prefs = appState().prefs) {
            // Taken from the dialog's own members, since the shape already holds the loaded values
            // again.
            prefs->lastBarCodeEvalType = variableMode;
            prefs->lastBarCodeVarOffset = variableOffset;
            prefs->lastBarCode = settings;
        }
    }
    QDialog::done(result);
}

// Writes to the shape alone. The dialog's current content, mode, offset and settings keep the
// edits, because done and the caller still read them.
void BarCodeWidget::restoreLoadedValues()
{
    if (!m_shape)
        return;
    m_shape->content = m_loadedContent;
    m_shape->invalidate();
    m_shape->setVariableTextMode(m_loadedVariableMode);
    m_shape->invalidate();
    m_shape->variableOffset = m_loadedVariableOffset;
    m_shape->invalidate();
    m_shape->setSettings(m_loadedSettings);
    m_shape->invalidate();
}

// Clearing the pointer is what disarms the handlers, as they test m_shape before writing. A second
// call returns null.
BarCodeShape *BarCodeWidget::releaseShape()
{
    return std::exchange(m_shape, nullptr);
}

// Compares values rather than recording edits, so a change that was taken back by hand counts as
// unmodified.
bool BarCodeWidget::isModified() const
{
    return content != m_loadedContent || variableMode != m_loadedVariableMode
           || variableOffset != m_loadedVariableOffset || !(settings == m_loadedSettings);
}
