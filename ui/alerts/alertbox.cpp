// The message boxes: built on the spot, run modally and answered by the
// button chosen, never by its place, since the running style's button-box
// layout orders the buttons by role. A test or scripted run may answer them
// through the one program-wide handler instead.

#include "ui/alerts/alertbox.h"

#include "app/core/mainwindowobject.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <array>

namespace {

// The size of the file table and the pixmap array; stockIndex must return positions below it.
constexpr int kStockIconCount = 5;

// In the order they are loaded: information, question, warning, critical,
// success. Loaded together and kept for the run.
const std::array<const char *, kStockIconCount> kIconFiles = {
    ":/res/icons/icoAlertInformation64.png", ":/res/icons/icoAlertQuestion64.png",
    ":/res/icons/icoAlertWarning64.png", ":/res/icons/icoAlertCritical64.png",
    ":/res/icons/icoAlertTick64.png",
};

// Owns the pixmaps through plain pointers, so the end of the static object frees nothing;
// freeAlertIcons does. The flag is true only while every pointer is set.
struct IconSet
{
    std::array<QPixmap *, kStockIconCount> pixmaps{};
    bool loaded = false;
};

IconSet &icons()
{
    static IconSet set;
    return set;
}

// Returns a reference so that setAlertHandler can assign to it. While it is empty, real boxes are
// shown.
AlertHandler &handler()
{
    static AlertHandler h;
    return h;
}

// The numbers are positions in kIconFiles and must change together with it. Kinds without a stock
// picture, such as Custom and None, give -1.
int stockIndex(AlertBoxIcon kind)
{
    switch (kind) {
    case AlertBoxIcon::Information:
        return 0;
    case AlertBoxIcon::Question:
        return 1;
    case AlertBoxIcon::Warning:
        return 2;
    case AlertBoxIcon::Critical:
        return 3;
    case AlertBoxIcon::Success:
        return 4;
    default:
        return -1;
    }
}

// The wrappers' icon, loading the set on the first use.
const QPixmap &stockIcon(AlertBoxIcon kind)
{
    // The kind must have a stock picture: -1 would turn into a huge array index. The returned
    // reference lasts until the icons are loaded again or freed.
    if (!icons().loaded)
        loadAlertIcons();
    return *icons().pixmaps[size_t(stockIndex(kind))];
}

QString qobjectText(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

QWidget *boxParent(QWidget *parent)
{
    return parent ? parent : qobject_cast<QWidget *>(mainWindowObject());
}

// A message box sizes itself to its text and ignores a minimum width; a
// spacer across its grid holds it open.
void holdOpen(QMessageBox &box, int width)
{
    box.setMinimumWidth(width);
    // The spacer goes into a new row below the existing ones and spans every column; the grid
    // takes ownership of it.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

void prepare(QMessageBox &box, const QString &title, const QString &text, const QPixmap &icon)
{
    box.setWindowTitle(title);
    box.setText(text);
    box.setIconPixmap(icon);
}

// True for Yes and for any box with only OK, however that one is closed. False means No, which
// Escape also chooses.
bool okOrYesNo(AlertBoxIcon kind, const QPixmap &icon, const QString &title, const QString &text,
               bool yesNo, bool defaultYes, QWidget *parent)
{
    if (handler()) {
        AlertBoxRequest request;
        request.shape = AlertBoxShape::OkOrYesNo;
        request.icon = kind;
        request.title = title;
        request.text = text;
        request.yesNo = yesNo;
        // Index 0 is Yes and 1 is No, so a yes/no request with defaultYes false carries 1; an OK
        // box has no choice to make and carries -1.
        request.defaultIndex = yesNo ? (defaultYes ? 0 : 1) : -1;
        request.parent = parent;
        const int chosen = handler()(request);
        // Any handler answer other than 0 counts as No, while for an OK box the answer is ignored.
        return !yesNo || chosen == 0;
    }
    QMessageBox box(boxParent(parent));
    prepare(box, title, text, icon);
    if (!yesNo) {
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return true;
    }
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // The button objects exist only once setStandardButtons has created them, so they are fetched
    // after it.
    QAbstractButton *yes = box.button(QMessageBox::Yes);
    QAbstractButton *no = box.button(QMessageBox::No);
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(no);
    yes->setText(qobjectText("&Yes"));
    no->setText(qobjectText("&No"));
    // Setting a text replaces the button's shortcut with the text's mnemonic, here Alt+Y for
    // "&Yes". The plain letter must therefore be set afterwards, or it would be lost.
    yes->setShortcut(QKeySequence(QStringLiteral("Y")));
    no->setShortcut(QKeySequence(QStringLiteral("N")));
    box.exec();
    return box.clickedButton() == yes;
}

// True for OK, false for the caller's button. A handler answers in the same order: 0 is OK,
// anything else the second button.
bool okPlusButton(AlertBoxIcon kind, const QPixmap &icon, const QString &title, const QString &text,
                  const QString &secondCaption, bool defaultOk, QWidget *parent)
{
    if (handler()) {
        AlertBoxRequest request;
        request.shape = AlertBoxShape::OkPlusButton;
        request.icon = kind;
        request.title = title;
        request.text = text;
        // Only the second caption is passed, although the default index counts OK as 0.
        request.captions = {secondCaption};
        request.defaultIndex = defaultOk ? 0 : 1;
        request.parent = parent;
        return handler()(request) == 0;
    }
    QMessageBox box(boxParent(parent));
    prepare(box, title, text, icon);
    // The standard No button carries the caller's second action.
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::No);
    QAbstractButton *ok = box.button(QMessageBox::Ok);
    QAbstractButton *second = box.button(QMessageBox::No);
    box.setDefaultButton(defaultOk ? QMessageBox::Ok : QMessageBox::No);
    // Escape and closing count as OK here, so they return true, unlike in the yes/no box.
    box.setEscapeButton(ok);
    ok->setText(qobjectText("&Ok"));
    second->setText(secondCaption);
    // The size hint depends on the caption, so the width is taken after the text is set.
    second->setMinimumWidth(second->sizeHint().width() + kAlertSecondButtonMargin);
    ok->setShortcut(QKeySequence(QStringLiteral("O")));
    holdOpen(box, kAlertOkCancelMinimumWidth);
    box.exec();
    return box.clickedButton() == ok;
}

// Escape reaches the box itself (its buttons leave the key alone); the
// box then clicks its escape button, so the click alone cannot tell.
class EscapeWatch : public QObject
{
public:
    bool escaped = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel))
            escaped = true;
        // False lets the event continue to the box, which must still handle Escape itself in order
        // to close.
        return false;
    }
};

// 0, 1 or 2 for the button clicked, kAlertEscaped for Escape or closing.
int threeButtons(AlertBoxIcon kind, const QPixmap &icon, const QString &title, const QString &text,
                 const QString &first, const QString &second, const QString &third,
                 int defaultIndex, QWidget *parent)
{
    if (handler()) {
        AlertBoxRequest request;
        request.shape = AlertBoxShape::ThreeButtons;
        request.icon = kind;
        request.title = title;
        request.text = text;
        request.captions = {first, second, third};
        // An index outside 0 to 2, such as 3, reaches the handler as -1, meaning no default.
        request.defaultIndex = defaultIndex >= 0 && defaultIndex <= 2 ? defaultIndex : -1;
        request.parent = parent;
        const int chosen = handler()(request);
        // A handler has no separate way to report Escape: any answer outside 0 to 2 becomes
        // kAlertEscaped.
        return chosen >= 0 && chosen <= 2 ? chosen : kAlertEscaped;
    }
    QMessageBox box(boxParent(parent));
    prepare(box, title, text, icon);
    // The array keeps the caller's order, whatever order the style shows, so the answer is found
    // by comparing pointers.
    QPushButton *buttons[3] = {
        box.addButton(first, QMessageBox::AcceptRole),
        box.addButton(second, QMessageBox::DestructiveRole),
        box.addButton(third, QMessageBox::RejectRole),
    };
    // With an index out of range no default is set here, and the choice is left to the message
    // box.
    if (defaultIndex >= 0 && defaultIndex <= 2)
        box.setDefaultButton(buttons[defaultIndex]);
    box.setEscapeButton(buttons[2]);
    holdOpen(box, kAlertChoiceMinimumWidth);
    // Closing the box names the escape button as clicked without a click.
    bool thirdClicked = false;
    QObject::connect(buttons[2], &QAbstractButton::clicked, &box, [&thirdClicked] { thirdClicked = true; });
    EscapeWatch watch;
    box.installEventFilter(&watch);
    box.exec();
    box.removeEventFilter(&watch);
    const QAbstractButton *clicked = box.clickedButton();
    if (clicked == buttons[0])
        return 0;
    if (clicked == buttons[1])
        return 1;
    // Three ways lead here with the third button named as clicked. A real click sets thirdClicked
    // alone and gives 2; Escape sets both flags and gives kAlertEscaped; closing the window sets
    // neither and gives kAlertEscaped too.
    return thirdClicked && !watch.escaped ? 2 : kAlertEscaped;
}

// The answer of the boxes' first contract: Escape and closing are the third.
int thirdOnEscape(int answer)
{
    return answer == kAlertEscaped ? 2 : answer;
}

} // namespace

// Can be called again: each old pixmap is deleted before its replacement is made, which ends
// references obtained from stockIcon. A file that cannot be read leaves a null pixmap, yet the set
// still counts as loaded.
void loadAlertIcons()
{
    IconSet &set = icons();
    for (int i = 0; i < kStockIconCount; ++i) {
        delete set.pixmaps[size_t(i)];
        set.pixmaps[size_t(i)] = new QPixmap(QString::fromLatin1(kIconFiles[size_t(i)]));
    }
    set.loaded = true;
}

// Unlike stockIcon, this does not load anything: before loading, or for a kind without a stock
// picture, the result is a null pixmap. The copy stays usable after freeAlertIcons.
QPixmap alertIcon(AlertBoxIcon kind)
{
    const int i = stockIndex(kind);
    if (i < 0 || !icons().loaded)
        return QPixmap();
    return *icons().pixmaps[size_t(i)];
}

bool alertIconsLoaded()
{
    return icons().loaded;
}

// Clearing the flag along with the pointers lets the next stock box load the set again instead of
// following a null pointer.
void freeAlertIcons()
{
    IconSet &set = icons();
    for (QPixmap *&p : set.pixmaps) {
        delete p;
        p = nullptr;
    }
    set.loaded = false;
}

// Replaces the previous handler for every kind of box; an empty one brings the real boxes back.
void setAlertHandler(AlertHandler h)
{
    handler() = std::move(h);
}

bool showAlertBox(const QString &title, const QString &text, const QPixmap &icon, bool yesNo,
                  bool defaultYes, QWidget *parent)
{
    // A handler is told only that the kind is Custom; the caller's pixmap is not part of the
    // request.
    return okOrYesNo(AlertBoxIcon::Custom, icon, title, text, yesNo, defaultYes, parent);
}

bool showAlertBoxPlain(const QString &title, const QString &text, bool yesNo, bool defaultYes,
                       QWidget *parent)
{
    return okOrYesNo(AlertBoxIcon::None, QPixmap(), title, text, yesNo, defaultYes, parent);
}

// The icon argument is evaluated before okOrYesNo looks for a handler, so the first stock box
// loads the icons even when no box is shown.
#define VT_STOCK_BOX(function, kind)                                                                \
    bool function(const QString &title, const QString &text, bool yesNo, bool defaultYes,          \
                  QWidget *parent)                                                                 \
    {                                                                                              \
        return okOrYesNo(kind, stockIcon(kind), title, text, yesNo, defaultYes, parent);           \
    }

VT_STOCK_BOX(showAlertInformation, AlertBoxIcon::Information)
VT_STOCK_BOX(showAlertQuestion, AlertBoxIcon::Question)
VT_STOCK_BOX(showAlertWarning, AlertBoxIcon::Warning)
VT_STOCK_BOX(showAlertCritical, AlertBoxIcon::Critical)
VT_STOCK_BOX(showAlertSuccess, AlertBoxIcon::Success)
#undef VT_STOCK_BOX

void showDoorOpenAlert(QWidget *parent)
{
    // With yesNo false the box has a single OK button and its result is always true, so it is
    // dropped.
    showAlertCritical(QCoreApplication::translate("DoorAlert", "Cannot start with door open"),
                      QCoreApplication::translate("DoorAlert",
                                                  "Please close door / check the door switch and try again"),
                      false, false, parent);
}

void showStopNotConfirmedAlert(QWidget *parent)
{
    showAlertCritical(QCoreApplication::translate("StopAlert", "Stop not confirmed"),
                      QCoreApplication::translate("StopAlert",
                                                  "The machine did not confirm Stop — use its own stop button"),
                      false, false, parent);
}

void showRunCutOffAlert(QWidget *parent)
{
    showAlertWarning(QCoreApplication::translate("RunAlert", "Run cut off"),
                     QCoreApplication::translate("RunAlert",
                                                 "The machine's link was lost during the run: it did not finish and "
                                                 "was not counted.\nNothing more runs until you press Start."),
                     false, false, parent);
}

bool showAlertOkCancel(const QString &title, const QString &text, const QString &secondCaption,
                       const QPixmap &icon, bool defaultOk, QWidget *parent)
{
    return okPlusButton(AlertBoxIcon::Custom, icon, title, text, secondCaption, defaultOk, parent);
}

bool showAlertOkCancelCritical(const QString &title, const QString &text,
                               const QString &secondCaption, bool defaultOk, QWidget *parent)
{
    // Escape also returns true, so a caller must not read true as proof that OK was pressed.
    return okPlusButton(AlertBoxIcon::Critical, stockIcon(AlertBoxIcon::Critical), title, text,
                        secondCaption, defaultOk, parent);
}

bool showAlertOkCancelWarning(const QString &title, const QString &text,
                              const QString &secondCaption, bool defaultOk, QWidget *parent)
{
    return okPlusButton(AlertBoxIcon::Warning, stockIcon(AlertBoxIcon::Warning), title, text,
                        secondCaption, defaultOk, parent);
}

int showAlertChoice(const QString &title, const QString &text, const QString &first,
                    const QString &second, const QString &third, int defaultIndex,
                    const QPixmap &icon, QWidget *parent)
{
    // The result is always 0, 1 or 2, so Escape and a click on the third button look alike;
    // showAlertChoiceClicked keeps them apart.
    return thirdOnEscape(threeButtons(AlertBoxIcon::Custom, icon, title, text, first, second, third,
                                      defaultIndex, parent));
}

// As with the yes/no macro, the stock icon is fetched before any handler is asked.
#define VT_STOCK_CHOICE(function, kind)                                                             \
    int function(const QString &title, const QString &text, const QString &first,                  \
                 const QString &second, const QString &third, int defaultIndex, QWidget *parent)   \
    {                                                                                              \
        return thirdOnEscape(threeButtons(kind, stockIcon(kind), title, text, first, second, third, \
                                          defaultIndex, parent));                                  \
    }

VT_STOCK_CHOICE(showAlertChoiceCritical, AlertBoxIcon::Critical)
VT_STOCK_CHOICE(showAlertChoiceQuestion, AlertBoxIcon::Question)
VT_STOCK_CHOICE(showAlertChoiceWarning, AlertBoxIcon::Warning)
#undef VT_STOCK_CHOICE

int showAlertChoiceClicked(AlertBoxIcon kind, const QString &title, const QString &text,
                           const QString &first, const QString &second, const QString &third,
                           int defaultIndex, QWidget *parent)
{
    // The index is tested first because stockIcon must not be called for None or Custom; those get
    // a null pixmap. The answer is passed on as it is, so callers have to handle kAlertEscaped
    // besides 0, 1 and 2.
    const QPixmap icon = stockIndex(kind) < 0 ? QPixmap() : stockIcon(kind);
    return threeButtons(kind, icon, title, text, first, second, third, defaultIndex, parent);
}
