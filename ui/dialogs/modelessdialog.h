#pragma once

// The base of dialogs meant to stay open beside the main window. It only
// writes a debug line on every show and one when destroyed, so the log
// tells which of them were left open; showing one modelessly is the main
// window's work (showModelessDialog).

#include <QDialog>
#include <QPointer>

class ModelessDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ModelessDialog(QWidget *parent);
    ~ModelessDialog() override;

protected:
    void showEvent(QShowEvent *event) override;

    QPointer<QWidget> m_parent;
};
