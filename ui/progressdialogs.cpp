// Progress dialogs for operations below the widget layer, owned by the
// Progress they hand back.

#include "ui/progressdialogs.h"

#include "app/core/mainwindowobject.h"
#include "app/core/progress.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QWidget>

namespace {

class OwnedDialogProgress : public Progress
{
public:
    explicit OwnedDialogProgress(const ProgressDialogRequest &r)
        : m_dialog(QCoreApplication::translate(r.context, r.label),
                   r.cancelButton ? QCoreApplication::translate("QProgressDialog", "Cancel")
                                  : QString(),
                   r.minimum, r.maximum, qobject_cast<QWidget *>(mainWindowObject()))
    {
        m_dialog.setWindowFlags(m_dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumWidth(r.minimumWidth);
        m_dialog.setMinimumDuration(r.minimumDurationMs);
        if (!r.cancelButton)
            m_dialog.setCancelButton(nullptr);
        m_dialog.setValue(r.minimum);
    }
    void setValue(int value) override { m_dialog.setValue(value); }
    bool wasCanceled() const override { return m_dialog.wasCanceled(); }
    void setMaximum(int maximum) override { m_dialog.setMaximum(maximum); }
    void setLabelText(const QString &text) override { m_dialog.setLabelText(text); }
    void setRange(int minimum, int maximum) override { m_dialog.setRange(minimum, maximum); }
    void close() override { m_dialog.hide(); }
    void reopen(int value) override
    {
        m_dialog.show();
        m_dialog.setValue(value);
    }

private:
    QProgressDialog m_dialog;
};

} // namespace

void installProgressDialogs()
{
    setProgressDialogFactory([](const ProgressDialogRequest &r) -> std::unique_ptr<Progress> {
        return std::make_unique<OwnedDialogProgress>(r);
    });
}
