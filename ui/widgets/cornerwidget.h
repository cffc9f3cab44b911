#pragma once

// The four-corner chooser of the device settings: a corner as column and
// row on the origin chooser's scale (0 left or top, 2 right or bottom).

#include <QWidget>

class QGroupBox;
class QRadioButton;

class CornerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CornerWidget(QWidget *parent = nullptr);
    ~CornerWidget() override;

    void corner(int &column, int &row) const;
    // Checks the matching button quietly; other values are kept and check
    // no button.
    void setCorner(int column, int row);
    void setTitle(const QString &title);

    QGroupBox *grpCorner = nullptr;
    QRadioButton *rb_UL = nullptr;
    QRadioButton *rb_UR = nullptr;
    QRadioButton *rb_BL = nullptr;
    QRadioButton *rb_BR = nullptr;

private slots:
    void on_rb_UR_clicked();
    void on_rb_UL_clicked();
    void on_rb_BR_clicked();
    void on_rb_BL_clicked();

private:
    int m_column = 0;
    int m_row = 2;
};
