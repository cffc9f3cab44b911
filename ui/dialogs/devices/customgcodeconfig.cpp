// The custom G-code page: its form, the block rows with their live checks,
// the options that steer them, the flavour change and the save.

#include "ui/dialogs/devices/customgcodeconfig.h"

#include "CoreGui/laser/gcode/protocol_gcode_custom.h"
#include "app/core/appstate.h"
#include "model/document/laserdevice.h"
#include "ui/alerts/alertbox.h"
#include "ui/widgets/protocolsettingsui.h"
#include "ui/theme/stylesheets.h"
#include "ui/widgets/blockedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Gives an empty string while the application has no style sheets, so callers can pass the result
// straight to setStyleSheet.
QString themeSheet(const char *name)
{
    StyleSheets *sheets = appState().styleSheets;
    return sheets ? sheets->get(QString::fromLatin1(name)) : QString();
}

// The accessory switches and the blocks they enable.
struct AccessoryRow
{
    const char *option;
    const char *on;
    const char *off;
};
// applyAccessoryStates looks up both the option widgets and the block rows by these exact strings,
// so they must match the keys the protocol and the block table use.
constexpr AccessoryRow kAccessories[] = {{"HasCoolant", "coolant_on", "coolant_off"},
                                         {"HasVacuum", "vacuum_on", "vacuum_off"}};

} // namespace

CustomGCodeConfig::CustomGCodeConfig(QWidget *parent) : QWidget(parent)
{
    // The form must exist before connectSlotsByName below: that call finds cmbFlavor by its object
    // name and ties its signal to on_cmbFlavor_currentIndexChanged.
    buildForm();
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The timer is a repeating one; onCustomCheckTimer stops it on its first tick.
    customCheckTimer.setInterval(kCheckDelayMs);
    connect(&customCheckTimer, &QTimer::timeout, this, &CustomGCodeConfig::onCustomCheckTimer);
    QMetaObject::connectSlotsByName(this);
}

// Clears the rows while the maps and the timer still exist; the base class would delete the child
// editors only after those members are gone.
CustomGCodeConfig::~CustomGCodeConfig() { clearBlockEditors(); }

void CustomGCodeConfig::buildForm()
{
    setObjectName(QStringLiteral("CustomGCodeConfig"));
    resize(835, 643);
    auto *columns = new QHBoxLayout(this);

    auto *left = new QVBoxLayout;
    lblCustomIntro = new QLabel(
        tr("<html><head/><body><p align=\"center\">Configure your gcode profile templates "
           "below.<br/>Please see the official docs for details on format.</p></body></html>"));
    lblCustomIntro->setObjectName(QStringLiteral("lblCustomIntro"));
    left->addWidget(lblCustomIntro);
    scrollCustom = new QScrollArea;
    scrollCustom->setObjectName(QStringLiteral("scrollCustom"));
    scrollCustom->setWidgetResizable(true);
    scrollCustomBase = new QWidget;
    scrollCustomBase->setObjectName(QStringLiteral("scrollCustomBase"));
    customBlockLayout = new QVBoxLayout(scrollCustomBase);
    customBlockLayout->setObjectName(QStringLiteral("customBlockLayout"));
    scrollCustom->setWidget(scrollCustomBase);
    left->addWidget(scrollCustom);
    // Stretch 6 here against 3 for the options gives the blocks twice the share of the width,
    // within the options' limits of 400 to 800 pixels.
    columns->addLayout(left, 6);

    scrlOptions = new QScrollArea;
    scrlOptions->setObjectName(QStringLiteral("scrlOptions"));
    QSizePolicy expanding(QSizePolicy::Expanding, QSizePolicy::Expanding);
    expanding.setHorizontalStretch(1);
    expanding.setVerticalStretch(1);
    scrlOptions->setSizePolicy(expanding);
    scrlOptions->setMinimumWidth(400);
    scrlOptions->setMaximumWidth(800);
    scrlOptions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrlOptions->setWidgetResizable(true);
    scrlOptions->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    scrollCustomBase_3 = new QWidget;
    scrollCustomBase_3->setObjectName(QStringLiteral("scrollCustomBase_3"));
    customBlockLayout_3 = new QVBoxLayout(scrollCustomBase_3);
    customBlockLayout_3->setObjectName(QStringLiteral("customBlockLayout_3"));
    lblCustomOptionHeading = new QLabel(tr("Custom GCode Options"));
    lblCustomOptionHeading->setObjectName(QStringLiteral("lblCustomOptionHeading"));
    lblCustomOptionHeading->setAlignment(Qt::AlignCenter);
    customBlockLayout_3->addWidget(lblCustomOptionHeading);
    auto *flavourRow = new QHBoxLayout;
    flavourRow->setContentsMargins(0, 6, 0, 0);
    label_28 = new QLabel(tr("GCode Flavor"));
    label_28->setObjectName(QStringLiteral("label_28"));
    label_28->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    flavourRow->addWidget(label_28);
    cmbFlavor = new QComboBox;
    cmbFlavor->setObjectName(QStringLiteral("cmbFlavor"));
    flavourRow->addWidget(cmbFlavor);
    customBlockLayout_3->addLayout(flavourRow);
    settingLayout = new QVBoxLayout;
    settingLayout->setObjectName(QStringLiteral("settingLayout"));
    // This label stays in settingLayout for the life of the page: buildOptionWidgets hides it and
    // clearOptionWidgets steps over it.
    lblProtocolRemove = new QLabel(QStringLiteral("Protocol Settings Go Here"));
    lblProtocolRemove->setObjectName(QStringLiteral("lblProtocolRemove"));
    settingLayout->addWidget(lblProtocolRemove);
    customBlockLayout_3->addLayout(settingLayout);
    customBlockLayout_3->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    scrlOptions->setWidget(scrollCustomBase_3);
    columns->addWidget(scrlOptions, 3);
}

// Null when there is no protocol, when it is not a custom G-code one, or when the cast fails.
// Loading then finds no user blocks and saveToDevice does nothing.
Protocol_GCode_Custom *CustomGCodeConfig::customProtocol() const
{
    if (!m_protocol || !m_protocol->isCustomGCode())
        return nullptr;
    return dynamic_cast<Protocol_GCode_Custom *>(m_protocol);
}

// Accepts any protocol derived from Protocol_GCode_Base, not just the custom one. The cast of a
// null pointer gives null, so no protocol yields 0, which is no entry of the flavour box.
int CustomGCodeConfig::protocolFlavour() const
{
    const auto *gcode = dynamic_cast<const Protocol_GCode_Base *>(m_protocol);
    return gcode ? gcode->customFlavour() : 0;
}

void CustomGCodeConfig::setDevice(LaserDevice *device, Protocol *protocol)
{
    m_device = device;
    m_protocol = protocol;
    loadFromProtocol();
}

// The order matters: the options form is made first because SettingsCallback reads it, the flavour
// and texts are set before buildBlockEditors uses them, and the option rows come last and end with
// a recheck of every block.
void CustomGCodeConfig::loadFromProtocol()
{
    clearOptionWidgets();
    m_options = new ProtocolSettings::ProtocolSettingsUI(m_protocol, m_device);
    m_options->setParent(this);
    connect(m_options, &ProtocolSettings::ProtocolSettingsUI::SettingChanged, this,
            &CustomGCodeConfig::SettingsCallback);
    m_options->setStyleSheets(appState().styleSheets);
    lblCustomOptionHeading->setStyleSheet(themeSheet("SettingLabelHeadMinor"));

    {
        // Filling the box changes its index; unblocked, that would run the flavour change, with
        // its question about overwriting, in the middle of a load.
        const QSignalBlocker blocker(cmbFlavor);
        cmbFlavor->clear();
        for (int id = 1; id <= 10; ++id)
            cmbFlavor->addItem(gcodeFlavorNameForId(id), id);
        // Ids 1 to 10 are added in order, so id n sits at index n - 1: flavour 3 selects index 2.
        // Flavour 0 gives -1, which leaves nothing selected.
        cmbFlavor->setCurrentIndex(protocolFlavour() - 1);
    }

    SettingsCallback(QString());
    // The flavour the rows are built for. It differs from the box only while a change is being
    // decided, and is what an abort returns to.
    m_flavour = protocolFlavour();
    m_blockTexts.clear();
    if (const Protocol_GCode_Custom *custom = customProtocol()) {
        // The texts are copied into m_blockTexts, so edits on the page do not reach the protocol
        // before saveToDevice.
        const QVariantMap &user = custom->profiles->userBlocks;
        for (auto it = user.cbegin(); it != user.cend(); ++it)
            m_blockTexts.insert(it.key(), it.value().toString());
    }
    buildBlockEditors();
    buildOptionWidgets();
}

// Counts down so that taking an item out does not shift the indexes still to be visited.
void CustomGCodeConfig::clearOptionWidgets()
{
    // The rows of an earlier load; the place-holder label stays.
    for (int i = settingLayout->count() - 1; i >= 0; --i) {
        if (settingLayout->itemAt(i)->widget() == lblProtocolRemove)
            continue;
        // takeAt hands over the layout item but does not delete its widget, so both are deleted
        // here.
        QLayoutItem *item = settingLayout->takeAt(i);
        delete item->widget();
        delete item;
    }
    delete m_options;
    // Set to null because SettingsCallback and applyAccessoryStates test this pointer before they
    // look for option widgets.
    m_options = nullptr;
    m_optionDefs.clear();
}

void CustomGCodeConfig::buildOptionWidgets()
{
    m_optionDefs.clear();
    lblProtocolRemove->hide();
    const QList<ProtocolOption> options = m_protocol ? m_protocol->protocolOptions() : QList<ProtocolOption>();
    for (const ProtocolOption &o : options) {
        // Every option is recorded, though only those of the two categories below can get a row,
        // and then only if addOption returns a widget.
        m_optionDefs.insert(QString(o.key), o);
        if (o.category == 1 || o.category == 255)
            if (QWidget *row = m_options->addOption(o, settingLayout->parentWidget()))
                settingLayout->addWidget(row);
    }
    m_options->applyDependencies();
    // The call in loadFromProtocol came before these rows were added. This one reads the comment
    // settings from them, sets the accessory blocks' state and checks all blocks again.
    SettingsCallback(QString());
    scrlOptions->adjustSize();
}

void CustomGCodeConfig::loadBlockTable(int flavour, const QMap<QString, QString> &texts,
                                       GCodeSettings &table, QMap<QString, QString> &defaults) const
{
    // A profile set local to this call works on the caller's table, so the flavour and texts tried
    // here need not be the ones the device holds.
    GCodeProfileSet profiles(&table);
    profiles.select(flavour);
    // The texts go in before applyBlocks, which lays them over the defaults; the defaults are also
    // handed back apart, so that a row can tell a changed text from an unchanged one.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        profiles.userBlocks.insert(it.key(), it.value());
    profiles.readBlockDefaults();
    profiles.applyBlocks(false);
    defaults = profiles.selectedDefaults();
}

// Rebuilds all rows from m_flavour and m_blockTexts alone. Text that was typed but not copied into
// m_blockTexts is lost, so a caller that wants to keep it must copy it first.
void CustomGCodeConfig::buildBlockEditors()
{
    GCodeSettings table;
    QMap<QString, QString> defaults;
    loadBlockTable(m_flavour, m_blockTexts, table, defaults);

    // Made-up values for the example lines, such as X 10 and Y 20. checkBlock renders each example
    // from a copy, so these stay as set here.
    m_samples.clear();
    m_samples.setValue(GCodeVariables::X, 10.0f, false);
    m_samples.setValue(GCodeVariables::Y, 20.0f, false);
    m_samples.setValue(GCodeVariables::Z, 40.0f, false);
    m_samples.setValue(GCodeVariables::A, 30.0f, false);
    m_samples.setSpeed(50.0f);
    m_samples.setPower(50.0f);
    m_samples.setDwell(60.0f);
    m_samples.setValue(GCodeVariables::Tool, 3.0f, false);
    m_samples.names = {QStringLiteral("2F 1/8 Endmill")};
    m_samples.setFrequency(1000.0f);
    m_samples.setQPulse(600.0f);
    m_samples.setValue(GCodeVariables::Tool + 1, 0.0f, false);

    QStringList order = table.blockOrder;
    // Keys that have a title but no place in the order go to the end: order a, b with titles for
    // a, b, c gives a, b, c.
    if (table.blockInfo.size() > order.size()) {
        for (auto it = table.blockInfo.cbegin(); it != table.blockInfo.cend(); ++it)
            if (!order.contains(it.key()))
                order << it.key();
    }

    m_lastChanged = nullptr;
    clearBlockEditors();
    for (const QString &key : std::as_const(order)) {
        const auto block = table.blocks.constFind(key);
        const auto info = table.blockInfo.constFind(key);
        // A row needs both a text and a title. A block lacking either is skipped here, and
        // saveToDevice carries its stored text over unchanged.
        if (block == table.blocks.cend() || info == table.blockInfo.cend())
            continue;
        // The line goes between rows, not above the first. The test relies on clearBlockEditors
        // having emptied the map just before.
        if (!m_editors.isEmpty()) {
            auto *line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            customBlockLayout->addWidget(line);
            m_separators << line;
        }
        addBlockEditor(key, info->first, info->second, defaults.value(key), block->sourceText);
    }
    customBlockLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // New editors start enabled, so the coolant and vacuum rows must be matched to their switches
    // after each rebuild.
    applyAccessoryStates();
}

void CustomGCodeConfig::addBlockEditor(const QString &key, const QString &title,
                                       const QString &description, const QString &defaultText,
                                       const QString &storedText)
{
    auto *titleLabel = new QLabel(QStringLiteral("<b>") + title + QStringLiteral("</b>"));
    QFont font = titleLabel->font();
    // A font sized in pixels reports a point size of -1 and is left alone. Otherwise the size
    // grows by a fifth and is cut to a whole number: 10 becomes 12, 9 becomes 10.
    if (font.pointSize() > 0)
        font.setPointSize(int(font.pointSize() * 1.2));
    titleLabel->setFont(font);
    titleLabel->setToolTip(description);
    customBlockLayout->addWidget(titleLabel);
    m_titles << titleLabel;

    auto *editor = new BlockEdit;
    editor->setObjectName(key);
    editor->setFocusPolicy(Qt::StrongFocus);
    editor->setToolTip(description);
    // An empty editor stands for the default. A stored text equal to the default is therefore not
    // filled in: the row shows it as placeholder, counts as unchanged and is not saved as a user
    // text.
    editor->setPlaceholderText(defaultText);
    if (storedText != defaultText)
        editor->setPlainText(storedText);
    customBlockLayout->addWidget(editor);

    auto *example = new QLabel;
    // Hidden explicitly, so that showing the page does not reveal an empty label. checkBlock later
    // shows the example, the error or neither, but not both.
    example->hide();
    customBlockLayout->addWidget(example);
    auto *error = new QLabel;
    error->setStyleSheet(themeSheet("LabelError"));
    error->hide();
    customBlockLayout->addWidget(error);

    // All four maps must be filled before checkBlock below, which finds the key and both labels
    // through them.
    m_editors.insert(key, editor);
    m_keys.insert(editor, key);
    m_examples.insert(key, example);
    m_errors.insert(key, error);
    m_rowKeys << key;
    // Connected after the text is filled in, so that building a row does not start the delayed
    // check; the direct call below does the first check at once.
    connect(editor, &QPlainTextEdit::textChanged, this, &CustomGCodeConfig::onCustomBlockChanged);
    checkBlock(editor);
}

void CustomGCodeConfig::clearBlockEditors()
{
    // Focus moving between dying editors must not reach the page.
    for (BlockEdit *editor : std::as_const(m_editors))
        disconnect(editor, nullptr, this, nullptr);
    // Deleting a widget also removes its item from the layout, so the loop at the end finds no row
    // widgets.
    qDeleteAll(m_titles);
    qDeleteAll(m_separators);
    qDeleteAll(m_editors);
    qDeleteAll(m_examples);
    qDeleteAll(m_errors);
    m_titles.clear();
    m_separators.clear();
    m_editors.clear();
    m_keys.clear();
    m_examples.clear();
    m_errors.clear();
    m_rowKeys.clear();
    // A pending check would otherwise fire with a pointer to a deleted editor.
    customCheckTimer.stop();
    m_lastChanged = nullptr;
    // What is left is the closing spacer of the last build.
    while (QLayoutItem *item = customBlockLayout->takeAt(0))
        delete item;
}

void CustomGCodeConfig::fitEditorHeight(BlockEdit *editor, const QString &text) const
{
    // Lines are the newlines plus one, and one more is spare: a text with one newline gets three
    // lines, an empty one two. The height is fixed, so it has to be set again whenever the text
    // changes.
    const int lines = int(text.count(QLatin1Char('\n'))) + 2;
    editor->setFixedHeight(lines * QFontMetrics(editor->font()).lineSpacing());
}

void CustomGCodeConfig::checkBlock(BlockEdit *editor)
{
    const auto keyIt = m_keys.constFind(editor);
    if (keyIt == m_keys.cend())
        return;
    QLabel *error = m_errors.value(*keyIt);
    QLabel *example = m_examples.value(*keyIt);
    if (!error || !example)
        return;
    // An untouched block is checked and shown as its default, since that is what it stands for.
    QString text = editor->toPlainText();
    if (text.isEmpty())
        text = editor->placeholderText();
    fitEditorHeight(editor, text);

    const GCodeBlockList block = m_checker.compileBlock(text);
    if (!block.compiled) {
        error->setText(block.error);
        error->show();
        example->hide();
        return;
    }
    // A valid block clears an error an earlier text left.
    error->hide();
    // Both the editor and its default are empty, so there is nothing to give an example of.
    if (text.isEmpty()) {
        example->hide();
        return;
    }
    // Fresh values and modes for every example: a block written before
    // must not change what the next one shows.
    GCodeVariables values = m_samples;
    m_checker.absoluteMode = m_checker.absoluteBaseline;
    m_checker.imperialUnits = m_checker.imperialBaseline;
    QByteArray out;
    // The text did compile, so a failed rendering only hides the example and reports no error.
    if (!m_checker.render(block, out, values, false)) {
        example->hide();
        return;
    }
    // Escaping comes first: it keeps characters such as < in the block from being read as markup,
    // and done after the line breaks it would turn the tags themselves into visible text.
    QString shown = QString::fromUtf8(out).toHtmlEscaped();
    shown.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    example->setText(tr("<b>Example:</b><br/> ") + shown);
    example->show();
}

void CustomGCodeConfig::onCustomCheckTimer()
{
    customCheckTimer.stop();
    if (BlockEdit *editor = m_lastChanged) {
        // Cleared before the check, so a later tick without a new edit has nothing to do.
        m_lastChanged = nullptr;
        checkBlock(editor);
    }
}

void CustomGCodeConfig::onCustomBlockChanged()
{
    // All editors share this slot, so the sender tells which one was edited.
    auto *editor = qobject_cast<BlockEdit *>(sender());
    if (!editor)
        return;
    // Starting a running timer restarts it, so the check waits for a pause in typing: edits at 0,
    // 100 and 200 ms lead to one check at about 600 ms. The height below follows at once.
    customCheckTimer.start();
    m_lastChanged = editor;
    const QString text = editor->toPlainText();
    fitEditorHeight(editor, text.isEmpty() ? editor->placeholderText() : text);
}

// Runs when the box already shows the new flavour while m_flavour and the rows still belong to the
// old one. Nothing here writes to the device; saveToDevice does that.
void CustomGCodeConfig::on_cmbFlavor_currentIndexChanged(int)
{
    GCodeSettings titles;
    QMap<QString, QString> unused;
    // Loaded without texts because only the block titles are wanted, for the list in the question.
    loadBlockTable(protocolFlavour(), {}, titles, unused);

    // Any text in an editor counts as a change, because addBlockEditor leaves a row empty when its
    // text is the default.
    QString changed;
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it)
        if (!it.value()->toPlainText().isEmpty())
            changed += titles.blockInfo.value(it.key()).first + QLatin1Char('\n');

    const int chosen = cmbFlavor->currentData().toInt();
    if (changed.isEmpty()) {
        m_flavour = chosen;
        buildBlockEditors();
        return;
    }
    const int answer = showAlertChoiceWarning(
        tr("Overwrite GCode Blocks?"),
        tr("The following blocks have changes.\nWhat would you like to do?\n\n") + changed,
        tr("Overwrite"), tr("Keep"), tr("Abort"), 2, this);
    if (answer == 0) {
        // Only the blocks the rows show go back to the new defaults; texts
        // the page has no row for stay as the device holds them.
        for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it)
            m_blockTexts.remove(it.key());
    } else if (answer == 1) {
        // What the box listed is what survives: the typed texts, and an
        // emptied editor stands for the new flavour's default.
        for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it) {
            const QString text = it.value()->toPlainText();
            if (text.isEmpty())
                m_blockTexts.remove(it.key());
            else
                m_blockTexts.insert(it.key(), text);
        }
    } else {
        // Going back to the old entry must not run this slot again. The rows and m_flavour were
        // not touched, so they match the box once more: flavour 3 returns to index 2.
        const QSignalBlocker blocker(cmbFlavor);
        cmbFlavor->setCurrentIndex(m_flavour - 1);
        return;
    }
    m_flavour = chosen;
    buildBlockEditors();
}

// The key is ignored: whichever option changed, the checker is set up afresh and all blocks are
// checked, since the comment characters can matter to each of them.
void CustomGCodeConfig::SettingsCallback(const QString &)
{
    if (m_options) {
        auto *chars = qobject_cast<QLineEdit *>(m_options->widgetForKey(QStringLiteral("CommentChars")));
        auto *suppress =
            qobject_cast<QCheckBox *>(m_options->widgetForKey(QStringLiteral("SuppressComments")));
        // If either widget is absent the casts give null and the checker keeps its last comment
        // settings.
        if (chars && suppress) {
            const QString text = chars->text();
            // The first character starts a comment and the second ends it: "()" gives ( and ),
            // while ";" gives ; and a null end character. Further characters are ignored.
            const QChar start = text.size() > 0 ? text.at(0) : QChar();
            const QChar end = text.size() > 1 ? text.at(1) : QChar();
            m_checker.configure(start, end, suppress->isChecked());
        }
    }
    applyAccessoryStates();
    for (BlockEdit *editor : std::as_const(m_editors))
        checkBlock(editor);
}

void CustomGCodeConfig::applyAccessoryStates()
{
    if (!m_options)
        return;
    // A first pass only makes sure both check boxes exist. If one is missing, no editor is
    // changed, not even those of the other accessory.
    for (const AccessoryRow &row : kAccessories) {
        auto *box = qobject_cast<QCheckBox *>(m_options->widgetForKey(QString::fromLatin1(row.option)));
        if (!box)
            return;
    }
    for (const AccessoryRow &row : kAccessories) {
        // The static cast relies on the pass above having confirmed the widget's type.
        const bool on =
            static_cast<QCheckBox *>(m_options->widgetForKey(QString::fromLatin1(row.option)))->isChecked();
        // Disabling only locks the editor: its text stays, and saveToDevice still stores it. A
        // flavour without such a block has no editor to set.
        for (const char *key : {row.on, row.off})
            if (BlockEdit *editor = m_editors.value(QString::fromLatin1(key)))
                editor->setEnabled(on);
    }
}

void CustomGCodeConfig::saveToDevice()
{
    Protocol_GCode_Custom *custom = customProtocol();
    if (!custom)
        return;
    // Texts of blocks the page shows no row for are kept: the page cannot
    // have changed them.
    QMap<QString, QString> blocks;
    for (auto it = m_blockTexts.cbegin(); it != m_blockTexts.cend(); ++it)
        if (!m_editors.contains(it.key()))
            blocks.insert(it.key(), it.value());
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it) {
        // Read from the editors rather than m_blockTexts, which does not follow typing. An empty
        // editor adds no entry, so that block falls back to the flavour's default.
        const QString text = it.value()->toPlainText();
        if (!text.isEmpty())
            blocks.insert(it.key(), text);
    }
    custom->setCustomBlocks(blocks);
    // Taken from the box's item data, so a flavour just chosen is the one stored. An id without a
    // key name leaves the device's flavour setting as it was.
    const QString flavour = gcodeFlavorKeyForId(cmbFlavor->currentData().toInt());
    if (m_device && !flavour.isEmpty())
        m_device->setSettingString("GCodeFlavor", flavour);
    if (m_options)
        m_options->saveToDevice();
}
