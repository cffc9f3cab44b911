/*
 * Drives a line edit and a spin box with real key events and watches what they report. The edit
 * sends a validity flag and a reason code, but stays silent until a validation callback is set. A
 * signal spy records the emissions, and each group is compared as a list, so order and count
 * matter as well as content. The spin box test runs the same steps on a plain QDoubleSpinBox to
 * show the difference in shortcut handling.
 */
#include "ui/widgets/vtlineedit.h"
#include "ui/widgets/vtspinbox.h"

#include <QAction>
#include <QMainWindow>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One emission of the edit's signal. In the expectations below, reason 0 follows a typed change, 1
// follows Return and 2 follows setTextChecked().
struct Report {
    bool valid;
    int reason;
    bool operator==(const Report &o) const { return valid == o.valid && reason == o.reason; }
};

std::vector<Report> reports(const QSignalSpy &spy)
{
    std::vector<Report> out;
    for (const QList<QVariant> &args : spy)
        out.push_back({args.at(0).toBool(), args.at(1).toInt()});
    return out;
}

// An edit inside a shown window, so typing and Return reach it.
struct EditInWindow {
    // The edit is created before the window is shown, since a child added to a visible window
    // stays hidden until shown itself. The window owns it as its parent.
    EditInWindow()
    {
        window.resize(200, 40);
        edit = new VTLineEdit(&window);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        edit->setFocus();
    }
    QWidget window;
    VTLineEdit *edit = nullptr;
};

} // namespace

TEST(VTLineEdit, ReportsEachKindOfChangeOnceAndOnlyWithACallback)
{
    EditInWindow w;
    // A plain QWidget starts with NoFocus and the helper never sets a policy, so this one comes
    // from creating the edit on its parent.
    EXPECT_EQ(w.window.focusPolicy(), Qt::StrongFocus);
    QSignalSpy spy(w.edit, &VTLineEdit::lineEditChanged);
    auto check = [](const QString &t) { return t.startsWith(QLatin1Char('a')); };

    // Without a callback nothing is told.
    w.edit->setTextChecked(QStringLiteral("abc"));
    QTest::keyClick(w.edit, Qt::Key_X);
    QTest::keyClick(w.edit, Qt::Key_Return);
    EXPECT_EQ(spy.count(), 0);

    w.edit->setValidator(check);
    w.edit->setText(QStringLiteral("zz")); // invalid, set without the check
    w.edit->setTextChecked(QStringLiteral("zz"));
    EXPECT_EQ(spy.count(), 0); // the text shown: nothing, invalid or not

    w.edit->setTextChecked(QStringLiteral("ab"));
    EXPECT_EQ(reports(spy), (std::vector<Report>{{true, 2}}));
    spy.clear();
    // Moves the cursor to the end without selecting, so the typed C gives "abc", which still
    // passes the check.
    w.edit->end(false);
    QTest::keyClick(w.edit, Qt::Key_C);
    EXPECT_EQ(reports(spy), (std::vector<Report>{{true, 0}}));
    spy.clear();
    // Home only moves the cursor and reports nothing. Delete then reports reason 0 and Return
    // reason 1, both invalid, and the rejected text stays in the field.
    QTest::keyClick(w.edit, Qt::Key_Home);
    QTest::keyClick(w.edit, Qt::Key_Delete); // "bc": invalid
    QTest::keyClick(w.edit, Qt::Key_Return);
    EXPECT_EQ(reports(spy), (std::vector<Report>{{false, 0}, {false, 1}}));
    EXPECT_EQ(w.edit->text(), "bc");
}

TEST(VTLineEdit, TheSignalAndSlotsKeepTheirPlacesInTheMethodTable)
{
    // Method indexes depend on declaration order, with signals numbered before slots, so adding a
    // signal or reordering the slots shifts these positions.
    const QMetaObject &mo = VTLineEdit::staticMetaObject;
    const int first = mo.methodOffset();
    EXPECT_EQ(mo.method(first).methodSignature(), "lineEditChanged(bool,int)");
    EXPECT_EQ(mo.method(first + 1).methodSignature(), "onTextEdited(QString)");
    EXPECT_EQ(mo.method(first + 2).methodSignature(), "onEditingDone()");
    VTLineEdit alone;
    EXPECT_TRUE(alone.parent() == nullptr);
}

// Delete and Home are editing keys a plain spin box keeps for itself while
// it has the focus; the shortcut of the window must win over VTSpinBox.
TEST(VTSpinBox, ApplicationShortcutsWinWhileTheBoxHasTheFocus)
{
    // The second pass is the control: it shows that Delete really is swallowed by an ordinary box,
    // so the first pass proves something.
    for (const bool ours : {true, false}) {
        SCOPED_TRACE(ours ? "VTSpinBox" : "QDoubleSpinBox");
        QMainWindow window;
        auto *central = new QWidget(&window);
        auto *layout = new QVBoxLayout(central);
        QDoubleSpinBox *box = ours ? new VTSpinBox(central) : new QDoubleSpinBox(central);
        layout->addWidget(box);
        window.setCentralWidget(central);
        int fired = 0;
        auto *action = new QAction(&window);
        action->setShortcut(QKeySequence(Qt::Key_Delete));
        QObject::connect(action, &QAction::triggered, [&] { ++fired; });
        window.addAction(action);
        window.show();
        window.activateWindow();
        // A window shortcut fires only while its window is active, so being exposed is not enough
        // here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        box->setValue(12.0);
        QTest::keyClick(box, Qt::Key_Delete);
        EXPECT_EQ(fired, ours ? 1 : 0);
        // Other events still reach the box.
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("7"));
        // Converts the shown text itself, so the result does not depend on whether the typed 7 has
        // been committed as the box's value.
        EXPECT_DOUBLE_EQ(box->valueFromText(box->cleanText()), 7.0);
    }
}
