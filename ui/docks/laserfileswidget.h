#pragma once

// The "File List" dock: the job files kept in the connected controller's
// memory, started, timed, deleted and uploaded through the active protocol.
// It keeps no file data of its own; after every change the list is read
// from the controller again.

#include <QByteArray>
#include <QDockWidget>

#include <functional>
#include <memory>

namespace Ui {
class LaserFilesWidget;
}

class LaserFilesWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit LaserFilesWidget(QWidget *parent = nullptr);
    ~LaserFilesWidget() override;

    // Reads the controller's list again; a failed read keeps the rows.
    void refreshList();
    // Greys the list and its buttons, Start and Upload kept shown and on.
    void setAvailable(bool on);
    // "Queue" on a Faelite Pro, "Start" otherwise.
    void updateStartCaption();
    void retranslate();

    // The first selected row, -1 without a selection.
    int selectedIndex() const;
    // The first selected file's name as the controller listed it.
    QByteArray selectedName() const;

    // While Delete removes the chosen files one by one, waiting for the
    // controller between them with the window live: the dock starts
    // nothing else meanwhile, and the window keeps the device.
    bool isDeleting() const { return m_deleting; }

    // Upload's work, installed by the window (its controller-memory send);
    // without it Upload only reads the list again.
    void setUploadHandler(std::function<void()> handler) { m_upload = std::move(handler); }

    Ui::LaserFilesWidget *form() const { return ui.get(); }

    // Pauses for the controller after Calc Time and after each deletion;
    // the GUI keeps processing events meanwhile. Tests shorten them.
    static constexpr int kCalcTimeWaitMs = 200;
    static constexpr int kDeleteWaitMs = 100;
    int calcTimeWaitMs = kCalcTimeWaitMs;
    int deleteWaitMs = kDeleteWaitMs;

    // What each row keeps of the name the controller listed.
    static constexpr int kNameBytesRole = Qt::UserRole;

private slots:
    void on_pbRefresh_clicked();
    void on_pbUpload_clicked();
    void on_twFiles_itemSelectionChanged();
    void on_pbDelete_clicked();
    void on_pbRun_clicked();
    void on_pbDeleteAll_clicked();
    void on_pbCalcTime_clicked();

private:
    // A deletion of this dock waits, or the protocol's transfer does: the
    // buttons start nothing then.
    bool machineHeld() const;
    void setHeaderLabels();
    static void pause(int ms);

    std::unique_ptr<Ui::LaserFilesWidget> ui;
    std::function<void()> m_upload;
    bool m_deleting = false;
};
