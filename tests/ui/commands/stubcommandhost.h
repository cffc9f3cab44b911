#pragma once

// Every operation of the command host answered trivially, so that each
// command test overrides only what it records.

#include "app/core/matrix2.h"
#include "app/core/point2.h"
#include "app/core/rect2.h"
#include "model/shapes/selection.h"
#include "ui/commands/commandhost.h"

class StubCommandHost : public CommandHost
{
public:
    // ---- arrange commands ----
    void SetLaserPosition(const Point2 &) override {}
    OriginWidget *editOrigin() const override { return nullptr; }

    // ---- selection, grouping, path, cut and clean-up commands ----
    Selection &selection() override { return stubSelection; }
    void selectTool(int) override {}
    void finishToolAction() override {}
    void startAutoSaveTimer() override {}
    void stopAutoSaveTimer() override {}
    void setCommandBusy(bool) override {}
    const Matrix2 &outputTransform() const override { return stubTransform; }
    bool checkOutputBounds(Rect2 &, bool, bool, bool &outOfArea) override
    {
        outOfArea = false;
        return false;
    }
    CutSetting *selectedCutSetting() const override { return nullptr; }
    QWidget *commandParent() override { return nullptr; }

    // ---- image commands and the dialogs they open ----
    EditWindow *canvas() const override { return nullptr; }
    void unlockShapes(const QList<Shape *> &, bool) override {}
    void RedrawQuickCutSettings() override {}

    Selection stubSelection;
    Matrix2 stubTransform = Matrix2::identity;
};
