/*
 * Swaps the program-wide state for objects the test owns, builds a panel on top of them and puts
 * everything back afterwards. A test queues its answers, drives the panel, then reads what was
 * recorded: boxes and file requests by the handlers, LaserEvents by the sink, messages by the
 * host. SetUp installs all of this before it creates the panel, and TearDown destroys the panel
 * before it takes any of it away. Derived fixtures have to call the base SetUp first.
 */
#pragma once

// The Material Library dock on its own, offscreen: the program-wide
// preferences, device and current library stood in for by the fixture, a
// host that hands out one layer, and the boxes and file dialogs answered
// from queues.

#include "ui/docks/cutlibrary/cutlibrarywidget.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutlibrary.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/docks/cutlibrary/cutlibraryhost.h"
#include "ui/machine/keyboardmodifiers.h"

#include "ui_cutlibrarywidget.h"

#include <QDir>
#include <QList>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A null layer stands for no layer chosen. The pointer is not owned, so the test that sets it
// keeps the CutSetting alive.
class FakeLibraryHost : public CutLibraryHost
{
public:
    CutSetting *selectedCutSetting() const override { return layer; }
    void showHighlitMessage(const QString &text, bool info) override { messages.append({text, info}); }

    CutSetting *layer = nullptr;
    QList<QPair<QString, bool>> messages;
};

// Stands in for the main window as the receiver of LaserEvents.
class EventSink : public QObject
{
public:
    bool event(QEvent *e) override
    {
        // Qt's own events have types below QEvent::User and are left out, so count() sees the
        // program's notices alone.
        if (e->type() >= QEvent::User)
            types.append(int(e->type()));
        return true;
    }
    int count(int type) const { return int(types.count(type)); }
    QList<int> types;
};

// The members are open to the tests: they fill the answer queues and read the recorded requests
// directly.
class LibraryPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppState &s = appState();
        // Saved before anything is replaced. The device is saved although SetUp leaves it in
        // place, because tests set their own.
        savedPrefs = s.prefs;
        savedDevice = s.device;
        savedReceiver = LaserEvent::receiver();
        savedUnits = s.uiUnits.mode;
        s.prefs = &prefs;
        s.uiUnits.setMode(0);
        emptyCurrent();
        LaserEvent::setReceiver(&sink);
        setAlertHandler([this](const AlertBoxRequest &r) {
            boxes.append(r);
            // An empty queue answers 0, the first button, so a test needs to queue only the
            // answers that differ.
            return boxAnswers.isEmpty() ? 0 : boxAnswers.takeFirst();
        });
        setFileDialogHandler([this](const FileDialogRequest &r, int &) {
            requests.append(r);
            // One queued path answers one dialog; an empty queue is a cancelled dialog. The second
            // parameter is not used.
            return fileAnswers.isEmpty() ? QStringList() : QStringList{fileAnswers.takeFirst()};
        });
        // Reads held at each call, so a test can press or release keys at any point.
        setKeyboardModifiersReader([this] { return held; });
        panel = std::make_unique<CutLibraryWidget>();
        panel->setHost(&host);
    }
    void TearDown() override
    {
        // Goes first, while the host, the preferences and the handlers it may use still exist. The
        // handlers capture this fixture and are removed next, before it dies.
        panel.reset();
        setKeyboardModifiersReader({});
        setFileDialogHandler({});
        setAlertHandler({});
        emptyCurrent();
        AppState &s = appState();
        LaserEvent::setReceiver(savedReceiver);
        s.device = savedDevice;
        s.prefs = savedPrefs;
        s.uiUnits.setMode(savedUnits);
    }

    static void emptyCurrent()
    {
        // Assigns into the existing library instead of replacing the object, so pointers to it
        // stay valid.
        const CutLibrary empty;
        appState().cutLibrary->assign(empty);
    }
    static CutLibrary &current() { return *appState().cutLibrary; }
    Ui::CutLibraryWidget &form() { return *panel->form; }

    LaserDevice *addDevice(const QString &libraryPath = QString())
    {
        auto *device = new LaserDevice;
        device->name = QStringLiteral("Shop");
        device->lastDevLibraryPath = libraryPath;
        // Listed in the preferences but not yet current; a test does that itself through
        // appState().device.
        prefs.devices.append(device);
        return device;
    }
    // A library file in the fixture's folder, filled by fill.
    QString writeLibrary(const QString &name, const QString &displayName,
                         const std::function<void(CutLibrary &)> &fill = {})
    {
        CutLibrary library;
        library.displayName = displayName;
        if (fill)
            fill(library);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(library.save(path));
        return path;
    }
    QStringList choiceTexts() const
    {
        QStringList texts;
        for (int i = 0; i < panel->form->cmbLibraryChoice->count(); ++i)
            texts << panel->form->cmbLibraryChoice->itemText(i);
        return texts;
    }
    // Each row holds its library's path as data; findData gives -1 for a path that is not listed.
    int choiceRowOf(const QString &path) const { return panel->form->cmbLibraryChoice->findData(path); }
    QStringList boxTitles() const
    {
        QStringList titles;
        for (const AlertBoxRequest &b : boxes)
            titles << b.title;
        return titles;
    }

    QTemporaryDir dir;
    AppPrefs prefs;
    FakeLibraryHost host;
    EventSink sink;
    QList<AlertBoxRequest> boxes;
    // Button indexes, used up from the front in the order the boxes appear.
    QList<int> boxAnswers;
    QList<FileDialogRequest> requests;
    QStringList fileAnswers;
    Qt::KeyboardModifiers held = Qt::NoModifier;
    std::unique_ptr<CutLibraryWidget> panel;

private:
    AppPrefs *savedPrefs = nullptr;
    LaserDevice *savedDevice = nullptr;
    QObject *savedReceiver = nullptr;
    int savedUnits = 0;
};
