#pragma once

// A recording host for the design commands over the undo tests' document,
// with the program's layer lists; each test ends with an empty history and
// no shape alive.

#include "app/core/appstate.h"
#include "app/core/matrix2.h"
#include "model/document/projectdocument.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/selection.h"
#include "model/undo/undomanager.h"
#include "support/linepath.h"
#include "tests/model/layers/cutsettingtestkit.h"
#include "tests/model/undo/undocommandfixture.h"
#include "ui/alerts/alertbox.h"
#include "tests/ui/commands/stubcommandhost.h"

#include <QImage>
#include <QStringList>

#include <memory>

class DesignCommandsHost : public StubCommandHost
{
public:
    explicit DesignCommandsHost(Selection &chosen) : shapes(chosen) {}
    Selection &selection() override { return shapes; }
    void selectTool(int id) override { tools.append(id); }
    void finishToolAction() override { ++finishedTools; }
    void startAutoSaveTimer() override
    {
        autoSaveRunning = true;
        events << QStringLiteral("start auto-save");
    }
    void stopAutoSaveTimer() override
    {
        autoSaveRunning = false;
        events << QStringLiteral("stop auto-save");
    }
    void setCommandBusy(bool busy) override { events << (busy ? QStringLiteral("busy") : QStringLiteral("idle")); }
    const Matrix2 &outputTransform() const override { return transform; }
    bool checkOutputBounds(Rect2 &bounds, bool, bool, bool &outOfArea) override
    {
        bounds = boundsOfShapes(shapes.shapes);
        outOfArea = false;
        return !shapes.shapes.isEmpty();
    }
    CutSetting *selectedCutSetting() const override { return chosenLayer; }
    QWidget *commandParent() override { return nullptr; }

    Selection &shapes;
    QList<int> tools;
    int finishedTools = 0;
    bool autoSaveRunning = true;
    QStringList events;
    Matrix2 transform = Matrix2::identity;
    CutSetting *chosenLayer = nullptr;
};

// Records every box and answers it with the given button index.
struct DesignCommandsAlerts
{
    explicit DesignCommandsAlerts(int answer = 0)
    {
        setAlertHandler([this, answer](const AlertBoxRequest &box) {
            titles << box.title;
            texts << box.text;
            return answer;
        });
    }
    ~DesignCommandsAlerts() { setAlertHandler(nullptr); }
    QStringList titles;
    QStringList texts;
};

// The command tests' document, history and selection are the undo tests'
// own; the host hands that selection to the commands.
class DesignCommandTest : public UndoCommandTest
{
protected:
    void SetUp() override
    {
        UndoCommandTest::SetUp();
        history().clear();
    }

    static CutSetting *vectorLayer(int i) { return appState().defaultVectorCuts.at(i); }
    static int depth() { return appState().undoManager->undoList.count; }

    // A closed square with its lower-left corner at (x, y), in the document.
    PathShape *square(float x, float y, float size = 10.0f, CutSetting *layer = nullptr)
    {
        return add(linePath(layer, {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}, true));
    }
    template<typename T>
    T *add(T *shape)
    {
        document->addShape(shape, false);
        return shape;
    }
    // A 10 x 10 mm grey image centred on (cx, cy).
    BitmapShape *image(float cx, float cy)
    {
        QImage img(10, 10, QImage::Format_Grayscale8);
        img.fill(128);
        img.setDotsPerMeterX(1000);
        img.setDotsPerMeterY(1000);
        auto *b = new BitmapShape;
        EXPECT_TRUE(b->setImage(img, true, false, false));
        b->setTransform(Matrix2::fromTranslation({cx, cy}));
        return add(b);
    }
    void select(const QList<Shape *> &list) { selection.setShapes(list); }

    ScopedLayerLists layers;
    DesignCommandsHost host{selection};
};
