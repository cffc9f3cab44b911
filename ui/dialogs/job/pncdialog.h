#pragma once

// The print-and-cut wizard: three pages over the program's registration,
// each button the window's own command, then the page that fits the two
// targets' state. Jog To Selection moves the head over the selection, less
// the first target's offset.

#include <QDialog>

#include <functional>

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QStackedWidget;

// What the wizard's buttons do: the window's own commands, which the window
// hands over (this floor includes nothing of it).
struct PnCDialogCallbacks
{
    std::function<void()> setFirstTarget;
    std::function<void()> setSecondTarget;
    std::function<void()> reset;
    std::function<void()> alignScaled;
    std::function<void()> alignUnscaled;
};

class PnCDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PnCDialog(QWidget *parent = nullptr);

    void setCallbacks(PnCDialogCallbacks callbacks) { m_callbacks = std::move(callbacks); }
    // The page for the registration's two valid flags.
    void selectPage();

    QStackedWidget *stackedWidget = nullptr;
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *label_4 = nullptr;
    QLabel *label_5 = nullptr;
    QPushButton *pbSetFirst = nullptr;
    QPushButton *pbSetSecond = nullptr;
    QPushButton *pbJogToSel = nullptr;
    QPushButton *pbAlignOutput = nullptr;
    QPushButton *pbAlignOutputNoSC = nullptr;
    QPushButton *pbReset = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_pbSetFirst_clicked();
    void on_pbSetSecond_clicked();
    void on_pbAlignOutput_clicked(bool checked);
    void on_pbAlignOutputNoSC_clicked(bool checked);
    void on_pbReset_clicked();
    void on_pbJogToSel_clicked();

private:
    void buildForm();
    static void run(const std::function<void()> &callback);

    PnCDialogCallbacks m_callbacks;
};
