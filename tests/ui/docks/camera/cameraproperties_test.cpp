// The camera dock's property pages: which pages a settings report shows,
// where the slider sits, and what the user's drags and clicks send.

#include "ui_cameracontrolwidget.h"

#include "camerarig.h"

#include <QCheckBox>
#include <QSlider>
#include <QTabWidget>

namespace {

class CameraProperties : public CameraRig
{
protected:
    void SetUp() override
    {
        CameraRig::SetUp();
        worker = camera("usb-1", "Cam");
        choose("usb-1");
        ASSERT_TRUE(dock->cameraAvailable());
        dock->settingsPollTimer().stop(); // the reports are the test's
    }
    void report(const VisionCameraSettings &settings)
    {
        QMetaObject::invokeMethod(dock.get(), "settingsUpdated", Q_ARG(QString, "usb-1"),
                                  Q_ARG(VisionCameraSettings, settings));
    }
    CameraPropertyControl &control(const QString &id) { return *dock->propertyControls().value(id); }
    bool shown(const QString &id)
    {
        QTabWidget *tabs = form().twCameraOptions;
        return tabs->isTabVisible(tabs->indexOf(control(id).page));
    }
    // The "updateSettings" maps the camera was sent since the last call.
    QList<VisionCameraSettings> sent()
    {
        settle();
        QList<VisionCameraSettings> out;
        for (const auto &call : worker->calls())
            if (call.slot == "updateSettings")
                out << call.args.value(0).value<VisionCameraSettings>();
        worker->clearCalls();
        return out;
    }
    // Drags the slider to each position, as the user's mouse does.
    void drag(QSlider *slider, const QList<int> &positions)
    {
        slider->setSliderDown(true);
        for (int p : positions)
            slider->setSliderPosition(p);
        slider->setSliderDown(false);
    }

    FakeVisionWorker *worker = nullptr;
};

QVariantMap entry(std::initializer_list<std::pair<QString, QVariant>> values)
{
    QVariantMap m;
    for (const auto &[k, v] : values)
        m.insert(k, v);
    return m;
}

} // namespace

TEST_F(CameraProperties, PagesAreMadeInOrderHiddenWithTheirTitlesAndIcons)
{
    QTabWidget *tabs = form().twCameraOptions;
    const QStringList ids{"exposure", "brightness", "contrast", "whitebalance", "hue",
                          "focus",    "zoom",       "pan",      "tilt",         "roll"};
    const QStringList titles{"Exposure", "Brightness", "Contrast", "White Balance", "Hue",
                             "Focus",    "Zoom",       "Pan",      "Tilt",          "Roll"};
    ASSERT_EQ(tabs->count(), 13);
    for (int i = 0; i < ids.size(); ++i) {
        const int index = 3 + i;
        EXPECT_EQ(tabs->widget(index), control(ids[i]).page) << ids[i].toStdString();
        EXPECT_FALSE(tabs->isTabVisible(index));
        EXPECT_EQ(tabs->tabToolTip(index), titles[i]);
        EXPECT_TRUE(tabs->tabText(index).isEmpty());
        EXPECT_FALSE(tabs->tabIcon(index).isNull()) << ids[i].toStdString();
        EXPECT_EQ(control(ids[i]).label->text(), titles[i]);
        EXPECT_FALSE(control(ids[i]).slider->hasTracking());
        EXPECT_EQ(control(ids[i]).autoBox->text(), "Auto");
    }
}

TEST_F(CameraProperties, AReportShowsWhatItOffersAndHidesTheRest)
{
    report({{"exposure", entry({{"has_value", true}, {"value", 25.0}, {"min", 0.0}, {"max", 50.0}})},
            {"focus", entry({{"has_auto", true}, {"auto", true}})},
            {"zoom", entry({{"has_value", false}, {"has_auto", false}, {"value", 3.0}})}});
    EXPECT_TRUE(shown("exposure"));
    EXPECT_EQ(control("exposure").slider->value(), 50);
    EXPECT_EQ(control("exposure").slider->toolTip(), "25");
    EXPECT_TRUE(control("exposure").slider->isEnabled());
    EXPECT_FALSE(control("exposure").autoBox->isEnabled());
    EXPECT_TRUE(shown("focus"));
    EXPECT_FALSE(control("focus").slider->isEnabled());
    EXPECT_TRUE(control("focus").autoBox->isChecked());
    EXPECT_FALSE(shown("zoom"));
    EXPECT_FALSE(shown("hue"));
    EXPECT_TRUE(sent().isEmpty()); // set from a report: nothing goes back

    // The page in front going away brings page 0 forward.
    QTabWidget *tabs = form().twCameraOptions;
    tabs->setCurrentWidget(control("exposure").page);
    report({{"focus", entry({{"has_auto", true}})}});
    EXPECT_FALSE(shown("exposure"));
    EXPECT_EQ(tabs->currentIndex(), 0);

    // "value" without a range keeps the last one (0 to 50 here).
    report({{"exposure", entry({{"has_value", true}, {"value", 10.0}})}});
    EXPECT_EQ(control("exposure").slider->value(), 20);

    QMetaObject::invokeMethod(dock.get(), "settingsClear");
    for (const QString &id : CameraControlWidget::propertyIds())
        EXPECT_FALSE(shown(id)) << id.toStdString();
}

TEST_F(CameraProperties, ADragSendsEachPositionAndTheNextReportIsSkipped)
{
    report({{"brightness", entry({{"has_value", true}, {"value", -50.0}, {"min", -100.0}, {"max", 100.0}})}});
    QSlider *slider = control("brightness").slider;
    ASSERT_EQ(slider->value(), 25);
    drag(slider, {30, 40});
    const QList<VisionCameraSettings> values = sent();
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[0].value("brightness").value("value").toDouble(), -40.0);
    EXPECT_EQ(values[1].value("brightness").value("value").toDouble(), -20.0);
    // The camera's next report still holds the old value: skipped.
    report({{"brightness", entry({{"has_value", true}, {"value", -50.0}})}});
    EXPECT_EQ(slider->value(), 40);
    // While the user holds the slider a report leaves it alone.
    slider->setSliderDown(true);
    report({{"brightness", entry({{"has_value", true}, {"value", 100.0}})}});
    EXPECT_EQ(slider->value(), 40);
    slider->setSliderDown(false);
    report({{"brightness", entry({{"has_value", true}, {"value", 100.0}})}});
    EXPECT_EQ(slider->value(), 100);

    // The box sends the auto state.
    report({{"brightness", entry({{"has_value", true}, {"has_auto", true}, {"auto", false}})}});
    sent();
    control("brightness").autoBox->click();
    const QList<VisionCameraSettings> autos = sent();
    ASSERT_EQ(autos.size(), 1);
    EXPECT_EQ(autos[0].value("brightness"), (QVariantMap{{"auto", true}}));
}

TEST_F(CameraProperties, AFixedControlSitsAtZeroAndSendsItsOneValue)
{
    report({{"hue", entry({{"has_value", true}, {"value", 7.0}, {"min", 7.0}, {"max", 7.0}})}});
    QSlider *slider = control("hue").slider;
    EXPECT_EQ(slider->value(), 0);
    drag(slider, {60});
    const QList<VisionCameraSettings> values = sent();
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values[0].value("hue").value("value").toDouble(), 7.0);
    // A value outside the range is clamped onto the slider (the report right
    // after the drag is skipped).
    report({});
    report({{"hue", entry({{"has_value", true}, {"value", 500.0}, {"min", 0.0}, {"max", 100.0}})}});
    EXPECT_EQ(slider->value(), 100);
}
