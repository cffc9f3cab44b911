// The auto-feed dialog driven as a user drives it, on the two feeder
// controllers the program ships: what each shows, the enabling of the rows,
// the unit conversion and what OK stores into the device and the document.

#include "ui/dialogs/devicesettings/feederoptions.h"

#include "ui_feederoptions.h"

#include "app/core/appstate.h"
#include "app/core/eventrecorder.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"

#include <QDialogButtonBox>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class Feeder : public ::testing::Test
{
protected:
    void SetUp() override { appState().document = &document; }
    void TearDown() override
    {
        dialog.reset();
        appState().document = nullptr;
        appState().uiUnits.setMode(0);
    }

    Ui::FeederOptions &open(Protocol *protocol, LaserDevice *on)
    {
        dialog = std::make_unique<FeederOptions>(nullptr, protocol, on);
        dialog->show();
        return *dialog->form();
    }
    void press(QDialogButtonBox::StandardButton which)
    {
        QTest::mouseClick(dialog->form()->buttonBox->button(which), Qt::LeftButton);
    }
    // A check box is hit on its indicator.
    static void click(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }
    static void type(QAbstractSpinBox *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }
    static void choose(QComboBox *box, int index)
    {
        box->setFocus();
        box->setCurrentIndex(index);
    }

    EventRecorder events;
    ProjectDocument document;
    LaserDevice device;
    std::unique_ptr<FeederOptions> dialog;
};

TEST_F(Feeder, ADeviceWithoutFeederKeysStartsOffAndOnlyTheSwitchIsLive)
{
    Ui::FeederOptions &f = open(nullptr, &device);
    EXPECT_EQ(dialog->windowTitle(), "Auto-feed settings");
    EXPECT_FALSE(f.cbEnableFeeding->isChecked());
    EXPECT_EQ(f.cbDistanceType->currentText(), "Job Height ");
    for (QDoubleSpinBox *box : {f.sbDistance, f.sbDistanceAdjust, f.sbFeedDelay})
        EXPECT_EQ(box->value(), 0.0) << box->objectName().toStdString();
    EXPECT_EQ(f.sbRepeatCount->value(), 0);
    EXPECT_TRUE(f.cbEnableFeeding->isEnabled());
    for (QWidget *w : std::initializer_list<QWidget *>{f.cbFeedFirst, f.cbPauseAfterFeed, f.cbDistanceType,
                                                       f.sbDistance, f.sbDistanceAdjust, f.sbRepeatCount,
                                                       f.sbFeedDelay})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QLabel *label : {f.label, f.label_2, f.lblFeedDelay})
        EXPECT_TRUE(label->isEnabled());
    // Without a protocol every row is there.
    for (QWidget *w : std::initializer_list<QWidget *>{f.cbFeedFirst, f.cbPauseAfterFeed, f.sbFeedDelay})
        EXPECT_FALSE(w->isHidden());
    EXPECT_EQ(f.sbDistance->suffix(), "mm");
    EXPECT_EQ(f.sbDistance->decimals(), 2);
    EXPECT_EQ(f.sbDistance->maximum(), 5000.0);
    EXPECT_EQ(f.sbDistanceAdjust->minimum(), -1000.0);
    EXPECT_EQ(f.sbRepeatCount->maximum(), 999999);
    for (QCheckBox *box : {f.cbEnableFeeding, f.cbFeedFirst, f.cbPauseAfterFeed})
        for (const char *picture : {":/res/icons/switch-on-128-g.png", ":/res/icons/switch-off-128-r.png",
                                    ":/res/icons/switch-on-128-disabled.png", ":/res/icons/switch-off-128-disabled.png"})
            EXPECT_TRUE(box->styleSheet().contains(QLatin1String(picture))) << picture;
    EXPECT_TRUE(f.cbEnableFeeding->styleSheet().contains("width: 16px; height: 16px"));

    // The distance needs feeding on and "Manual" both.
    choose(f.cbDistanceType, 2);
    EXPECT_FALSE(f.sbDistance->isEnabled());
    click(f.cbEnableFeeding);
    ASSERT_TRUE(f.cbEnableFeeding->isChecked());
    EXPECT_TRUE(f.sbDistance->isEnabled());
    EXPECT_TRUE(f.cbFeedFirst->isEnabled());
    EXPECT_TRUE(f.sbFeedDelay->isEnabled());
    choose(f.cbDistanceType, 1);
    EXPECT_FALSE(f.sbDistance->isEnabled());
    EXPECT_TRUE(f.sbDistanceAdjust->isEnabled());
}

TEST_F(Feeder, EachControllerShowsTheRowsItSupports)
{
    Protocol_Ruida ruida;
    Ui::FeederOptions *f = &open(&ruida, &device);
    EXPECT_FALSE(f->cbFeedFirst->isHidden());
    EXPECT_FALSE(f->cbPauseAfterFeed->isHidden());
    EXPECT_TRUE(f->lblFeedDelay->isHidden());
    EXPECT_TRUE(f->sbFeedDelay->isHidden());

    Protocol_Trocen trocen;
    f = &open(&trocen, &device);
    EXPECT_TRUE(f->cbFeedFirst->isHidden());
    EXPECT_TRUE(f->cbPauseAfterFeed->isHidden());
    EXPECT_FALSE(f->lblFeedDelay->isHidden());
    EXPECT_FALSE(f->sbFeedDelay->isHidden());
}

TEST_F(Feeder, OkStoresTheEightKeysAndTheDocumentsRecord)
{
    Protocol_Ruida ruida;
    Ui::FeederOptions &f = open(&ruida, &device);
    click(f.cbEnableFeeding);
    click(f.cbFeedFirst);
    choose(f.cbDistanceType, 2);
    type(f.sbDistance, "120.5");
    type(f.sbDistanceAdjust, "-3");
    type(f.sbRepeatCount, "4");
    type(f.sbFeedDelay, "0.5"); // hidden on a Ruida, still stored
    press(QDialogButtonBox::Ok);

    const QJsonObject &s = device.settings;
    EXPECT_EQ(s.value("Feeder_Enable"), true);
    EXPECT_EQ(s.value("Feeder_FeedFirst"), true);
    EXPECT_EQ(s.value("Feeder_FeedPause"), false);
    EXPECT_EQ(s.value("Feeder_DistanceType"), 2);
    EXPECT_FLOAT_EQ(float(s.value("Feeder_ManualDistance").toDouble()), 120.5f);
    EXPECT_FLOAT_EQ(float(s.value("Feeder_DistanceAdjust").toDouble()), -3.0f);
    EXPECT_EQ(s.value("Feeder_RepeatCount"), 4);
    EXPECT_FLOAT_EQ(float(s.value("Feeder_FeedDelay").toDouble()), 0.5f);

    FeederSettings expected;
    expected.enable = expected.feedFirst = expected.feedDelay = true;
    expected.distanceType = 2;
    expected.manualDistance = 120.5f;
    expected.distanceAdjust = -3.0f;
    expected.repeatCount = 4;
    EXPECT_EQ(document.feederSettings, expected);
    EXPECT_EQ(events.types(), QList<int>{FeederChanged});

    // Feeding off keeps the rest; a delay of 0 clears the document's flag.
    Ui::FeederOptions &g = open(&ruida, &device);
    EXPECT_TRUE(g.cbEnableFeeding->isChecked());
    EXPECT_EQ(g.sbRepeatCount->value(), 4);
    EXPECT_DOUBLE_EQ(g.sbFeedDelay->value(), 0.5);
    type(g.sbFeedDelay, "0");
    click(g.cbEnableFeeding);
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(s.value("Feeder_Enable"), false);
    EXPECT_EQ(s.value("Feeder_FeedFirst"), true);
    EXPECT_EQ(s.value("Feeder_DistanceType"), 2);
    EXPECT_FLOAT_EQ(float(s.value("Feeder_ManualDistance").toDouble()), 120.5f);
    EXPECT_EQ(s.value("Feeder_RepeatCount"), 4);
    EXPECT_EQ(s.value("Feeder_FeedDelay").toDouble(), 0.0);
    expected.enable = expected.feedDelay = false;
    EXPECT_EQ(document.feederSettings, expected);
}

TEST_F(Feeder, InInchesTheDistancesShowConvertedAndAnUntouchedOkStoresThemAgain)
{
    appState().uiUnits.setMode(2);
    device.settings["Feeder_Enable"] = true;
    device.settings["Feeder_DistanceType"] = 2;
    device.settings["Feeder_ManualDistance"] = 25.4;
    device.settings["Feeder_DistanceAdjust"] = -12.7;
    Ui::FeederOptions &f = open(nullptr, &device);
    EXPECT_EQ(f.sbDistance->suffix(), "in");
    EXPECT_EQ(f.sbDistance->decimals(), 4);
    EXPECT_EQ(f.sbDistance->text(), "1.0000in");
    EXPECT_NEAR(f.sbDistanceAdjust->value(), -0.5, 1e-6);
    EXPECT_TRUE(f.sbDistance->isEnabled());
    press(QDialogButtonBox::Ok);
    EXPECT_NEAR(device.settings.value("Feeder_ManualDistance").toDouble(), 25.4, 1e-4);
    EXPECT_NEAR(device.settings.value("Feeder_DistanceAdjust").toDouble(), -12.7, 1e-4);
}

TEST_F(Feeder, WithoutADeviceOnlyTheDocumentChangesAndCancelStoresNothing)
{
    Ui::FeederOptions *f = &open(nullptr, nullptr);
    click(f->cbEnableFeeding);
    type(f->sbRepeatCount, "3");
    press(QDialogButtonBox::Ok);
    EXPECT_TRUE(document.feederSettings.enable);
    EXPECT_EQ(document.feederSettings.repeatCount, 3);
    EXPECT_EQ(events.types(), QList<int>{FeederChanged});

    // A key of the wrong kind keeps the start value; Cancel stores nothing.
    device.settings["Feeder_RepeatCount"] = "many";
    const QJsonObject before = device.settings;
    const FeederSettings kept = document.feederSettings;
    f = &open(nullptr, &device);
    EXPECT_EQ(f->sbRepeatCount->value(), 0);
    click(f->cbEnableFeeding);
    type(f->sbRepeatCount, "9");
    press(QDialogButtonBox::Cancel);
    EXPECT_EQ(device.settings, before);
    EXPECT_EQ(document.feederSettings, kept);
    EXPECT_EQ(events.types().size(), 1);
}

} // namespace
