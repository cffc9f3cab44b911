#include "ui/text/qvtfontcombobox.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/shapes/fontregistry.h"
#include "ui/text/qvtfontfamilydelegate.h"

#include <QAbstractListModel>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScreen>
#include <QStringList>
#include <QStyleOptionViewItem>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace {

constexpr int FlagsRole = Qt::UserRole;
constexpr int FamilyRole = Qt::UserRole + 1;

// A preference list holds the font when an entry has its exact family and
// its SHX bit.
bool listed(const QList<FontEntry> &list, const FontEntry &font)
{
    return std::any_of(list.cbegin(), list.cend(), [&](const FontEntry &e) {
        return e.family == font.family && e.isShx() == font.isShx();
    });
}

} // namespace

// The chooser's rows, replaced whole at every rebuild: one model reset in
// place of a removal and an insertion for each of thousands of rows. A row
// points into what it was made from (the section titles, the fonts the
// favourite and recent sections list, and the registry's list as the
// rebuild found it, shared and so not copied), so a rebuild copies no name.
class FontChooserRows : public QAbstractListModel
{
public:
    enum Source : uint8_t { Title, Listed, All };
    struct Row
    {
        int index;
        Source source;
    };
    struct Contents
    {
        QStringList titles;
        QList<FontEntry> listed;
        QList<FontEntry> all;
        QList<Row> rows;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m.rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m.rows.size())
            return {};
        const Row &row = m.rows.at(index.row());
        if (row.source == Title) {
            if (role == Qt::DisplayRole || role == Qt::EditRole)
                return m.titles.at(row.index);
            return role == FlagsRole ? QVariant(uint(QVTFontFamilyDelegate::HeaderFlag)) : QVariant();
        }
        const FontEntry &font = row.source == Listed ? m.listed.at(row.index) : m.all.at(row.index);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case FamilyRole:
            return font.family;
        case FlagsRole:
            return uint(font.flags);
        case Qt::ToolTipRole:
            // Only the rows of "All Fonts" carry one.
            return row.source == All ? QVariant(font.displayName) : QVariant();
        default:
            return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }
    // The family of a font row; empty for a header.
    static QString family(const Contents &c, int row)
    {
        const Row &r = c.rows.at(row);
        return r.source == Title ? QString() : (r.source == Listed ? c.listed : c.all).at(r.index).family;
    }
    void replace(Contents next)
    {
        beginResetModel();
        m = std::move(next);
        endResetModel();
    }

private:
    Contents m;
};

QVTFontComboBox::QVTFontComboBox(QWidget *parent) : QComboBox(parent)
{
    currentFont.family = currentFont.displayName = font().family();
    currentFont.font = font();
    setEditable(true);
    // A right click on the name field brings the chooser's own menu, which
    // starts with the field's standard entries.
    lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    // A typed name selects a listed font; it never becomes a row of its own.
    setInsertPolicy(QComboBox::NoInsert);
    m_rows = new FontChooserRows(this);
    setModel(m_rows);
    m_delegate = new QVTFontFamilyDelegate(this);
    setItemDelegate(m_delegate);
    if (auto *list = qobject_cast<QListView *>(view())) {
        list->setUniformItemSizes(true);
        list->setLayoutMode(QListView::Batched);
    }
    m_delegate->writingSystem = QFontDatabase::Any;
    _q_updateModel();
    connect(this, &QComboBox::currentIndexChanged, this, &QVTFontComboBox::onCurrentIndexChanged);
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, &QVTFontComboBox::_q_updateModel);
    connect(this, &QComboBox::highlighted, this, &QVTFontComboBox::onHighlighted);
    setMaxVisibleItems(20);
    constructing = false;
    lastIndex = -1;
    navDirection = 0;
    headerPositions.clear();
    _q_updateModel();
}

QVTFontComboBox::~QVTFontComboBox() = default;

void QVTFontComboBox::setFontFilters(int mask)
{
    m_fontFilters = mask;
    _q_updateModel();
}

FontEntry QVTFontComboBox::rowFont(int row) const
{
    const uint32_t flags = itemData(row, FlagsRole).toUInt();
    const QString family = itemData(row, FamilyRole).toString();
    if (family.isEmpty())
        return FontEntry();
    const FontRegistry &registry = fontRegistry();
    return (flags & FontEntry::Shx) ? registry.shxFont(family) : registry.systemFont(family);
}

FontEntry QVTFontComboBox::rowMark() const
{
    FontEntry mark;
    mark.flags = itemData(currentIndex(), FlagsRole).toUInt();
    mark.family = itemData(currentIndex(), FamilyRole).toString();
    return mark;
}

void QVTFontComboBox::_q_updateModel()
{
    if (constructing)
        return;
    blockSignals(true);
    if (rebuildDepth > 0)
        return; // the outer rebuild unblocks
    ++rebuildDepth;

    headerPositions.clear();
    m_widestRow = -1;
    FontRegistry &registry = fontRegistry();
    const AppPrefs *prefs = appState().prefs;

    if (qGuiApp) {
        // Without hidden fonts there is nothing to ask.
        std::function<bool(const FontEntry &)> hidden;
        if (prefs && !prefs->fontsHidden.isEmpty())
            hidden = [prefs](const FontEntry &entry) { return prefs->isFontHidden(entry); };
        registry.refillSystemFonts(QFontDatabase::families(m_delegate->writingSystem), hidden);
    } else {
        registry.clearSystemFonts();
        registry.sortFonts();
    }

    FontChooserRows::Contents next;
    next.all = registry.fonts;
    next.rows.reserve(next.all.size() + 8);
    auto addHeader = [&](const QString &title) {
        headerPositions.append(int(next.rows.size()));
        next.titles.append(title);
        next.rows.append({int(next.titles.size() - 1), FontChooserRows::Title});
    };
    // Favourites and recents name fonts; a name the registry no longer
    // holds keeps its place in the preferences but gets no row.
    auto addListed = [&](const QList<FontEntry> &list) {
        for (const FontEntry &font : list) {
            if (font.isShx() && registry.hasShxFont(font.family))
                next.listed.append(registry.shxFont(font.family));
            else if (!font.isShx() && registry.hasSystemFont(font.family))
                next.listed.append(registry.systemFont(font.family));
            else
                continue;
            next.rows.append({int(next.listed.size() - 1), FontChooserRows::Listed});
        }
    };

    int favouritesBegin = 0;
    int favouritesEnd = 0;
    if (prefs && !prefs->fontFavorites.isEmpty()) {
        addHeader(tr("Favorite"));
        favouritesBegin = int(next.rows.size());
        addListed(prefs->fontFavorites);
        favouritesEnd = int(next.rows.size());
    }
    if (prefs && !prefs->fontRecents.isEmpty()) {
        addHeader(tr("Recent"));
        addListed(prefs->fontRecents);
    }
    addHeader(tr("All Fonts"));
    const int allBegin = int(next.rows.size());
    const bool showSystem = !prefs || prefs->showSystemFonts;
    const bool showShx = !prefs || prefs->showShxFonts;
    const bool showHidden = prefs && prefs->showHiddenFonts;
    const bool bothKinds = !registry.shxFonts.isEmpty();
    for (qsizetype i = 0; i < next.all.size(); ++i) {
        const FontEntry &entry = next.all.at(i);
        if (entry != currentFont) {
            // Without SHX fonts the switches have nothing to choose between.
            if (bothKinds && !(entry.isShx() ? showShx : showSystem))
                continue;
            if ((entry.flags & FontEntry::Hidden) && !showHidden)
                continue;
        }
        next.rows.append({int(i), FontChooserRows::All});
    }

    int current = 0;
    auto find = [&](int begin, int end) {
        for (int row = begin; row < end && current == 0; ++row) {
            if (FontChooserRows::family(next, row) == currentFont.family)
                current = row;
        }
    };
    find(favouritesBegin, favouritesEnd);
    find(allBegin, int(next.rows.size()));
    // The field's completer searches the rows, one by one, for its prefix
    // whenever they are replaced and whenever the combo box sets a new name
    // in the field: an empty prefix has nothing to search for, and a field
    // that already shows the current row's name is left alone. The next key
    // the user types gives the completer its prefix again.
    if (QCompleter *names = completer())
        names->setCompletionPrefix(QString());
    m_rows->replace(std::move(next));
    if (QLineEdit *field = lineEdit())
        field->setText(itemText(current));
    setCurrentIndex(current);
    lastIndex = current;
    --rebuildDepth;
    blockSignals(false);
}

void QVTFontComboBox::onCurrentIndexChanged(int index)
{
    const FontEntry resolved = rowFont(index);
    if (!resolved.family.isEmpty() && resolved != currentFont) {
        currentFont = resolved;
        highlightedFont = currentFont;
        lastIndex = index;
        emit currentVTFontChanged(currentFont);
    } else {
        // A header, an unknown name or the same font again: step past it in
        // the direction of travel, or go back to the committed row.
        blockSignals(true);
        int row = lastIndex;
        if (navDirection == 1 && index < count() - 1)
            row = index + 1;
        else if (navDirection == -1 && index > 1)
            row = index - 1;
        setCurrentIndex(row);
        currentFont = rowFont(row);
        highlightedFont = currentFont;
        blockSignals(false);
    }
    navDirection = 0;
}

void QVTFontComboBox::onHighlighted(int index)
{
    const FontEntry resolved = rowFont(index);
    if (resolved.family.isEmpty() || resolved == highlightedFont)
        return;
    highlightedFont = resolved;
    // Listeners connected after this one find the new font when they hear.
    emit highlighted(index);
}

void QVTFontComboBox::setCurrentFont(const FontEntry &font)
{
    if (font == currentFont)
        return;
    currentFont = font;
    _q_updateModel();
    emit currentVTFontChanged(currentFont);
}

void QVTFontComboBox::setCurrentFont(const QString &basename)
{
    const FontRegistry &registry = fontRegistry();
    if (registry.contains(basename))
        setCurrentFont(registry.findFont(basename));
}

void QVTFontComboBox::onAddFavorite()
{
    if (AppPrefs *prefs = appState().prefs)
        prefs->addFavoriteFont(rowMark());
}

void QVTFontComboBox::onRemoveFavorite()
{
    if (AppPrefs *prefs = appState().prefs)
        prefs->removeFavoriteFont(rowMark());
}

// The registry's mark goes first: the preference call rebuilds every list,
// and an SHX font takes its hidden look from that mark alone.
void QVTFontComboBox::onAddHidden()
{
    const FontEntry mark = rowMark();
    fontRegistry().setFontHidden(mark.family, mark.isShx());
    if (AppPrefs *prefs = appState().prefs)
        prefs->addHiddenFont(mark);
}

void QVTFontComboBox::onRemoveHidden()
{
    const FontEntry mark = rowMark();
    fontRegistry().clearFontHidden(mark.family, mark.isShx());
    if (AppPrefs *prefs = appState().prefs)
        prefs->removeHiddenFont(mark);
}

void QVTFontComboBox::onShowTTF(bool state)
{
    if (AppPrefs *prefs = appState().prefs) {
        if (!state && !prefs->showShxFonts)
            prefs->showShxFonts = true;
        prefs->showSystemFonts = state;
    }
    showSwitchChanged();
}

void QVTFontComboBox::onShowSHX(bool state)
{
    if (AppPrefs *prefs = appState().prefs) {
        if (!state && !prefs->showSystemFonts)
            prefs->showSystemFonts = true;
        prefs->showShxFonts = state;
    }
    showSwitchChanged();
}

void QVTFontComboBox::onShowHidden(bool state)
{
    if (AppPrefs *prefs = appState().prefs)
        prefs->showHiddenFonts = state;
    showSwitchChanged();
}

// The switches are every chooser's: all of them list again, as after a
// change of the font lists.
void QVTFontComboBox::showSwitchChanged()
{
    if (qGuiApp)
        emit qGuiApp->fontDatabaseChanged();
    else
        _q_updateModel();
}

void QVTFontComboBox::showPopup()
{
    emit popupStateChanged(true);
    QComboBox::showPopup();
    fitPopupWidth();
}

void QVTFontComboBox::fitPopupWidth()
{
    QAbstractItemView *list = view();
    QWidget *popup = list ? list->window() : nullptr;
    if (!popup || popup == window() || !popup->isVisible())
        return;
    if (m_widestRow < 0) {
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.font = list->font();
        m_widestRow = 0;
        for (int row = 0; row < m_rows->rowCount(); ++row)
            m_widestRow = std::max(m_widestRow, m_delegate->rowWidth(option, m_rows->index(row)));
    }
    // The list's frame and scroll bar, and the popup's own frame round it.
    const int around = popup->width() - list->viewport()->width();
    const QScreen *on = popup->screen();
    const QRect room = on ? on->availableGeometry() : QRect();
    int width = std::max(popup->width(), m_widestRow + around);
    if (room.isValid())
        width = std::min(width, room.width());
    QRect placed = popup->geometry();
    placed.setWidth(width);
    if (room.isValid()) {
        if (placed.right() > room.right())
            placed.moveRight(room.right());
        if (placed.left() < room.left())
            placed.moveLeft(room.left());
    }
    if (placed != popup->geometry())
        popup->setGeometry(placed);
}

void QVTFontComboBox::hidePopup()
{
    QComboBox::hidePopup();
    emit popupStateChanged(false);
}

void QVTFontComboBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up)
        navDirection = -1;
    else if (event->key() == Qt::Key_Down)
        navDirection = 1;
    QComboBox::keyPressEvent(event);
}

void QVTFontComboBox::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    int direction = delta > 0 ? -1 : (delta < 0 ? 1 : 0);
    if (event->inverted())
        direction = -direction;
    if (direction != 0)
        navDirection = direction;
    QComboBox::wheelEvent(event);
}

void QVTFontComboBox::contextMenuEvent(QContextMenuEvent *event)
{
    const FontEntry mark = rowMark();
    const AppPrefs *prefs = appState().prefs;
    std::unique_ptr<QMenu> menu(lineEdit() ? lineEdit()->createStandardContextMenu() : new QMenu);
    menu->addSeparator();
    auto addSwitch = [&](const QString &text, bool checked, void (QVTFontComboBox::*slot)(bool)) {
        QAction *action = menu->addAction(text);
        action->setCheckable(true);
        action->setChecked(checked);
        connect(action, &QAction::triggered, this, slot);
    };
    if (!fontRegistry().shxFonts.isEmpty()) {
        addSwitch(tr("Show System Fonts"), !prefs || prefs->showSystemFonts, &QVTFontComboBox::onShowTTF);
        addSwitch(tr("Show SHX Fonts"), !prefs || prefs->showShxFonts, &QVTFontComboBox::onShowSHX);
    }
    addSwitch(tr("Show Hidden Fonts"), prefs && prefs->showHiddenFonts, &QVTFontComboBox::onShowHidden);
    menu->addSeparator();
    if (prefs && listed(prefs->fontFavorites, mark))
        connect(menu->addAction(tr("Remove from Favorites")), &QAction::triggered, this,
                &QVTFontComboBox::onRemoveFavorite);
    else
        connect(menu->addAction(tr("Add to Favorites")), &QAction::triggered, this, &QVTFontComboBox::onAddFavorite);
    if (prefs && listed(prefs->fontsHidden, mark))
        connect(menu->addAction(tr("Remove from Hidden fonts")), &QAction::triggered, this,
                &QVTFontComboBox::onRemoveHidden);
    else
        connect(menu->addAction(tr("Hide this font")), &QAction::triggered, this, &QVTFontComboBox::onAddHidden);
    menu->exec(event->globalPos());
    event->accept();
}
