// The save-image-preset form and its check of the name and the fields.

#include "ui/dialogs/presets/saveimagepresetdialog.h"

#include "app/core/appstate.h"
#include "ui/formobject.h"
#include "ui/theme/stylesheets.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Fetched each time, so a theme change shows on the next check.
QString themeSheet(const char *name)
{
    StyleSheets *sheets = appState().styleSheets;
    // Without a style sheet store the result is empty, which leaves the label with its default
    // look.
    return sheets ? sheets->get(QLatin1String(name)) : QString();
}

QSpacerItem *expandingRowSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

QSpacerItem *verticalSpacer()
{
    return new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

} // namespace

SaveImagePresetDialog::SaveImagePresetDialog(QWidget *parent) : QDialog(parent)
{
    setupUi();
    // Ties each field number to its check box. setup, validate, the selection buttons and the
    // collecting of the result all go through this map, so a new field needs its box here. setupUi
    // has to run before it, or the pointers stored would not be set yet.
    checks = {
        {ImgMode, cbImgMode},           {Negative, cbNegative},     {HalftoneCells, cbHalftoneCells},
        {HalftoneAngle, cbHalftoneAngle}, {ImgInterval, cbImgInterval}, {Contrast, cbContrast},
        {EnhanceRadius, cbEnhanceRadius}, {Brightness, cbBrightness}, {EnhanceAmount, cbEnhanceAmount},
        {Gamma, cbGamma},
    };
    for (QCheckBox *box : std::as_const(checks)) // ascending field order
        connect(box, &QCheckBox::toggled, this, &SaveImagePresetDialog::on_checkbox_toggled);
    // The connections are written out one by one. Connecting the same slots by name as well would
    // run this one twice and list every field twice.
    connect(this, &QDialog::accepted, this, &SaveImagePresetDialog::on_SaveImagePresetDialog_accepted);
    connect(txtName, &QLineEdit::textChanged, this, &SaveImagePresetDialog::on_txtName_textChanged);
    connect(pbAll, &QPushButton::clicked, this, &SaveImagePresetDialog::on_pbAll_clicked);
    connect(pbNone, &QPushButton::clicked, this, &SaveImagePresetDialog::on_pbNone_clicked);
    connect(pbInvert, &QPushButton::clicked, this, &SaveImagePresetDialog::on_pbInvert_clicked);
}

SaveImagePresetDialog::~SaveImagePresetDialog() = default;

void SaveImagePresetDialog::setupUi()
{
    setObjectName(QStringLiteral("SaveImagePresetDialog"));
    resize(593, 357);
    auto *column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));

    auto *nameRow = new QHBoxLayout;
    nameRow->addItem(expandingRowSpacer());
    label = namedWidget<QLabel>(this, "label");
    txtName = namedWidget<QLineEdit>(this, "txtName");
    nameRow->addWidget(label);
    nameRow->addWidget(txtName);
    column->addLayout(nameRow);

    label_2 = namedWidget<QLabel>(this, "label_2");
    label_2->setAlignment(Qt::AlignCenter);
    label_2->setWordWrap(true);
    label_2->setMargin(6);
    column->addWidget(label_2);

    auto *groups = new QHBoxLayout;
    groups->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto *layerGroup = namedWidget<QGroupBox>(this, "gridGroupBox1");
    auto *layerGrid = new QGridLayout(layerGroup);
    cbImgMode = namedWidget<QCheckBox>(layerGroup, "cbImgMode");
    cbNegative = namedWidget<QCheckBox>(layerGroup, "cbNegative");
    cbHalftoneCells = namedWidget<QCheckBox>(layerGroup, "cbHalftoneCells");
    cbImgInterval = namedWidget<QCheckBox>(layerGroup, "cbImgInterval");
    cbHalftoneAngle = namedWidget<QCheckBox>(layerGroup, "cbHalftoneAngle");
    layerGrid->addWidget(cbImgMode, 0, 1);
    layerGrid->addWidget(cbNegative, 0, 2);
    layerGrid->addWidget(cbHalftoneCells, 1, 1);
    layerGrid->addWidget(cbImgInterval, 1, 2);
    layerGrid->addWidget(cbHalftoneAngle, 2, 1);
    // The spacer takes the spare height below the boxes and keeps them together at the top.
    layerGrid->addItem(verticalSpacer(), 4, 1);
    auto *imageGroup = namedWidget<QGroupBox>(this, "gridGroupBox2");
    auto *imageGrid = new QGridLayout(imageGroup);
    cbContrast = namedWidget<QCheckBox>(imageGroup, "cbContrast");
    cbEnhanceRadius = namedWidget<QCheckBox>(imageGroup, "cbEnhanceRadius");
    cbBrightness = namedWidget<QCheckBox>(imageGroup, "cbBrightness");
    cbEnhanceAmount = namedWidget<QCheckBox>(imageGroup, "cbEnhanceAmount");
    cbGamma = namedWidget<QCheckBox>(imageGroup, "cbGamma");
    imageGrid->addWidget(cbContrast, 0, 0);
    imageGrid->addWidget(cbEnhanceRadius, 0, 1);
    imageGrid->addWidget(cbBrightness, 1, 0);
    imageGrid->addWidget(cbEnhanceAmount, 1, 1);
    imageGrid->addWidget(cbGamma, 2, 0);
    imageGrid->addItem(verticalSpacer(), 3, 0);
    groups->addWidget(layerGroup);
    groups->addWidget(imageGroup);
    // The stretch of 1 gives the groups the extra height when the dialog grows.
    column->addLayout(groups, 1);

    auto *selectionRow = new QHBoxLayout;
    selectionRow->addItem(expandingRowSpacer());
    label_3 = namedWidget<QLabel>(this, "label_3");
    pbAll = namedWidget<QPushButton>(this, "pbAll");
    pbNone = namedWidget<QPushButton>(this, "pbNone");
    pbInvert = namedWidget<QPushButton>(this, "pbInvert");
    // The list type is spelled out because a label and buttons have different pointer types, from
    // which a plain braced list could not be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{label_3, pbAll, pbNone, pbInvert})
        selectionRow->addWidget(w);
    column->addLayout(selectionRow);

    txtWarning = namedWidget<QLabel>(this, "txtWarning");
    QFont font = txtWarning->font();
    font.setPointSize(12);
    txtWarning->setFont(font);
    // Keeps room for a message, so the form does not jump when validate clears the text.
    txtWarning->setMinimumHeight(28);
    txtWarning->setAlignment(Qt::AlignCenter);
    txtWarning->setWordWrap(true);
    txtWarning->setMargin(6);
    txtWarning->setStyleSheet(QString());
    column->addWidget(txtWarning);

    buttonBox = namedWidget<QDialogButtonBox>(this, "buttonBox");
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    column->addWidget(buttonBox);
    // Save leads to accept(), and the dialog's accepted signal then has the name and fields
    // collected. Cancel collects nothing.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Both groups are local to this method, so their titles are set here, while retranslateUi
    // works on members.
    layerGroup->setTitle(tr("Layer Settings"));
    imageGroup->setTitle(tr("Image Settings"));
    // Comes last because it sets texts on widgets that must all exist by then.
    retranslateUi();
}

void SaveImagePresetDialog::retranslateUi()
{
    setWindowTitle(tr("Save Image Preset"));
    label->setText(tr("Preset Name"));
    label_2->setText(tr("Please check the items that you would like to be included in your preset. Any items not "
                        "selected will remain the current value when this preset is loaded."));
    cbImgMode->setText(tr("Image Mode"));
    cbNegative->setText(tr("Negative Image"));
    cbHalftoneCells->setText(tr("Cells per Inch"));
    cbHalftoneAngle->setText(tr("Halftone Angle"));
    cbImgInterval->setText(tr("Line Interval / DPI"));
    cbContrast->setText(tr("Contrast"));
    cbEnhanceRadius->setText(tr("Enhance Radius"));
    cbBrightness->setText(tr("Brightness"));
    cbEnhanceAmount->setText(tr("Enhance Amount"));
    cbGamma->setText(tr("Gamma"));
    label_3->setText(tr("Modify Field Selection"));
    pbAll->setText(tr("All"));
    pbNone->setText(tr("None"));
    pbInvert->setText(tr("Invert"));
    // A placeholder that the validate call at the end of setup replaces; setting the texts again
    // later would bring it back until the next check.
    txtWarning->setText(tr("Warning Status"));
}

// Prepares the dialog for one use: empties it, takes the names in use, fills in the proposal and
// then checks the whole form once.
void SaveImagePresetDialog::setup(const QString &proposedName, const QList<int> &proposedFields,
                                  const QStringList &builtIn, const QStringList &user)
{
    // Clearing and filling the widgets sends the same signals as user input. The flag makes
    // validate ignore them; otherwise it would judge a half-filled form, at first against the
    // previous name lists.
    initializing = true;
    clear();
    builtInNames = builtIn;
    userNames = user;
    if (!proposedName.isEmpty())
        txtName->setText(proposedName);
    for (int field : proposedFields) {
        // A field number without a box gives a null pointer and is skipped.
        if (QCheckBox *box = checks.value(field))
            box->setChecked(true);
    }
    // Must be lifted before the call below, which would otherwise return at once and leave Save in
    // its old state.
    initializing = false;
    validate();
}

void SaveImagePresetDialog::clear()
{
    // The results of the last use go along with the form. The accepted slot appends to m_fields
    // and counts on finding it empty.
    m_presetName.clear();
    m_fields.clear();
    txtName->clear();
    for (QCheckBox *box : std::as_const(checks))
        box->setChecked(false);
}

QList<int> SaveImagePresetDialog::allFields() const
{
    // The keys come in ascending order, the same order in which the accepted slot collects the
    // ticked fields.
    return checks.keys();
}

// Runs after every change of the name or a box and works out the state of Save and the message
// from scratch. The checks share one label, so a later message replaces an earlier one, while Save
// stays disabled once any check has refused. With no box ticked and no name, the text asks for the
// name.
void SaveImagePresetDialog::validate()
{
    if (initializing)
        return;
    bool anyTicked = false;
    for (const QCheckBox *box : std::as_const(checks))
        anyTicked = anyTicked || box->isChecked();

    QPushButton *save = buttonBox->button(QDialogButtonBox::Save);
    // Starts from enabled, so an earlier refusal does not linger; the checks below can only
    // disable it.
    save->setEnabled(true);
    txtWarning->clear();
    txtWarning->setStyleSheet(themeSheet("LabelImgPresetMsgNormal"));
    if (!anyTicked) {
        txtWarning->setText(tr("You must select at least one preset field to save!"));
        save->setEnabled(false);
    }
    const QString name = txtName->text();
    if (name.isEmpty()) {
        txtWarning->setText(tr("You must provide a preset name to save!"));
        save->setEnabled(false);
    } else if (builtInNames.contains(name, Qt::CaseSensitive)) {
        txtWarning->setText(tr("You cannot use the same name as a built-in preset!"));
        save->setEnabled(false);
    } else if (userNames.contains(name, Qt::CaseSensitive)) {
        // This case only informs and does not itself disable Save, because replacing one's own
        // preset is allowed.
        txtWarning->setText(tr("Note: A preset with this name already exists. Saving will overwrite that preset."));
    }
    // The style follows the button and not the text, so the overwrite note keeps the normal look
    // while Save is enabled.
    if (!save->isEnabled())
        txtWarning->setStyleSheet(themeSheet("LabelImgPresetMsgWarning"));
}

void SaveImagePresetDialog::on_checkbox_toggled(bool)
{
    validate();
}

void SaveImagePresetDialog::on_SaveImagePresetDialog_accepted()
{
    // Copies the form into the result once the dialog is accepted. After a cancel the name and the
    // field list stay as empty as setup left them.
    m_presetName = txtName->text();
    for (auto it = checks.cbegin(); it != checks.cend(); ++it) {
        if (it.value()->isChecked())
            m_fields.append(it.key());
    }
}

void SaveImagePresetDialog::on_txtName_textChanged(const QString &)
{
    validate();
}

void SaveImagePresetDialog::on_pbAll_clicked()
{
    // Boxes that are already ticked send no signal; each one that changes runs validate through
    // its toggled signal.
    for (QCheckBox *box : std::as_const(checks))
        box->setChecked(true);
}

void SaveImagePresetDialog::on_pbNone_clicked()
{
    // When the last ticked box goes off, validate finds none left and disables Save.
    for (QCheckBox *box : std::as_const(checks))
        box->setChecked(false);
}

void SaveImagePresetDialog::on_pbInvert_clicked()
{
    // Each box is flipped by itself, so inverting twice restores the selection. With every box
    // ticked, the result is none and Save is disabled.
    for (QCheckBox *box : std::as_const(checks))
        box->setChecked(!box->isChecked());
}
