#include "app/core/appstate.h"
#include "ui/controlwidgetbase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// A panel as the jog panel behaves: it reloads its field from the shared
// settings unless it made the change itself.
class Panel : public ControlWidgetBase
{
public:
    void onToolSettingsChanged(QObject *sender) override
    {
        ++calls;
        if (sender != this)
            shown = QString::number(appState().toolModel.settings().jogDistance());
    }
    void showToolPosition(const ToolPosition &) override {}
    void connectMachineControl() override {}

    QString shown;
    int calls = 0;
};
} // namespace

TEST(ControlWidgetBase, AChangeInOnePanelReachesTheOthersWhileTheyLive)
{
    ToolModel &model = appState().toolModel;
    ToolSettings &settings = model.settings();
    const float before = settings.jogDistance();
    const auto registered = model.controlWidgets().size();
    {
        Panel a;
        auto b = std::make_unique<Panel>();
        auto c = std::make_unique<Panel>();
        EXPECT_EQ(model.controlWidgets().size(), registered + 3);

        // The user types into a; a tells the model, which tells every panel.
        a.shown = QStringLiteral("2.5 mm");
        settings.setJogDistance(2.5f, &a);
        model.refreshControlWidgets(static_cast<QObject *>(&a));
        EXPECT_EQ(a.shown, QStringLiteral("2.5 mm")) << "the sender keeps its own text";
        EXPECT_EQ(b->shown, QStringLiteral("2.5"));
        EXPECT_EQ(c->shown, QStringLiteral("2.5"));

        c.reset();
        EXPECT_EQ(model.controlWidgets().size(), registered + 2);
        settings.setJogDistance(4.0f, b.get());
        model.refreshControlWidgets(static_cast<QObject *>(b.get()));
        EXPECT_EQ(a.shown, QStringLiteral("4"));
        EXPECT_EQ(b->shown, QStringLiteral("2.5"));
        EXPECT_EQ(a.calls, 2);
    }
    EXPECT_EQ(model.controlWidgets().size(), registered);
    model.refreshControlWidgets(nullptr); // nothing left to call
    settings.setJogDistance(before, nullptr);
}
