#pragma once

// Least form of the job checklist editor, until the checklist editor's own
// work (subsystem 29) builds it: a LeastDialog that edits nothing, so its
// text is the device's and it reports no change.

#include "ui/dialogs/dialogfactory.h"

class LaserDevice;

class ChecklistEditDialog : public LeastDialog
{
    Q_OBJECT
public:
    explicit ChecklistEditDialog(QWidget *parent = nullptr);

    void setDevice(const LaserDevice *device);
    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    bool isChanged() const { return m_text != m_original; }

private:
    QString m_original;
    QString m_text;
};
