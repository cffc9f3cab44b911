#pragma once

// The modeless "Edit Text Shape" dialog: the string of one text shape in a
// multi-line editor beside the text-options bar, laid out on the canvas at
// every keystroke. While the user types the layout skips welding; 400 ms
// after the last change, and when the dialog closes, it runs in full. The
// main window keeps the backup for Cancel and records the undo step on OK.

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QGroupBox;
class QTextOptions;
class QTimer;
class TextShape;
class VTTextEdit;

class EditTextDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kRenderDelayMs = 400;

    explicit EditTextDialog(QWidget *parent = nullptr);
    // Puts the program-wide quick layout back as it was at construction.
    ~EditTextDialog() override;

    void setTextShape(TextShape *shape);
    void loadShape(TextShape *shape) { setTextShape(shape); }

    TextShape *textShape() const { return m_textShape; }
    // The dialog and its options bar let go of the shape: nothing writes
    // into it any more.
    void releaseShape();
    // Not deleted by the dialog: the main window's close handling owns it.
    TextShape *shapeBackup() const { return m_shapeBackup; }
    QString openingText() const { return m_openingText; }

    QGroupBox *groupBox_2 = nullptr;
    VTTextEdit *textEdit = nullptr;
    QTextOptions *txtOptions = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    QTimer *renderTimer = nullptr;

public slots:
    // The full layout after the pause in typing.
    void on_render_timer();
    // Escape too leaves the shape laid out in full.
    void reject() override;

private slots:
    void on_buttonBox_accepted();
    void on_textEdit_textChanged();
    void on_buttonBox_rejected();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setText(const QString &text);
    void finishFastLayout();

    TextShape *m_textShape = nullptr;   // not owned
    TextShape *m_shapeBackup = nullptr; // see shapeBackup
    QString m_openingText;
    bool m_savedFastLayout = false;
};
