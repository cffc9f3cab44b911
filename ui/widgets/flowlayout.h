#pragma once

// A layout that places its items left to right and starts a new row when
// the next one would pass the right edge, so its height depends on its width.

#include <QLayout>
#include <QList>
#include <QStyle>

class FlowLayout : public QLayout
{
public:
    // A negative spacing takes the parent's or the style's (see smartSpacing).
    FlowLayout(int margin, int hSpacing, int vSpacing);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int horizontalSpacing() const;
    int verticalSpacing() const;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QLayoutItem *takeAt(int index) override;

private:
    // Places the items in rect (only measures when testOnly) and returns the
    // height used.
    int doLayout(const QRect &rect, bool testOnly) const;
    int smartSpacing(QStyle::PixelMetric pm) const;
    int itemSpacing(const QLayoutItem *item, int layoutSpacing, Qt::Orientation orientation) const;

    QList<QLayoutItem *> m_items; // owned
    int m_hSpace;
    int m_vSpace;
};
