#pragma once

// The user's hands on the real window for the main-road tests: a program
// started on an empty settings folder (its own start-up checks queued as
// the entry queues them), the first-start device list and the new-device
// wizard answered through their buttons, File > Import and File > Save with
// the files chosen through the scripted file dialog, the layer editor
// opened by a double click on the layer list, the numeric edit bar typed
// into, Exit and a second start on the same folder, and the recent file
// opened from its menu. Each road's dialogs are also cancelled, and the
// hands check that this changed nothing.

#include "tests/ui/mainwindow/actionskit.h"
#include "tests/ui/mainwindow/windowfixture.h"

#include "CoreGui/laser/connection/portdiscovery.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/shape.h"
#include "model/undo/undomanager.h"
#include "support/radiomark.h"
#include "support/waitfor.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/cutsettings/cutsettingedit.h"
#include "ui/dialogs/devicesdialog.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/help/eulaviewer.h"
#include "ui/widgets/qnumentry.h"
#include "ui/widgets/qxycontrol.h"
#include "ui/widgets/vtlineedit.h"
#include "ui/wizards/device/newdevicewizard.h"

#include "ui_cutsettingedit.h"
#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

// The design every road imports: an L and a 10 x 4 rectangle in an SVG (the
// rectangle's stroke colour given by the road, so the two can go on two
// layers or one), and one line in a DXF on colour 7, in millimetres.
inline QByteArray roadSvg(const char *rectangleStroke)
{
    return QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                             "viewBox=\"0 0 100 100\">"
                             "<polyline points=\"0,0 0,20 30,20\" fill=\"none\" stroke=\"#000000\"/>"
                             "<rect x=\"40\" y=\"16\" width=\"10\" height=\"4\" fill=\"none\" stroke=\"")
        + rectangleStroke + QByteArrayLiteral("\"/></svg>");
}
inline constexpr char kRoadDxf[] = "  0\nSECTION\n  2\nHEADER\n  9\n$INSUNITS\n 70\n4\n  0\nENDSEC\n"
                                   "  0\nSECTION\n  2\nENTITIES\n"
                                   "  0\nLINE\n  8\n0\n 62\n7\n 10\n0\n 20\n0\n 30\n0\n 11\n20\n 21\n10\n 31\n0\n"
                                   "  0\nENDSEC\n  0\nEOF\n";

// A layer as the user sets it in the editor.
struct RoadLayer
{
    QColor colour;
    QString mode; // as the mode list shows it
    double speed, power, interval;
};

class MainRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setAlertHandler([this](const AlertBoxRequest &box) {
            boxes.append(box);
            return 0;
        });
        queueBefore = std::exchange(MainWindow::queueStartupChecks, true);
        exitBefore = std::exchange(MainWindow::exitProgram, [](int) {});
        fixture = std::make_unique<WindowFixture>(false);
    }
    void TearDown() override
    {
        setFileDialogHandler({});
        fixture.reset();
        afterWindow();
        setAlertHandler({});
        setSerialPortLister({});
        MainWindow::queueStartupChecks = queueBefore;
        MainWindow::exitProgram = exitBefore;
    }
    // What a closed window leaves: its protocol pair goes by deferred deletion.
    static void afterWindow()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppState &state = appState();
        state.protocol = nullptr;
        state.connection = nullptr;
        state.device = nullptr;
    }
    MainWindow &window() { return *fixture->window; }
    Ui::MainWindow &form() { return *window().ui; }
    QStringList boxTitles() const
    {
        QStringList out;
        for (const AlertBoxRequest &b : boxes)
            out << b.title + QStringLiteral(": ") + b.text;
        return out;
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(files.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // Builds and shows the window as the entry does; its own timers run the
    // start-up checks. Nothing here asks the internet for updates.
    void startProgram()
    {
        window().show();
        appState().prefs->autoCheckForUpdates = false;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }

    // The first start: the licence accepted with its button, the empty
    // device list's "Create Manually", the wizard walked for the type (the
    // origin page left to originHands), OK in the list.
    void firstStart(const QString &type, const QString &name, double width, double height,
                    const std::function<void(NewDeviceWizard &)> &originHands = {},
                    const std::function<void(NewDeviceWizard &)> &configHands = {},
                    const QString &address = {})
    {
        ScriptedDialogs dialogs;
        bool licence = false, list = false, wizard = false;
        dialogs.answer("EULAViewer", [&](QDialog &d) {
            auto &viewer = static_cast<EULAViewer &>(d);
            licence = true;
            QTest::mouseClick(viewer.form()->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
            return viewer.result();
        });
        dialogs.answer("DevicesDialog", [&](QDialog &d) {
            auto &devices = static_cast<DevicesDialog &>(d);
            EXPECT_TRUE(devices.atStartup());
            list = true;
            QTest::mouseClick(devices.pbAddNew, Qt::LeftButton);
            QTest::mouseClick(devices.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
            return devices.result();
        });
        dialogs.answer("NewDeviceWizard", [&](QDialog &d) {
            wizard = true;
            return walkWizard(static_cast<NewDeviceWizard &>(d), type, name, width, height, originHands,
                              configHands, address);
        });
        fixture->build();
        startProgram();
        ASSERT_TRUE(processUntil([&] { return list && !appState().prefs->devices.isEmpty(); }, kHangMs))
            << dialogs.run().join(", ").toStdString();
        EXPECT_TRUE(licence) << "the licence was not asked for";
        EXPECT_TRUE(wizard);
        processFor(50);
    }

    // The wizard as a user walks it: the type clicked, the first connection
    // kept, a network machine's address typed, the name and the work area
    // typed, originHands on the origin page, Next up to the summary and
    // Finish. The wizard's result.
    static int walkWizard(NewDeviceWizard &w, const QString &type, const QString &name, double width,
                          double height, const std::function<void(NewDeviceWizard &)> &originHands,
                          const std::function<void(NewDeviceWizard &)> &configHands = {},
                          const QString &address = {})
    {
        w.show();
        const auto typeInto = [](QWidget *box, const QString &text) {
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, text);
        };
        for (int step = 0; step < 10 && w.currentId() != NewDeviceWizard::SummaryPage; ++step) {
            switch (w.currentId()) {
            case NewDeviceWizard::ChooseDevicePage:
                for (int i = 0; i < w.lwDevices->count(); ++i) {
                    QListWidgetItem *item = w.lwDevices->item(i);
                    if (item->data(Qt::UserRole).toString() != type)
                        continue;
                    w.lwDevices->scrollToItem(item);
                    QTest::mouseClick(w.lwDevices->viewport(), Qt::LeftButton, {},
                                      w.lwDevices->visualItemRect(item).center());
                }
                break;
            case NewDeviceWizard::ConfigImportPage:
                if (configHands)
                    configHands(w);
                break;
            case NewDeviceWizard::NetworkAddressPage:
                // Return ends the edit; it may also press Next, the default.
                typeInto(w.tbAddress, address);
                QTest::keyClick(w.tbAddress, Qt::Key_Return);
                if (w.currentId() != NewDeviceWizard::NetworkAddressPage)
                    continue;
                break;
            case NewDeviceWizard::DeviceNamePage:
                typeInto(w.leDevName, name);
                if (w.sbSizeX->isEnabled()) {
                    typeInto(w.sbSizeX, QString::number(width));
                    typeInto(w.sbSizeY, QString::number(height));
                }
                break;
            case NewDeviceWizard::OriginPage:
                if (originHands)
                    originHands(w);
                break;
            default:
                break;
            }
            if (!w.button(QWizard::NextButton)->isEnabled()) {
                ADD_FAILURE() << "Next is disabled on page " << w.currentId();
                return QDialog::Rejected;
            }
            QTest::mouseClick(w.button(QWizard::NextButton), Qt::LeftButton);
        }
        EXPECT_EQ(w.currentId(), NewDeviceWizard::SummaryPage);
        QTest::mouseClick(w.button(QWizard::FinishButton), Qt::LeftButton);
        return w.result();
    }

    static void clickMark(QRadioButton *button) { clickRadioMark(button); }

    // The user picks the device in the window's device list.
    bool chooseDevice(const QString &displayName)
    {
        if (appState().device && appState().device->displayName == displayName && appState().protocol)
            return true;
        const int row = form().cbDeviceList->findText(displayName);
        if (row < 0)
            return false;
        form().cbDeviceList->setCurrentIndex(row);
        return appState().device && appState().device->displayName == displayName;
    }

    // The user picks the machine's port in the Laser window's port box.
    bool choosePort(const QString &name)
    {
        const int row = form().cbSerialPort->findData(name);
        if (row < 0)
            return false;
        form().cbSerialPort->setCurrentIndex(row);
        return form().cbSerialPort->currentData().toString() == name;
    }

    // Devices, then Create Manually, with the wizard and the list both
    // cancelled: the device list is as it was.
    void cancelDeviceDialogs(const QString &type)
    {
        const QList<LaserDevice *> before = appState().prefs->devices.items();
        const QString name = appState().device ? appState().device->displayName : QString();
        ScriptedDialogs dialogs;
        bool cancelledWizard = false;
        dialogs.answer("NewDeviceWizard", [&](QDialog &d) {
            auto &w = static_cast<NewDeviceWizard &>(d);
            w.show();
            for (int i = 0; i < w.lwDevices->count(); ++i) {
                if (w.lwDevices->item(i)->data(Qt::UserRole).toString() == type)
                    QTest::mouseClick(w.lwDevices->viewport(), Qt::LeftButton, {},
                                      w.lwDevices->visualItemRect(w.lwDevices->item(i)).center());
            }
            QTest::mouseClick(w.button(QWizard::NextButton), Qt::LeftButton);
            QTest::mouseClick(w.button(QWizard::CancelButton), Qt::LeftButton);
            cancelledWizard = true;
            return w.result();
        });
        dialogs.answer("DevicesDialog", [&](QDialog &d) {
            auto &devices = static_cast<DevicesDialog &>(d);
            QTest::mouseClick(devices.pbAddNew, Qt::LeftButton);
            QTest::mouseClick(devices.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            return devices.result();
        });
        QTest::mouseClick(form().pbDevices, Qt::LeftButton);
        EXPECT_EQ(dialogs.run(), (QList<QByteArray>{"DevicesDialog", "NewDeviceWizard"}));
        EXPECT_TRUE(cancelledWizard);
        EXPECT_EQ(appState().prefs->devices.items(), before);
        ASSERT_TRUE(appState().device);
        EXPECT_EQ(appState().device->displayName, name);
    }

    // File > Import with the files chosen in the file dialog.
    void importFiles(const QStringList &paths)
    {
        setFileDialogHandler([paths](const FileDialogRequest &, int &) { return paths; });
        form().actionImport->trigger();
        setFileDialogHandler({});
    }
    // File > Import, the file dialog cancelled: nothing changes.
    void cancelImport()
    {
        const int shapes = int(appState().document->allShapes(false).size());
        const int undoSteps = undoDepth();
        bool asked = false;
        setFileDialogHandler([&](const FileDialogRequest &, int &) {
            asked = true;
            return QStringList();
        });
        form().actionImport->trigger();
        setFileDialogHandler({});
        EXPECT_TRUE(asked);
        EXPECT_EQ(int(appState().document->allShapes(false).size()), shapes);
        EXPECT_EQ(undoDepth(), undoSteps);
    }

    // The layer list's first row double-clicked; hands act on the editor.
    void inLayerEditor(const std::function<int(CutSettingEdit &)> &hands)
    {
        inLayerEditorOf<CutSettingEdit>("CutSettingEdit", hands);
    }
    // The same for the editor a device family opens (the galvo one).
    template<typename Editor>
    void inLayerEditorOf(const QByteArray &className, const std::function<int(Editor &)> &hands)
    {
        ScriptedDialogs dialogs;
        bool opened = false;
        dialogs.answer(className, [&](QDialog &d) {
            opened = true;
            auto &editor = static_cast<Editor &>(d);
            editor.show();
            QApplication::setActiveWindow(&editor);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&editor));
            return hands(editor);
        });
        // The row clicked first (its layer's shapes get selected and the
        // list redrawn), then double-clicked.
        QTreeWidget *list = form().tvCutSettings;
        ASSERT_GT(list->topLevelItemCount(), 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
        processFor(20);
        ASSERT_GT(list->topLevelItemCount(), 0);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
        ASSERT_TRUE(opened) << "no layer editor";
    }
    static void typeIntoSpin(QAbstractSpinBox *box, double value)
    {
        box->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(box->hasFocus()) << box->objectName().toStdString();
        box->selectAll();
        QTest::keyClicks(box, QString::number(value));
        QTest::keyClick(box, Qt::Key_Tab);
    }
    // Each layer of the list set in the editor as the table says, OK.
    void setLayersInEditor(const std::vector<RoadLayer> &layers)
    {
        inLayerEditor([&](CutSettingEdit &editor) {
            Ui::CutSettingEdit &f = *editor.form;
            int set = 0;
            for (int row = 0; row < f.lwPalette->count(); ++row) {
                QTest::mouseClick(f.lwPalette->viewport(), Qt::LeftButton, {},
                                  f.lwPalette->visualItemRect(f.lwPalette->item(row)).center());
                const CutSetting &shown = editor.layerCopies.at(row);
                const QColor colour = shown.paletteEntry ? shown.paletteEntry->color : QColor();
                for (const RoadLayer &l : layers) {
                    if (l.colour != colour)
                        continue;
                    ++set;
                    f.cbCutMode->setCurrentIndex(f.cbCutMode->findText(l.mode));
                    typeIntoSpin(f.sbSpeed, l.speed);
                    typeIntoSpin(f.sbMaxPower, l.power);
                    if (l.interval > 0)
                        typeIntoSpin(f.sbInterval, l.interval);
                }
            }
            EXPECT_EQ(set, int(layers.size()));
            QTest::mouseClick(f.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
            return editor.result();
        });
        expectLayers(layers);
    }
    // The editor opened, values typed, Cancel: every layer as it was, and no
    // undo step.
    template <class Editor>
    void cancelLayerEditorOf(const QByteArray &className, const std::function<void(Editor &)> &typeValues)
    {
        std::vector<CutSetting> before;
        for (CutSetting *l : usedLayers())
            before.push_back(*l);
        const int undoSteps = undoDepth();
        inLayerEditorOf<Editor>(className, [&](Editor &editor) {
            typeValues(editor);
            QTest::mouseClick(editor.form->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            return editor.result();
        });
        const QList<CutSetting *> after = usedLayers();
        ASSERT_EQ(size_t(after.size()), before.size());
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_TRUE(after.at(qsizetype(i))->diffFields(before[i]).isEmpty()) << i;
        EXPECT_EQ(undoDepth(), undoSteps);
    }
    void cancelLayerEditor()
    {
        cancelLayerEditorOf<CutSettingEdit>("CutSettingEdit",
                                            [](CutSettingEdit &editor) { typeIntoSpin(editor.form->sbSpeed, 3.0); });
    }
    static QList<CutSetting *> usedLayers()
    {
        QList<CutSetting *> out;
        for (Shape *s : appState().document->allShapes(false))
            if (s->layer && !out.contains(s->layer))
                out << s->layer;
        return out;
    }
    static void expectLayers(const std::vector<RoadLayer> &layers)
    {
        for (const RoadLayer &l : layers) {
            const QList<CutSetting *> used = usedLayers();
            const auto it = std::find_if(used.begin(), used.end(), [&](CutSetting *c) {
                return c->paletteEntry && c->paletteEntry->color == l.colour;
            });
            ASSERT_NE(it, used.end()) << l.colour.name().toStdString();
            const CutSubLayer &sub = (*it)->subLayers[0];
            EXPECT_EQ(sub.type, l.mode == QLatin1String("Fill") ? CutType_Fill : CutType_Line);
            EXPECT_NEAR(sub.speed, l.speed, 1e-4);
            EXPECT_NEAR(sub.maxPower, l.power, 1e-4);
            if (l.interval > 0) {
                EXPECT_NEAR(sub.interval, l.interval, 1e-5);
            }
        }
    }

    // Select All, then the edit bar's X and Y typed with Return: the
    // selection's reference point (the bar's origin) goes there.
    void moveAllWithEditBar(double x, double y)
    {
        form().actionSelect_All->trigger();
        QXYControl *position = window().positionControl();
        ASSERT_TRUE(position->isEnabled());
        for (auto [entry, label, value] : {std::tuple{position->xEntry(), position->lblXPostfix, x},
                                           std::tuple{position->yEntry(), position->lblYPostfix, y}}) {
            QTest::mousePress(label, Qt::LeftButton);
            QLineEdit *line = entry->findChild<QLineEdit *>();
            ASSERT_NE(line, nullptr);
            line->selectAll();
            QTest::keyClicks(line, QString::number(value));
            QTest::keyClick(line, Qt::Key_Return);
        }
    }

    // File > Save of a new project: the save dialog cancelled first (no
    // file, still modified), then answered with the name.
    QString saveAs(const QString &name)
    {
        const QString path = files.filePath(name);
        bool asked = false;
        setFileDialogHandler([&](const FileDialogRequest &, int &) {
            asked = true;
            return QStringList();
        });
        form().action_Save->trigger();
        EXPECT_TRUE(asked);
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_TRUE(appState().document->modified);
        setFileDialogHandler([&](const FileDialogRequest &, int &) { return QStringList{path}; });
        form().action_Save->trigger();
        setFileDialogHandler({});
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_FALSE(appState().document->modified);
        return path;
    }

    // File > Exit, then the program started again on the same folder.
    void quitAndStartAgain()
    {
        form().actionExit->trigger();
        EXPECT_FALSE(window().isVisible());
        fixture->destroy();
        afterWindow();
        ScriptedDialogs dialogs;
        fixture->build();
        startProgram();
        // The start-up checks ran: nothing to ask of a program that has a
        // device and an accepted licence.
        ASSERT_TRUE(processUntil([&] { return dialogs.made().contains("EULAViewer"); }, kHangMs));
        EXPECT_FALSE(dialogs.run().contains("DevicesDialog"));
        processFor(50);
    }

    // The project from File > Recent Projects.
    void openRecent(const QString &path)
    {
        auto *menu = window().findChild<QMenu *>(QStringLiteral("menuRecentProjects"));
        ASSERT_NE(menu, nullptr);
        QAction *entry = nullptr;
        for (QAction *a : menu->actions())
            if (a->isVisible() && QFileInfo(a->data().toString()) == QFileInfo(path))
                entry = a;
        ASSERT_NE(entry, nullptr) << "not among the recent projects";
        entry->trigger();
        EXPECT_EQ(QFileInfo(appState().document->filePath), QFileInfo(path));
    }

    // The opened design: its bounds and the layers.
    void expectDesignBack(const std::vector<RoadLayer> &layers, const Rect2 &bounds, int shapes)
    {
        const QList<Shape *> all = appState().document->allShapes(false);
        EXPECT_EQ(int(all.size()), shapes);
        ASSERT_FALSE(all.isEmpty());
        Rect2 box = all.first()->bounds();
        for (Shape *s : all)
            box.unite(s->bounds());
        EXPECT_NEAR(box.x, bounds.x, 1e-3);
        EXPECT_NEAR(box.y, bounds.y, 1e-3);
        EXPECT_NEAR(box.width, bounds.width, 1e-3);
        EXPECT_NEAR(box.height, bounds.height, 1e-3);
        expectLayers(layers);
    }

    std::unique_ptr<WindowFixture> fixture;
    QList<AlertBoxRequest> boxes;
    QTemporaryDir files;
    bool queueBefore = false;
    void (*exitBefore)(int) = nullptr;
};
