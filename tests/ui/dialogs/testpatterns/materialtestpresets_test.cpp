// Material test presets through the dialog's own list and buttons: the
// built-in presets as shipped, saving, applying, deleting, the exchange
// files and the user file's failures. The input box, the chooser and the
// file dialog are answered as a user answers them.

#include "ui/dialogs/testpatterns/materialtest.h"

#include "app/core/appstate.h"
#include "app/core/jsonfile.h"
#include "app/core/settingsfolders.h"
#include "fakes/recordingcanvashost.h"
#include "fakes/recordingjobroadhost.h"
#include "fakes/recordingprotocol.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "model/undo/undomanager.h"
#include "tests/support/readonlyfolder.h"
#include "tests/support/settingsfolderguard.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/dialogs/presets/presetexportchooserdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

struct Alerts
{
    // answer: the button's index, 0 Yes or OK, 1 No.
    explicit Alerts(int answer = 0)
    {
        setAlertHandler([this, answer](const AlertBoxRequest &r) {
            titles << r.title;
            texts << r.text;
            return answer;
        });
    }
    ~Alerts() { setAlertHandler({}); }
    QStringList titles, texts;
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class MaterialTestPresets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedPrefs = std::exchange(appState().prefs, &prefs);
        savedDocument = std::exchange(appState().document, &document);
        savedUndo = std::exchange(appState().undoManager, &undo);
        savedUnits = appState().uiUnits.mode;
        appState().uiUnits.setMode(0);
        setJobRoadHost(&host);
        templates = {&material, &text, &border};
        protocol.gcodeDialect = true;
    }
    void TearDown() override
    {
        dialog.reset();
        setJobRoadHost(nullptr);
        setFileDialogHandler({});
        appState().prefs = savedPrefs;
        appState().document = savedDocument;
        appState().undoManager = savedUndo;
        appState().uiUnits.setMode(savedUnits);
    }
    MaterialTest &open(Protocol *p)
    {
        dialog = std::make_unique<MaterialTest>(nullptr, p, templates, &canvas);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return *dialog;
    }
    // The user steps onto the item with the keyboard, which activates it.
    static void choose(MaterialTest &d, const QString &text)
    {
        const int index = d.cmbPreset->findText(text);
        ASSERT_GT(index, 0) << qPrintable(text);
        d.cmbPreset->setCurrentIndex(index - 1);
        d.cmbPreset->setFocus();
        QTest::keyClick(d.cmbPreset, Qt::Key_Down);
        ASSERT_EQ(d.cmbPreset->currentIndex(), index);
    }
    static QStringList texts(const QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // The name box: what it proposed, then the name typed over it and OK.
    void answerName(const QString &typed)
    {
        dialogs.answer("QInputDialog", [this, typed](QDialog &d) {
            auto &ask = static_cast<QInputDialog &>(d);
            asked << ask.windowTitle() + " / " + ask.labelText() + " / " + ask.textValue();
            ask.setTextValue(typed);
            auto *buttons = ask.findChild<QDialogButtonBox *>();
            if (buttons)
                buttons->button(QDialogButtonBox::Ok)->click();
            else
                ask.accept();
            return ask.result();
        });
    }

    QTemporaryDir settings;
    ScopedSettingsFolder folder{settings.path()};
    ScriptedDialogs dialogs;
    QStringList asked;
    AppPrefs prefs;
    AppPrefs *savedPrefs = nullptr;
    ProjectDocument document;
    ProjectDocument *savedDocument = nullptr;
    UndoManager undo;
    UndoManager *savedUndo = nullptr;
    int savedUnits = 0;
    RecordingJobRoadHost host;
    RecordingCanvasHost canvas;
    RecordingProtocol protocol;
    CutSetting material, text, border;
    QList<CutSetting *> templates;
    std::unique_ptr<MaterialTest> dialog;
};

} // namespace

// The list: an empty item, the built-in header, the four shipped presets,
// the user header and the user's presets, each kind told by its data. A
// shipped preset sets both axes and the three layers (one undo step each
// that changes), switches the border off and leaves the centres; applied
// again it changes nothing and adds no step.
TEST_F(MaterialTestPresets, TheShippedPresetsAreListedAndApplyAsTheySay)
{
    writeFile(MaterialTest::userPresetsPath(), R"({"zeta": {"XCount": 3}, "Alpha": {"YCount": 4}})");
    MaterialTest &d = open(&protocol);
    EXPECT_EQ(texts(d.cmbPreset),
              (QStringList{"", "-----Built-In Presets-----", "CO2 - Cut test", "CO2 - Engrave test", "Diode - Cut test",
                           "Diode - Engrave test", "-------User Presets-------", "Alpha", "zeta"}));
    EXPECT_FALSE(d.cmbPreset->itemData(0).isValid());
    EXPECT_EQ(d.cmbPreset->itemData(1), QVariant(false));
    EXPECT_EQ(d.cmbPreset->itemData(2), QVariant(true));
    EXPECT_EQ(d.cmbPreset->itemData(6), QVariant(false));
    EXPECT_EQ(d.cmbPreset->itemData(8), QVariant(QStringLiteral("zeta")));

    d.sbXCenter->setValue(120);
    d.sbYCount->setValue(3);
    d.cbYParam->setCurrentIndex(2);
    border.doOutput = true;
    d.cbEnableBorder->setChecked(true);
    const int steps = undo.undoList.count;
    choose(d, QStringLiteral("CO2 - Cut test"));
    EXPECT_EQ(MaterialTest::paramId(d.cbYParam), int(MaterialTestSpeed));
    EXPECT_EQ(MaterialTest::paramId(d.cbXParam), int(MaterialTestPower));
    EXPECT_EQ(d.sbYCount->value(), 10);
    EXPECT_EQ(d.sbXCount->value(), 10);
    EXPECT_DOUBLE_EQ(d.sbYMin->value(), 5.0);
    EXPECT_DOUBLE_EQ(d.sbYMax->value(), 50.0);
    EXPECT_DOUBLE_EQ(d.sbXMin->value(), 10.0);
    EXPECT_DOUBLE_EQ(d.sbXMax->value(), 100.0);
    EXPECT_DOUBLE_EQ(d.sbXSize->value(), 5.0);
    EXPECT_DOUBLE_EQ(d.sbXCenter->value(), 120.0) << "no centre keys, the centre stays";
    EXPECT_EQ(undo.undoList.count, steps + 3);
    EXPECT_EQ(material.subLayer(0).type, int(CutType_Line));
    EXPECT_FLOAT_EQ(material.subLayer(0).speed, 100.0f);
    EXPECT_FLOAT_EQ(material.subLayer(0).maxPower, 20.0f);
    EXPECT_TRUE(material.subLayer(0).forceConstantPower);
    EXPECT_FLOAT_EQ(text.subLayer(0).minPower, 15.0f);
    EXPECT_FLOAT_EQ(text.subLayer(0).maxPower, 25.0f);
    EXPECT_FLOAT_EQ(text.subLayer(0).speed, 60.0f);
    EXPECT_FLOAT_EQ(border.subLayer(0).maxPower, 80.0f);
    EXPECT_FLOAT_EQ(border.subLayer(0).speed, 15.0f);
    EXPECT_FALSE(border.doOutput);
    EXPECT_FALSE(d.cbEnableBorder->isChecked());
    // The grid was built from the preset: rows 5 .. 50 mm/s, 10 x 10 cells.
    ASSERT_EQ(d.grid().layers.size(), 102u);
    float slowest = 1e9f, fastest = 0.0f;
    for (size_t i = 0; i < 100; ++i) {
        slowest = std::min(slowest, d.grid().layers[i]->subLayer(0).speed);
        fastest = std::max(fastest, d.grid().layers[i]->subLayer(0).speed);
    }
    EXPECT_FLOAT_EQ(slowest, 5.0f);
    EXPECT_FLOAT_EQ(fastest, 50.0f);

    choose(d, QStringLiteral("CO2 - Engrave test"));
    EXPECT_EQ(undo.undoList.count, steps + 4) << "only the material layer differs";
    EXPECT_EQ(material.subLayer(0).type, int(CutType_Fill));
    EXPECT_DOUBLE_EQ(d.sbYMax->value(), 500.0);
    choose(d, QStringLiteral("CO2 - Engrave test"));
    EXPECT_EQ(undo.undoList.count, steps + 4) << "layers equal to the templates: no step";
    undo.undo();
    EXPECT_EQ(material.subLayer(0).type, int(CutType_Line));
}

// The rows' parameter is applied first: a preset that puts the columns on
// the item the rows show still ends with both axes as it says. Ranges are
// stored in mm/s and shown in the user's units.
TEST_F(MaterialTestPresets, TheRowsParameterIsAppliedFirst)
{
    appState().uiUnits.setMode(1); // mm/min
    writeFile(MaterialTest::userPresetsPath(),
              R"({"Swap": {"XParam": 0, "YParam": 1, "XMin": 10, "XMax": 20, "YMin": 30, "YMax": 40}})");
    MaterialTest &d = open(&protocol);
    ASSERT_EQ(MaterialTest::paramId(d.cbYParam), int(MaterialTestSpeed));
    choose(d, QStringLiteral("Swap"));
    EXPECT_EQ(MaterialTest::paramId(d.cbYParam), int(MaterialTestPower));
    EXPECT_EQ(MaterialTest::paramId(d.cbXParam), int(MaterialTestSpeed));
    EXPECT_DOUBLE_EQ(d.sbXMin->value(), 600.0);
    EXPECT_DOUBLE_EQ(d.sbXMax->value(), 1200.0);
    EXPECT_DOUBLE_EQ(d.sbYMin->value(), 30.0);
    EXPECT_DOUBLE_EQ(d.sbYMax->value(), 40.0);
}

// A preset's template layer enters as a layer read from a file: a value
// past every box (a dot time of 100000 ms) is held and the user told which;
// one a galvo's boxes take (5000 passes) is kept.
TEST_F(MaterialTestPresets, ATemplateValuePastEveryBoxIsHeldAndNamed)
{
    material.name = QStringLiteral("C00");
    writeFile(MaterialTest::userPresetsPath(), R"({"Dots": {"MaterialCut": {"type": "Cut", "dotMode": true,
                                                   "dotTime": 100000, "numPasses": 5000}}})");
    MaterialTest &d = open(&protocol);
    Alerts alerts;
    choose(d, QStringLiteral("Dots"));
    EXPECT_EQ(material.subLayer(0).dotTime, 5000.0f);
    EXPECT_EQ(material.subLayer(0).numPasses, 5000);
    EXPECT_EQ(alerts.titles, QStringList{"Preset values held"});
    EXPECT_EQ(alerts.texts, QStringList{"The preset \"Dots\" held values past what the layer settings take; they "
                                        "were set within them:\nLayer 'C00': dotTime 100000 was set to 5000."});
}

// Save asks for a name (a built-in preset proposes its name + " (copy)",
// a user preset its own), writes every field, ranges in mm/s and mm, and the
// three layers; saving over a user name replaces it without a question, and
// the file reads back to the same set-up.
TEST_F(MaterialTestPresets, ASavedPresetReadsBackToTheSameSetUp)
{
    appState().uiUnits.setMode(1); // mm/min: the file keeps mm/s
    MaterialTest &d = open(&protocol);
    choose(d, QStringLiteral("Diode - Cut test"));
    d.sbYCount->setValue(4);
    d.cbXParam->setCurrentIndex(2); // Interval
    d.sbXMin->setValue(0.08);
    d.sbXMax->setValue(0.2);
    d.sbXSize->setValue(7);
    d.sbYCenter->setValue(80);
    material.subLayer(0).numPasses = 2;
    answerName(QStringLiteral("Birch"));
    Alerts alerts;
    QTest::mouseClick(d.pbSavePreset, Qt::LeftButton);
    EXPECT_EQ(asked, QStringList{"Preset Name / Preset Name / Diode - Cut test (copy)"});
    EXPECT_EQ(d.cmbPreset->currentText(), "Birch");

    const QVariantMap saved = JsonFile(MaterialTest::userPresetsPath()).root().toMap().value("Birch").toMap();
    EXPECT_EQ(saved.value("YCount").toDouble(), 4.0);
    EXPECT_EQ(saved.value("YParam").toDouble(), 0.0);
    EXPECT_NEAR(saved.value("YMin").toDouble(), 2.0, 1e-9) << "mm/s";
    EXPECT_NEAR(saved.value("YMax").toDouble(), 20.0, 1e-9);
    EXPECT_EQ(saved.value("XParam").toDouble(), 2.0);
    EXPECT_NEAR(saved.value("XMin").toDouble(), 0.08, 1e-9) << "mm";
    EXPECT_EQ(saved.value("XSize").toDouble(), 7.0);
    EXPECT_EQ(saved.value("YCenter").toDouble(), 80.0);
    EXPECT_TRUE(saved.contains("XCenter"));
    EXPECT_EQ(saved.value("MaterialCut").toMap().value("numPasses").toInt(), 2);
    EXPECT_TRUE(saved.value("BorderCut").toMap().contains("type"));
    EXPECT_EQ(saved.size(), 15);

    // Another set-up, then the saved one back.
    d.sbYCount->setValue(9);
    d.cbXParam->setCurrentIndex(3);
    d.sbYCenter->setValue(10);
    material.subLayer(0).numPasses = 1;
    choose(d, QStringLiteral("Birch"));
    EXPECT_EQ(d.sbYCount->value(), 4);
    EXPECT_EQ(d.cbXParam->currentIndex(), 2);
    EXPECT_NEAR(d.sbXMin->value(), 0.08, 1e-9);
    EXPECT_NEAR(d.sbXMax->value(), 0.2, 1e-9);
    EXPECT_NEAR(d.sbYMin->value(), 120.0, 1e-9);
    EXPECT_DOUBLE_EQ(d.sbYCenter->value(), 80.0);
    EXPECT_EQ(material.subLayer(0).numPasses, 2);

    // Over its own name: proposed as it is, replaced without a box.
    asked.clear();
    d.sbYCount->setValue(6);
    QTest::mouseClick(d.pbSavePreset, Qt::LeftButton);
    EXPECT_EQ(asked, QStringList{"Preset Name / Preset Name / Birch"});
    EXPECT_TRUE(alerts.titles.isEmpty());
    EXPECT_EQ(JsonFile(MaterialTest::userPresetsPath()).root().toMap().value("Birch").toMap().value("YCount"), 6.0);
    EXPECT_EQ(d.userPresets().size(), 1);

    // An empty name or Cancel saves nothing.
    answerName(QString());
    d.cmbPreset->setCurrentIndex(0);
    QTest::mouseClick(d.pbSavePreset, Qt::LeftButton);
    dialogs.answer("QInputDialog", int(QDialog::Rejected));
    QTest::mouseClick(d.pbSavePreset, Qt::LeftButton);
    EXPECT_EQ(d.userPresets().keys(), QStringList{"Birch"});
}

// Delete asks with Yes and No, only for a user preset.
TEST_F(MaterialTestPresets, DeleteAsksFirst)
{
    writeFile(MaterialTest::userPresetsPath(), R"({"Mine": {"XCount": 3}})");
    MaterialTest &d = open(&protocol);
    choose(d, QStringLiteral("CO2 - Cut test"));
    {
        Alerts alerts;
        QTest::mouseClick(d.pbDeletePreset, Qt::LeftButton);
        EXPECT_TRUE(alerts.titles.isEmpty()) << "a built-in preset is not deleted";
    }
    choose(d, QStringLiteral("Mine"));
    {
        Alerts no(1); // No
        QTest::mouseClick(d.pbDeletePreset, Qt::LeftButton);
        EXPECT_EQ(no.titles, QStringList{"Delete Material Test Preset"});
        EXPECT_EQ(no.texts, QStringList{"Are you sure you want to delete the preset \"Mine\"?"});
        EXPECT_TRUE(d.userPresets().contains("Mine"));
    }
    Alerts yes(0); // Yes
    QTest::mouseClick(d.pbDeletePreset, Qt::LeftButton);
    EXPECT_FALSE(d.userPresets().contains("Mine"));
    EXPECT_EQ(d.cmbPreset->findText("Mine"), -1);
    EXPECT_TRUE(JsonFile(MaterialTest::userPresetsPath()).root().toMap().isEmpty());
}

// Export writes only the ticked presets; nothing happens without user
// presets. Import keeps existing names and adds the new ones under a dated
// name (a second import in the same second gets " 2"), takes a single
// preset without the chooser and remembers the folder.
TEST_F(MaterialTestPresets, ExportAndImportGoThroughTheChooserAndTheFileDialog)
{
    QTemporaryDir exchange;
    QString answer;
    QList<FileDialogRequest> requests;
    setFileDialogHandler([&](const FileDialogRequest &r, int &) {
        requests << r;
        return answer.isEmpty() ? QStringList() : QStringList{answer};
    });
    MaterialTest &d = open(&protocol);
    QTest::mouseClick(d.pbExport, Qt::LeftButton);
    EXPECT_TRUE(requests.isEmpty()) << "no user presets, nothing to export";
    EXPECT_TRUE(dialogs.run().isEmpty());

    writeFile(MaterialTest::userPresetsPath(), R"({"A": {"XCount": 2}, "B": {"XCount": 3}, "C": {"XCount": 4}})");
    dialog.reset();
    MaterialTest &e = open(&protocol);
    choose(e, QStringLiteral("B"));
    QStringList preticked;
    dialogs.answer("PresetExportChooserDialog", [&](QDialog &dlg) {
        auto &chooser = static_cast<PresetExportChooserDialog &>(dlg);
        for (int i = 0; i < chooser.listSelect->count(); ++i)
            if (chooser.listSelect->item(i)->checkState() == Qt::Checked)
                preticked << chooser.windowTitle() + ": " + chooser.listSelect->item(i)->text();
        chooser.listSelect->item(0)->setCheckState(Qt::Checked); // A as well
        chooser.actionButton->click();
        return chooser.result();
    });
    answer = exchange.filePath(QStringLiteral("out.vtmt"));
    QTest::mouseClick(e.pbExport, Qt::LeftButton);
    EXPECT_EQ(preticked, QStringList{"Export Material Test Presets: B"});
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].caption, "Export Material Test Presets");
    EXPECT_EQ(requests[0].filters, QStringList{"Vantor Material Test Presets (*.vtmt)"});
    EXPECT_EQ(requests[0].mode, int(FileDialogSaveFile));
    EXPECT_EQ(requests[0].defaultExtension, "vtmt");
    EXPECT_EQ(requests[0].startFolder, defaultDocumentsFolder());
    EXPECT_EQ(JsonFile(answer).root().toMap().keys(), (QStringList{"A", "B"}));
    EXPECT_EQ(prefs.lastExportPath, QDir(exchange.path()).absolutePath());

    // One preset whose name exists: added under a dated name, no chooser.
    const QString single = exchange.filePath(QStringLiteral("single.vtmt"));
    writeFile(single, R"({"A": {"XCount": 7}})");
    answer = single;
    preticked.clear();
    QTest::mouseClick(e.pbImport, Qt::LeftButton);
    QTest::mouseClick(e.pbImport, Qt::LeftButton);
    EXPECT_TRUE(preticked.isEmpty()) << "no chooser for one preset";
    EXPECT_EQ(requests.last().caption, "Import Material Test Presets");
    EXPECT_EQ(requests.last().mode, int(FileDialogOpenFile));
    EXPECT_EQ(requests.last().startFolder, QDir(exchange.path()).absolutePath());
    EXPECT_EQ(e.userPresets().value("A").toMap().value("XCount").toInt(), 2) << "the stored A is kept";
    const QStringList added = e.userPresets().keys().filter(QRegularExpression(R"(^A \()"));
    ASSERT_EQ(added.size(), 2) << added.join('|').toStdString();
    const QRegularExpression dated(R"(^A \([A-Z][a-z]{2} \d{1,2}, \d\d:\d\d:\d\d\)( \d+)?$)");
    for (const QString &name : added) {
        EXPECT_TRUE(dated.match(name).hasMatch()) << qPrintable(name);
        EXPECT_EQ(e.userPresets().value(name).toMap().value("XCount").toInt(), 7);
    }
    EXPECT_EQ(e.cmbPreset->findText(added[0]) > 0, true);
    EXPECT_TRUE(JsonFile(MaterialTest::userPresetsPath()).root().toMap().contains(added[1]));

    // Two or more: the chooser, all ticked, titled for the import.
    const QString two = exchange.filePath(QStringLiteral("two.vtmt"));
    writeFile(two, R"({"X1": {"XCount": 2}, "X2": {"XCount": 3}})");
    answer = two;
    QTest::mouseClick(e.pbImport, Qt::LeftButton);
    EXPECT_EQ(preticked.filter("Import"), (QStringList{"Import Material Test Presets: X1", "Import Material Test Presets: X2"}));
    EXPECT_TRUE(e.userPresets().contains("X1") && e.userPresets().contains("X2"));

    // A failed export says so.
    answer = exchange.filePath(QStringLiteral("no such folder/out.vtmt"));
    Alerts alerts;
    QTest::mouseClick(e.pbExport, Qt::LeftButton);
    EXPECT_EQ(alerts.titles, QStringList{"Error exporting presets"});
    EXPECT_TRUE(alerts.texts.value(0).contains("Unable to open file:"));
}

TEST_F(MaterialTestPresets, ABadImportFileIsReportedAndChangesNothing)
{
    QTemporaryDir exchange;
    const struct
    {
        const char *name;
        const char *content; // null: no file
        const char *text;    // null: the file's error text
    } cases[] = {
        {"array.vtmt", "[1, 2]", "Image preset import data is invalid."},
        {"empty.vtmt", "{}", "No data found in preset import file."},
        {"missing.vtmt", nullptr, nullptr},
    };
    MaterialTest &d = open(&protocol);
    for (const auto &c : cases) {
        const QString path = exchange.filePath(QString::fromLatin1(c.name));
        if (c.content)
            writeFile(path, c.content);
        setFileDialogHandler([path](const FileDialogRequest &, int &) { return QStringList{path}; });
        Alerts alerts;
        QTest::mouseClick(d.pbImport, Qt::LeftButton);
        ASSERT_EQ(alerts.titles, QStringList{"Error importing presets"}) << c.name;
        if (c.text)
            EXPECT_EQ(alerts.texts.first(), QString::fromLatin1(c.text));
        else
            EXPECT_TRUE(alerts.texts.first().contains(path)) << qPrintable(alerts.texts.first());
        EXPECT_TRUE(d.userPresets().isEmpty());
        EXPECT_FALSE(QFile::exists(MaterialTest::userPresetsPath())) << c.name;
    }
}

// A user file that is there but reads as no preset file is not written
// over: the first save moves it aside under a name of its own, beside any
// copy kept before. A write that fails says so and the preset stays in the
// list.
TEST_F(MaterialTestPresets, TheUsersFileIsNeitherLostNorSilentlyUnsaved)
{
    const QString path = MaterialTest::userPresetsPath();
    writeFile(path, R"({"Kept": {"XCount": 3)"); // cut short
    writeFile(path + ".old", "an older copy");
    MaterialTest &d = open(&protocol);
    EXPECT_TRUE(d.userPresets().isEmpty());
    answerName(QStringLiteral("New"));
    QTest::mouseClick(d.pbSavePreset, Qt::LeftButton);
    EXPECT_EQ(readFile(path + ".old"), QByteArray("an older copy"));
    EXPECT_EQ(readFile(path + ".old.2"), QByteArray(R"({"Kept": {"XCount": 3)"));
    EXPECT_EQ(JsonFile(path).root().toMap().keys(), QStringList{"New"});

    ReadOnlyFolder locked(presetsFolder());
    if (!locked.available())
        GTEST_SKIP() << "the presets folder cannot be made read-only here";
    Alerts alerts;
    answerName(QStringLiteral("Second"));
    QTest::mouseClick(d.pbSavePreset, Qt::LeftButton);
    EXPECT_EQ(alerts.titles, QStringList{"Error saving presets"});
    EXPECT_TRUE(d.userPresets().contains("Second"));
    EXPECT_GT(d.cmbPreset->findText("Second"), 0);
    EXPECT_EQ(d.cmbPreset->currentText(), "Second");
    EXPECT_EQ(JsonFile(path).root().toMap().keys(), QStringList{"New"}) << "the old file stays whole";
}

// On a UV galvo the lists lack Power: positions count in the shorter list,
// so position 2 is Passes there.
TEST_F(MaterialTestPresets, PositionsCountInTheMachinesOwnList)
{
    writeFile(MaterialTest::userPresetsPath(), R"({"UV": {"YParam": 2, "XParam": 0, "YMin": 2, "YMax": 6}})");
    RecordingProtocol uv;
    uv.galvo = true;
    uv.qPulse = true;
    uv.frequencyOverride = true;
    uv.pulseWidthSource = true;
    MaterialTest &d = open(&uv);
    choose(d, QStringLiteral("UV"));
    EXPECT_EQ(MaterialTest::paramId(d.cbYParam), int(MaterialTestPasses));
    EXPECT_EQ(MaterialTest::paramId(d.cbXParam), int(MaterialTestSpeed));
    EXPECT_DOUBLE_EQ(d.sbYMin->value(), 2.0);
    EXPECT_DOUBLE_EQ(d.sbYMax->value(), 6.0);
}
