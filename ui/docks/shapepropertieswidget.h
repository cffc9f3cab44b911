#pragma once

// The Shape Properties dock: one row of label and editor for each property
// the selected shapes describe (the three base properties for a mixed
// selection), "multi" or a partial check where they differ, lengths in the
// display units, and every edit recorded as undo commands: one for a single
// shape, one named group for several.

#include <QDockWidget>
#include <QList>

class QGridLayout;
class QLabel;
class QVBoxLayout;
class Shape;

class ShapePropertiesWidget : public QDockWidget
{
    Q_OBJECT
public:
    // The special text and the values that make an editor show it.
    static constexpr int kMultiInt = -2000000001;
    static constexpr double kMultiFloat = -1.0;

    explicit ShapePropertiesWidget(QWidget *parent = nullptr);
    ~ShapePropertiesWidget() override;

    // LaserEvent 1013 (selection changed) takes the window's selection and
    // rebuilds the rows, 1014 (shapes edited) shows the values again; then
    // the dock's own handling.
    bool event(QEvent *event) override;
    // Rebuilds the rows (after a units change, for one).
    void refresh();
    void retranslate();

    struct Row
    {
        int kind = 0; // PropertyType
        int index = 0;
        QLabel *label = nullptr;
        QWidget *editor = nullptr;
        // Set once the user edited this row of a several-shape selection:
        // it then follows the first shape.
        bool changed = false;
    };
    const QList<Row> &rows() const { return m_rows; }
    const QList<Shape *> &shapes() const { return m_shapes; }

    QWidget *dwContents = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QGridLayout *gridLayout = nullptr;

private slots:
    void boolCheckbox_valueChanged();
    void spinBox_valueChanged();
    void doubleSpinBox_valueChanged();

private:
    void takeSelection();
    void rebuildRows();
    void clearRows();
    void refreshValues();
    void showValue(Row &row, bool onlyWhenDifferent);
    void showMulti(Row &row);
    bool allHold(const Row &row) const;
    bool anyIntDiffers(int index, int value) const;
    bool anyFloatDiffers(int index, float value) const;
    void apply(int kind, int index, int intValue, float floatValue);

    QList<Shape *> m_shapes; // not owned
    QList<Row> m_rows;
    bool m_multiple = false;
    bool m_sameType = false;
    bool m_loading = false;
};
