#pragma once

// The page-number dialog: which page of a multi-page document to load. The
// caller sets the title, label, range and value, runs it and reads the
// accepted flag and the value.

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QSpinBox;

class NumericEntryDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NumericEntryDialog(QWidget *parent = nullptr);
    ~NumericEntryDialog() override;

    void setRange(int minimum, int maximum);
    void setValue(int value);
    void selectAll();
    void setLabel(const QString &text);

    bool accepted() const { return m_accepted; }
    int value() const { return m_value; }

    QLabel *lblCaption = nullptr;
    QLabel *lblEntryLabel = nullptr;
    QSpinBox *sbPageIndex = nullptr;
    QLabel *lblStatus = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

private slots:
    void on_NumericEntryDialog_accepted();

private:
    bool m_accepted = false;
    int m_value = 0;
};

// The translators' page question answered by this dialog, made through the
// dialog factory with the main window as parent (the window installs it).
bool askPageWithNumericEntryDialog(QWidget *parent, const QString &title, const QString &label,
                                   int minimum, int maximum, int &value);
