#include "app/core/appstate.h"
#include "ui/controlwidgetbase.h"

#include <gtest/gtest.h>

namespace {
class Panel : public ControlWidgetBase
{
public:
    void onToolSettingsChanged(QObject *sender) override { sources.append(sender); }
    QList<QObject *> sources;
};
} // namespace

TEST(ControlWidgetBase, PanelsRegisterForTheirLifetimeAndAreRefreshed)
{
    ToolModel &model = appState().toolModel;
    const auto before = model.controlWidgets().size();
    {
        Panel a, b;
        EXPECT_EQ(model.controlWidgets().size(), before + 2);
        model.refreshControlWidgets(static_cast<QObject *>(&a));
        EXPECT_EQ(a.sources, (QList<QObject *>{&a}));
        EXPECT_EQ(b.sources, (QList<QObject *>{&a}));
    }
    EXPECT_EQ(model.controlWidgets().size(), before);
    model.refreshControlWidgets(nullptr); // nothing left to call
}
