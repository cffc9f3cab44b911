// The licence viewer and the compatibility notice: fingerprints of their
// texts, asked again when the text changed, and the saved copy.

#include "ui/help/eulaviewer.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "support/alertrecorder.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/help/compatwarning.h"
#include "ui/help/documentfingerprint.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <utility>

namespace {

// Reads a file compiled into the program through Qt's ":/" paths. A file that doesn't open is
// reported under its path and gives an empty text, so the tests that build fingerprints from the
// result first assert that it isn't empty.
QString resourceText(const char *path)
{
    QFile file(QString::fromLatin1(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return QString::fromUtf8(file.readAll());
}

// Works out the expected fingerprint with QCryptographicHash directly, so the tests don't compare
// documentFingerprint() with itself.
QString md5Base64(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toBase64());
}

// Stands in as the receiver of laser events. It counts the DeviceChanged ones and still hands each
// event to QObject, so normal delivery isn't disturbed.
struct EventCounter : QObject
{
    bool event(QEvent *e) override
    {
        if (int(e->type()) == DeviceChanged)
            ++deviceChanged;
        return QObject::event(e);
    }
    int deviceChanged = 0;
};

// Gives each test its own preferences and event receiver by swapping pointers in the global state.
// Viewers must be built inside a test body, while those pointers are in place.
class EULAViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The exchange installs the fixture's prefs and keeps the former pointer in one step for
        // TearDown.
        before = std::exchange(appState().prefs, &prefs);
        targetBefore = LaserEvent::receiver();
        LaserEvent::setReceiver(&events);
    }
    void TearDown() override
    {
        // prefs and events are members of this fixture, so the global pointers must be put back
        // before it is destroyed; otherwise they would point at dead objects.
        appState().prefs = before;
        LaserEvent::setReceiver(targetBefore);
        setFileDialogHandler({});
    }
    QPushButton *button(EULAViewer &viewer, QDialogButtonBox::StandardButton which)
    {
        return viewer.form()->buttonBox->button(which);
    }

    AppPrefs prefs;
    AppPrefs *before = nullptr;
    QObject *targetBefore = nullptr;
    EventCounter events;
};

} // namespace

TEST(DocumentFingerprint, IsBase64OfTheMd5OfTheUtf8Text)
{
    // Hand-checked: MD5("") = d41d8cd98f00b204e9800998ecf8427e.
    EXPECT_EQ(documentFingerprint(QString()), QByteArray("1B2M2Y8AsgTpgAmY7PhCfg=="));
    // The second text holds characters outside ASCII, so a fingerprint taken over another encoding
    // than UTF-8 would differ.
    for (const QString &text : {QStringLiteral("<p>Licence</p>"), QStringLiteral("Größe · 寸法")}) {
        EXPECT_EQ(QString::fromLatin1(documentFingerprint(text)), md5Base64(text));
        // MD5 gives 16 bytes. Base64 turns the first 15 into 20 characters and the last one into 4
        // with padding, 24 in all.
        EXPECT_EQ(documentFingerprint(text).size(), 24);
    }
}

TEST_F(EULAViewerTest, AChangedTextIsAskedAgainAndAnAcceptedOneIsOnlyShown)
{
    const QString text = resourceText(":/res/EULA.html");
    ASSERT_FALSE(text.isEmpty());
    // The stored fingerprint belongs to a longer text, which is how preferences look after the
    // licence has changed.
    prefs.lastAcceptedEULA = md5Base64(text + "<p>an older clause</p>");
    {
        // Each block builds a new viewer, so what one block leaves in prefs is the starting state
        // of the next: old fingerprint, then still old after the reject, then current.
        EULAViewer viewer;
        EXPECT_EQ(viewer.objectName(), "EULAViewer");
        EXPECT_EQ(viewer.windowTitle(), "End User License Agreement");
        EXPECT_EQ(viewer.size(), QSize(640, 480));
        EXPECT_EQ(viewer.form()->pbSave->text(), "Save EULA to Computer");
        EXPECT_TRUE(viewer.form()->txtEULA->openExternalLinks());
        EXPECT_FALSE(viewer.isAccepted());
        EXPECT_EQ(QString::fromLatin1(viewer.licenceFingerprint()), md5Base64(text));
        EXPECT_EQ(button(viewer, QDialogButtonBox::Ok)->text(), "Accept");
        EXPECT_EQ(button(viewer, QDialogButtonBox::Cancel)->text(), "Reject");
        viewer.show();
        QTest::mouseClick(button(viewer, QDialogButtonBox::Cancel), Qt::LeftButton);
        EXPECT_EQ(viewer.result(), int(QDialog::Rejected));
        // Rejecting leaves the old fingerprint in place, so the next viewer asks again, and it
        // sends no event.
        EXPECT_EQ(prefs.lastAcceptedEULA, md5Base64(text + "<p>an older clause</p>"));
        EXPECT_EQ(events.deviceChanged, 0);
    }
    {
        EULAViewer viewer;
        viewer.show();
        QTest::mouseClick(button(viewer, QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_EQ(viewer.result(), int(QDialog::Accepted));
        // Accepting stores the fingerprint of the text shown and sends one DeviceChanged. The
        // count is exactly 1 because the reject before it added none.
        EXPECT_EQ(prefs.lastAcceptedEULA, md5Base64(text));
        EXPECT_EQ(events.deviceChanged, 1);
    }
    {
        // Accepted: a plain viewer, and a reject closes it as accepted.
        EULAViewer viewer;
        viewer.show();
        EXPECT_TRUE(viewer.isAccepted());
        // isVisible() is false for every child of a hidden window, so this check means something
        // just because show() came first.
        EXPECT_FALSE(button(viewer, QDialogButtonBox::Cancel)->isVisible());
        EXPECT_NE(button(viewer, QDialogButtonBox::Ok)->text(), "Accept");
        // With the Cancel button hidden there is nothing to click, so the button box's signal is
        // raised by name.
        QMetaObject::invokeMethod(viewer.form()->buttonBox, "rejected");
        EXPECT_EQ(viewer.result(), int(QDialog::Accepted));
    }
}

TEST_F(EULAViewerTest, SaveWritesTheTextWhereTheUserChoseAndNothingWithoutAChoice)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("licence.html");
    QList<FileDialogRequest> asked;
    QStringList answer;
    // The handler captures the locals by reference: changing answer later changes what the next
    // click on Save receives, and asked grows by one for each request.
    setFileDialogHandler([&](const FileDialogRequest &request, int &) {
        asked << request;
        return answer;
    });
    EULAViewer viewer;
    viewer.show();
    QTest::mouseClick(viewer.form()->pbSave, Qt::LeftButton);
    // The answer is still an empty list here, which is what a cancelled file dialog gives. The
    // request itself is checked in full, and the folder must stay empty.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, "Save EULA");
    EXPECT_EQ(asked[0].filters, QStringList{"EULA File (*.html)"});
    EXPECT_TRUE(asked[0].startFolder.isEmpty());
    EXPECT_EQ(asked[0].mode, int(FileDialogSaveFile));
    EXPECT_TRUE(asked[0].suggestedName.isEmpty());
    EXPECT_EQ(asked[0].defaultExtension, "html");
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    answer = QStringList{path};
    QTest::mouseClick(viewer.form()->pbSave, Qt::LeftButton);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The saved bytes, read back as UTF-8, must equal the resource text.
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), resourceText(":/res/EULA.html"));
    saved.close();

    // Two paths are no choice.
    AlertRecorder boxes;
    answer = QStringList{dir.filePath("a.html"), dir.filePath("b.html")};
    QTest::mouseClick(viewer.form()->pbSave, Qt::LeftButton);
    EXPECT_TRUE(boxes.titles.isEmpty());
    // A save that fails says so with the place: a folder that is not there
    // (nothing opens), a folder where the file would go (nothing replaces it).
    ASSERT_TRUE(QDir(dir.path()).mkpath("taken.html/inside"));
    for (const char *name : {"missing/c.html", "taken.html"}) {
        SCOPED_TRACE(name);
        // Titles and texts are emptied for each round so that exactly one box is expected. The
        // icons are not, which is why the last one is read below.
        boxes.titles.clear();
        boxes.texts.clear();
        answer = QStringList{dir.filePath(QLatin1String(name))};
        QTest::mouseClick(viewer.form()->pbSave, Qt::LeftButton);
        ASSERT_EQ(boxes.titles, QStringList{"Save EULA"});
        EXPECT_TRUE(boxes.texts[0].contains(QDir::toNativeSeparators(answer[0]))) << boxes.texts[0].toStdString();
        EXPECT_EQ(boxes.icons.last(), AlertBoxIcon::Critical);
    }
    // The refused pair a.html and b.html left nothing, and neither did the two failed saves: the
    // first good copy is the one file at the top level.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"licence.html"});
    // The folder standing in the file's place must keep its contents when the save fails.
    EXPECT_TRUE(QFileInfo(dir.filePath("taken.html/inside")).isDir());
    EXPECT_TRUE(viewer.isVisible());
}

TEST_F(EULAViewerTest, TheCompatibilityNoticeIsAcknowledgedForItsOwnText)
{
    const QString text = resourceText(":/res/CompatWarning.html");
    ASSERT_FALSE(text.isEmpty());
    // Fresh preferences hold no fingerprint of this notice, so it counts as not acknowledged.
    EXPECT_FALSE(CompatWarning().isAcknowledged());
    prefs.compatWarningHash = md5Base64(text);
    CompatWarning notice;
    EXPECT_TRUE(notice.isAcknowledged());
    EXPECT_EQ(notice.noticeText(), text);
    EXPECT_EQ(notice.metaObject()->className(), QByteArray("CompatWarning"));
    // One added space is enough to change the MD5, so even a tiny edit of the notice makes it
    // unacknowledged again.
    prefs.compatWarningHash = md5Base64(text + " ");
    EXPECT_FALSE(CompatWarning().isAcknowledged());
}
