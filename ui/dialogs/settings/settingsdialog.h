#pragma once

// The application settings: every program-wide preference on five pages,
// read when the dialog is built and stored on OK. A few controls act at
// once (the unit buttons, the node, icon and font sliders, the move
// increments and the SHX folder buttons); Cancel does not undo those, except
// the node size, which the destructor puts back.

#include <QDialog>

#include <memory>

namespace Ui {
class SettingsDialog;
}

class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget *parent = nullptr);
    ~SettingsDialog() override;

    Ui::SettingsDialog *form() const { return ui.get(); }

private slots:
    void on_hsCurveQuality_valueChanged(int value);
    void on_buttonBox_accepted();
    void on_rbUnitMM_clicked();
    void on_rbUnitIN_clicked();
    void UpdateUnits(int mode);
    void on_sbControlIncrement_valueChanged(double value);
    void on_sbNormalIncrement_valueChanged(double value);
    void on_sbShiftIncrement_valueChanged(double value);
    void on_hsNodeSize_valueChanged(int value);
    void on_hsIconSize_valueChanged(int value);
    void on_hsFontSize_valueChanged(int value);
    void on_hsFontSize_sliderReleased();
    void on_pbSetSHXPath_clicked();
    void on_pbClearSHXFonts_clicked();

private:
    // The increment boxes set up in the current interface unit, showing
    // their stored millimetres; nothing is written.
    void showMoveIncrements();
    void showShxPath();

    std::unique_ptr<Ui::SettingsDialog> ui;
    int savedNodeCursorSize = 0;
};
