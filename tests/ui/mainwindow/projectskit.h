#pragma once

// What the project and auto-save tests share: message boxes answered by
// title and recorded, the save and open dialogs answered and recorded, the
// auto-save clock in the test's hand, and a documents folder of the test's
// own.

#include "actionskit.h"

#include "tests/support/envguard.h"
#include "tests/support/testfiles.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/filedialogs.h"

#include <QDir>
#include <QHash>
#include <QList>
#include <QTemporaryDir>

// Boxes answered by title (index of the button; 0 when the title is not
// listed), every request kept.
struct ProjectBoxes
{
    ProjectBoxes()
    {
        setAlertHandler([this](const AlertBoxRequest &box) {
            asked.append(box);
            return answers.value(box.title, 0);
        });
    }
    ~ProjectBoxes() { setAlertHandler(nullptr); }
    ProjectBoxes(const ProjectBoxes &) = delete;
    ProjectBoxes &operator=(const ProjectBoxes &) = delete;

    QStringList titles() const
    {
        QStringList list;
        for (const AlertBoxRequest &box : asked)
            list << box.title;
        return list;
    }
    QHash<QString, int> answers;
    QList<AlertBoxRequest> asked;
};

// The file dialogs answer with `answer` (empty: cancelled) and the filter
// `chooseFilter` when it is not negative.
struct ProjectFileDialogs
{
    ProjectFileDialogs()
    {
        setFileDialogHandler([this](const FileDialogRequest &request, int &filterIndex) {
            asked.append(request);
            if (chooseFilter >= 0)
                filterIndex = chooseFilter;
            return answer.isEmpty() ? QStringList() : QStringList{answer};
        });
    }
    ~ProjectFileDialogs() { setFileDialogHandler({}); }
    ProjectFileDialogs(const ProjectFileDialogs &) = delete;
    ProjectFileDialogs &operator=(const ProjectFileDialogs &) = delete;

    QString answer;
    int chooseFilter = -1;
    QList<FileDialogRequest> asked;
};

// MainWindow::wallClockMs reads `now` (ms) while this lives.
struct ProjectClock
{
    ProjectClock() : saved(MainWindow::wallClockMs)
    {
        current() = &now;
        MainWindow::wallClockMs = [] { return *current(); };
    }
    ~ProjectClock() { MainWindow::wallClockMs = saved; }
    static qint64 *&current()
    {
        static qint64 *clock = nullptr;
        return clock;
    }
    qint64 now = 1'800'000'000'000;
    qint64 (*saved)();
};

// The restore offer of the start-up checks, now (the test programs' first
// shows queue no checks; the rest of them is the start-up tests' own).
inline void runFirstShowChecks(MainWindow &window)
{
    window.offerRestore();
}

// HOME and the XDG configuration point into a temporary folder, so the
// documents folder is <home>/Documents, made here.
struct ProjectDocumentsFolder
{
    ProjectDocumentsFolder()
        : home("HOME", dir.path().toUtf8()), config("XDG_CONFIG_HOME", dir.filePath("config").toUtf8())
    {
        QDir().mkpath(path());
    }
    QString path() const { return dir.filePath("Documents"); }
    QTemporaryDir dir;
    EnvGuard home;
    EnvGuard config;
};
