#pragma once

// The program's file dialog: every open and save of a file asks through
// openExternalFileDialog or its one-filter wrapper. A dialog program
// "VTFileDialog" beside the executable answers when the preferences allow
// it (none is shipped on Linux, but one can be dropped in); it is given the
// path of a request file, writes the chosen paths into it and exits with the
// chosen filter's index, 255 for a cancel. Otherwise, or when it fails, the
// Qt file dialog asks. A saved name without a suitable suffix is completed
// either way.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

constexpr int kDialogProgramStartMs = 30000;
constexpr int kDialogProgramPollMs = 20; // events are handled between the waits
constexpr int kDialogProgramCancelled = 255;

enum FileDialogMode : int {
    FileDialogOpenFile = 0,  // one existing file
    FileDialogOpenFiles = 1, // several existing files
    FileDialogSaveFile = 2,
};

// The chosen paths with "/" separators, empty when cancelled. filterIndex
// preselects a filter when it is in range and holds the chosen one after.
// In save mode the first path is completed: with defaultExtension, a name
// whose suffix is neither it nor one of the filters' gets it (a bare name
// in place of nothing, "a.foo" becoming "a.foo.ext"); without one, the
// chosen filter's first extension is used the same way.
QStringList openExternalFileDialog(QWidget *parent, const QString &caption,
                                   const QStringList &filters, int &filterIndex,
                                   const QString &startFolder, int mode,
                                   const QString &suggestedName,
                                   const QString &defaultExtension);
// The same with one filter (index 0); callers take the first path.
QStringList getFileNameExt(QWidget *parent, const QString &caption, const QString &filter,
                           const QString &startFolder, int mode, const QString &suggestedName,
                           const QString &defaultExtension);

// True while the dialog program is up: the program's wait runs the
// window's timers but no user input, and whatever refuses work while a
// modal dialog is open refuses it then too.
bool fileDialogProgramRunning();

// What a dialog would be asked, for the answering handler.
struct FileDialogRequest
{
    QWidget *parent = nullptr;
    QString caption;
    QStringList filters;
    int filterIndex = 0;
    QString startFolder;
    int mode = FileDialogOpenFile;
    QString suggestedName;
    QString defaultExtension;
};

// Answers the Qt dialog in place of the user (tests, scripted runs): the
// paths chosen (empty: cancelled), and the filter chosen through the index.
// The saved-name completion still runs on the answer. An empty handler
// brings the dialog back.
using FileDialogHandler = std::function<QStringList(const FileDialogRequest &request, int &filterIndex)>;
void setFileDialogHandler(FileDialogHandler handler);

// Where the dialog program is looked for in place of the program's folder
// (tests; empty: the program's folder).
void setFileDialogProgramFolder(const QString &folder);
