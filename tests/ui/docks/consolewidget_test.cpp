#include "ui/docks/consolewidget.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

// Error lines are dark red with their text escaped, so a controller's reply
// can never inject markup; plain lines keep their text as sent.
TEST(ConsoleWidget, ErrorLinesAreEscapedAndDarkRed)
{
    ConsoleWidget console;
    console.appendText(QStringLiteral("ok <1>  &amp;"));
    console.appendText(QStringLiteral("error:2 <b>bad</b>"), true);
    console.appendText(QStringLiteral("<Idle|MPos:0,0,0>"));
    EXPECT_EQ(console.teConsole->toPlainText(),
              QStringLiteral("ok <1>  &amp;\nerror:2 <b>bad</b>\n<Idle|MPos:0,0,0>"));
    const QTextDocument *doc = console.teConsole->document();
    auto colour = [doc](int line) {
        return doc->findBlockByNumber(line).begin().fragment().charFormat().foreground().color();
    };
    const QColor darkRed(0x8b, 0, 0); // the style sheet's "darkred"
    EXPECT_EQ(colour(1), darkRed);
    // The red does not carry over into the next plain line.
    EXPECT_NE(colour(2), darkRed);
    console.setInputEnabled(false);
    EXPECT_FALSE(console.container->isEnabled());
}
