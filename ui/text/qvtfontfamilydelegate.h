#pragma once

// Paints the rows of the font chooser's list: section headers as shaded
// bars, hidden fonts in dark red, and each font with its kind's icon, its
// name in its own face and a sample of the script it was made for.

#include <QAbstractItemDelegate>
#include <QFontDatabase>
#include <QIcon>

class QVTFontFamilyDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    // Row data as the chooser sets it: flags under Qt::UserRole, the family
    // under Qt::UserRole + 1; HeaderFlag marks a section title.
    static constexpr uint32_t HeaderFlag = 16;
    // Above this many rows every name is written in the list font: a face
    // per row would make opening a long list slow.
    static constexpr int MaxPreviewRows = 2000;

    explicit QVTFontFamilyDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // What a row needs across in the list font: the kind icon, its gap and
    // the name.
    int rowWidth(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    // The option's font half as large again, in whole points.
    static QFont listFont(const QFont &optionFont);

    const QIcon truetype;
    const QIcon bitmap;
    const QIcon shx;
    const QIcon header;
    QFontDatabase::WritingSystem writingSystem = QFontDatabase::Any;

private:
    // Paints the icon at the rectangle's leading edge and narrows the
    // rectangle past it.
    static void placeIcon(QPainter *painter, const QStyleOptionViewItem &option, QRect &rect, const QIcon &icon);
};
