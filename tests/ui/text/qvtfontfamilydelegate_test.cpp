/*
 * Checks which writing system is chosen to sample a font, and how the font list delegate draws its
 * rows. The choice is tested as pure data, one table of writing systems and another of locale
 * scripts. The drawing tests share a fixture that adds rows to a model, paints one row into a
 * small image and then probes pixels for exact colours or for the extent of the ink. Since the
 * probes compare exact colours, they depend on the palette set up before each test.
 */
#include "ui/text/qvtfontfamilydelegate.h"

#include "tests/ui/text/fonttestkit.h"
#include "ui/text/fontsample.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

namespace {

using WS = QFontDatabase::WritingSystem;

TEST(FontSample, WritingSystemRulesInTheirOrder)
{
    // Each row gives a font's systems and the interface's own system, then the expected sample and
    // whether Latin is covered. The expected value is Any where no single system qualifies. The
    // limits are tested from both sides: after Latin, Hebrew and Arabic give the last one, Arabic,
    // while adding Syriac makes three and gives Any. Likewise five entries after Latin ending in
    // Japanese give Japanese, and six give Any.
    struct Case
    {
        const char *what;
        QList<WS> systems;
        WS locale;
        WS expected;
        bool latin;
    } cases[] = {
        {"Latin only, Vietnamese dropped", {QFontDatabase::Latin, QFontDatabase::Vietnamese}, QFontDatabase::Latin,
         QFontDatabase::Any, true},
        {"Latin with Greek and Cyrillic", {QFontDatabase::Latin, QFontDatabase::Greek, QFontDatabase::Cyrillic},
         QFontDatabase::Latin, QFontDatabase::Any, true},
        {"the interface's script wins", {QFontDatabase::Latin, QFontDatabase::Greek, QFontDatabase::Cyrillic},
         QFontDatabase::Greek, QFontDatabase::Greek, true},
        {"a symbol font without Latin", {QFontDatabase::Symbol}, QFontDatabase::Latin, QFontDatabase::Symbol, false},
        {"no Latin: the last system", {QFontDatabase::Greek, QFontDatabase::Hebrew}, QFontDatabase::Latin,
         QFontDatabase::Hebrew, false},
        {"one entry after Cyrillic", {QFontDatabase::Latin, QFontDatabase::Hebrew}, QFontDatabase::Latin,
         QFontDatabase::Hebrew, true},
        {"one entry not after Cyrillic", {QFontDatabase::Latin, QFontDatabase::Greek}, QFontDatabase::Latin,
         QFontDatabase::Any, true},
        {"two between Armenian and Vietnamese", {QFontDatabase::Latin, QFontDatabase::Hebrew, QFontDatabase::Arabic},
         QFontDatabase::Latin, QFontDatabase::Arabic, true},
        {"three between them are too many",
         {QFontDatabase::Latin, QFontDatabase::Hebrew, QFontDatabase::Arabic, QFontDatabase::Syriac},
         QFontDatabase::Latin, QFontDatabase::Any, true},
        {"Armenian itself is not between", {QFontDatabase::Latin, QFontDatabase::Greek, QFontDatabase::Armenian},
         QFontDatabase::Latin, QFontDatabase::Any, true},
        {"up to five ending in CJK",
         {QFontDatabase::Latin, QFontDatabase::Greek, QFontDatabase::Cyrillic, QFontDatabase::SimplifiedChinese,
          QFontDatabase::TraditionalChinese, QFontDatabase::Japanese},
         QFontDatabase::Latin, QFontDatabase::Japanese, true},
        {"six ending in CJK are too many",
         {QFontDatabase::Latin, QFontDatabase::Greek, QFontDatabase::Cyrillic, QFontDatabase::Armenian,
          QFontDatabase::SimplifiedChinese, QFontDatabase::TraditionalChinese, QFontDatabase::Japanese},
         QFontDatabase::Latin, QFontDatabase::Any, true},
        {"traditional interface, simplified font",
         {QFontDatabase::Latin, QFontDatabase::SimplifiedChinese, QFontDatabase::Japanese},
         QFontDatabase::TraditionalChinese, QFontDatabase::SimplifiedChinese, true},
        {"simplified interface, traditional font",
         {QFontDatabase::Latin, QFontDatabase::TraditionalChinese, QFontDatabase::Japanese},
         QFontDatabase::SimplifiedChinese, QFontDatabase::TraditionalChinese, true},
        {"nothing at all", {}, QFontDatabase::Latin, QFontDatabase::Any, false},
    };
    for (const Case &c : cases) {
        const FontSampleChoice choice = chooseFontSample(c.systems, c.locale);
        // The label is printed on failure, because the line number is the same for every row of
        // the table.
        EXPECT_EQ(choice.system, c.expected) << c.what;
        EXPECT_EQ(choice.coversLatin, c.latin) << c.what;
    }

    // Some names differ between the two enums, such as Bangla and Bengali or Odia and Oriya, so
    // the mapping can't go by name. Plain Han must give Any, as it does not say whether Simplified
    // or Traditional is meant.
    const std::pair<QLocale::Script, WS> scripts[] = {
        {QLocale::BanglaScript, QFontDatabase::Bengali},
        {QLocale::OdiaScript, QFontDatabase::Oriya},
        {QLocale::NkoScript, QFontDatabase::Nko},
        {QLocale::SimplifiedHanScript, QFontDatabase::SimplifiedChinese},
        {QLocale::TraditionalHanScript, QFontDatabase::TraditionalChinese},
        {QLocale::HebrewScript, QFontDatabase::Hebrew},
        {QLocale::LatinScript, QFontDatabase::Latin},
        {QLocale::CherokeeScript, QFontDatabase::Any},
        {QLocale::HanScript, QFontDatabase::Any},
    };
    for (const auto &[script, system] : scripts)
        EXPECT_EQ(writingSystemForScript(script), system) << QLocale::scriptToString(script).toStdString();
}

// Rows painted into images, probed where the Part's colours must show.
class FontFamilyDelegate : public FontTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the registry is used. The palette then gives each
        // probed role a colour of its own, so that a matching pixel identifies the role that
        // painted it; only Text and WindowText share black.
        FontTest::SetUp();
        fontRegistry().loadSystemFonts();
        palette.setColor(QPalette::Dark, QColor(10, 20, 200));
        palette.setColor(QPalette::Light, QColor(250, 250, 0));
        palette.setColor(QPalette::Highlight, QColor(0, 160, 0));
        palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
        palette.setColor(QPalette::Button, QColor(200, 200, 200));
        palette.setColor(QPalette::Text, QColor(0, 0, 0));
        palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
    }
    // Stores the flags under UserRole and the family under the role after it, and returns the new
    // row's index for paint(). An empty family leaves that role unset, which is how the header row
    // is built. The model takes ownership of the item.
    int addRow(const QString &text, uint32_t flags, const QString &family)
    {
        auto *item = new QStandardItem(text);
        item->setData(uint(flags), Qt::UserRole);
        if (!family.isEmpty())
            item->setData(family, Qt::UserRole + 1);
        model.appendRow(item);
        return model.rowCount() - 1;
    }
    QImage paint(int row, QStyle::State state = QStyle::State_Enabled, Qt::LayoutDirection dir = Qt::LeftToRight)
    {
        // The image starts fully transparent, so any pixel the delegate leaves alone still equals
        // Qt::transparent and can be told from black text by its alpha.
        QImage image(420, 30, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.palette = palette;
        option.state = state;
        option.direction = dir;
        option.font = QFont(QStringLiteral("DejaVu Sans"), 9);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        delegate.paint(&painter, option, model.index(row, 0));
        return image;
    }
    // Counts exact matches only. Antialiased glyph edges are blends and are not counted, so the
    // tests ask for more than 10 pixels of a text colour rather than a precise number.
    static int countColour(const QImage &image, const QColor &colour)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == colour;
        return n;
    }
    // The rightmost column holding anything but the background.
    static int inkRight(const QImage &image, const QColor &background)
    {
        // Scans columns from the right and stops at the first with a differing pixel. A blank
        // image gives -1, which lies left of every column.
        for (int x = image.width() - 1; x >= 0; --x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(x, y) != background)
                    return x;
        return -1;
    }
    // Mirror of inkRight(); a blank image gives the width, one past the last column.
    static int inkLeft(const QImage &image, const QColor &background)
    {
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(x, y) != background)
                    return x;
        return image.width();
    }

    // GoogleTest builds a new fixture for each test, so rows added and delegate fields changed in
    // one test don't reach the next.
    QStandardItemModel model;
    QVTFontFamilyDelegate delegate;
    QPalette palette;
};

TEST_F(FontFamilyDelegate, IconsListFontAndSizeHint)
{
    // The two kind icons come from the toolkit's own widget library.
    for (const QIcon *icon : {&delegate.truetype, &delegate.bitmap, &delegate.shx, &delegate.header}) {
        EXPECT_FALSE(icon->isNull());
        // A QIcon made from a file name can be non-null even when the file can't be loaded, so a
        // pixmap is requested as well.
        EXPECT_FALSE(icon->pixmap(16, 16).isNull());
    }
    // The list font is one and a half times the given size, rounded down: 9 gives 13.5 and so 13,
    // while 10 gives exactly 15.
    EXPECT_EQ(QVTFontFamilyDelegate::listFont(QFont(QStringLiteral("DejaVu Sans"), 9)).pointSize(), 13);
    EXPECT_EQ(QVTFontFamilyDelegate::listFont(QFont(QStringLiteral("DejaVu Sans"), 10)).pointSize(), 15);

    const int row = addRow(QStringLiteral("DejaVu Serif"), 0, QStringLiteral("DejaVu Serif"));
    QStyleOptionViewItem option;
    option.font = QFont(QStringLiteral("DejaVu Sans"), 10);
    // Size 15 is what listFont() makes of the option's 10 points. The expected width is that of
    // the name alone, with nothing added for the icon.
    const QFontMetrics metrics(QFont(QStringLiteral("DejaVu Sans"), 15));
    EXPECT_EQ(delegate.sizeHint(option, model.index(row, 0)),
              QSize(metrics.horizontalAdvance(QStringLiteral("DejaVu Serif")), metrics.height()));
}

TEST_F(FontFamilyDelegate, HeaderSelectedAndHiddenLooks)
{
    REQUIRE_PINNED_FONTS();
    const QColor dark = palette.color(QPalette::Dark);
    const QColor light = palette.color(QPalette::Light);
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor button = palette.color(QPalette::Button);
    const QColor darkRed(Qt::darkRed);

    // A header keeps its Dark bar and Light text even when selected.
    const int header = addRow(QStringLiteral("All Fonts"), QVTFontFamilyDelegate::HeaderFlag, QString());
    const QImage headerImage = paint(header, QStyle::State_Enabled | QStyle::State_Selected);
    // The probe sits near the top right corner, at column 418 of 420, clear of the icon and the
    // short name, so it sees the row's ground.
    EXPECT_EQ(headerImage.pixelColor(headerImage.width() - 2, 2), dark);
    EXPECT_GT(countColour(headerImage, light), 10);
    EXPECT_EQ(countColour(headerImage, highlight), 0);

    // A hidden font: button ground and dark red text; selected, the
    // selection's colours instead.
    const int hidden = addRow(QStringLiteral("DejaVu Serif"), FontEntry::Hidden, QStringLiteral("DejaVu Serif"));
    const QImage plain = paint(hidden);
    EXPECT_EQ(plain.pixelColor(plain.width() - 2, 2), button);
    EXPECT_GT(countColour(plain, darkRed), 10);
    const QImage selected = paint(hidden, QStyle::State_Enabled | QStyle::State_Selected);
    EXPECT_EQ(selected.pixelColor(selected.width() - 2, 2), highlight);
    EXPECT_GT(countColour(selected, palette.color(QPalette::HighlightedText)), 10);
    EXPECT_EQ(countColour(selected, darkRed), 0);
}

TEST_F(FontFamilyDelegate, NamesSamplesAndDirection)
{
    REQUIRE_PINNED_FONTS();
    const QColor ground(Qt::transparent);
    // A face of its own for an ordinary system font; the list font for a
    // single-line one and for a name the registry does not hold.
    const int own = addRow(QStringLiteral("DejaVu Serif"), 0, QStringLiteral("DejaVu Serif"));
    const int single = addRow(QStringLiteral("DejaVu Serif"), FontEntry::SingleLineSystem, QStringLiteral("DejaVu Serif"));
    const int unknown = addRow(QStringLiteral("DejaVu Serif"), 0, QStringLiteral("No Such Face"));
    // All three rows show the same text, so comparing whole images reveals a difference in
    // typeface.
    EXPECT_NE(paint(own), paint(single));
    EXPECT_EQ(paint(single), paint(unknown));

    // With a writing system to sample, font rows show it after the name;
    // an SHX row never does.
    const int shx = addRow(QStringLiteral("simplex"), FontEntry::Shx, QStringLiteral("simplex"));
    // Shows the same name as the SHX row but has a real family.
    const int sans = addRow(QStringLiteral("simplex"), 0, QStringLiteral("DejaVu Sans"));
    // Both extents must be measured before the writing system is set, as they are the baseline for
    // the comparisons below.
    const int shxRight = inkRight(paint(shx), ground);
    const int sansRightBefore = inkRight(paint(sans), ground);
    delegate.writingSystem = QFontDatabase::Greek;
    EXPECT_EQ(inkRight(paint(shx), ground), shxRight);
    const int sansRight = inkRight(paint(sans), ground);
    // The margin of 20 pixels demands a real run of sample text, not a small shift of the name.
    EXPECT_GT(sansRight, sansRightBefore + 20);

    // Right to left: the icon and then the text are laid from the right.
    const QImage rtl = paint(sans, QStyle::State_Enabled, Qt::RightToLeft);
    // The Greek sample is still on here. In an image 420 wide, ink must reach column 403 or
    // beyond, and the first 41 columns must stay empty.
    EXPECT_GE(inkRight(rtl, ground), rtl.width() - 17);
    EXPECT_GT(inkLeft(rtl, ground), 40);
}

} // namespace
