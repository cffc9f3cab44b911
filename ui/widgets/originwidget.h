#pragma once

// The nine-point origin chooser: a corner, the middle of an edge or the
// centre of a rectangle, as a horizontal and a vertical alignment value.
// The main window sets its two choosers to the centre, makes them compact
// and re-translates them on a language change.

#include <QFrame>

class QGroupBox;
class QRadioButton;

// Horizontal: 0 left, 1 centre, 2 right. Vertical: 0 top, 1 middle,
// 2 bottom. Registered as meta-types by the first chooser made.
typedef int ALIGN_H;
typedef int ALIGN_V;

class OriginWidget : public QFrame
{
    Q_OBJECT
public:
    explicit OriginWidget(QWidget *parent = nullptr);
    ~OriginWidget() override;

    // Checks the matching button and emits nothing; values outside 0 to 2
    // are kept and check no button.
    void setOrigin(int horizontal, int vertical);
    void origin(int &horizontal, int &vertical) const;
    // The chosen point as column (0 left, 1 centre, 2 right) and row (0
    // upper, 1 middle, 2 lower).
    int column() const { return m_horizontal; }
    int row() const { return m_vertical; }
    // Only the nine buttons remain: no group box title, no frame.
    void setCompact();
    bool isCompact() const { return m_compact; }
    // The form's texts again; a compact chooser stays compact.
    void retranslate();

    QGroupBox *grpOrigin = nullptr;
    QRadioButton *rb_UL = nullptr;
    QRadioButton *rb_UM = nullptr;
    QRadioButton *rb_UR = nullptr;
    QRadioButton *rb_ML = nullptr;
    QRadioButton *rb_MM = nullptr;
    QRadioButton *rb_MR = nullptr;
    QRadioButton *rb_BL = nullptr;
    QRadioButton *rb_BM = nullptr;
    QRadioButton *rb_BR = nullptr;

signals:
    // Also when the user clicks the button that is already checked.
    void originChanged(ALIGN_H AlignH, ALIGN_V AlignV);

private slots:
    void on_rb_UR_clicked();
    void on_rb_UM_clicked();
    void on_rb_UL_clicked();
    void on_rb_MR_clicked();
    void on_rb_MM_clicked();
    void on_rb_ML_clicked();
    void on_rb_BR_clicked();
    void on_rb_BM_clicked();
    void on_rb_BL_clicked();

private:
    void choose(int horizontal, int vertical);
    QRadioButton *button(int horizontal, int vertical) const;

    ALIGN_H m_horizontal = 0;
    ALIGN_V m_vertical = 2;
    bool m_compact = false;
};
