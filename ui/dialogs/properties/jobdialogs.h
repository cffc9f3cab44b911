#pragma once

// Least form of the print-and-cut wizard the main window opens, made
// through the dialog factory; the job dialogs' own work replaces it, under
// the same name.

#include "ui/dialogs/dialogfactory.h"

#include <functional>

class QLabel;
class QPushButton;

// What the print-and-cut wizard's buttons do: the window's own commands,
// which the window hands over (this floor includes nothing of it).
struct PnCDialogCallbacks
{
    std::function<void()> setFirstTarget;
    std::function<void()> setSecondTarget;
    std::function<void()> reset;
    std::function<void()> alignScaled;
    std::function<void()> alignUnscaled;
};

// The print-and-cut wizard, modeless: Set First and Set Second record the
// targets and refresh; Reset clears them, repaints and refreshes; the two
// align buttons apply the alignment and close the wizard.
class PnCDialog : public LeastDialog
{
    Q_OBJECT
public:
    explicit PnCDialog(QWidget *parent = nullptr);

    void setCallbacks(PnCDialogCallbacks callbacks) { m_callbacks = std::move(callbacks); }
    // The two targets' state from the program's registration.
    void refresh();

    QLabel *lblFirst = nullptr;
    QLabel *lblSecond = nullptr;
    QPushButton *pbSetFirst = nullptr;
    QPushButton *pbSetSecond = nullptr;
    QPushButton *pbReset = nullptr;
    QPushButton *pbAlignOutput = nullptr;
    QPushButton *pbAlignOutputNoSC = nullptr;

private:
    void run(const std::function<void()> &callback);

    PnCDialogCallbacks m_callbacks;
};
