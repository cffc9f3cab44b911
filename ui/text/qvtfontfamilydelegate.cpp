/*
 * Draws one row of the chooser's list from the text, flags and family the model returns, and
 * measures rows in the same enlarged font. Painting first settles two fonts, one for the name and
 * one for the script sample, then fills the background and works along a single rectangle. The
 * icon and then the name each take their share from its leading edge, so the order of the steps
 * decides where the next one lands. Header and SHX rows end early, without a sample.
 */
#include "ui/text/qvtfontfamilydelegate.h"

#include "model/shapes/fontentry.h"
#include "model/shapes/fontregistry.h"
#include "ui/text/fontsample.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

namespace {

// Left in a left-to-right row; a right-to-left row is laid from the right,
// where its rectangle is narrowed from.
int leading(const QStyleOptionViewItem &option)
{
    return option.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
}

int textFlags(const QStyleOptionViewItem &option)
{
    return leading(option) | Qt::AlignVCenter | Qt::TextSingleLine;
}

// The kind icons are 16 pixels; the text starts this far past one.
constexpr int kIconSize = 16;
constexpr int kIconGap = 4;

} // namespace

QVTFontFamilyDelegate::QVTFontFamilyDelegate(QObject *parent)
    : QAbstractItemDelegate(parent),
      truetype(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fonttruetype-16.png")),
      bitmap(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fontbitmap-16.png")),
      shx(QStringLiteral(":/res/icons/shx-16.png")),
      header(QStringLiteral(":/res/icons/menu-header-16.png"))
{
}

QFont QVTFontFamilyDelegate::listFont(const QFont &optionFont)
{
    QFont font = optionFont;
    // QFontInfo gives a point size even for a font set in pixels, where QFont itself returns -1.
    // Integer division rounds down: 9 points become 13.
    font.setPointSize(QFontInfo(optionFont).pointSize() * 3 / 2);
    return font;
}

QSize QVTFontFamilyDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QFontMetrics metrics(listFont(option.font));
    // The width is the name's alone; rowWidth adds the icon and its gap.
    return QSize(metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()), metrics.height());
}

void QVTFontFamilyDelegate::placeIcon(QPainter *painter, const QStyleOptionViewItem &option, QRect &rect,
                                      const QIcon &icon)
{
    // Measured before the rectangle is narrowed. With a 16 pixel icon a left edge at 0 moves to
    // 20, and in a right-to-left row the right edge moves in by the same 20.
    const QSize actual = icon.actualSize(rect.size(), QIcon::Normal, QIcon::Off);
    icon.paint(painter, rect, Qt::Alignment(leading(option) | Qt::AlignVCenter), QIcon::Normal, QIcon::Off);
    if (option.direction == Qt::RightToLeft)
        rect.setRight(rect.right() - actual.width() - kIconGap);
    else
        rect.setLeft(rect.left() + actual.width() + kIconGap);
}

int QVTFontFamilyDelegate::rowWidth(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return kIconSize + kIconGap + sizeHint(option, index).width();
}

void QVTFontFamilyDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const uint32_t flags = index.data(Qt::UserRole).toUInt();
    const QString family = index.data(Qt::UserRole + 1).toString();
    const FontRegistry &registry = fontRegistry();

    QFont nameFont = listFont(option.font);
    QFont previewFont = nameFont;
    // Only these rows may preview their own face, and only while the model has fewer than
    // MaxPreviewRows rows, headers included: 1999 still previews, 2000 does not. Otherwise
    // previewFont stays the list font.
    const bool ordinary = (flags & (FontEntry::Shx | FontEntry::SingleLineSystem | HeaderFlag)) == 0;
    if (ordinary && index.model()->rowCount() < MaxPreviewRows && registry.hasSystemFont(family))
        previewFont.setFamily(registry.systemFont(family).displayName);
    const FontSampleChoice choice =
        chooseFontSample(QFontDatabase::writingSystems(previewFont.family()), localeWritingSystem());
    // A face without Latin letters could not show its own name legibly, so the name keeps the list
    // font and only the sample uses the face. For a header both fonts are still equal here.
    if ((flags & (FontEntry::Shx | FontEntry::SingleLineSystem)) == 0 && choice.coversLatin)
        nameFont = previewFont;

    QRect rect = option.rect;
    // Each way out below has to restore the painter, or the pen and font would carry over to the
    // next row.
    painter->save();

    if (flags & HeaderFlag) {
        painter->fillRect(option.rect, option.palette.brush(QPalette::Dark));
        painter->setPen(QPen(option.palette.brush(QPalette::Light), 0));
        placeIcon(painter, option, rect, header);
        painter->setFont(nameFont);
        painter->drawText(rect, textFlags(option), text);
        painter->restore();
        return;
    }

    // Selection is tested first, so a selected hidden font shows the highlight colours, not the
    // red.
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
        painter->setPen(QPen(option.palette.brush(QPalette::HighlightedText), 0));
    } else if (flags & FontEntry::Hidden) {
        painter->fillRect(option.rect, option.palette.brush(QPalette::Button));
        painter->setPen(QPen(QBrush(Qt::darkRed), 1, Qt::SolidLine));
    }

    if (flags & FontEntry::Shx) {
        placeIcon(painter, option, rect, shx);
        painter->setFont(nameFont);
        painter->drawText(rect, textFlags(option), text);
        painter->restore();
        return;
    }

    placeIcon(painter, option, rect, QFontDatabase::isSmoothlyScalable(text) ? truetype : bitmap);
    painter->setFont(nameFont);
    const QFontMetricsF metrics(nameFont);
    if (metrics.ascent() > rect.height()) {
        // A face taller than the row: centre its ink, not its line box.
        const QRectF tight = metrics.tightBoundingRect(text);
        // Example: in a row 20 high starting at y 0, ink 12 high gets its baseline at 16 and,
        // without descenders, spans 4 to 16.
        const int baseline = int(rect.y() + (tight.height() + rect.height()) / 2);
        const int x = option.direction == Qt::RightToLeft ? rect.right() - int(metrics.horizontalAdvance(text)) : rect.x();
        painter->drawText(x, baseline, text);
    } else {
        painter->drawText(rect, textFlags(option), text);
    }
    // A writing system set on the delegate overrides the one chosen for the font; if both are Any,
    // no sample is drawn.
    const QFontDatabase::WritingSystem system =
        writingSystem != QFontDatabase::Any ? writingSystem : choice.system;
    if (system != QFontDatabase::Any) {
        // Measured while the painter still has the name's font; the two spaces are the gap before
        // the sample.
        const int width = painter->fontMetrics().horizontalAdvance(text + QLatin1String("  "));
        painter->setFont(previewFont);
        if (option.direction == Qt::RightToLeft)
            rect.setRight(rect.right() - width);
        else
            rect.setLeft(rect.left() + width);
        painter->drawText(rect, textFlags(option), QFontDatabase::writingSystemSample(system));
    }
    painter->restore();
}
