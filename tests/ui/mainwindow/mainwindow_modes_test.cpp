// The status bar's highlighted notices and the output modes: the mode label
// with its style and the three mode icons, and the modes that switch each
// other off, driven through the Laser dock's boxes.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laserstatus.h"
#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "fakes/recordingconnection.h"
#include "fakes/recordingprotocol.h"
#include "model/document/laserdevice.h"
#include "ui/canvas/canvashost.h"
#include "ui/theme/core_theme.h"
#include "ui/theme/stylesheets.h"
#include "tests/ui/mainwindow/windowfixture.h"
#include "tests/ui/mainwindow/windowprobes.h"

#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace {

// The theme's style sheets installed for the test.
struct InstalledStyleSheets
{
    // The constructor publishes a pointer to this object in appState(), and the destructor takes
    // it back. Tests declare it before the WindowFixture, so the sheets are still there while the
    // window is torn down.
    InstalledStyleSheets()
    {
        sheets.setTheme(&theme);
        appState().styleSheets = &sheets;
    }
    ~InstalledStyleSheets() { appState().styleSheets = nullptr; }
    QString get(const char *name) { return sheets.get(QLatin1String(name)); }
    // Declared before sheets, which holds a pointer to it: members go in reverse order, so the
    // theme outlasts its user.
    Core_Theme theme;
    StyleSheets sheets;
};

// The controller's switches follow the window's requests, as a machine's do.
class ModeProtocol : public RecordingProtocol
{
public:
    using RecordingProtocol::RecordingProtocol;
    // The base class records the request for take(), then the override stores the new state.
    // Without that second step the window would ask for a mode, read the old switch back and show
    // a label that contradicts the click.
    bool setRotaryEnabled(bool on) override
    {
        RecordingProtocol::setRotaryEnabled(on);
        rotaryOn = on;
        return true;
    }
    bool setCylinderCorrectionEnabled(bool on) override
    {
        RecordingProtocol::setCylinderCorrectionEnabled(on);
        cylinderOn = on;
        return true;
    }
};

// Puts a ModeProtocol in force for one scope. The destructor sets the pointer back to null, so the
// window is not left with a protocol that has gone.
struct ActiveModeProtocol
{
    explicit ActiveModeProtocol(const QString &name = QStringLiteral("Recording")) : protocol(name)
    {
        appState().protocol = &protocol;
    }
    ~ActiveModeProtocol() { appState().protocol = nullptr; }
    ModeProtocol protocol;
};

// Compares the drawn 32-pixel images, because QIcon has no comparison of its own. Two files that
// both fail to load would give equal null images, which is why the test of the mode label ends by
// checking that the "-on" icons draw.
bool showsIcon(const QAction *action, const QString &file)
{
    return action->icon().pixmap(32).toImage() == QIcon(file).pixmap(32).toImage();
}

} // namespace

TEST(MainWindowNotices, AMessageReplacesTheLastAndOneClearEndsIt)
{
    InstalledStyleSheets sheets;
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    QLabel *label = window.highlitLabel();
    // The message label is the status bar's second label, between the
    // position and the mode labels.
    EXPECT_EQ(label, window.findChild<QLabel *>(QStringLiteral("statusLabel2")));

    CanvasHost &host = window;
    // The flag picks the style: true gives LabelStatusInfo, false gives LabelStatusSuccess. The
    // second call needs no clear in between and replaces both text and style.
    host.showHighlitMessage(QStringLiteral("first"), true);
    EXPECT_EQ(label->styleSheet(), sheets.get("LabelStatusInfo"));
    host.showHighlitMessage(QStringLiteral("second"), false);
    EXPECT_EQ(label->text(), QStringLiteral("second"));
    EXPECT_EQ(label->styleSheet(), sheets.get("LabelStatusSuccess"));

    host.ClearHighlitMessage_Slot();
    EXPECT_TRUE(label->text().isEmpty());
    EXPECT_EQ(label->styleSheet(), sheets.get("LabelStatusNormal"));

    // A status text written since is not a highlighted notice: a clear
    // leaves it alone.
    label->setText(QStringLiteral("Connected"));
    // This sheet is none of the theme's, so a clear that reset the style without first checking
    // for a notice would be caught here as well as by the text.
    label->setStyleSheet(QStringLiteral("QLabel {}"));
    host.ClearHighlitMessage_Slot();
    EXPECT_EQ(label->text(), QStringLiteral("Connected"));
    EXPECT_EQ(label->styleSheet(), QStringLiteral("QLabel {}"));
}

TEST(MainWindowModes, TheLabelNamesTheModesInForceInTheirOrder)
{
    // One row is a controller state and what the window must show for it. An empty text also
    // selects the LabelStatusNormal style, and cylinderBox is the expected state of the Laser
    // dock's box, which need not equal cylinder: the network Ruida that is not connected has
    // cylinder on but the box off.
    struct Case
    {
        const char *name;
        bool protocol;
        const char *protocolName;
        bool network, connected;
        bool rotary, cylinder, alignment;
        const char *text;
        bool cylinderBox;
    };
    const Case cases[] = {
        {"no device", false, "", false, true, false, false, true, "", false},
        {"print and cut alone", true, "Recording", false, true, false, false, true,
         "Enabled Mode(s): Print and Cut", false},
        {"all three", true, "Recording", false, true, true, true, true,
         "Enabled Mode(s): Rotary, Cylinder Correction, Print and Cut", true},
        {"a network Ruida not connected is not asked", true, "Ruida", true, false, true, true, false, "", false},
        {"a connected network Ruida is", true, "Ruida", true, true, true, false, false, "Enabled Mode(s): Rotary",
         false},
        {"a Ruida on a serial port is asked anyway", true, "Ruida", false, false, false, true, false,
         "Enabled Mode(s): Cylinder Correction", true},
    };
    InstalledStyleSheets sheets;
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    Ui::MainWindow &f = *window.ui;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModeProtocol protocol{QLatin1String(c.protocolName)};
        RecordingConnection tcp;
        // True in every row, so the cylinder results vary through cylinderOn and through whether
        // the controller is asked.
        protocol.cylinderCorrection = true;
        protocol.rotaryOn = c.rotary;
        protocol.cylinderOn = c.cylinder;
        protocol.connected = c.connected;
        if (c.network)
            protocol.connection = &tcp;
        // Points at an object of this loop pass, so the pass has to end by setting the pointer
        // back to null.
        appState().protocol = c.protocol ? &protocol : nullptr;
        // The no-scaling action is used here and the plain alignment action in the tests below;
        // either one counts as Print and Cut.
        f.actionAlign_Output_to_Targets_no_scaling->setChecked(c.alignment);

        window.updateModeIndicator();
        EXPECT_EQ(window.modeLabel()->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(window.modeLabel()->styleSheet(),
                  sheets.get(*c.text ? "LabelStatusSuccess" : "LabelStatusNormal"));
        EXPECT_EQ(f.cbCylCorEnabled->isChecked(), c.cylinderBox);
        // Print and Cut is the window's own state, yet it needs a protocol: the first row has
        // alignment checked without one and expects the plain icon and an empty label.
        const bool printAndCut = c.protocol && c.alignment;
        EXPECT_TRUE(showsIcon(f.actionPrint_and_Cut,
                              printAndCut ? ":/res/icons/print_and_cut-on.png" : ":/res/icons/print_and_cut.png"));
        // The last row has network false and connected false, so asked is true and its cylinder
        // mode shows. The fourth has network true and connected false, so asked is false and both
        // of its modes stay hidden.
        const bool asked = !c.network || c.connected;
        EXPECT_TRUE(showsIcon(f.actionRotary_Setup, c.protocol && asked && c.rotary
                                                        ? ":/res/icons/rotate-rotary-on.png"
                                                        : ":/res/icons/rotate-rotary.png"));
        EXPECT_TRUE(showsIcon(f.actionCylinderProject, c.protocol && asked && c.cylinder
                                                           ? ":/res/icons/cylinder-project-on.png"
                                                           : ":/res/icons/cylinder-project.png"));
        // Hiding the modes is not enough: no request may have reached the unconnected controller
        // at all.
        if (!asked) {
            EXPECT_TRUE(protocol.take().isEmpty());
        }
        appState().protocol = nullptr;
    }
    // The three "-on" forms are drawn, not missing.
    for (const char *file : {":/res/icons/print_and_cut-on.png", ":/res/icons/rotate-rotary-on.png",
                             ":/res/icons/cylinder-project-on.png"})
        EXPECT_FALSE(QIcon(QLatin1String(file)).pixmap(32).isNull()) << file;
}

TEST(MainWindowModes, NothingIsRefreshedWhileTheWindowCloses)
{
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    ActiveModeProtocol active;
    // With rotary on, a refresh that did run would leave "Enabled Mode(s): Rotary" in the label,
    // so the empty text proves that it was skipped.
    active.protocol.rotaryOn = true;
    appState().closing = true;
    window.updateModeIndicator();
    // appState() is shared, so the flag goes back before the checks and before the window is taken
    // down.
    appState().closing = false;
    EXPECT_TRUE(window.modeLabel()->text().isEmpty());
    EXPECT_TRUE(active.protocol.take().isEmpty());
}

TEST(MainWindowModes, EachModeSwitchesOffWhatExcludesIt)
{
    struct Case
    {
        // The mode that stays: 0 is rotary, 1 is alignment and 2 is cylinder correction, as the
        // calls in the table show. 7 stands for a value that is none of them and must change
        // nothing.
        int keep;
        // Compared as a whole list, so the order counts too: when alignment stays, cylinder
        // correction goes off before rotary.
        QStringList calls;
        bool alignmentUnchecked;
        // The canvas is repainted once when alignment is unchecked, and not at all for a change
        // that concerns the controller alone.
        int repaints;
    };
    const Case cases[] = {
        {0, {"setCylinderCorrectionEnabled(off)"}, true, 1},
        {1, {"setCylinderCorrectionEnabled(off)", "setRotaryEnabled(off)"}, false, 0},
        {2, {"setRotaryEnabled(off)"}, true, 1},
        {7, {}, false, 0},
    };
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    Ui::MainWindow &f = *window.ui;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keep);
        ActiveModeProtocol active;
        // Checked again in each pass because an earlier row may have unchecked it, and before the
        // counter exists, so that a repaint caused by the checking itself is not counted.
        f.actionAlign_Output_to_Targets->setChecked(true);
        EventCounter repaints(&window, RepaintCanvas);
        window.disableConflictingModes(c.keep);
        EXPECT_EQ(active.protocol.take(), c.calls);
        EXPECT_EQ(f.actionAlign_Output_to_Targets->isChecked(), !c.alignmentUnchecked);
        EXPECT_EQ(repaints.count, c.repaints);
    }
    // Without a protocol nothing is touched.
    f.actionAlign_Output_to_Targets->setChecked(true);
    // The loop's ActiveModeProtocol has gone out of scope and reset the pointer to null, which
    // gives the state without a protocol.
    window.disableConflictingModes(0);
    EXPECT_TRUE(f.actionAlign_Output_to_Targets->isChecked());
}

// The rotary box turns rotary on over cylinder correction and alignment;
// the label then names rotary alone.
TEST(MainWindowModes, TurningRotaryOnLeavesOnlyRotary)
{
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    Ui::MainWindow &f = *window.ui;
    ActiveModeProtocol active;
    active.protocol.cylinderCorrection = true;
    active.protocol.rotaryOn = false;
    active.protocol.cylinderOn = true;
    f.actionAlign_Output_to_Targets->setChecked(true);
    // The fields were set behind the window's back, so it has to be told to read them. The label
    // then names two modes that exclude each other: it reports what is in force, and the exclusion
    // happens when a mode is switched on.
    window.updateModeIndicator();
    ASSERT_EQ(window.modeLabel()->text(), QStringLiteral("Enabled Mode(s): Cylinder Correction, Print and Cut"));

    // The box sends the requests, ModeProtocol stores them, and the refreshed label reads the
    // stored switches back. No call to updateModeIndicator() is needed here.
    f.cbRotaryEnabled->setChecked(true);
    EXPECT_EQ(window.modeLabel()->text(), QStringLiteral("Enabled Mode(s): Rotary"));
    EXPECT_FALSE(active.protocol.cylinderOn);
    EXPECT_FALSE(f.actionAlign_Output_to_Targets->isChecked());
    EXPECT_FALSE(f.cbCylCorEnabled->isChecked());

    // And cylinder correction from its box switches rotary off again.
    f.cbCylCorEnabled->setChecked(true);
    EXPECT_EQ(window.modeLabel()->text(), QStringLiteral("Enabled Mode(s): Cylinder Correction"));
    // Compared with an optional that holds false, so a rotary state that is merely unknown would
    // fail.
    EXPECT_EQ(active.protocol.rotaryOn, std::optional<bool>(false));
}

// Rotary on a device that mirrors its rotary output marks the status line,
// and the mark goes with rotary.
TEST(MainWindowModes, MirroredRotaryOutputIsMarkedInTheStatusLine)
{
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    Ui::MainWindow &f = *window.ui;
    ActiveModeProtocol active;
    active.protocol.rotaryOn = false;
    LaserDevice device;
    device.setSettingBool("mirrorRotaryOutput", true);
    LaserDevice *savedDevice = appState().device;
    // The device lives on this stack and is destroyed before the window, so the earlier pointer is
    // put back at the end of the test.
    appState().device = &device;
    f.lsLaserStatus->setState(1);
    // With state 1 and both times at -1 the line reads plain "Ready", which leaves the mirror mark
    // as the one thing that can change it.
    f.lsLaserStatus->setTimes(-1.0f, -1.0f);

    f.cbRotaryEnabled->setChecked(true);
    EXPECT_EQ(f.lsLaserStatus->lblStatus->text(), QStringLiteral("Ready    (Mirror output)"));
    f.cbRotaryEnabled->setChecked(false);
    EXPECT_EQ(f.lsLaserStatus->lblStatus->text(), QStringLiteral("Ready"));
    appState().device = savedDevice;
}
