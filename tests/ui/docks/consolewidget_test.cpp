#include "ui/docks/consolewidget.h"

#include <QTextEdit>

#include <gtest/gtest.h>

// Error lines are dark red with their text escaped, so a controller's reply
// can never inject markup; plain lines keep their text as sent.
TEST(ConsoleWidget, ErrorLinesAreEscapedAndDarkRed)
{
    ConsoleWidget console;
    console.appendText(QStringLiteral("ok <1>"));
    console.appendText(QStringLiteral("error:2 <b>bad</b>"), true);
    EXPECT_EQ(console.teConsole->toPlainText(), QStringLiteral("ok <1>\nerror:2 <b>bad</b>"));
    EXPECT_TRUE(console.teConsole->toHtml().contains(QStringLiteral("color:#8b0000")));
    console.setInputEnabled(false);
    EXPECT_FALSE(console.container->isEnabled());
}
