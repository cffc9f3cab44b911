#pragma once

#include <QMainWindow>
#include <QString>

// Stand-in for the main window until it lands: a plain window titled with
// the program title that takes the roles start-up relies on (preferences,
// open document, event receiver).
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Opens a project or imports another format; the stand-in only records
    // the request.
    void loadProjectFile(const QString &path, bool addToRecent, bool showErrors, bool keepDevice);
    QString lastRequestedFile() const { return m_lastRequested; }

private:
    QString m_lastRequested;
};
