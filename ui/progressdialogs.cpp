// Progress dialogs for operations below the widget layer, owned by the
// Progress they hand back.

#include "ui/progressdialogs.h"

#include "app/core/mainwindowobject.h"
#include "app/core/progress.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QWidget>

namespace {

QWidget *parentWidgetFor(const ProgressDialogRequest &r);

class OwnedDialogProgress : public Progress
{
public:
    explicit OwnedDialogProgress(const ProgressDialogRequest &r)
        : m_dialog(QCoreApplication::translate(r.context, r.label),
                   r.cancelButton ? QCoreApplication::translate("QProgressDialog", "Cancel")
                                  : QString(),
                   r.minimum, r.maximum, parentWidgetFor(r))
    {
        const QWidget *over = r.parent ? m_dialog.parentWidget() : nullptr;
        const Qt::WindowFlags flags = over ? over->windowFlags() : m_dialog.windowFlags();
        m_dialog.setWindowFlags(flags & ~Qt::WindowContextHelpButtonHint);
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumWidth(r.minimumWidth);
        m_dialog.setMinimumDuration(r.minimumDurationMs);
        if (!r.cancelButton)
            m_dialog.setCancelButton(nullptr);
        m_dialog.setValue(r.minimum);
    }
    void setValue(int value) override { m_dialog.setValue(value); }
    int value() const override { return m_dialog.value(); }
    bool wasCanceled() const override { return m_dialog.wasCanceled(); }
    void setMaximum(int maximum) override { m_dialog.setMaximum(maximum); }
    void setLabelText(const QString &text) override { m_dialog.setLabelText(text); }
    void setRange(int minimum, int maximum) override { m_dialog.setRange(minimum, maximum); }
    // Reset, not only hide: a dialog not yet shown still has its show timer
    // running, and would come up over the message box it was closed for.
    void close() override
    {
        m_dialog.reset();
        m_dialog.hide();
    }
    // Reset clears the cancel flag and the show timer the hidden dialog
    // kept; the value comes back after it.
    void reopen(int value) override
    {
        m_dialog.open();
        m_dialog.reset();
        m_dialog.setValue(value);
        m_dialog.show();
    }

    QProgressDialog *dialog() { return &m_dialog; }

private:
    QProgressDialog m_dialog;
};

QWidget *parentWidgetFor(const ProgressDialogRequest &r)
{
    if (auto *over = dynamic_cast<OwnedDialogProgress *>(r.parent))
        return over->dialog();
    return qobject_cast<QWidget *>(mainWindowObject());
}

} // namespace

void installProgressDialogs()
{
    setProgressDialogFactory([](const ProgressDialogRequest &r) -> std::unique_ptr<Progress> {
        return std::make_unique<OwnedDialogProgress>(r);
    });
}
