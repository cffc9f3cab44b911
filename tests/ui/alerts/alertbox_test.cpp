// The message boxes as a user meets them: real boxes offscreen, answered
// with Escape, Enter, the mnemonic keys, a click or the close button, and
// the answering handler that stands in for the user elsewhere.

#include "ui/alerts/alertbox.h"

#include "app/core/mainwindowobject.h"
#include "tests/support/modalhands.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Sends both events straight to the given widget, so it needs no keyboard focus. Without a
// modifier, QMessageBox itself matches a letter key against its buttons' mnemonics, so Key_Y
// reaches "&Yes" without Alt.
void pressKey(QWidget *w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QKeySequence(key).toString());
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QKeySequence(key).toString());
    QApplication::sendEvent(w, &release);
}

// How the test answers a box once it is up.
enum class Act { Escape, Enter, Close, KeyY, KeyN, KeyO, ClickSecond, ClickFirst, ClickThird };

// The match is on the raw text, mnemonic ampersand included: "&Ok" finds a button that "Ok" would
// not. Null when no button carries the text, so callers check the result before using it.
QAbstractButton *buttonWithText(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

// What a test saw of the box before it answered it.
struct Seen
{
    // Empty when the box has no default button, which the tests use to tell "none set" from a
    // named one.
    QString defaultText;
    QString escapeText;
    QStringList buttonTexts;
    QMessageBox::Icon icon = QMessageBox::Information;
    // Kept as an image because QImage compares by content, while QPixmap has no such comparison;
    // null when the box shows no icon.
    QImage pixmap;
    int width = 0;
    QWidget *parent = nullptr;
    QPointer<QMessageBox> box;
};

// Opens a box with open(); once it is up, lets look see it, records it and
// answers it with act, pressing the buttons named by texts for the click
// acts.
template <typename Open>
auto runBox(Open open, Act act, Seen &seen, const QStringList &clickTexts = {},
            const std::function<void(QMessageBox &)> &look = {})
{
    // The answering callback has to be registered before open() runs, since open() does not return
    // until the box is closed.
    ModalHands hands;
    hands.answer<QMessageBox>([&](QMessageBox &shown) {
        QMessageBox *box = &shown;
        // The extra look comes before the answer, while the box and its buttons are still there to
        // be measured.
        if (look)
            look(shown);
        seen.box = box;
        seen.defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        seen.escapeText = box->escapeButton() ? box->escapeButton()->text() : QString();
        // Texts are appended, not replaced, so a Seen used for several boxes gathers the buttons
        // of all of them; tests that count buttons take a new Seen for each box.
        for (QAbstractButton *b : box->buttons())
            seen.buttonTexts << b->text();
        seen.icon = box->icon();
        seen.pixmap = box->iconPixmap().toImage();
        seen.width = box->width();
        seen.parent = box->parentWidget();
        // Everything is recorded by now, because the answer may close the box at once.
        switch (act) {
        case Act::Escape:
            pressKey(box, Qt::Key_Escape);
            break;
        case Act::Enter:
            pressKey(box, Qt::Key_Return);
            break;
        case Act::Close:
            // Stands for the window's close button, which QMessageBox treats as its escape button
            // when it has one.
            box->close();
            break;
        case Act::KeyY:
            pressKey(box, Qt::Key_Y);
            break;
        case Act::KeyN:
            pressKey(box, Qt::Key_N);
            break;
        case Act::KeyO:
            pressKey(box, Qt::Key_O);
            break;
        case Act::ClickFirst:
        case Act::ClickSecond:
        case Act::ClickThird: {
            // The click acts count from zero in clickTexts: ClickSecond gives 1, so with {"&Ok",
            // caption} the button labelled caption is pressed.
            const int i = act == Act::ClickFirst ? 0 : act == Act::ClickSecond ? 1 : 2;
            QAbstractButton *b = buttonWithText(box, clickTexts.value(i));
            ASSERT_TRUE(b) << clickTexts.value(i).toStdString();
            b->click();
            break;
        }
        }
    });
    // Blocks while the callback above answers the box. With an alert handler still set no box
    // would open, and the check below would report it.
    const auto answer = open();
    EXPECT_TRUE(hands.answered()) << "no box came up";
    return answer;
}

} // namespace

// Runs the two-way box in both shapes, a single OK and Yes/No, and checks that the default button
// decides only what Enter does.
TEST(AlertBox, OkAndYesNoAnswers)
{
    struct Case
    {
        bool yesNo;
        bool defaultYes;
        Act act;
        bool answer;
        const char *defaultText; // empty: no default set
    };
    // Escape and close mean No whatever the default is: {true, true, Close} has "&Yes" as default
    // and still answers false, while the same box answers true to Enter. A letter key overrides
    // the default as well.
    const Case cases[] = {
        {false, false, Act::Escape, true, ""}, // the single OK box is true however it closes
        {false, true, Act::Close, true, ""},
        {true, false, Act::Escape, false, "&No"},
        {true, true, Act::Close, false, "&Yes"},
        {true, false, Act::Enter, false, "&No"},
        {true, true, Act::Enter, true, "&Yes"},
        {true, false, Act::KeyY, true, "&No"},
        {true, true, Act::KeyN, false, "&Yes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.yesNo << c.defaultYes << int(c.act));
        Seen seen;
        const bool answer = runBox(
            [&] { return showAlertWarning("Title", "Text", c.yesNo, c.defaultYes, nullptr); }, c.act,
            seen);
        EXPECT_EQ(answer, c.answer);
        // Only the Yes/No shape promises its button texts; for the OK shape the number of buttons
        // is checked and the default text is left out.
        if (c.yesNo) {
            EXPECT_EQ(seen.defaultText, c.defaultText);
            EXPECT_EQ(seen.escapeText, "&No");
            EXPECT_EQ(seen.buttonTexts.size(), 2);
            EXPECT_TRUE(seen.buttonTexts.contains("&Yes"));
        } else {
            EXPECT_EQ(seen.buttonTexts.size(), 1);
        }
        // The program's own icon, no standard one.
        EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
        EXPECT_EQ(seen.pixmap, alertIcon(AlertBoxIcon::Warning).toImage());
        EXPECT_FALSE(seen.pixmap.isNull());
    }
}

TEST(AlertBox, StockWrappersShowTheirIconAndThePlainBoxNone)
{
    // Each row pairs a wrapper with the icon it must show. All of them open the single OK shape,
    // so Enter answers true in every row.
    const struct
    {
        std::function<bool()> open;
        AlertBoxIcon icon;
    } rows[] = {
        {[] { return showAlertInformation("T", "X", false, false, nullptr); }, AlertBoxIcon::Information},
        {[] { return showAlertQuestion("T", "X", false, false, nullptr); }, AlertBoxIcon::Question},
        {[] { return showAlertCritical("T", "X", false, false, nullptr); }, AlertBoxIcon::Critical},
        {[] { return showAlertSuccess("T", "X", false, false, nullptr); }, AlertBoxIcon::Success},
        {[] { return showAlertBoxPlain("T", "X", false, false, nullptr); }, AlertBoxIcon::None},
    };
    for (const auto &r : rows) {
        Seen seen;
        EXPECT_TRUE(runBox(r.open, Act::Enter, seen));
        EXPECT_EQ(seen.pixmap, alertIcon(r.icon).toImage()) << int(r.icon);
        // Holds in both directions: the plain box must have no pixmap, and the other four must
        // have one, so a failed icon load cannot pass as two equal null images.
        EXPECT_EQ(seen.pixmap.isNull(), r.icon == AlertBoxIcon::None);
    }
}

TEST(AlertBox, IconsLoadTogetherOnTheFirstStockBoxOnly)
{
    // Icons are kept for the process and an earlier test may have loaded them, so the test starts
    // by dropping them.
    freeAlertIcons();
    // The handler answers in place of a real box, which shows that the icons load with the request
    // and not with a visible window.
    setAlertHandler([](const AlertBoxRequest &) { return 0; });
    showAlertBoxPlain("T", "X", false, false, nullptr);
    EXPECT_FALSE(alertIconsLoaded());
    // One warning box is enough to load all five kinds, not just the warning icon; the loop below
    // checks each of them.
    showAlertOkCancelWarning("T", "X", "Other", true, nullptr);
    ASSERT_TRUE(alertIconsLoaded());
    const AlertBoxIcon kinds[] = {AlertBoxIcon::Information, AlertBoxIcon::Question,
                                  AlertBoxIcon::Warning, AlertBoxIcon::Critical,
                                  AlertBoxIcon::Success};
    // A cache key names one pixmap's data, so loading the same picture again would give a new key.
    // Equal keys after more boxes prove that the first pixmaps were kept.
    QList<qint64> keys;
    for (AlertBoxIcon k : kinds) {
        const QPixmap p = alertIcon(k);
        EXPECT_EQ(p.size(), QSize(64, 64)) << int(k);
        keys << p.cacheKey();
    }
    showAlertChoiceCritical("T", "X", "A", "B", "C", 0, nullptr);
    showAlertSuccess("T", "X", true, true, nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(alertIcon(kinds[i]).cacheKey(), keys[i]) << "loaded again";
    // The handler is global to the process: left in place, it would swallow the real boxes that
    // later tests wait for.
    setAlertHandler({});
}

TEST(AlertBox, OkPlusSecondButton)
{
    // Long on purpose, so that the button must grow wider than a standard one.
    const QString caption = "Turn off Cut Selected and go on with the whole job";
    struct Case
    {
        bool defaultOk;
        Act act;
        bool answer;
    };
    // Ok is the escape button here, so Escape and close answer true even when the second button is
    // the default. False comes only from the second button, by click or by Enter as the default:
    // {false, Enter} gives false.
    const Case cases[] = {
        {false, Act::Escape, true}, {true, Act::Close, true}, {false, Act::Enter, false},
        {true, Act::Enter, true},   {false, Act::KeyO, true}, {true, Act::ClickSecond, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.defaultOk << int(c.act));
        Seen seen;
        // Filled while the box is up, because the buttons belong to it and cannot be asked after
        // it has closed.
        int secondMinimum = 0, secondHint = 0, standardHint = 0;
        const bool answer = runBox(
            [&] { return showAlertOkCancelCritical("Title", "Text", caption, c.defaultOk, nullptr); },
            c.act, seen, {"&Ok", caption}, [&](QMessageBox &box) {
                QAbstractButton *second = buttonWithText(&box, caption);
                ASSERT_TRUE(second);
                secondMinimum = second->minimumWidth();
                secondHint = second->sizeHint().width();
                standardHint = QPushButton("&Ok").sizeHint().width();
            });
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(seen.defaultText, c.defaultOk ? "&Ok" : caption);
        EXPECT_EQ(seen.escapeText, "&Ok");
        EXPECT_EQ(seen.buttonTexts.size(), 2);
        // The minimum width follows from the caption: the button's own size hint plus a fixed
        // margin.
        EXPECT_EQ(secondMinimum, secondHint + kAlertSecondButtonMargin);
        EXPECT_GT(secondMinimum, standardHint);
        EXPECT_GE(seen.width, kAlertOkCancelMinimumWidth);
        EXPECT_EQ(seen.pixmap, alertIcon(AlertBoxIcon::Critical).toImage());
    }
}

TEST(AlertBox, ThreeButtonsDefaultsAndAnswers)
{
    const QStringList captions = {"&Save", "&Discard", "&Cancel"};
    struct Case
    {
        // Only 0 to 2 name a button. With 5 or -1 the box has no default, which the rows show as
        // an empty default text.
        int defaultIndex;
        Act act;
        int answer;
        const char *defaultText;
    };
    // Escape and close both answer 2, the third button, whatever the default: {1, Close} has
    // "&Discard" as default and still gives 2.
    const Case cases[] = {
        {0, Act::Enter, 0, "&Save"},      {1, Act::Enter, 1, "&Discard"},
        {2, Act::Enter, 2, "&Cancel"},    {5, Act::Escape, 2, ""},
        {1, Act::Close, 2, "&Discard"},   {2, Act::ClickFirst, 0, "&Cancel"},
        {0, Act::ClickSecond, 1, "&Save"}, {-1, Act::ClickThird, 2, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.defaultIndex << int(c.act));
        Seen seen;
        QMessageBox::ButtonRole roles[3] = {};
        const int answer = runBox(
            [&] {
                return showAlertChoiceQuestion("Title", "Text", captions[0], captions[1], captions[2],
                                               c.defaultIndex, nullptr);
            },
            c.act, seen, captions, [&](QMessageBox &box) {
                // Roles are read in caption order, so roles[i] belongs to captions[i] however the
                // style arranges the buttons.
                for (int i = 0; i < 3; ++i)
                    roles[i] = box.buttonRole(buttonWithText(&box, captions[i]));
            });
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(seen.defaultText, c.defaultText);
        EXPECT_EQ(seen.escapeText, "&Cancel");
        EXPECT_EQ(roles[0], QMessageBox::AcceptRole);
        EXPECT_EQ(roles[1], QMessageBox::DestructiveRole);
        EXPECT_EQ(roles[2], QMessageBox::RejectRole);
        EXPECT_GE(seen.width, kAlertChoiceMinimumWidth);
        EXPECT_EQ(seen.pixmap, alertIcon(AlertBoxIcon::Question).toImage());
    }
}

// Checks the variant that reports a dismissed box as kAlertEscaped, where the plain choice box
// would answer 2 for both a dismissal and a click on the third button.
TEST(AlertBox, ClickedChoiceTellsTheThirdButtonFromEscape)
{
    // No ampersands, so the texts have no mnemonics and are looked up exactly as written.
    const QStringList captions = {"Update", "Read More", "Ignore"};
    struct Case
    {
        int defaultIndex;
        Act act;
        int answer;
    };
    // Enter on a default third button is a click on it, not an escape.
    const Case cases[] = {
        {-1, Act::ClickThird, 2}, {-1, Act::Escape, kAlertEscaped}, {2, Act::Close, kAlertEscaped},
        {2, Act::Enter, 2},       {-1, Act::ClickFirst, 0},         {-1, Act::ClickSecond, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.defaultIndex << " " << int(c.act));
        Seen seen;
        const int answer = runBox(
            [&] {
                return showAlertChoiceClicked(AlertBoxIcon::Warning, "Title", "Text", captions[0], captions[1],
                                              captions[2], c.defaultIndex, nullptr);
            },
            c.act, seen, captions);
        EXPECT_EQ(answer, c.answer);
        // The third button is still the escape button; only the reported answer differs.
        EXPECT_EQ(seen.escapeText, "Ignore");
        EXPECT_EQ(seen.pixmap, alertIcon(AlertBoxIcon::Warning).toImage());
    }

    // Through the handler: an escape is the third button for the boxes'
    // first contract, and stays an escape here.
    int press = kAlertEscaped;
    // The handler holds press by reference, so assigning to it later changes the next answer
    // without setting a new handler.
    setAlertHandler([&press](const AlertBoxRequest &) { return press; });
    EXPECT_EQ(showAlertChoiceWarning("T", "X", "A", "B", "C", 0, nullptr), 2);
    EXPECT_EQ(showAlertChoiceClicked(AlertBoxIcon::Warning, "T", "X", "A", "B", "C", 0, nullptr), kAlertEscaped);
    // A real press of the third button passes through unchanged as 2.
    press = 2;
    EXPECT_EQ(showAlertChoiceClicked(AlertBoxIcon::Critical, "T", "X", "A", "B", "C", 0, nullptr), 2);
    setAlertHandler({});
}

TEST(AlertBox, NullParentIsTheMainWindowOrNoneBeforeIt)
{
    // The main window object is shared by the whole process. It is saved here and put back at the
    // end, before the local window it points to is destroyed.
    QObject *before = mainWindowObject();
    QWidget window;
    setMainWindowObject(&window);
    // One Seen serves all three boxes; that is fine here because only parent is read, and each box
    // overwrites it.
    Seen seen;
    runBox([] { return showAlertInformation("T", "X", false, false, nullptr); }, Act::Enter, seen);
    EXPECT_EQ(seen.parent, &window);

    QWidget other;
    // A parent that is given wins over the main window, which is still set at this point.
    runBox([&] { return showAlertBoxPlain("T", "X", true, true, &other); }, Act::Enter, seen);
    EXPECT_EQ(seen.parent, &other);

    setMainWindowObject(nullptr);
    // Asked while the box is open: without any parent it has to be a top-level window of its own.
    bool wasWindow = false;
    EXPECT_EQ(runBox([] { return showAlertChoiceWarning("T", "X", "A", "B", "C", 0, nullptr); }, Act::Enter, seen,
                     {}, [&](QMessageBox &box) { wasWindow = box.isWindow() && !box.parentWidget(); }),
              0);
    EXPECT_TRUE(wasWindow);
    EXPECT_EQ(seen.parent, nullptr);
    setMainWindowObject(before);
}

// Checks both sides of the handler: how its number becomes each function's answer, and what the
// request tells it about the box.
TEST(AlertBox, HandlerSeesTheBoxAndAnswersForTheUser)
{
    QList<AlertBoxRequest> seen;
    int press = 0;
    setAlertHandler([&](const AlertBoxRequest &r) {
        // Each request is kept in call order, so seen[0] to seen[5] below match the six calls that
        // follow.
        seen << r;
        return press;
    });
    QWidget parent;
    // The number is the index of the pressed button: 0 is Yes and gives true, 1 is No and gives
    // false.
    EXPECT_TRUE(showAlertQuestion("Q", "Sure?", true, false, &parent));
    press = 1;
    EXPECT_FALSE(showAlertQuestion("Q", "Sure?", true, true, nullptr));
    EXPECT_TRUE(showAlertSuccess("S", "Done", false, false, nullptr)); // OK alone: always true
    // With press still 1 the second button is meant, so the answer is false although Ok is the
    // default.
    EXPECT_FALSE(showAlertOkCancelWarning("W", "Go?", "Unlink Library", true, nullptr));
    EXPECT_EQ(showAlertChoiceWarning("C", "Which?", "A", "B", "C", 9, nullptr), 1);
    // An index outside the three buttons counts as the third one: 7 comes back as 2.
    press = 7;
    EXPECT_EQ(showAlertChoiceCritical("C", "Which?", "A", "B", "C", 1, nullptr), 2);
    setAlertHandler({});

    // Stops the test here if a call was missed, since the lines below index into the list.
    ASSERT_EQ(seen.size(), 6);
    EXPECT_EQ(seen[0].shape, AlertBoxShape::OkOrYesNo);
    EXPECT_EQ(seen[0].icon, AlertBoxIcon::Question);
    EXPECT_EQ(seen[0].title, "Q");
    EXPECT_EQ(seen[0].text, "Sure?");
    EXPECT_TRUE(seen[0].yesNo);
    // The default travels as a button index too: defaultYes false becomes 1 for No, and true in
    // the next request becomes 0 for Yes.
    EXPECT_EQ(seen[0].defaultIndex, 1);
    EXPECT_EQ(seen[0].parent, &parent);
    EXPECT_EQ(seen[1].defaultIndex, 0);
    EXPECT_FALSE(seen[2].yesNo);
    EXPECT_EQ(seen[2].icon, AlertBoxIcon::Success);
    // A single OK box names no default, whatever flag was passed.
    EXPECT_EQ(seen[2].defaultIndex, -1);
    EXPECT_EQ(seen[3].shape, AlertBoxShape::OkPlusButton);
    // Only the second button's caption is sent; Ok is implied by the shape.
    EXPECT_EQ(seen[3].captions, QStringList{"Unlink Library"});
    EXPECT_EQ(seen[3].defaultIndex, 0);
    EXPECT_EQ(seen[4].shape, AlertBoxShape::ThreeButtons);
    EXPECT_EQ(seen[4].captions, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(seen[4].defaultIndex, -1); // 9 names no caption
    EXPECT_EQ(seen[5].icon, AlertBoxIcon::Critical);
    EXPECT_EQ(seen[5].defaultIndex, 1);
}
