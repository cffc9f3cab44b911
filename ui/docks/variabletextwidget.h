#pragma once

// The Variable Text dock over the program's one variable-text record: the
// serial sequence (current, start, end, step) with Previous, Next and Reset,
// auto-advance, the CSV file that feeds merge fields, a held preview of the
// evaluated texts on the canvas, and Bake, which turns every variable text
// into plain text as one undo step. Values go back into the record only when
// the user changes them; each change tells the window the project changed.

#include <QDockWidget>

class QCheckBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

class VariableTextWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit VariableTextWidget(QWidget *parent = nullptr);
    ~VariableTextWidget() override;

    // Shows the record again (start-up, a loaded project, an advance);
    // writes nothing back and announces nothing.
    void refresh();
    void retranslate();

    QWidget *dockWidgetContents = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *label_4 = nullptr;
    QSpinBox *sbCurrent = nullptr;
    QPushButton *pbPrev = nullptr;
    QPushButton *pbNext = nullptr;
    QLabel *label = nullptr;
    QSpinBox *sbStart = nullptr;
    QPushButton *pbTest = nullptr;
    QLabel *label_2 = nullptr;
    QSpinBox *sbEnd = nullptr;
    QPushButton *pbReset = nullptr;
    QPushButton *pbBake = nullptr;
    QLabel *label_3 = nullptr;
    QSpinBox *sbIncrement = nullptr;
    QCheckBox *cbAutoAdvance = nullptr;
    QFrame *line = nullptr;
    QGroupBox *groupBox = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QLabel *lblFilename = nullptr;
    QPushButton *pbBrowse = nullptr;
    QPushButton *pbClear = nullptr;

private slots:
    void on_sbCurrent_valueChanged(int value);
    void on_sbStart_valueChanged(int value);
    void on_sbEnd_valueChanged(int value);
    void on_sbIncrement_valueChanged(int value);
    void on_pbPrev_clicked();
    void on_pbNext_clicked();
    void on_pbReset_clicked();
    void on_pbClear_clicked();
    void on_pbBrowse_clicked();
    void on_pbTest_pressed();
    void on_pbTest_released();
    void on_cbAutoAdvance_stateChanged(int state);
    void on_pbBake_clicked();

private:
    void showValues();
    void showFileName();
    void showCurrent();
    void projectChanged();

    bool m_updating = false;
    // Until a file name is shown the label keeps the form's "(None)", which
    // a language change translates.
    bool m_fileNameShown = false;
};
