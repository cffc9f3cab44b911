#pragma once

// The hot-key editor's key field: a QKeySequenceEdit that takes the theme's
// look and changes it while it has the focus, so the user sees when it is
// recording keys. The sheets are fetched at each focus change, so a theme
// change shows at the next one.

#include <QKeySequenceEdit>

class QLineEdit;

class QKeySequenceEditCustom : public QKeySequenceEdit
{
    Q_OBJECT
public:
    explicit QKeySequenceEditCustom(QWidget *parent = nullptr);

    // The base class's inner line edit; null when it has none.
    QLineEdit *lineEdit() const { return m_lineEdit; }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void applySheet(const QString &name);

    QLineEdit *m_lineEdit = nullptr; // not owned
};
