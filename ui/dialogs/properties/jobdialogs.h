#pragma once

// Least forms of the job dialogs the main window opens: the shape optimiser
// and the print-and-cut wizard, made through the dialog factory. Each is
// replaced by its real class, under the same name, by the job dialogs' own
// work.

#include "ui/dialogs/dialogfactory.h"

#include <functional>

class QLabel;
class QPushButton;

// Simplifies the selected shapes while the canvas shows the result.
class OptimizeShapesDialog : public LeastDialog
{
    Q_OBJECT
public:
    explicit OptimizeShapesDialog(QWidget *parent = nullptr);
};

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
