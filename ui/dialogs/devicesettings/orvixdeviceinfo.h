#pragma once

// What an Orvix head reports about itself: name, software and hardware
// versions and three temperatures, asked once the dialog is on screen and
// again on Refresh.

#include <QDialog>

#include <memory>

class Protocol_GRBL_Orvix;

namespace Ui {
class OrvixDeviceInfo;
}

class OrvixDeviceInfo : public QDialog
{
    Q_OBJECT
public:
    explicit OrvixDeviceInfo(QWidget *parent = nullptr);
    ~OrvixDeviceInfo() override;

    // Set by the opener before exec; not owned.
    Protocol_GRBL_Orvix *protocol = nullptr;

    Ui::OrvixDeviceInfo *form() const { return ui.get(); }

    static constexpr int kFirstShownDelayMs = 10;

private slots:
    void first_shown();
    void on_pbRefresh_clicked();

private:
    void refresh();

    std::unique_ptr<Ui::OrvixDeviceInfo> ui;
};
