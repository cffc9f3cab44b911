/*
 * Checks the three-button warning box twice over: as a real QMessageBox answered from inside its
 * own event loop, and through replaceable handlers that job code reaches by its hooks. The first
 * test lets withBox schedule a callback that inspects the box and then answers it, which lets the
 * blocking call return. The second never opens a box, as its handlers record their arguments and
 * return fixed answers. Handlers and hooks are global, so that test clears them at its end.
 */
#include "ui/alertwarning.h"

#include "job/jobalerts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs act on the box once it is up; the box's exec returns when act has
// answered it.
int withBox(int defaultIndex, std::function<void(QMessageBox *)> act)
{
    // Queued before the blocking call below, the zero timer fires only once the box's own event
    // loop runs, when the box is the active modal widget.
    QTimer::singleShot(0, [act] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        act(box);
    });
    return showAlertChoiceWarning("Title", "Text", "Go", "Show", "Stop", defaultIndex);
}

QPushButton *button(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text)
            return qobject_cast<QPushButton *>(b);
    return nullptr;
}

} // namespace

TEST(AlertChoiceWarning, ButtonsDefaultsAndAnswers)
{
    struct Case
    {
        int defaultIndex;
        const char *defaultText;
        const char *clicked; // null: Escape
        int answer;
    };
    // Default indexes and answers number the buttons differently. As a default, 1 means Stop and 2
    // means Show; as an answer, Show is 1 and Stop is 2. Escape answers like Stop.
    const Case cases[] = {
        {0, "Go", "Go", 0},
        {1, "Stop", "Show", 1},
        {2, "Show", "Stop", 2},
        {1, "Stop", nullptr, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.defaultIndex);
        // Filled in while the box is up and compared after the call has returned.
        QString seenDefault;
        QMessageBox::ButtonRole thirdRole = QMessageBox::InvalidRole;
        int width = 0;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        const int answer = withBox(c.defaultIndex, [&](QMessageBox *box) {
            seenDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
            thirdRole = box->buttonRole(button(box, "Show"));
            icon = box->icon();
            width = box->width();
            if (c.clicked) {
                button(box, c.clicked)->click();
            } else {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &esc);
            }
        });
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(seenDefault, c.defaultText);
        EXPECT_EQ(thirdRole, QMessageBox::DestructiveRole);
        EXPECT_EQ(icon, QMessageBox::Warning);
        EXPECT_GE(width, kAlertChoiceMinimumWidth);
    }
}

TEST(AlertChoiceWarning, JobBuildingReachesTheBoxesThroughTheirHandlers)
{
    installJobAlerts();
    QStringList seen;
    setAlertChoiceHandler([&seen](const QString &title, const QString &text, const QString &a,
                                  const QString &t, const QString &r, int defaultIndex) {
        seen << title << text << a << t << r << QString::number(defaultIndex);
        return 1;
    });
    setAlertWarningHandler([&seen](const QString &title, const QString &text, bool ask) {
        seen << title << text << (ask ? "ask" : "tell");
        return 0;
    });
    EXPECT_EQ(jobChoiceWarning("T", "X", "A", "B", "C", 1), 1);
    // The warning handler's 0 reads as No here, so the question comes back false.
    EXPECT_FALSE(jobAskYesNo("Troubleshooting", "Y"));
    EXPECT_EQ(seen, QStringList({"T", "X", "A", "B", "C", "1", "Troubleshooting", "Y", "ask"}));
    // The handlers hold a reference to the local seen, so they must be gone before it is.
    setAlertChoiceHandler({});
    setAlertWarningHandler({});
    setJobAlertHooks({});
}
