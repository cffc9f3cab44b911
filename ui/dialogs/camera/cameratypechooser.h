#pragma once

// "Choose your camera mounting position": over the work area or on the
// laser head. The caller reads the answer after the dialog was accepted;
// closed without a button it stays NoChoice.

#include <QDialog>

#include <memory>

namespace Ui {
class CameraTypeChooser;
}

class CameraTypeChooser : public QDialog
{
    Q_OBJECT
public:
    enum Choice : int { NoChoice = 0, BedCamera = 1, HeadCamera = 2 };

    explicit CameraTypeChooser(QWidget *parent = nullptr);
    ~CameraTypeChooser() override;

    bool hasChoice() const { return m_choice != NoChoice; }
    int choice() const { return m_choice; }
    Ui::CameraTypeChooser *form() const { return m_ui.get(); }

private slots:
    void on_pbOverhead_clicked();
    void on_pbHeadMounted_clicked();

private:
    std::unique_ptr<Ui::CameraTypeChooser> m_ui;
    int m_choice = NoChoice;
};
