// The boxes that show a layer's values, reached as a user reaches them: the
// Laser dock's quick settings, both layer editors, Image > Adjust Image and
// the Material Test, on a laser and on a galvo. Each box takes its range
// from the layer box table, and a box writes back only what the user
// changed in it.

#include "ui/mainwindow/mainwindow.h"

#include "tests/ui/mainwindow/actionskit.h"
#include "tests/ui/mainwindow/devicewindowkit.h"

#include "model/layers/cutsetting_fields.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/bitmapshape.h"
#include "support/boxrange.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/image/adjustimagedialog.h"
#include "ui/dialogs/testpatterns/materialtest.h"
#include "ui/cutsettingtreeitem.h"
#include "ui/layerlistpanel.h"
#include "ui/widgets/qnumentry.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

class LayerBoxesTest : public DeviceWindowTest
{
protected:
    void SetUp() override
    {
        DeviceWindowTest::SetUp();
        appState().undoManager->clear();
        device = addDevice(CapabilityDeviceType::kName, 10);
    }
    void TearDown() override
    {
        window().setSelectionAndNotify({});
        appState().undoManager->clear();
        // The default layers the test changed go with the window.
        DeviceWindowTest::TearDown();
    }

    // The device made current as the device list does: a laser with Z and
    // a Q-pulse control, or a fiber galvo with a fine pulse source. Max
    // Speed, Min and Max Freq at the ends their own boxes take, so the
    // boxes that narrow to them reach their rows' ends; else a head of 500
    // mm/s and a source of 20 to 80 kHz.
    void useMachine(bool galvo, bool limitsAtBoxEnds = true)
    {
        type.setUp([galvo](RecordingProtocol &p) {
            p.galvo = galvo;
            p.minPower = true;
            p.zAxis = !galvo;
            p.frequencyOverride = true;
            p.qPulse = p.finePulse = galvo;
        });
        device->setSettingBool("EnableZ", !galvo);
        device->setSettingBool("EnableQPulse", !galvo);
        device->setSettingFloat("MaxSpeed", limitsAtBoxEnds ? 20000.0f : 500.0f);
        device->setSettingFloat("Laser_MinFreq", limitsAtBoxEnds ? 0.01f : 20.0f);
        device->setSettingFloat("Laser_MaxFreq", limitsAtBoxEnds ? 5000.0f : 80.0f);
        activate(device);
        ASSERT_NE(appState().protocol, nullptr);
        ASSERT_EQ(appState().protocol->isGalvo(), galvo);
    }

    // A default layer of the window with one shape of the document on it.
    CutSetting *usedLayer(int palette, bool image)
    {
        CutSetting *layer = defaultCutSettingForLayer(palette, image);
        if (image) {
            auto *b = new BitmapShape;
            QImage picture(8, 8, QImage::Format_Grayscale8);
            picture.fill(0u);
            EXPECT_TRUE(b->setImage(picture, true, false, false));
            // 4 mm square, well inside the bed.
            b->halfWidth = b->halfHeight = 2.0f;
            b->setTransform(Matrix2::fromTranslation(Point2(50.0f, 50.0f)));
            b->layer = layer;
            appState().document->addShape(b, true);
            shapeOf = b;
        } else {
            Shape *s = squareAt(float(palette) * 20.0f, 0.0f, 10.0f, layer);
            appState().document->addShape(s, true);
            shapeOf = s;
        }
        window().layerList()->rebuildLayerTree();
        return layer;
    }
    QTreeWidgetItem *rowOf(const CutSetting *layer)
    {
        QTreeWidget *tv = window().layerList()->tvCutSettings;
        for (int i = 0; i < tv->topLevelItemCount(); ++i)
            if (static_cast<CutSettingTreeItem *>(tv->topLevelItem(i))->cutSetting == layer)
                return tv->topLevelItem(i);
        return nullptr;
    }
    // The row chosen in the layer list, which fills the quick settings.
    void chooseRow(const CutSetting *layer)
    {
        QTreeWidgetItem *row = rowOf(layer);
        ASSERT_NE(row, nullptr);
        QTreeWidget *tv = window().layerList()->tvCutSettings;
        tv->clearSelection();
        row->setSelected(true);
    }
    // The window on screen and active, so its boxes take the keyboard.
    void showWindow()
    {
        window().show();
        QApplication::setActiveWindow(&window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }
    static int steps() { return appState().undoManager->undoList.count; }

    CapabilityDeviceType type;
    LaserDevice *device = nullptr;
    Shape *shapeOf = nullptr;
};

// Every number box of a window that a row of the table names (for any
// form) has its row for this window's form and shows that row's range. A
// box hidden by the window shows nothing and is passed over. The boxes
// walked.
int walkTableBoxes(const QWidget &window, quint8 editor)
{
    int walked = 0;
    for (const QAbstractSpinBox *box : window.findChildren<QAbstractSpinBox *>()) {
        const QString name = box->objectName();
        const bool tableBox = std::any_of(cutFieldBoxes().begin(), cutFieldBoxes().end(),
                                          [&](const CutFieldBox &row) { return name == row.box; });
        if (!tableBox || box->isHidden())
            continue;
        SCOPED_TRACE(name.toStdString());
        ++walked;
        const CutFieldBox *row = findCutFieldBox(editor, name);
        EXPECT_NE(row, nullptr) << "a layer box without its window's row";
        const std::optional<BoxRange> range = boxRange(box);
        EXPECT_TRUE(range) << "no kind of number box";
        if (!row || !range)
            continue;
        EXPECT_NEAR(range->low, row->low, range->tolerance);
        EXPECT_NEAR(range->high, row->high, range->tolerance);
        // Rounded to the box's decimals, never below its row.
        EXPECT_GE(range->low, row->low - 1e-9);
    }
    return walked;
}

// Each window that shows a layer's values, opened the way a user opens it:
// the Laser dock, a double click on the layer's row for the editor of the
// machine's kind, Image > Adjust Image with the picture selected, the
// Material Test from its menu with every parameter chosen in turn. Before,
// Adjust Image took 0.02..10 mm and 5..2540 dpi on a laser, 0.003..5 mm and
// 5..8467 dpi on a galvo, where the editors take 0.01..100 and 1..2540,
// 0.001..100 and 1..254000.
TEST_F(LayerBoxesTest, EveryWindowThatShowsALayerValueTakesItsBoxesRangesFromTheTable)
{
    showWindow();
    CutSetting *fill = usedLayer(3, false);
    fill->subLayer(0).type = CutType_Fill;
    // The tab spacing box starts 1 mm above the tab size: at its row's end.
    fill->tabSize = 0.1f;
    usedLayer(4, true);
    Shape *picture = shapeOf;
    for (const bool galvo : {false, true}) {
        SCOPED_TRACE(galvo ? "galvo" : "laser");
        useMachine(galvo);
        chooseRow(fill);
        EXPECT_GE(walkTableBoxes(window(), galvo ? CutEditor_GalvoWindow : CutEditor_LaserWindow), 5);

        ScriptedDialogs dialogs;
        const quint8 editor = galvo ? CutEditor_Galvo : CutEditor_Laser;
        int walked = 0;
        const auto walkAndClose = [&](QDialog &d) {
            walked = walkTableBoxes(d, editor);
            return int(QDialog::Rejected);
        };
        dialogs.answer(galvo ? "CutSettingEditGalvo" : "CutSettingEdit", walkAndClose);
        QTreeWidget *tv = window().layerList()->tvCutSettings;
        const QRect rect = tv->visualItemRect(rowOf(fill));
        QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(tv->viewport(), Qt::LeftButton, {}, rect.center());
        ASSERT_EQ(dialogs.run().size(), 1) << "the double click opened no editor";
        EXPECT_GT(walked, 30);

        walked = 0;
        dialogs.answer("AdjustImageDialog", walkAndClose);
        window().setSelectionAndNotify({picture});
        window().ui->actionAdjust_Image->trigger();
        ASSERT_EQ(dialogs.run().size(), 2) << "Adjust Image did not open";
        EXPECT_EQ(walked, 4);

        const quint8 test = galvo ? CutEditor_GalvoTest : CutEditor_LaserTest;
        int params = 0;
        dialogs.answer("MaterialTest", [&](QDialog &d) {
            auto &m = static_cast<MaterialTest &>(d);
            // Its parameter lists are filled as it shows.
            m.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&m));
            walkTableBoxes(m, editor);
            // Its range boxes are named by the axis; their row is the field
            // the chosen parameter varies.
            for (int i = 0; i < m.cbXParam->count(); ++i) {
                m.cbXParam->setCurrentIndex(i);
                const int param = MaterialTest::paramId(m.cbXParam);
                SCOPED_TRACE(param);
                const CutFieldBox *row = findCutFieldBox(test, QString(materialTestFieldKey(param)));
                EXPECT_NE(row, nullptr);
                if (!row)
                    continue;
                ++params;
                for (const QDoubleSpinBox *box : {m.sbXMin, m.sbXMax}) {
                    const std::optional<BoxRange> range = boxRange(box);
                    EXPECT_NEAR(range->low, row->low, range->tolerance);
                    EXPECT_NEAR(range->high, row->high, range->tolerance);
                }
            }
            return int(QDialog::Rejected);
        });
        window().setSelectionAndNotify({});
        window().ui->actionMaterial_Test->trigger();
        ASSERT_EQ(dialogs.run().size(), 3) << "the Material Test did not open";
        EXPECT_GE(params, 3);
    }
}

// Adjust Image opened from its menu and accepted untouched records no step:
// the layer keeps every interval and DPI the layer editor of the machine
// takes, a pair that does not agree, and a fiber layer's pair under a CO2
// laser. Before, opening wrote what the boxes could show into the layer and
// OK recorded it: 0.01 mm came back as 0.02 (2540 dpi as 1270), 25.4 mm as
// 10, a galvo's 0.001 mm as 0.003.
TEST_F(LayerBoxesTest, AdjustImageAcceptedUntouchedKeepsTheLayersIntervalAndDpi)
{
    const struct
    {
        bool galvo;
        float interval;
        float dpi;
    } cases[] = {
        {false, 0.01f, 2540.0f}, {false, 25.4f, 1.0f},      {false, 0.0125f, 2032.0f}, {false, 0.1f, 300.0f},
        {false, 0.005f, 5080.0f}, {true, 0.001f, 25400.0f}, {true, 0.00125f, 20320.0f}, {true, 25.4f, 1.0f},
    };
    CutSetting *image = usedLayer(6, true);
    Shape *picture = shapeOf;
    ScriptedDialogs dialogs;
    dialogs.answer("AdjustImageDialog", [](QDialog &d) {
        d.show();
        QTest::mouseClick(d.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
        return d.result();
    });
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.galvo ? "galvo " : "laser ") << c.interval << " mm " << c.dpi
                                        << " dpi");
        useMachine(c.galvo);
        image->subLayer(0).interval = c.interval;
        image->dpi = c.dpi;
        appState().undoManager->clear();
        window().setSelectionAndNotify({picture});
        const qsizetype runs = dialogs.run().size();
        window().ui->actionAdjust_Image->trigger();
        ASSERT_EQ(dialogs.run().size(), runs + 1) << "Adjust Image did not open";
        EXPECT_EQ(steps(), 0);
        EXPECT_EQ(image->subLayer(0).interval, c.interval);
        EXPECT_EQ(image->dpi, c.dpi);
    }
}

// The window says what a laser's job held of a layer set for a galvo (a
// fiber project's 5080 dpi picture) as Preview builds it.
TEST_F(LayerBoxesTest, TheWindowSaysWhatALasersJobHeld)
{
    CutSetting *image = usedLayer(7, true);
    image->dpi = 5080.0f;
    image->subLayer(0).interval = 0.005f;
    image->cellsPerInch = 500.0f;
    useMachine(false);
    ScriptedDialogs dialogs;
    dialogs.answer("PreviewDialog", [](QDialog &) { return int(QDialog::Rejected); });
    window().ui->actionPreview->trigger();
    QStringList said;
    for (const AlertBoxRequest &box : boxes)
        said << box.title + ": " + box.text;
    ASSERT_EQ(dialogs.run(), QList<QByteArray>{"PreviewDialog"}) << said.join('\n').toStdString();
    EXPECT_EQ(window().highlitLabel()->text(),
              QStringLiteral("Layer '%1': interval 0.005 was set to 0.01. (and 2 more held values, named in the log)")
                  .arg(image->name));
    EXPECT_EQ(image->dpi, 5080.0f) << "the document keeps it";
}

// A value past its box on this machine (a fiber project's 2000 passes under
// a CO2 laser, a galvo user's 5000 on their own galvo, 0.005 mm, 500 kHz)
// shows at the box's end, or rounded to its decimals, and stays as it was
// on Return and on leaving the box; a typed change writes, one step, and
// Undo brings the value back. Before, Passes, Interval, the frequency and
// the pulse width wrote the shown value on Return or leaving, as did the
// powers when their decimals rounded the value.
TEST_F(LayerBoxesTest, AQuickSettingsBoxWritesOnlyWhatTheUserChanged)
{
    struct Case
    {
        const char *box;
        bool galvo;
        int key; // the typed change: Qt::Key_Up or Qt::Key_Down
        std::function<void(CutSubLayer &)> past;
        std::function<double(const CutSubLayer &)> field;
        // The box's value in the field's units.
        std::function<double(const QAbstractSpinBox &)> typed;
    };
    const auto speed = [](const CutSubLayer &s) { return double(s.speed); };
    const auto passes = [](const CutSubLayer &s) { return double(s.numPasses); };
    const auto interval = [](const CutSubLayer &s) { return double(s.interval); };
    const auto minPower = [](const CutSubLayer &s) { return double(s.minPower); };
    const auto maxPower = [](const CutSubLayer &s) { return double(s.maxPower); };
    const auto asDouble = [](const QAbstractSpinBox &b) {
        return double(float(static_cast<const QDoubleSpinBox &>(b).value()));
    };
    const auto asInt = [](const QAbstractSpinBox &b) { return double(static_cast<const QSpinBox &>(b).value()); };
    const auto asMm = [](const QAbstractSpinBox &b) {
        return double(const_cast<QNumEntry &>(static_cast<const QNumEntry &>(b)).valueInUnits(0, false));
    };
    const Case cases[] = {
        {"sbSpeed", false, Qt::Key_Down, [](CutSubLayer &s) { s.speed = 20000.0f; }, speed, asDouble},
        {"sbSpeed", true, Qt::Key_Down, [](CutSubLayer &s) { s.speed = 800.0f; }, speed, asDouble},
        {"sbNumberOfPasses", false, Qt::Key_Down, [](CutSubLayer &s) { s.numPasses = 2000; }, passes, asInt},
        {"sbNumberOfPasses", true, Qt::Key_Down, [](CutSubLayer &s) { s.numPasses = 5000; }, passes, asInt},
        {"sbInterval", false, Qt::Key_Up, [](CutSubLayer &s) { s.interval = 0.005f; }, interval, asMm},
        // Finer than the galvo box's four decimals.
        {"sbInterval", true, Qt::Key_Up, [](CutSubLayer &s) { s.interval = 0.00125f; }, interval, asMm},
        {"sbFrequency", true, Qt::Key_Down, [](CutSubLayer &s) { s.frequency = 500000; },
         [](const CutSubLayer &s) { return double(s.frequency); },
         [](const QAbstractSpinBox &b) {
             return double(qint32(std::trunc(float(static_cast<const QDoubleSpinBox &>(b).value() * 1000.0))));
         }},
        {"sbQPulseWidth", true, Qt::Key_Down, [](CutSubLayer &s) { s.QPulseWidth = 50000.0f; },
         [](const CutSubLayer &s) { return double(s.QPulseWidth); }, asDouble},
        {"sbMaxPower", false, Qt::Key_Down, [](CutSubLayer &s) { s.maxPower = 33.333f; }, maxPower, asDouble},
        {"sbMinPower", true, Qt::Key_Up, [](CutSubLayer &s) { s.minPower = 12.345f; }, minPower, asDouble},
    };
    showWindow();
    CutSetting *layer = usedLayer(5, false);
    layer->subLayer(0).type = CutType_Fill;
    layer->subLayer(0).maxPower = 80.0f;
    const CutSubLayer before = layer->subLayer(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.box << (c.galvo ? " on a galvo" : " on a laser"));
        useMachine(c.galvo, false);
        layer->subLayer(0) = before;
        c.past(layer->subLayer(0));
        const double stored = c.field(layer->subLayer(0));
        window().layerList()->tvCutSettings->clearSelection();
        chooseRow(layer);
        auto *box = window().ui->gbCutInfoBox->findChild<QAbstractSpinBox *>(QLatin1String(c.box));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible() && box->isEnabled());
        EXPECT_NE(c.typed(*box), stored) << "the box shows the value as it stands";
        appState().undoManager->clear();

        box->setFocus();
        ASSERT_TRUE(box->hasFocus());
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(steps(), 0) << "Return";
        EXPECT_EQ(c.field(layer->subLayer(0)), stored) << "Return";
        QTest::keyClick(box, Qt::Key_Tab);
        ASSERT_FALSE(box->hasFocus());
        EXPECT_EQ(steps(), 0) << "leaving";
        EXPECT_EQ(c.field(layer->subLayer(0)), stored) << "leaving";

        box->setFocus();
        QTest::keyClick(box, Qt::Key(c.key));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(steps(), 1) << "a typed change";
        EXPECT_NE(c.field(layer->subLayer(0)), stored);
        EXPECT_EQ(c.field(layer->subLayer(0)), c.typed(*box));
        appState().undoManager->undo();
        EXPECT_EQ(c.field(layer->subLayer(0)), stored) << "Undo";
    }
}

} // namespace
