// The cursor test of context help at a widget's edges, and the canvas
// tools' topics.

#include "ui/help/contexthelp.h"

#include "ui/help/core_docs.h"
#include "ui/help/desktopurl.h"

#include <QTest>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class ContextHelp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setCursorPositionReader([this] { return cursor; });
        setDesktopUrlOpener([this](const QUrl &url) {
            opened << url.toString();
            return true;
        });
        docs.loaded = true;
        docs.topics.insert("Topic", "https://docs.test/Topic");
    }
    void TearDown() override
    {
        setCursorPositionReader({});
        setDesktopUrlOpener({});
    }
    QPoint cursor;
    QStringList opened;
    Core_Docs docs;
};

TEST_F(ContextHelp, TheWidgetsFrameRectangleHoldsTheCursor)
{
    QWidget widget;
    widget.setGeometry(100, 120, 40, 30);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
    const QSize frame = widget.frameSize();
    struct Case
    {
        QPoint offset;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0}, true},
        {{frame.width() - 1, frame.height() - 1}, true},
        {{frame.width(), 0}, false},
        {{0, frame.height()}, false},
        {{-1, 5}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x() << "," << c.offset.y());
        cursor = origin + c.offset;
        opened.clear();
        EXPECT_EQ(openTopicIfUnderCursor(docs, &widget, "Topic"), c.inside);
        EXPECT_EQ(opened, c.inside ? QStringList{"https://docs.test/Topic"} : QStringList{});
    }

    // Nobody points at a null or a hidden widget.
    cursor = origin;
    widget.hide();
    EXPECT_FALSE(openTopicIfUnderCursor(docs, &widget, "Topic"));
    EXPECT_FALSE(openTopicIfUnderCursor(docs, nullptr, "Topic"));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ContextHelp, OnlyTheListedCanvasToolsHaveTopics)
{
    const std::pair<int, const char *> listed[] = {
        {2, "LineTool"},     {3, "RectTool"},      {4, "EllipseTool"},   {7, "PolygonTool"},  {9, "StarTool"},
        {10, "DualStarTool"}, {11, "TextTool"},    {12, "ClickMoveTool"}, {16, "EditNodes"},
    };
    for (int tool = -1; tool <= 40; ++tool) {
        QString expected;
        for (const auto &[id, topic] : listed)
            if (id == tool)
                expected = topic;
        EXPECT_EQ(canvasToolTopic(tool), expected) << tool;
    }
}

TEST_F(ContextHelp, AWindowWithoutTheFormFindsNoRow)
{
    QWidget window;
    window.resize(200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    cursor = window.mapToGlobal(QPoint(10, 10));
    EXPECT_FALSE(openContextHelpUnderCursor(docs, &window));
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
