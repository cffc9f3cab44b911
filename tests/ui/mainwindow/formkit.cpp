/*
 * Writes a main window out as indented text, so that its menus, tool bars, docks, layouts, widget
 * properties and actions can be read as lines. Icons in that text are named by pixels: IconFiles
 * reads the PNG resources once and later looks up each icon's image among them. BuiltForm supplies
 * a window with just the form set up on it. dumpForm hands window and icon table to a one-time
 * Dumper, which collects lines in a fixed order and shows the window part way through, because
 * tool bar places are known only after layout. checkBoxIndicator stands apart and asks the style
 * where a check box draws its mark.
 */
#include "formkit.h"

#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>

// Two images get the same key exactly when their size and their pixels in this one format agree. A
// null image has no rows and gives "0x0:", so files that fail to load all share that key.
QByteArray pixelKey(const QImage &image)
{
    // Files and icon pixmaps may come in different formats; without one common format equal
    // pictures could differ in their bytes.
    const QImage i = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The size goes in front because the bytes alone do not tell a 2x8 picture from a 4x4 one,
    // both 64 bytes long.
    QByteArray key = QByteArray::number(i.width()) + 'x' + QByteArray::number(i.height()) + ':';
    // Copied row by row with exactly four bytes a pixel, so the key never depends on how the image
    // lays out its lines in memory.
    for (int y = 0; y < i.height(); ++y)
        key.append(reinterpret_cast<const char *>(i.constScanLine(y)), i.width() * 4);
    return key;
}

// Fills the table from both resource folders, without their subfolders.
IconFiles::IconFiles()
{
    for (const QString &folder : {QStringLiteral(":/res/icons"), QStringLiteral(":/res/faelite")}) {
        QDirIterator it(folder, {QStringLiteral("*.png")});
        while (it.hasNext()) {
            // A file in the icons folder goes by its bare name, while one from the other folder
            // keeps its full resource path, so the two stay distinguishable in the dump.
            const QString path = it.next();
            const QString name =
                path.startsWith(QLatin1String(":/res/icons/")) ? path.mid(int(strlen(":/res/icons/"))) : path;
            const QByteArray key = pixelKey(QImage(path));
            // Files with equal pixels cannot be told apart by an icon, so the pair is noted as
            // "old=new". The insert below then makes the later name the one that lookups return.
            if (m_byPixels.contains(key))
                clashes << m_byPixels.value(key) + QLatin1Char('=') + name;
            m_byPixels.insert(key, name);
        }
    }
}

// Empty when the icon holds nothing for this state, "?" when it has a picture that matches no file
// in the table.
QString IconFiles::fileOf(const QIcon &icon, QIcon::State state) const
{
    // The sizes are checked first because pixmap() falls back to another state when the asked one
    // is missing, and an icon with only an Off picture would then seem to have an On picture too.
    const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, state);
    if (sizes.isEmpty())
        return {};
    // Asks for a size the icon itself reports; any other could be answered with scaled pixels,
    // which match no file.
    const QImage image = icon.pixmap(sizes.first(), QIcon::Normal, state).toImage();
    return m_byPixels.value(pixelKey(image), QStringLiteral("?"));
}

// Off file first, then the On file with its mark: a two-state icon reads "a.png on: b.png", one
// with only an Off picture "a.png". A null icon gives an empty string, which callers take as a
// sign to leave the icon out.
QString IconFiles::describe(const QIcon &icon) const
{
    if (icon.isNull())
        return {};
    QStringList parts;
    const QString off = fileOf(icon, QIcon::Off);
    const QString on = fileOf(icon, QIcon::On);
    if (!off.isEmpty())
        parts << off;
    if (!on.isEmpty())
        parts << QStringLiteral("on: ") + on;
    return parts.join(QLatin1Char(' '));
}

BuiltForm::BuiltForm() : ui(std::make_unique<Ui::MainWindow>())
{
    ui->setupUi(&window);
}

// Defined here, where ui_mainwindow.h is included, because std::unique_ptr needs the complete
// Ui::MainWindow to delete it.
BuiltForm::~BuiltForm() = default;

namespace {

// Keeps a text on one line of the dump, whatever line breaks it holds.
QString quoted(const QString &text)
{
    QString t = text;
    // Backslashes are doubled before line breaks are replaced; the other way round, the backslash
    // of each new \n would be doubled as well.
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString sizeText(const QSize &s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

QString policyName(QSizePolicy::Policy p)
{
    switch (p) {
    case QSizePolicy::Fixed: return QStringLiteral("Fixed");
    case QSizePolicy::Minimum: return QStringLiteral("Minimum");
    case QSizePolicy::Maximum: return QStringLiteral("Maximum");
    case QSizePolicy::Preferred: return QStringLiteral("Preferred");
    case QSizePolicy::MinimumExpanding: return QStringLiteral("MinimumExpanding");
    case QSizePolicy::Expanding: return QStringLiteral("Expanding");
    case QSizePolicy::Ignored: return QStringLiteral("Ignored");
    }
    // Reached only by a value outside the enumerators; with no default label the compiler can warn
    // when one is not handled.
    return QStringLiteral("?");
}

QString areaName(Qt::ToolBarArea a)
{
    switch (a) {
    case Qt::TopToolBarArea: return QStringLiteral("top");
    case Qt::BottomToolBarArea: return QStringLiteral("bottom");
    case Qt::LeftToolBarArea: return QStringLiteral("left");
    case Qt::RightToolBarArea: return QStringLiteral("right");
    default: return QStringLiteral("none");
    }
}

QString roleName(QAction::MenuRole r)
{
    switch (r) {
    // An empty name makes actions() leave the role out. The heuristic role below is what a new
    // QAction starts with, so it does appear for actions whose role was not set.
    case QAction::NoRole: return {};
    case QAction::QuitRole: return QStringLiteral("role=quit");
    case QAction::PreferencesRole: return QStringLiteral("role=preferences");
    case QAction::AboutRole: return QStringLiteral("role=about");
    case QAction::TextHeuristicRole: return QStringLiteral("role=heuristic");
    default: return QStringLiteral("role=other");
    }
}

// An alignment is a set of flags, so each one is tested by itself. Qt::AlignCenter sets two of
// them and reads "hcenter|vcenter".
QString alignmentText(Qt::Alignment a)
{
    QStringList parts;
    if (a & Qt::AlignLeft) parts << QStringLiteral("left");
    if (a & Qt::AlignRight) parts << QStringLiteral("right");
    if (a & Qt::AlignHCenter) parts << QStringLiteral("hcenter");
    if (a & Qt::AlignTop) parts << QStringLiteral("top");
    if (a & Qt::AlignBottom) parts << QStringLiteral("bottom");
    if (a & Qt::AlignVCenter) parts << QStringLiteral("vcenter");
    return parts.join(QLatin1Char('|'));
}

QString focusName(Qt::FocusPolicy p)
{
    switch (p) {
    case Qt::NoFocus: return QStringLiteral("none");
    case Qt::TabFocus: return QStringLiteral("tab");
    case Qt::ClickFocus: return QStringLiteral("click");
    case Qt::StrongFocus: return QStringLiteral("strong");
    case Qt::WheelFocus: return QStringLiteral("wheel");
    }
    return QStringLiteral("?");
}

// Meant for a single run: m_lines is never cleared, so a second run() on the same object would
// return the first dump again with the new one behind it.
class Dumper
{
public:
    Dumper(QMainWindow &window, const IconFiles &icons) : m_window(window), m_icons(icons) {}

    QString run()
    {
        // The window and menu bar lines are taken before show(), so their sizes are the ones the
        // form has at that point; after showing, layout may have changed them.
        window();
        menus();
        // The tool bars' rows exist once the window is laid out.
        m_window.show();
        // Lets the events that follow from showing be handled, so the tool bars have their final
        // geometry before toolBars() sorts by it.
        QApplication::processEvents();
        toolBars();
        docks();
        actions();
        return m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }

private:
    // Two spaces for each level, so depth 2 starts a line with four.
    void line(int depth, const QString &text) { m_lines << QString(depth * 2, QLatin1Char(' ')) + text; }

    void window()
    {
        line(0, QStringLiteral("window %1 title=%2 size=%3 drops=%4 style=%5 iconSize=%6")
                    .arg(m_window.objectName(), quoted(m_window.windowTitle()), sizeText(m_window.size()))
                    .arg(m_window.acceptDrops())
                    .arg(quoted(m_window.styleSheet()), sizeText(m_window.iconSize())));
        // The central widget and its layout are used without a null check, so the window must have
        // both.
        QWidget *central = m_window.centralWidget();
        line(1, QStringLiteral("central %1").arg(central->objectName()));
        layout(2, central->layout());
        line(1, QStringLiteral("statusBar %1").arg(m_window.statusBar()->objectName()));
    }

    void menus()
    {
        QMenuBar *bar = m_window.menuBar();
        line(0, QStringLiteral("menuBar %1 geometry=%2,%3 %4")
                    .arg(bar->objectName())
                    .arg(bar->geometry().x())
                    .arg(bar->geometry().y())
                    .arg(sizeText(bar->geometry().size())));
        // Each entry of the bar must open a menu, since menu() uses the pointer straight away.
        for (QAction *a : bar->actions())
            menu(1, a->menu<QMenu *>());
    }

    // Writes the menu's own line, then its entries one level deeper, calling itself for submenus.
    // A plain entry shows only its object name, because actions() writes the details for the
    // window's own actions.
    void menu(int depth, QMenu *m)
    {
        QString head = QStringLiteral("menu %1 %2").arg(m->objectName(), quoted(m->title()));
        const QString icon = m_icons.describe(m->icon());
        if (!icon.isEmpty())
            head += QStringLiteral(" icon=") + icon;
        line(depth, head);
        for (QAction *a : m->actions()) {
            if (a->isSeparator())
                line(depth + 1, QStringLiteral("-"));
            else if (QMenu *sub = a->menu<QMenu *>())
                menu(depth + 1, sub);
            else
                line(depth + 1, a->objectName());
        }
    }

    void toolBars()
    {
        // These come in child order, which says nothing about where the bars lie, hence the sort.
        QList<QToolBar *> bars = m_window.findChildren<QToolBar *>(Qt::FindDirectChildrenOnly);
        // Rows of an area from the bars' places: across the area for top and
        // bottom, down it for the sides.
        std::sort(bars.begin(), bars.end(), [this](QToolBar *a, QToolBar *b) {
            const Qt::ToolBarArea aa = m_window.toolBarArea(a);
            const Qt::ToolBarArea ba = m_window.toolBarArea(b);
            // Bars are grouped by the numeric value of their area, which puts left and right
            // before top and bottom.
            if (aa != ba)
                return int(aa) < int(ba);
            const bool across = aa == Qt::TopToolBarArea || aa == Qt::BottomToolBarArea;
            const QPoint pa = a->geometry().topLeft();
            const QPoint pb = b->geometry().topLeft();
            // The row is compared first, then the place within it: top bars at (200,0), (0,30) and
            // (0,0) come out as (0,0), (200,0), (0,30).
            return across ? std::pair(pa.y(), pa.x()) < std::pair(pb.y(), pb.x())
                          : std::pair(pa.x(), pa.y()) < std::pair(pb.x(), pb.y());
        });
        // For each area, the distinct row places met so far. As the bars are sorted, the index of
        // a place is its row number: y values 24, 24 and 56 give rows 0, 0 and 1, and the dump
        // does not depend on the pixels.
        QMap<Qt::ToolBarArea, QList<int>> rowsSeen;
        for (QToolBar *t : bars) {
            const Qt::ToolBarArea area = m_window.toolBarArea(t);
            const bool across = area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
            const int place = across ? t->geometry().y() : t->geometry().x();
            // Has to be a reference, so that a place added for this bar is still there for the
            // next one; the first bar of an area creates the empty list.
            QList<int> &rows = rowsSeen[area];
            if (!rows.contains(place))
                rows << place;
            // Apart from the icon size, which is always written, a setting shows up only when it
            // departs from the usual one.
            QStringList settings;
            if (m_window.toolBarBreak(t))
                settings << QStringLiteral("break");
            settings << QStringLiteral("iconSize=") + sizeText(t->iconSize());
            if (!t->isMovable())
                settings << QStringLiteral("fixed");
            if (!t->isFloatable())
                settings << QStringLiteral("notFloatable");
            if (t->toolButtonStyle() != Qt::ToolButtonIconOnly)
                settings << QStringLiteral("buttonStyle=%1").arg(int(t->toolButtonStyle()));
            if (t->allowedAreas() != Qt::AllToolBarAreas) {
                QStringList allowed;
                for (Qt::ToolBarArea a : {Qt::TopToolBarArea, Qt::BottomToolBarArea, Qt::LeftToolBarArea,
                                          Qt::RightToolBarArea}) {
                    if (t->isAreaAllowed(a))
                        allowed << areaName(a);
                }
                settings << QStringLiteral("allowed=") + allowed.join(QLatin1Char(','));
            }
            if (t->isHidden())
                settings << QStringLiteral("hidden");
            line(0, QStringLiteral("toolBar %1 %2 area=%3 row=%4 %5")
                        .arg(t->objectName(), quoted(t->windowTitle()), areaName(area))
                        .arg(rows.indexOf(place))
                        .arg(settings.join(QLatin1Char(' '))));
            for (QAction *a : t->actions())
                line(1, a->isSeparator() ? QStringLiteral("-") : a->objectName());
        }
    }

    void docks()
    {
        QList<QDockWidget *> docks = m_window.findChildren<QDockWidget *>(Qt::FindDirectChildrenOnly);
        for (QDockWidget *d : docks) {
            QString areaText;
            switch (m_window.dockWidgetArea(d)) {
            case Qt::RightDockWidgetArea: areaText = QStringLiteral("right"); break;
            case Qt::LeftDockWidgetArea: areaText = QStringLiteral("left"); break;
            default: areaText = QStringLiteral("other"); break;
            }
            line(0, QStringLiteral("dock %1 %2 area=%3 %4")
                        .arg(d->objectName(), quoted(d->windowTitle()), areaText, widgetProps(d)));
            // Every dock must have a content widget with a layout, as both are used unchecked.
            QWidget *content = d->widget();
            line(1, QStringLiteral("content %1 %2").arg(content->objectName(), widgetProps(content)));
            layout(2, content->layout());
        }
    }

    // Writes the layout's own line and then its items one level deeper. Together with widget() it
    // walks the whole tree: nested layouts come back here directly, widgets by way of their own
    // layout.
    void layout(int depth, QLayout *l)
    {
        QString head = QStringLiteral("%1 %2").arg(QLatin1String(l->metaObject()->className()), l->objectName());
        if (auto *g = qobject_cast<QGridLayout *>(l)) {
            // A grid gets both spacings because its spacing() gives -1 when the two differ.
            head += QStringLiteral(" hspacing=%1 vspacing=%2").arg(g->horizontalSpacing()).arg(g->verticalSpacing());
            QStringList stretch;
            for (int c = 0; c < g->columnCount(); ++c)
                stretch << QString::number(g->columnStretch(c));
            head += QStringLiteral(" columnStretch=") + stretch.join(QLatin1Char(','));
        } else {
            head += QStringLiteral(" spacing=%1").arg(l->spacing());
        }
        const QMargins m = l->contentsMargins();
        head += QStringLiteral(" margins=%1,%2,%3,%4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom());
        auto *box = qobject_cast<QBoxLayout *>(l);
        if (box) {
            QStringList stretch;
            // One number for each item in order, 0 for an item without stretch.
            for (int i = 0; i < box->count(); ++i)
                stretch << QString::number(box->stretch(i));
            head += QStringLiteral(" stretch=") + stretch.join(QLatin1Char(','));
        }
        line(depth, head);
        auto *grid = qobject_cast<QGridLayout *>(l);
        for (int i = 0; i < l->count(); ++i) {
            QLayoutItem *item = l->itemAt(i);
            QString place;
            if (grid) {
                int r, c, rs, cs;
                grid->getItemPosition(i, &r, &c, &rs, &cs);
                // Row and column count from 0, and a span is written only when it is not one cell:
                // "@1,0 span=1x2" starts in row 1, column 0 and covers two columns.
                place = QStringLiteral("@%1,%2").arg(r).arg(c);
                if (rs != 1 || cs != 1)
                    place += QStringLiteral(" span=%1x%2").arg(rs).arg(cs);
                place += QLatin1Char(' ');
            }
            if (QSpacerItem *s = item->spacerItem()) {
                line(depth + 1, place + QStringLiteral("spacer %1 %2/%3")
                                            .arg(sizeText(s->sizeHint()),
                                                 policyName(s->sizePolicy().horizontalPolicy()),
                                                 policyName(s->sizePolicy().verticalPolicy())));
            } else if (QLayout *sub = item->layout()) {
                // layout() knows nothing of grid cells, so the cell gets a line of its own above
                // the nested layout's line. In a box layout the place is empty and no line is
                // written.
                if (!place.isEmpty())
                    line(depth + 1, place.trimmed());
                layout(depth + 1, sub);
            } else if (QWidget *w = item->widget()) {
                widget(depth + 1, place, w);
            }
        }
    }

    void widget(int depth, const QString &place, QWidget *w)
    {
        // The three texts go into one arg() call, so a "%1" inside a tool tip stays as it is and
        // is not filled by a later argument.
        line(depth, place + QStringLiteral("%1 %2 %3")
                                .arg(QLatin1String(w->metaObject()->className()), w->objectName(), widgetProps(w))
                                .trimmed());
        // Handled before the general case, because a stacked widget has an internal layout of its
        // own; going through the pages instead gives each its index.
        if (auto *stack = qobject_cast<QStackedWidget *>(w)) {
            for (int i = 0; i < stack->count(); ++i) {
                QWidget *page = stack->widget(i);
                line(depth + 1, QStringLiteral("page %1 %2 %3 %4")
                                    .arg(QString::number(i), QLatin1String(page->metaObject()->className()),
                                         page->objectName(), widgetProps(page))
                                    .trimmed());
                if (page->layout())
                    layout(depth + 2, page->layout());
            }
        } else if (w->layout() && !qobject_cast<QDockWidget *>(w) && w->objectName() != QLatin1String("owJobOrigin")
                   && w->objectName() != QLatin1String("lsLaserStatus")) {
            // Docks and the two widgets named above end at their own line, so changes inside them
            // do not reach the dump.
            layout(depth + 1, w->layout());
        }
    }

    // The checks are not exclusive: a QSpinBox matches its own block and the QAbstractSpinBox one.
    // The order of the blocks is the order of the words in the line, so moving one changes the
    // dump.
    QString widgetProps(QWidget *w)
    {
        QStringList p;
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            p << QStringLiteral("text=") + quoted(b->text());
            const QString icon = m_icons.describe(b->icon());
            if (!icon.isEmpty())
                p << QStringLiteral("icon=") + icon << QStringLiteral("iconSize=") + sizeText(b->iconSize());
            if (b->isCheckable())
                p << QStringLiteral("checkable");
        }
        if (auto *l = qobject_cast<QLabel *>(w)) {
            p << QStringLiteral("text=") + quoted(l->text()) << QStringLiteral("align=") + alignmentText(l->alignment());
            if (l->frameShape() != QFrame::NoFrame)
                p << QStringLiteral("frame=%1").arg(int(l->frameShape()));
        }
        if (auto *g = qobject_cast<QGroupBox *>(w)) {
            p << QStringLiteral("title=") + quoted(g->title());
            if (g->isFlat())
                p << QStringLiteral("flat");
        }
        // Generic because the two entry types are only used through accessors of the same names.
        // The value is passed in, since each type is read differently. Typical text: "decimals=1
        // range=0..100 step=0.5 value=20".
        const auto decimalRange = [&p](const auto *s, double value) {
            p << QStringLiteral("decimals=%1 range=%2..%3 step=%4 value=%5")
                     .arg(s->decimals())
                     .arg(s->minimum())
                     .arg(s->maximum())
                     .arg(s->singleStep())
                     .arg(value);
        };
        if (auto *s = qobject_cast<QDoubleSpinBox *>(w))
            decimalRange(s, s->value());
        if (auto *s = qobject_cast<QNumEntry *>(w))
            decimalRange(s, s->valueInUnits(s->unitMode(), false));
        if (auto *s = qobject_cast<QSpinBox *>(w))
            p << QStringLiteral("range=%1..%2 step=%3 value=%4")
                     .arg(s->minimum())
                     .arg(s->maximum())
                     .arg(s->singleStep())
                     .arg(s->value());
        if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
            p << QStringLiteral("align=") + alignmentText(s->alignment());
        // Only the number of items and the current row, not the texts; a row of -1 means nothing
        // is chosen.
        if (auto *c = qobject_cast<QComboBox *>(w))
            p << QStringLiteral("items=%1 current=%2").arg(c->count()).arg(c->currentIndex());
        if (auto *t = qobject_cast<QTreeWidget *>(w)) {
            QStringList headers;
            for (int c = 0; c < t->columnCount(); ++c)
                headers << t->headerItem()->text(c);
            p << QStringLiteral("columns=") + headers.join(QLatin1Char(','))
              << QStringLiteral("sections=%1/%2")
                     .arg(t->header()->minimumSectionSize())
                     .arg(t->header()->defaultSectionSize())
              << QStringLiteral("dragDrop=%1 dragEnabled=%2 rootDecorated=%3 expandable=%4")
                     .arg(int(t->dragDropMode()))
                     .arg(t->dragEnabled())
                     .arg(t->rootIsDecorated())
                     .arg(t->itemsExpandable());
        }
        if (auto *s = qobject_cast<QStackedWidget *>(w))
            p << QStringLiteral("current=%1").arg(s->currentIndex());
        if (auto *t = qobject_cast<QTabBar *>(w))
            p << QStringLiteral("tabs=%1").arg(t->count());
        if (!w->toolTip().isEmpty())
            p << QStringLiteral("tip=") + quoted(w->toolTip());
        if (w->minimumSize() != QSize(0, 0))
            p << QStringLiteral("min=") + sizeText(w->minimumSize());
        // Compared with the value an untouched widget has. When only the height is limited to 30,
        // the width still shows Qt's maximum: "max=16777215x30".
        if (w->maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))
            p << QStringLiteral("max=") + sizeText(w->maximumSize());
        if (w->baseSize() != QSize(0, 0))
            p << QStringLiteral("base=") + sizeText(w->baseSize());
        p << QStringLiteral("policy=%1/%2")
                 .arg(policyName(w->sizePolicy().horizontalPolicy()), policyName(w->sizePolicy().verticalPolicy()));
        p << QStringLiteral("focus=") + focusName(w->focusPolicy());
        if (!w->isEnabled())
            p << QStringLiteral("disabled");
        // A dock's hidden state is left out, so this word does not depend on whether a dock is
        // open.
        if (w->isHidden() && !qobject_cast<QDockWidget *>(w))
            p << QStringLiteral("hidden");
        // The attribute is set only when the direction was given to this widget itself, so one
        // inherited from a parent is not written. The font below follows the same rule.
        if (w->testAttribute(Qt::WA_SetLayoutDirection))
            p << (w->layoutDirection() == Qt::RightToLeft ? QStringLiteral("dir=rtl") : QStringLiteral("dir=ltr"));
        // pointSize() is -1 for a font set in pixels, which then reads "font=-1pt".
        if (w->testAttribute(Qt::WA_SetFont))
            p << QStringLiteral("font=%1pt").arg(w->font().pointSize());
        if (w->autoFillBackground())
            p << QStringLiteral("autoFill");
        if (w->contextMenuPolicy() == Qt::CustomContextMenu)
            p << QStringLiteral("customMenu");
        // The style turns tracking on for the buttons' hover look.
        if (w->hasMouseTracking() && !qobject_cast<QAbstractButton *>(w))
            p << QStringLiteral("mouseTracking");
        // Equality of the text decides, so a switch whose sheet differs by one character is
        // written out in full.
        if (!w->styleSheet().isEmpty())
            p << (w->styleSheet() == m_switchSheet() ? QStringLiteral("style=switch")
                                                       : QStringLiteral("style=") + quoted(w->styleSheet()));
        return p.join(QLatin1Char(' '));
    }

    // The style of the form's first switch; the dump names the boxes that
    // carry the same text.
    QString m_switchSheet()
    {
        // Looked up at the first widget with a style sheet and kept in m_switch. The form must
        // contain a check box named cbLaserEnabled, as the result of the search is used unchecked.
        if (m_switch.isNull())
            m_switch = m_window.findChild<QCheckBox *>(QStringLiteral("cbLaserEnabled"))->styleSheet();
        return m_switch;
    }

    void actions()
    {
        for (QAction *a : m_window.findChildren<QAction *>(Qt::FindDirectChildrenOnly)) {
            // Without an object name a line could not be matched to the menu and tool bar entries,
            // which show nothing else.
            if (a->objectName().isEmpty())
                continue;
            QStringList p;
            p << quoted(a->text());
            // The portable form reads the same on every platform, for example "Ctrl+S" where the
            // native form on macOS uses symbols.
            if (!a->shortcut().isEmpty())
                p << QStringLiteral("key=") + quoted(a->shortcut().toString(QKeySequence::PortableText));
            const QString icon = m_icons.describe(a->icon());
            if (!icon.isEmpty())
                p << QStringLiteral("icon=") + quoted(icon);
            if (a->isCheckable())
                p << QStringLiteral("checkable");
            if (a->isChecked())
                p << QStringLiteral("checked");
            if (!a->isEnabled())
                p << QStringLiteral("disabled");
            const QString role = roleName(a->menuRole());
            if (!role.isEmpty())
                p << role;
            // Window context and normal priority are Qt's defaults and stay unwritten; others
            // appear as enum numbers, so an application-wide shortcut reads "context=2".
            if (a->shortcutContext() != Qt::WindowShortcut)
                p << QStringLiteral("context=%1").arg(int(a->shortcutContext()));
            if (a->priority() != QAction::NormalPriority)
                p << QStringLiteral("priority=%1").arg(int(a->priority()));
            line(0, QStringLiteral("action %1 %2").arg(a->objectName(), p.join(QLatin1Char(' '))));
            // An action without a tip of its own answers with one made from its text. "&Copy"
            // gives "Copy", which equals the text without its ampersand, so no tip line is
            // written.
            QString plain = a->text();
            plain.remove(QLatin1Char('&'));
            if (a->toolTip() != plain)
                line(1, QStringLiteral("tip=") + quoted(a->toolTip()));
            if (!a->statusTip().isEmpty())
                line(1, QStringLiteral("status=") + quoted(a->statusTip()));
        }
    }

    // Window and icon table are only referenced and must outlive the Dumper.
    QMainWindow &m_window;
    const IconFiles &m_icons;
    QStringList m_lines;
    QString m_switch;
};

} // namespace

// Leaves the window shown afterwards. Each call uses a fresh Dumper, so no lines carry over.
QString dumpForm(QMainWindow &window, const IconFiles &icons)
{
    return Dumper(window, icons).run();
}

// The rectangle is in the box's own coordinates and follows its current size, so the box should be
// laid out before this is called.
QRect checkBoxIndicator(QCheckBox *box)
{
    QStyleOptionButton option;
    // Copies the general state, rectangle and direction, but neither the label nor the tick, which
    // are therefore set by hand afterwards.
    option.initFrom(box);
    option.text = box->text();
    option.state |= box->isChecked() ? QStyle::State_On : QStyle::State_Off;
    return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
}
