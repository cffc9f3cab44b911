#pragma once

// A progress dialog as the core layer's progress sink, so long operations
// below the widget layer can report to a dialog they cannot see.

#include "app/core/progress.h"

#include <QProgressDialog>

// The dialog is the caller's.
class DialogProgress : public Progress
{
public:
    explicit DialogProgress(QProgressDialog &dialog) : m_dialog(dialog) {}
    void setValue(int value) override { m_dialog.setValue(value); }
    bool wasCanceled() const override { return m_dialog.wasCanceled(); }

private:
    QProgressDialog &m_dialog;
};
