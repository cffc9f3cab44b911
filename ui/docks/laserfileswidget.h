#pragma once

// The controller files dock in its least form: the list's refresh and the
// switch of its controls. Stand-in: the file list read from the controller,
// its run, delete and upload buttons come with the controller file list's
// own work.

#include <QDockWidget>

class LaserFilesWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit LaserFilesWidget(QWidget *parent = nullptr);
    ~LaserFilesWidget() override;

    // Reads the controller's list again.
    void refreshList();
    // Enables or disables the container of the list and its buttons.
    void setAvailable(bool on);
    void retranslate();

    QWidget *container = nullptr;
};
