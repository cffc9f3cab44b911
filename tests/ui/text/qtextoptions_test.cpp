#include "ui/dialogs/properties/qtextoptions.h"

#include "model/shapes/pathshape.h"
#include "model/shapes/textshape.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<TextShape> makeText(const QString &s, float height)
{
    auto text = std::make_unique<TextShape>();
    text->height = height;
    text->setText(s);
    return text;
}

TEST(QTextOptions, ASelectionLoadsItsPlainTextsFromTheFirst)
{
    QTextOptions bar;
    auto first = makeText(QStringLiteral("a"), 4.0f);
    first->bold = 1;
    auto second = makeText(QStringLiteral("b"), 9.0f);
    auto converted = makeText(QStringLiteral("c"), 7.0f);
    converted->backupPath = std::make_unique<PathShape>();
    std::unique_ptr<PathShape> rect(makePath({{0, 0}, {1, 0}}, {line(0, 1)}));

    bar.setTextShapes({first.get(), rect.get(), converted.get(), second.get()});
    EXPECT_EQ(bar.textShapes(), (QList<TextShape *>{first.get(), second.get()}));
    EXPECT_TRUE(bar.isEnabled());
    EXPECT_FLOAT_EQ(bar.height, 4.0f);
    EXPECT_TRUE(bar.bold);

    // Only a converted text or no text: the bar goes off, its values stay.
    bar.setTextShapes({rect.get(), converted.get()});
    EXPECT_TRUE(bar.textShapes().isEmpty());
    EXPECT_FALSE(bar.isEnabled());
    EXPECT_FLOAT_EQ(bar.height, 4.0f);

    bar.setTextShapes({second.get()});
    EXPECT_EQ(bar.textShape(), second.get());
    EXPECT_FLOAT_EQ(bar.height, 9.0f);
    std::unique_ptr<TextShape> made(bar.createTextShape());
    EXPECT_FLOAT_EQ(made->height, 9.0f);
    EXPECT_FALSE(made->bold);
    EXPECT_TRUE(made->text.isEmpty());
}

} // namespace
