/*
 * Drives the Variable Text dock with simulated mouse and keys, and checks the global record behind
 * variableText(), the events the host recorded, and the alerts and file requests. Data runs both
 * ways: refresh() copies the record into the form silently, while a user's change writes the
 * record and sends ShapesAddedOrRemoved. Handlers answer the file dialog and the alerts, so no
 * test waits for a person. The record, preferences and document are shared application state,
 * which the fixture replaces for each test and restores afterwards.
 */
#include "ui/docks/variabletextwidget.h"

#include "fakes/recordingcanvashost.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/document/projectfile.h"
#include "model/shapes/barcodeshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/textshape.h"
#include "model/shapes/variabletext.h"
#include "model/undo/undomanager.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/filedialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Tests often set the record's fields directly. That tells the panel nothing, so they call
// refresh() before relying on what the form shows.
class VariableTextPanel : public ::testing::Test
{
protected:
    // The record is copied before it is reset, so TearDown can put it back. The panel is built
    // after the reset, with the test's preferences and document already in place.
    void SetUp() override
    {
        savedRecord = variableText();
        variableText().reset();
        savedPrefs = appState().prefs;
        appState().prefs = &prefs;
        savedDocument = appState().document;
        appState().document = new ProjectDocument;
        appState().undoManager->clear();
        host = std::make_unique<RecordingCanvasHost>();
        panel = std::make_unique<VariableTextWidget>();
        // Buttons take clicks only on screen.
        panel->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        // Title and text are joined so that a test compares the whole alert as one string. The
        // handler returns at once, so a failed load does not block on a modal box.
        setAlertHandler([this](const AlertBoxRequest &box) {
            alerts << box.title + QStringLiteral(" | ") + box.text;
            return 0;
        });
        // An empty answer gives an empty list, which stands for a cancelled dialog. Each request
        // is kept so its caption, filters and start folder can be checked.
        setFileDialogHandler([this](const FileDialogRequest &request, int &) {
            requests.append(request);
            return answer.isEmpty() ? QStringList() : QStringList{answer};
        });
    }
    void TearDown() override
    {
        // Both handlers capture this fixture, so they are removed before it goes away.
        setFileDialogHandler(nullptr);
        setAlertHandler(nullptr);
        // The Test button turns this global flag on while held. Resetting it keeps a test that
        // stops between press and release from leaving it on for the next one.
        variableTextEnabled = false;
        panel.reset();
        appState().undoManager->clear();
        host.reset();
        delete appState().document;
        appState().document = savedDocument;
        appState().prefs = savedPrefs;
        variableText() = savedRecord;
    }

    // Opening with WriteOnly empties an existing file, so reusing a name rewrites it. The file
    // closes as the function returns, so its bytes are there when the panel reads it.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Browse, answered with path (empty: cancelled).
    void browse(const QString &path)
    {
        answer = path;
        QTest::mouseClick(panel->pbBrowse, Qt::LeftButton);
    }
    // Counts one type and ignores the rest. Tests that compare the whole laserEvents list also
    // prove that nothing else was sent.
    int events(int type) const { return int(host->laserEvents.count(type)); }
    // Current, start, end and increment, in that order, read from the boxes and not from the
    // record.
    QList<int> shown() const
    {
        return {panel->sbCurrent->value(), panel->sbStart->value(), panel->sbEnd->value(),
                panel->sbIncrement->value()};
    }
    // In mode 3 the pattern "d" evaluates to the record's current value: with current at 7 it
    // reads "7". The caller still has to add the shape to the document or to a group.
    TextShape *serialText(const QString &pattern)
    {
        auto *t = new TextShape;
        t->setText(pattern);
        t->height = 10.0f;
        t->variableMode = 3;
        return t;
    }

    VariableText savedRecord;
    AppPrefs prefs;
    AppPrefs *savedPrefs = nullptr;
    ProjectDocument *savedDocument = nullptr;
    std::unique_ptr<RecordingCanvasHost> host;
    std::unique_ptr<VariableTextWidget> panel;
    QTemporaryDir folder;
    // The path the next file dialog returns; browse() sets it before each click.
    QString answer;
    QList<FileDialogRequest> requests;
    QStringList alerts;
};

} // namespace

TEST_F(VariableTextPanel, TheFormIsTheDocksOwn)
{
    EXPECT_EQ(panel->windowTitle(), "Variable Text");
    EXPECT_EQ(VariableTextWidget().size(), QSize(367, 170)); // before a layout fits it
    EXPECT_EQ(panel->sbCurrent->maximum(), 2000000000);
    EXPECT_EQ(panel->sbEnd->minimum(), 0);
    EXPECT_EQ(panel->sbIncrement->minimum(), 1);
    EXPECT_EQ(panel->sbIncrement->maximum(), 10000000);
    EXPECT_TRUE(panel->cbAutoAdvance->isChecked());
    EXPECT_EQ(panel->lblFilename->text(), "(None)");
    EXPECT_EQ(panel->pbBake->toolTip(), "Convert all Variable Text into normal text objects");
    // Every icon the buttons name is compiled in.
    for (QPushButton *button : {panel->pbPrev, panel->pbNext, panel->pbTest, panel->pbReset, panel->pbBake}) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->icon().isNull());
        // An icon made from a missing file can be non-null and still draw nothing, so a pixmap is
        // asked for too.
        EXPECT_FALSE(button->icon().pixmap(16, 16).isNull());
    }
    // Tab walks the serial fields first, then the buttons.
    const QList<QWidget *> order = {panel->sbCurrent, panel->sbStart, panel->sbEnd,         panel->sbIncrement,
                                    panel->pbPrev,    panel->pbNext,  panel->pbTest,        panel->pbReset,
                                    panel->cbAutoAdvance, panel->pbBrowse, panel->pbClear};
    QList<QWidget *> walked;
    QWidget *w = panel->sbCurrent;
    // The focus chain is a ring that also holds labels and the inner parts of the spin boxes, so
    // widgets outside the list are passed over. The limit of 100 steps ends the walk if one of the
    // expected widgets is missing.
    for (int step = 0; step < 100 && walked.size() < order.size(); ++step, w = w->nextInFocusChain()) {
        if (order.contains(w) && !walked.contains(w))
            walked << w;
    }
    EXPECT_EQ(walked, order);
}

TEST_F(VariableTextPanel, ARefreshShowsTheRecordAndNeitherWritesBackNorAnnounces)
{
    VariableText &record = variableText();
    record.current = -5; // below what the box can show
    record.start = 10;
    record.end = 20;
    record.increment = 5;
    record.autoAdvance = false;
    record.filename = QStringLiteral("/data/names.csv");
    host->laserEvents.clear();

    panel->refresh();
    EXPECT_EQ(shown(), (QList<int>{0, 10, 20, 5}));
    EXPECT_FALSE(panel->cbAutoAdvance->isChecked());
    EXPECT_EQ(panel->lblFilename->text(), "names.csv");
    EXPECT_EQ(panel->lblFilename->toolTip(), "/data/names.csv");
    // The box clamps -5 to 0, which would normally signal a change. A refresh that let the signal
    // through would overwrite the record with 0.
    EXPECT_EQ(record.current, -5);
    EXPECT_TRUE(host->laserEvents.isEmpty());
}

TEST_F(VariableTextPanel, PreviousNextAndResetStepTheSequenceWithWrapping)
{
    VariableText &record = variableText();
    record.start = 10;
    // The end lies between two steps: 20 is the last value, as 25 would pass 22. Stepping back
    // from the start must therefore give 20, and a wrap straight to the end would show up as 22.
    record.end = 22;
    record.increment = 5;
    record.current = 10;
    panel->refresh();
    host->laserEvents.clear();

    struct Step
    {
        QPushButton *button;
        int current;
    };
    // From the start back to the last value of 10, 15, 20; past the end to
    // the start; Reset to the start.
    const Step steps[] = {{panel->pbPrev, 20}, {panel->pbPrev, 15}, {panel->pbNext, 20},
                          {panel->pbNext, 10}, {panel->pbNext, 15}, {panel->pbReset, 10}};
    int sent = 0;
    for (const Step &step : steps) {
        QTest::mouseClick(step.button, Qt::LeftButton);
        EXPECT_EQ(record.current, step.current);
        EXPECT_EQ(panel->sbCurrent->value(), step.current);
        // Each click adds one event. Updating the Current box must not announce the same step a
        // second time.
        EXPECT_EQ(events(ShapesAddedOrRemoved), ++sent);
    }
}

TEST_F(VariableTextPanel, AUserChangeWritesTheRecordAndAnnouncesItOnce)
{
    // A new form has auto-advance checked while the reset record has it off. Without this refresh
    // the click below would uncheck the box instead of turning the setting on.
    panel->refresh();
    VariableText &record = variableText();
    host->laserEvents.clear();

    panel->sbEnd->selectAll();
    QTest::keyClicks(panel->sbEnd, QStringLiteral("42"));
    // No Enter was sent, so the box takes each key as it comes, 4 and then 42. That can announce
    // more than once, so the events are cleared before the single step that is counted.
    EXPECT_EQ(record.end, 42);
    host->laserEvents.clear();
    QTest::keyClick(panel->sbIncrement, Qt::Key_Up);
    EXPECT_EQ(record.increment, 2);
    EXPECT_EQ(host->laserEvents, QList<int>{ShapesAddedOrRemoved});

    host->laserEvents.clear();
    QTest::mouseClick(panel->cbAutoAdvance, Qt::LeftButton);
    EXPECT_TRUE(record.autoAdvance);
    EXPECT_EQ(host->laserEvents, QList<int>{ShapesAddedOrRemoved});
}

TEST_F(VariableTextPanel, BrowseLoadsAFileOrSaysWhyNotAndKeepsThePanel)
{
    const QString good = writeFile(QStringLiteral("names.csv"), "a,b\nc,d\ne,f\n");
    const QString bad = writeFile(QStringLiteral("bad.csv"), "a,b\nc,d\ne,f,g\n");
    const QString missing = folder.filePath(QStringLiteral("gone.csv"));
    prefs.lastCSVPath = QStringLiteral("/start/here");
    VariableText &record = variableText();
    // These four values differ from what a successful load sets, so the checks below can tell a
    // kept range from a reset one.
    record.current = 7;
    record.start = 3;
    record.end = 30;
    record.increment = 2;
    panel->refresh();
    host->laserEvents.clear();

    // Cancelled: nothing at all.
    browse(QString());
    // Asserted, since first() on an empty list is not allowed.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().caption, "Open CSV file");
    EXPECT_EQ(requests.first().filters, QStringList{"CSV files (*.csv *.txt)"});
    EXPECT_EQ(requests.first().startFolder, "/start/here");
    EXPECT_EQ(requests.first().mode, int(FileDialogOpenFile));
    EXPECT_TRUE(host->laserEvents.isEmpty());
    EXPECT_EQ(prefs.lastCSVPath, "/start/here");

    struct Case
    {
        const char *name;
        QString path;
        QString alert;
    };
    // The bad file's third line differs from the first: two good lines
    // were read before it.
    const Case failures[] = {
        {"bad formatting", bad, "Bad CSV formatting | The CSV file had an error on line 2"},
        {"missing", missing, "CSV file not found | The CSV file was not found, or could not be opened"},
    };
    for (const Case &c : failures) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        host->laserEvents.clear();
        browse(c.path);
        EXPECT_EQ(alerts, QStringList{c.alert});
        EXPECT_EQ(shown(), (QList<int>{7, 3, 30, 2}));
        // With no source in use, a failed load leaves the label empty and does not bring "(None)"
        // back.
        EXPECT_EQ(panel->lblFilename->text(), "");
        EXPECT_EQ(events(ShapesAddedOrRemoved), 1);
        // The folder is remembered even though the load failed, so the next dialog opens where the
        // user last looked.
        EXPECT_EQ(prefs.lastCSVPath, QFileInfo(c.path).absolutePath());
    }

    alerts.clear();
    host->laserEvents.clear();
    // Emptied so that the start folder checked at the end can only come from the preferences, not
    // from the folder of the last failure.
    prefs.lastCSVPath.clear();
    browse(good);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(record.rows.size(), 3);
    // A successful load resets the range to the row indices: three rows give start 0, end 2,
    // current 0 and increment 1.
    EXPECT_EQ(shown(), (QList<int>{0, 0, 2, 1}));
    EXPECT_EQ(panel->lblFilename->text(), "names.csv");
    EXPECT_EQ(panel->lblFilename->toolTip(), good);
    EXPECT_EQ(prefs.lastCSVPath, folder.path());
    EXPECT_EQ(events(ShapesAddedOrRemoved), 1);
    EXPECT_EQ(requests.last().startFolder, "");

    // Clear empties the label rather than showing "(None)".
    host->laserEvents.clear();
    QTest::mouseClick(panel->pbClear, Qt::LeftButton);
    EXPECT_EQ(panel->lblFilename->text(), "");
    EXPECT_TRUE(record.filename.isEmpty());
    EXPECT_TRUE(record.rows.isEmpty());
    EXPECT_EQ(host->laserEvents, QList<int>{ShapesAddedOrRemoved});
    // Setting the texts again must not bring back the form's initial "(None)".
    panel->retranslate();
    EXPECT_EQ(panel->lblFilename->text(), "");
}

// A file that does not read never becomes the source: the one in use stays,
// with its rows and counters, the panel still names it, the alert says it
// stays, and what the project stores reads its rows again.
TEST_F(VariableTextPanel, AFileThatDoesNotReadLeavesTheSourceInUse)
{
    const QString good = writeFile(QStringLiteral("names.csv"), "a,b\nc,d\ne,f\n");
    const QString bad = writeFile(QStringLiteral("bad.csv"), "a,b\nc\n");
    const QString missing = folder.filePath(QStringLiteral("gone.csv"));
    VariableText &record = variableText();
    browse(good);
    ASSERT_TRUE(alerts.isEmpty());
    // Moved off the 0 that loading sets, so a range reset during a failed load would show.
    record.current = 2;
    panel->refresh();

    const struct
    {
        const char *name;
        QString path;
        QString alert;
    } failures[] = {
        {"bad formatting", bad, "Bad CSV formatting | The CSV file had an error on line 1\n\nThe CSV file " + good +
                                    " stays in use."},
        {"missing", missing, "CSV file not found | The CSV file was not found, or could not be opened\n\nThe CSV file " +
                                 good + " stays in use."},
    };
    for (const auto &c : failures) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        browse(c.path);
        // The second paragraph appears because a source is in use; the same failures without one
        // give only the first.
        EXPECT_EQ(alerts, QStringList{c.alert});
        EXPECT_EQ(record.filename, good);
        EXPECT_EQ(record.rows.size(), 3);
        EXPECT_EQ(shown(), (QList<int>{2, 0, 2, 1}));
        EXPECT_EQ(panel->lblFilename->text(), "names.csv");
        EXPECT_EQ(panel->lblFilename->toolTip(), good);
    }

    // Saved and opened again, the project's section names the file in use
    // and reads its rows.
    QByteArray section;
    {
        QXmlStreamWriter writer(&section);
        writer.writeStartElement(QStringLiteral("VariableText"));
        ASSERT_TRUE(writeVariableText(record, writer));
        writer.writeEndElement();
    }
    VariableText reopened;
    QXmlStreamReader reader(section);
    // readVariableText expects the reader to stand on the section's start element.
    ASSERT_TRUE(reader.readNextStartElement());
    ASSERT_TRUE(readVariableText(reopened, reader));
    EXPECT_EQ(reopened.filename, good);
    EXPECT_EQ(reopened.rows.size(), 3);
}

TEST_F(VariableTextPanel, TestShowsEvaluatedTextsOnlyWhileHeld)
{
    const QString path = writeFile(QStringLiteral("rows.csv"), "a\nb\n");
    browse(path);
    ASSERT_EQ(variableText().rows.size(), 2);
    variableText().current = 1;
    TextShape *text = serialText(QStringLiteral("d"));
    appState().document->addShape(text, false);

    struct Case
    {
        const char *name;
        bool fileGone;
        qsizetype rowsWhileHeld;
    };
    // The cases depend on their order. The first adds a third row to the file and the press reads
    // it; the second deletes the file, and the three rows already loaded must stay.
    const Case cases[] = {{"file re-read", false, 3}, {"file gone", true, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fileGone)
            QFile::remove(path);
        else
            writeFile(QStringLiteral("rows.csv"), "a\nb\nc\n");
        host->laserEvents.clear();
        // Press and release are sent apart so the state in between can be checked. Only the
        // displayed text changes while the button is held, and each half asks for one repaint.
        QTest::mousePress(panel->pbTest, Qt::LeftButton);
        EXPECT_TRUE(variableTextEnabled);
        EXPECT_EQ(text->displayText(), "1");
        // Re-read without a range reset: the current value stays.
        EXPECT_EQ(variableText().rows.size(), c.rowsWhileHeld);
        EXPECT_EQ(variableText().current, 1);
        EXPECT_EQ(events(RepaintCanvas), 1);
        QTest::mouseRelease(panel->pbTest, Qt::LeftButton);
        EXPECT_FALSE(variableTextEnabled);
        EXPECT_EQ(text->displayText(), "d");
        EXPECT_EQ(events(RepaintCanvas), 2);
    }
}

TEST_F(VariableTextPanel, BakeIsOneUndoStepOverEveryVariableTextAndBarcode)
{
    UndoManager &undo = *appState().undoManager;
    auto *plain = new TextShape;
    plain->setText(QStringLiteral("d"));
    appState().document->addShape(plain, false);
    QTest::mouseClick(panel->pbBake, Qt::LeftButton);
    // A plain text gives Bake nothing to convert, so no empty step may land on the undo list.
    EXPECT_EQ(undo.undoList.count, 0);

    variableText().current = 7;
    TextShape *inner = serialText(QStringLiteral("d"));
    auto *group = new GroupShape;
    auto *nested = new GroupShape;
    // The text lies two groups deep, so Bake has to search the whole tree and not just the
    // document's top level.
    nested->addChild(inner, true);
    group->addChild(nested, true);
    appState().document->addShape(group, false);
    auto *barcode = new BarCodeShape;
    barcode->content = QByteArrayLiteral("d");
    barcode->variableMode = 3;
    appState().document->addShape(barcode, false);
    // Taken before baking, which replaces the content this is worked out from.
    const QByteArray barcodeBaked = barcode->evaluatedText();
    // If evaluation gave back the pattern itself, the later check on the content would pass
    // without any baking.
    ASSERT_NE(barcodeBaked, QByteArrayLiteral("d"));

    QTest::mouseClick(panel->pbBake, Qt::LeftButton);
    ASSERT_EQ(undo.undoList.count, 1);
    EXPECT_EQ(undo.undoName(), "Bake Variable Text");
    EXPECT_EQ(inner->text, "7");
    // Mode 0 makes the 7 ordinary text, which no longer follows the record.
    EXPECT_EQ(inner->variableMode, 0);
    EXPECT_EQ(barcode->content, barcodeBaked);
    EXPECT_EQ(barcode->variableMode, 0);
    // The same "d" stays as it is here, because the mode and not the text marks a shape as
    // variable.
    EXPECT_EQ(plain->text, "d");

    // One undo has to restore pattern and mode together on both shapes; a pattern without its mode
    // would stay plain text.
    undo.undo();
    EXPECT_EQ(inner->text, "d");
    EXPECT_EQ(inner->variableMode, 3);
    EXPECT_EQ(barcode->content, QByteArrayLiteral("d"));
    EXPECT_EQ(barcode->variableMode, 3);
}
