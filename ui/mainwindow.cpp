#include "ui/mainwindow.h"

#include "app/appstate.h"
#include "app/laserevent.h"
#include "app/startup.h"
#include "model/projectdocument.h"
#include "platform/displaystate.h"
#include "model/appprefs.h"

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(programTitle());
    resize(1024, 700);
    AppState &state = appState();
    state.prefs = new AppPrefs;
    state.document = new ProjectDocument;
    setMainWindowObject(this);
    LaserEvent::setReceiver(this);
    registerDisplayStateNotification(quintptr(this));
}

MainWindow::~MainWindow()
{
    unregisterDisplayStateNotification();
    AppState &state = appState();
    delete state.document;
    state.document = nullptr;
    delete state.prefs;
    state.prefs = nullptr;
    if (mainWindowObject() == this)
        setMainWindowObject(nullptr);
    if (LaserEvent::receiver() == this)
        LaserEvent::setReceiver(nullptr);
}

void MainWindow::loadProjectFile(const QString &path, bool addToRecent, bool showErrors, bool keepDevice)
{
    (void)addToRecent;
    (void)showErrors;
    (void)keepDevice;
    m_lastRequested = path;
}
