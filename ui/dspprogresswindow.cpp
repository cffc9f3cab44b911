// A QProgressDialog behind the protocols' progress interface.

#include "ui/dspprogresswindow.h"

#include "CoreGui/laser/dsp/dspprogress.h"
#include "app/core/mainwindowobject.h"

#include <QPointer>
#include <QProgressDialog>

namespace {

// Shows the progress of a long transfer in a QProgressDialog that open creates and close gives up.
// The dialog may be deleted elsewhere, with its parent for instance; the QPointer then reads null,
// and later calls do nothing, with cancelled answering false.
class DspProgressWindow : public DspProgress
{
public:
    ~DspProgressWindow() override { close(); }

    void open(int maximum, const QString &label, bool cancellable, int showDelayMs) override
    {
        // Without a main window the cast gives null and the dialog is a top-level window.
        auto *dialog = new QProgressDialog(qobject_cast<QWidget *>(mainWindowObject()));
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setModal(true);
        dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
        dialog->setMinimumWidth(300);
        dialog->setRange(0, maximum);
        dialog->setMinimumDuration(showDelayMs);
        dialog->setLabelText(label);
        if (!cancellable)
            dialog->setCancelButton(nullptr);
        dialog->setValue(0);
        m_dialog = dialog;
    }
    void setValue(int value) override
    {
        if (m_dialog)
            m_dialog->setValue(value);
    }
    void setLabel(const QString &label) override
    {
        if (m_dialog)
            m_dialog->setLabelText(label);
    }
    bool cancelled() const override { return m_dialog && m_dialog->wasCanceled(); }
    void close() override
    {
        // Deferred deletion, because a modal QProgressDialog processes events inside setValue and
        // close may be reached from there, with the dialog still on the call stack.
        if (m_dialog)
            m_dialog->deleteLater();
        m_dialog.clear();
    }

private:
    QPointer<QProgressDialog> m_dialog;
};

} // namespace

void installDspProgressWindow()
{
    setDspProgressFactory([] { return std::make_unique<DspProgressWindow>(); });
}
