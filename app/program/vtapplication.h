#pragma once

// The program's application object. Its behaviour of its own: a file the
// desktop asks to open goes to the main window, and the plug-ins in the
// program's folder are found before the system's.

#include <QApplication>

class VTApplication : public QApplication
{
    Q_OBJECT
public:
    VTApplication(int &argc, char **argv);
    ~VTApplication() override;

    // Installed by the entry: opens a file in the main window (the main
    // window lives above this layer).
    using FileOpenHandler = void (*)(const QString &path);
    static void setFileOpenHandler(FileOpenHandler handler);

protected:
    bool event(QEvent *event) override;
};
