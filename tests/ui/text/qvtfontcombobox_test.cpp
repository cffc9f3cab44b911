#include "ui/text/qvtfontcombobox.h"

#include "tests/ui/text/fonttestkit.h"
#include "ui/text/qvtfontfamilydelegate.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QScreen>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>

namespace {

constexpr int FlagsRole = Qt::UserRole;
constexpr int FamilyRole = Qt::UserRole + 1;

class FontChooser : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        if (!qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
            GTEST_SKIP() << "runs under the pinned font set (PinnedFonts.ChooserDelegateAndTextBar)";
    }
    std::unique_ptr<QVTFontComboBox> make()
    {
        auto combo = std::make_unique<QVTFontComboBox>();
        combo->resize(300, 30);
        return combo;
    }
    static QStringList headers(const QVTFontComboBox &c)
    {
        QStringList out;
        for (int row = 0; row < c.count(); ++row)
            if (c.itemData(row, FlagsRole).toUInt() == 16)
                out << c.itemText(row);
        return out;
    }
    // The families listed under a header, in order.
    static QStringList section(const QVTFontComboBox &c, const QString &title)
    {
        QStringList out;
        bool in = false;
        for (int row = 0; row < c.count(); ++row) {
            if (c.itemData(row, FlagsRole).toUInt() == 16) {
                in = c.itemText(row) == title;
                continue;
            }
            if (in)
                out << c.itemData(row, FamilyRole).toString();
        }
        return out;
    }
    static int rowOf(const QVTFontComboBox &c, const QString &title, const QString &family)
    {
        bool in = false;
        for (int row = 0; row < c.count(); ++row) {
            if (c.itemData(row, FlagsRole).toUInt() == 16)
                in = c.itemText(row) == title;
            else if (in && c.itemData(row, FamilyRole).toString() == family)
                return row;
        }
        return -1;
    }
    // The chooser's menu as a right click on its name field opens it.
    static void openMenu(QVTFontComboBox &c)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), c.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(c.lineEdit(), &event);
    }
    // Picks a row of the open list with the mouse, as a user does.
    static void clickRow(QVTFontComboBox &c, int row)
    {
        c.showPopup();
        QAbstractItemView *view = c.view();
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
        QTest::mouseMove(view->viewport(), at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }
};

TEST_F(FontChooser, SectionsRowsAndTheCurrentRow)
{
    auto combo = make();
    // Empty lists: the "All Fonts" header alone, first.
    EXPECT_EQ(headers(*combo), QStringList{QStringLiteral("All Fonts")});
    EXPECT_EQ(combo->itemData(0, FlagsRole).toUInt(), 16u);
    const QStringList all = section(*combo, QStringLiteral("All Fonts"));
    EXPECT_TRUE(all.contains(QStringLiteral("DejaVu Sans")));
    EXPECT_TRUE(all.contains(QStringLiteral("DejaVu Serif")));
    const int serif = rowOf(*combo, QStringLiteral("All Fonts"), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(combo->itemData(serif, Qt::ToolTipRole).toString(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(combo->itemText(serif), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(combo->itemIcon(serif).isNull());
    EXPECT_EQ(combo->maxVisibleItems(), 20);

    // The widget's own face is not a registry family here: the header row is
    // current.
    combo->currentFont = mark(QStringLiteral("No Such Face"));
    combo->_q_updateModel();
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->lastIndex, 0);

    prefs.fontFavorites = {mark(QStringLiteral("DejaVu Serif")), mark(QStringLiteral("Gone Face"))};
    prefs.fontRecents = {mark(QStringLiteral("DejaVu Sans Mono")), mark(QStringLiteral("DejaVu Serif"))};
    combo->setCurrentFont(QStringLiteral("dejavu serif"));
    EXPECT_EQ(headers(*combo), (QStringList{"Favorite", "Recent", "All Fonts"}));
    EXPECT_EQ(section(*combo, "Favorite"), QStringList{"DejaVu Serif"});
    EXPECT_EQ(section(*combo, "Recent"), (QStringList{"DejaVu Sans Mono", "DejaVu Serif"}));
    // Only "All Fonts" rows carry the tool tip; the current row is found in
    // "Favorite" first.
    EXPECT_FALSE(combo->itemData(1, Qt::ToolTipRole).isValid());
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(combo->lastIndex, 1);
    EXPECT_EQ(combo->currentFont.family, QStringLiteral("DejaVu Serif"));

    // A favourite spelled otherwise than the registry is listed under the
    // registry's name, and its menu still offers to add it.
    prefs.fontFavorites = {mark(QStringLiteral("dejavu sans mono"))};
    combo->_q_updateModel();
    EXPECT_EQ(section(*combo, "Favorite"), QStringList{"DejaVu Sans Mono"});
    combo->setCurrentIndex(1);
    QStringList texts;
    onNextMenu([&](QMenu *menu) { texts = menuTexts(menu); });
    openMenu(*combo);
    EXPECT_TRUE(texts.contains(QStringLiteral("Add to Favorites")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Remove from Favorites")));
}

TEST_F(FontChooser, SameFontAndUnknownNamesChangeNothing)
{
    auto combo = make();
    combo->setCurrentFont(QStringLiteral("DejaVu Serif"));
    QSignalSpy changed(combo.get(), &QVTFontComboBox::currentVTFontChanged);
    QSignalSpy rebuilt(combo->model(), &QAbstractItemModel::modelReset);
    FontEntry same = mark(QStringLiteral("DejaVu Serif"));
    same.displayName = QStringLiteral("Another Name");
    same.font = QFont(QStringLiteral("DejaVu Sans"), 30);
    combo->setCurrentFont(same);
    combo->setCurrentFont(QStringLiteral("No Such Face"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(rebuilt.count(), 0);

    combo->setCurrentFont(QStringLiteral("DejaVu Sans"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<FontEntry>().family, QStringLiteral("DejaVu Sans"));
}

TEST_F(FontChooser, HeadersGiveWayByDirection)
{
    prefs.fontFavorites = {mark(QStringLiteral("DejaVu Serif"))};
    prefs.fontRecents = {mark(QStringLiteral("DejaVu Sans Mono"))};
    auto combo = make();
    combo->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(combo.get()));
    combo->setCurrentFont(QStringLiteral("DejaVu Serif"));
    ASSERT_EQ(combo->currentIndex(), 1);
    QSignalSpy changed(combo.get(), &QVTFontComboBox::currentVTFontChanged);

    // Down onto the "Recent" header: the first recent font, silently.
    QTest::keyClick(combo.get(), Qt::Key_Down);
    EXPECT_EQ(combo->currentIndex(), 3);
    EXPECT_EQ(combo->currentFont.family, QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(combo->lastIndex, 1);
    EXPECT_EQ(combo->navDirection, 0);

    // Up from row 1 onto the header at row 0: back to the committed row.
    combo->setCurrentIndex(1);
    combo->setCurrentFont(QStringLiteral("DejaVu Serif"));
    changed.clear();
    combo->setCurrentIndex(1);
    QTest::keyClick(combo.get(), Qt::Key_Up);
    EXPECT_EQ(combo->currentIndex(), combo->lastIndex);

    // A click on the "All Fonts" header, and on the current font's row in
    // "All Fonts": the favourite row comes back, no signal.
    const int lastIndex = combo->lastIndex;
    const QString family = combo->currentFont.family;
    clickRow(*combo, rowOf(*combo, "Recent", "DejaVu Sans Mono") + 1);
    EXPECT_EQ(combo->currentIndex(), lastIndex);
    clickRow(*combo, rowOf(*combo, "All Fonts", family));
    EXPECT_EQ(combo->currentIndex(), lastIndex);
    EXPECT_EQ(combo->currentFont.family, family);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(FontChooser, PopupStateBracketsTheListAndAChoiceComesAfterIt)
{
    auto combo = make();
    combo->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(combo.get()));
    combo->setCurrentFont(QStringLiteral("DejaVu Serif"));
    QStringList order;
    QObject::connect(combo.get(), &QVTFontComboBox::popupStateChanged, [&](bool shown) {
        order << QString(shown ? "open(visible=%1)" : "closed(visible=%1)").arg(combo->view()->isVisible());
    });
    QObject::connect(combo.get(), &QVTFontComboBox::currentVTFontChanged,
            [&](const FontEntry &f) { order << QStringLiteral("chose ") + f.family; });
    clickRow(*combo, rowOf(*combo, "All Fonts", "DejaVu Sans"));
    EXPECT_EQ(order, (QStringList{"open(visible=0)", "closed(visible=0)", "chose DejaVu Sans"}));

    // Down and Return in the open list take the same road.
    order.clear();
    combo->showPopup();
    const int row = combo->currentIndex();
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    ASSERT_EQ(order.size(), 3);
    EXPECT_EQ(order.at(1), QStringLiteral("closed(visible=0)"));
    EXPECT_EQ(order.at(2), QStringLiteral("chose ") + combo->itemData(row + 1, FamilyRole).toString());
}

TEST_F(FontChooser, HighlightTracksTheRowsFontOnce)
{
    auto combo = make();
    QList<QString> heard;
    QObject::connect(combo.get(), &QComboBox::highlighted, [&](int) { heard << combo->highlightedFont.family; });
    const int sans = rowOf(*combo, "All Fonts", "DejaVu Sans");
    emit combo->highlighted(sans);
    // The chooser's own repeat carries the new font; both deliveries find it.
    EXPECT_EQ(heard, (QList<QString>{"DejaVu Sans", "DejaVu Sans"}));
    heard.clear();
    emit combo->highlighted(0); // a header: the font stays
    EXPECT_EQ(combo->highlightedFont.family, QStringLiteral("DejaVu Sans"));
}

TEST_F(FontChooser, MenuSwitchesAndMarksReachEveryChooser)
{
    auto a = make();
    auto b = make();
    // Without SHX fonts there is nothing to switch between.
    a->setCurrentFont(QStringLiteral("DejaVu Sans"));
    QStringList texts;
    onNextMenu([&](QMenu *menu) { texts = menuTexts(menu); });
    openMenu(*a);
    EXPECT_FALSE(texts.contains(QStringLiteral("Show System Fonts")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Show SHX Fonts")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Show Hidden Fonts")));
    EXPECT_EQ(texts.mid(texts.size() - 2), (QStringList{"Add to Favorites", "Hide this font"}));
    prefs.showSystemFonts = false;
    a->_q_updateModel();
    EXPECT_TRUE(section(*a, "All Fonts").contains(QStringLiteral("DejaVu Serif")));
    prefs.showSystemFonts = true;

    // Add to Favorites from one chooser: both list it.
    onNextMenu([&](QMenu *menu) { menuAction(menu, QStringLiteral("Add to Favorites"))->trigger(); });
    openMenu(*a);
    EXPECT_EQ(prefs.fontFavorites.size(), 1);
    EXPECT_EQ(section(*b, "Favorite"), QStringList{"DejaVu Sans"});
    onNextMenu([&](QMenu *menu) { texts = menuTexts(menu); });
    openMenu(*a);
    EXPECT_TRUE(texts.contains(QStringLiteral("Remove from Favorites")));

    // Hide a font: gone from "All Fonts" everywhere, still a favourite.
    a->setCurrentIndex(rowOf(*a, "Favorite", "DejaVu Sans"));
    onNextMenu([&](QMenu *menu) { menuAction(menu, QStringLiteral("Hide this font"))->trigger(); });
    openMenu(*a);
    EXPECT_TRUE(prefs.isFontHidden(mark(QStringLiteral("DejaVu Sans"))));
    EXPECT_FALSE(section(*b, "All Fonts").contains(QStringLiteral("DejaVu Sans")));
    EXPECT_EQ(section(*b, "Favorite"), QStringList{"DejaVu Sans"});
    EXPECT_TRUE(b->itemData(rowOf(*b, "Favorite", "DejaVu Sans"), FlagsRole).toUInt() & FontEntry::Hidden);
    // Shown again by the switch, or while it is the current font.
    onNextMenu([&](QMenu *menu) { menuAction(menu, QStringLiteral("Show Hidden Fonts"))->trigger(); });
    openMenu(*a);
    EXPECT_TRUE(prefs.showHiddenFonts);
    EXPECT_TRUE(section(*b, "All Fonts").contains(QStringLiteral("DejaVu Sans")));
    a->onShowHidden(false);
    b->setCurrentFont(fontRegistry().systemFont(QStringLiteral("DejaVu Sans")));
    EXPECT_TRUE(section(*b, "All Fonts").contains(QStringLiteral("DejaVu Sans")));
    EXPECT_FALSE(section(*a, "All Fonts").contains(QStringLiteral("DejaVu Sans")));

    // Every list change rebuilds, also one that changes nothing.
    QSignalSpy told(qGuiApp, &QGuiApplication::fontDatabaseChanged);
    QSignalSpy rebuilt(b->model(), &QAbstractItemModel::modelReset);
    prefs.removeHiddenFont(mark(QStringLiteral("Never Hidden")));
    EXPECT_EQ(told.count(), 1);
    EXPECT_GE(rebuilt.count(), 1);
    prefs.fontsHidden.clear();
    prefs.removeHiddenFont(mark(QStringLiteral("Never Hidden")));
    EXPECT_EQ(told.count(), 2);
    a->setCurrentIndex(rowOf(*a, "Favorite", "DejaVu Sans"));
    onNextMenu([&](QMenu *menu) { menuAction(menu, QStringLiteral("Remove from Favorites"))->trigger(); });
    openMenu(*a);
    EXPECT_TRUE(prefs.fontFavorites.isEmpty());
    EXPECT_EQ(headers(*b), QStringList{"All Fonts"});
}

TEST_F(FontChooser, ShowSwitchesWithShxFonts)
{
    addShx(QStringLiteral("simplex"));
    auto combo = make();
    QStringList texts;
    onNextMenu([&](QMenu *menu) { texts = menuTexts(menu); });
    openMenu(*combo);
    EXPECT_TRUE(texts.contains(QStringLiteral("Show System Fonts")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Show SHX Fonts")));
    EXPECT_TRUE(section(*combo, "All Fonts").contains(QStringLiteral("simplex")));

    // System fonts off while SHX fonts are off: SHX fonts come back on.
    prefs.showShxFonts = false;
    combo->onShowTTF(false);
    EXPECT_TRUE(prefs.showShxFonts);
    EXPECT_FALSE(prefs.showSystemFonts);
    const QStringList all = section(*combo, "All Fonts");
    EXPECT_TRUE(all.contains(QStringLiteral("simplex")));
    // Only the current font stays of the system ones.
    for (const QString &family : all)
        EXPECT_TRUE(family == QStringLiteral("simplex") || family == combo->currentFont.family)
            << family.toStdString();
    combo->onShowSHX(false);
    EXPECT_TRUE(prefs.showSystemFonts);
    EXPECT_FALSE(prefs.showShxFonts);
    EXPECT_FALSE(section(*combo, "All Fonts").contains(QStringLiteral("simplex")));
    combo->onShowSHX(true);

    // Hiding the current SHX font takes it out of "All Fonts" at once.
    combo->setCurrentFont(QStringLiteral("simplex"));
    onNextMenu([&](QMenu *menu) { menuAction(menu, QStringLiteral("Hide this font"))->trigger(); });
    openMenu(*combo);
    EXPECT_TRUE(prefs.isFontHidden(mark(QStringLiteral("simplex"), FontEntry::Shx)));
    EXPECT_FALSE(section(*combo, "All Fonts").contains(QStringLiteral("simplex")));
    // A system font and an SHX font of one family are two favourites.
    prefs.addFavoriteFont(mark(QStringLiteral("simplex"), FontEntry::Shx));
    prefs.addFavoriteFont(mark(QStringLiteral("simplex")));
    prefs.addFavoriteFont(mark(QStringLiteral("simplex"), FontEntry::Shx));
    EXPECT_EQ(prefs.fontFavorites.size(), 2);
}

// The rows every rebuild must give, built here from the font database, the
// registry's SHX fonts and the preferences by the chooser's rules alone:
// the sections in order, the font rows' flags, families and tool tips.
struct ChooserRowText
{
    QString text;
    uint flags = 0;
    QString family; // "" for a header (no family data)
    QString tip;    // "" when the row has no tool tip
    bool operator==(const ChooserRowText &) const = default;
};

std::ostream &operator<<(std::ostream &out, const ChooserRowText &r)
{
    return out << r.text.toStdString() << "/" << r.flags << "/" << r.family.toStdString() << "/"
               << r.tip.toStdString();
}

QList<ChooserRowText> shownRows(const QVTFontComboBox &c)
{
    QList<ChooserRowText> out;
    for (int row = 0; row < c.count(); ++row)
        out.append({c.itemText(row), c.itemData(row, FlagsRole).toUInt(), c.itemData(row, FamilyRole).toString(),
                    c.itemData(row, Qt::ToolTipRole).toString()});
    return out;
}

QList<ChooserRowText> ruleRows(const AppPrefs &prefs, const FontEntry &current)
{
    QList<FontEntry> all;
    QMap<QString, FontEntry> system;
    for (const QString &family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family) || !QFontDatabase::isSmoothlyScalable(family))
            continue;
        FontEntry e;
        e.family = e.displayName = family;
        e.flags = family.startsWith(QLatin1String("SLF-")) ? FontEntry::SingleLineSystem : 0;
        if (prefs.isFontHidden(e))
            e.flags |= FontEntry::Hidden;
        all.append(e);
        system.insert(family.toLower(), e);
    }
    const QMap<QString, FontEntry> &shx = fontRegistry().shxFonts;
    all += shx.values();
    std::stable_sort(all.begin(), all.end(), [](const FontEntry &a, const FontEntry &b) {
        return QString::compare(a.family, b.family, Qt::CaseInsensitive) < 0;
    });

    QList<ChooserRowText> out;
    const auto header = [&](const char *title) { out.append({QString::fromLatin1(title), 16u, {}, {}}); };
    const auto row = [&](const FontEntry &e, bool tip) { out.append({e.family, e.flags, e.family, tip ? e.displayName : QString()}); };
    const auto listed = [&](const QList<FontEntry> &list) {
        for (const FontEntry &f : list) {
            const QMap<QString, FontEntry> &kind = f.isShx() ? shx : system;
            const auto it = kind.constFind(f.family.toLower());
            if (it != kind.cend())
                row(*it, false);
        }
    };
    if (!prefs.fontFavorites.isEmpty()) {
        header("Favorite");
        listed(prefs.fontFavorites);
    }
    if (!prefs.fontRecents.isEmpty()) {
        header("Recent");
        listed(prefs.fontRecents);
    }
    header("All Fonts");
    for (const FontEntry &e : std::as_const(all)) {
        const bool isCurrent = e.flags == current.flags && e.family == current.family;
        if (!isCurrent && !shx.isEmpty() && !(e.isShx() ? prefs.showShxFonts : prefs.showSystemFonts))
            continue;
        if (!isCurrent && (e.flags & FontEntry::Hidden) && !prefs.showHiddenFonts)
            continue;
        row(e, true);
    }
    return out;
}

class FontChooserRowRules : public FontTest
{
};

// Whatever the lists and switches, and however the rebuild comes (the
// chooser's own, or the signal a preference change sends), the rows are
// the rules' rows.
TEST_F(FontChooserRowRules, EveryRebuildListsTheRulesRows)
{
    auto combo = std::make_unique<QVTFontComboBox>();
    const QList<FontEntry> &fonts = fontRegistry().fonts;
    ASSERT_GE(fonts.size(), 3) << "the tests need three installed font families";
    const QString f0 = fonts.at(0).family, f1 = fonts.at(1).family, f2 = fonts.at(2).family;
    const struct
    {
        const char *name;
        std::function<void()> change;
    } cases[] = {
        {"empty lists", [] {}},
        {"favourites, one spelled in lower case and one gone, and recents",
         [&] {
             prefs.fontFavorites = {mark(f0), mark(f1.toLower()), mark(QStringLiteral("Gone Face"))};
             prefs.fontRecents = {mark(f1), mark(f0)};
         }},
        {"a hidden font", [&] { prefs.fontsHidden = {mark(f2)}; }},
        {"a hidden font, shown", [&] { prefs.showHiddenFonts = true; }},
        {"the hidden font current",
         [&] {
             prefs.showHiddenFonts = false;
             combo->currentFont = fontRegistry().systemFont(f2);
         }},
        {"SHX fonts beside the system ones", [&] { addShx(QStringLiteral("Zz Vantor Stroke")); }},
        {"system fonts switched off", [&] { prefs.showSystemFonts = false; }},
        {"SHX fonts switched off",
         [&] {
             prefs.showSystemFonts = true;
             prefs.showShxFonts = false;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        combo->_q_updateModel();
        EXPECT_EQ(shownRows(*combo), ruleRows(prefs, combo->currentFont));
    }
    // The road of the favourite menu: the preference change rebuilds every
    // chooser through the signal, an open one and a new one alike.
    auto other = std::make_unique<QVTFontComboBox>();
    other->currentFont = combo->currentFont;
    prefs.addFavoriteFont(mark(f2));
    EXPECT_EQ(shownRows(*combo), ruleRows(prefs, combo->currentFont));
    EXPECT_EQ(shownRows(*other), shownRows(*combo));
    prefs.removeFavoriteFont(mark(f2));
    EXPECT_EQ(shownRows(*combo), ruleRows(prefs, combo->currentFont));

    // After a rebuild a name typed into the field still completes to the
    // first row that starts with it.
    combo->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(combo.get()));
    const QString typed = f1.left(std::max<qsizetype>(1, f1.size() - 1));
    QString expected;
    for (int row = 0; row < combo->count() && expected.isEmpty(); ++row) {
        if (combo->itemText(row).startsWith(typed, Qt::CaseInsensitive))
            expected = combo->itemText(row);
    }
    QLineEdit *field = combo->lineEdit();
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, typed);
    EXPECT_EQ(field->text(), expected);
}

// The open list is as wide as its widest name needs, but never wider than
// the screen, and lies on it; the field itself stays as narrow as the text
// bar makes it.
TEST_F(FontChooserRowRules, TheOpenListFitsItsNamesOnTheScreen)
{
    for (bool tooLong : {false, true}) {
        SCOPED_TRACE(tooLong ? "a name longer than the screen is wide" : "the installed names");
        if (tooLong)
            addShx(QString(400, QLatin1Char('W')));
        QWidget host;
        auto *combo = new QVTFontComboBox(&host);
        combo->setMinimumWidth(110);
        combo->resize(110, 30);
        host.resize(300, 60);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        combo->showPopup();
        QAbstractItemView *list = combo->view();
        QWidget *popup = list->window();
        ASSERT_TRUE(popup->isVisible());
        const QRect room = popup->screen()->availableGeometry();
        EXPECT_TRUE(room.contains(popup->frameGeometry())) << popup->frameGeometry().x() << " + "
                                                           << popup->frameGeometry().width();
        const QFontMetrics metrics(QVTFontFamilyDelegate::listFont(list->font()));
        int widest = 0;
        for (int row = 0; row < combo->count(); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(row)));
        // A 16-pixel kind icon and its gap come before the name.
        if (tooLong)
            EXPECT_EQ(popup->width(), room.width());
        else
            EXPECT_GE(list->viewport()->width(), widest + 16 + 4);
        EXPECT_EQ(combo->width(), 110);
        combo->hidePopup();
    }
}

} // namespace

namespace {

QStringList ownMethods(const QMetaObject &meta)
{
    QStringList out;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        out << QString::fromLatin1(meta.method(i).methodSignature());
    return out;
}

// The signal and slot tables others connect and look up by index.
TEST(FontChooserMetaObject, SignalsAndSlotsInTheirOrder)
{
    EXPECT_EQ(ownMethods(QVTFontComboBox::staticMetaObject),
              (QStringList{"popupStateChanged(bool)", "currentVTFontChanged(FontEntry)", "setCurrentFont(FontEntry)",
                           "setCurrentFont(QString)", "_q_updateModel()", "onCurrentIndexChanged(int)",
                           "onHighlighted(int)", "onAddFavorite()", "onRemoveFavorite()", "onAddHidden()",
                           "onRemoveHidden()", "onShowTTF(bool)", "onShowSHX(bool)", "onShowHidden(bool)"}));
}

} // namespace
