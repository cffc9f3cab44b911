/*
 * Supplies job tests with a device whose answers are plain fields, a progress dialog that records
 * its calls, and a fixture that hooks both into the program. A dialog opened during a build is
 * made by the fixture's factory and writes into the one FakeDialogState there, so the record
 * outlives the dialog. The fixture also compares live shape and graph node counts between SetUp
 * and TearDown, so a derived fixture has to free its shapes before it calls the base TearDown.
 */
#pragma once

#include "app/core/appstate.h"
#include "app/core/progress.h"
#include "geometry/order/cutordergraph.h"
#include "job/jobdevice.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/shape.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>

// The device questions with settable answers.
class FakeJobDevice : public JobDevice
{
public:
    bool isGalvo() const override { return galvo; }
    bool isStreamed() const override { return streamed; }
    bool supportsMinPower() const override { return true; }
    bool supportsFloodFill() const override { return floodFill; }
    bool supportsFastPausing() const override { return true; }
    bool usesXToolDialect() const override { return xTool; }
    bool supportsOverscan() const override { return overscan; }
    bool cylinderCorrection(bool &enabled, int32_t &axis, float &diameter, float &focus,
                            bool &convex) override
    {
        // The settings are filled in even when ccKnown is false, so a caller that goes by enabled
        // alone still sees them.
        enabled = ccEnabled;
        axis = ccAxis;
        diameter = ccDiameter;
        focus = ccFocus;
        convex = ccConvex;
        return ccKnown;
    }
    bool galvo = false;
    bool streamed = false;
    bool floodFill = false;
    bool xTool = false;
    bool overscan = false;
    bool ccKnown = false;
    bool ccEnabled = false;
    int32_t ccAxis = 0;
    float ccDiameter = 50.0f;
    float ccFocus = 100.0f;
    bool ccConvex = true;
};

// A builder dialog that records what it is told and cancels once the label
// `cancelLabel` has been followed by more than `cancelAfterChecks` cancel
// checks. onLabel sees every label as it is set.
struct FakeDialogState
{
    // While this is empty the dialog never cancels.
    QString cancelLabel;
    int cancelAfterChecks = 0;
    QStringList labels;
    QList<int> values;
    int opened = 0;
    int closed = 0;
    QList<int> reopenedAt;
    // Stays -1 until a dialog is opened or given a range.
    int maximum = -1;
    ProgressDialogRequest request;
    std::function<void(const QString &)> onLabel;
};

class FakeDialog : public Progress
{
public:
    explicit FakeDialog(FakeDialogState &s) : m_s(s) {}
    void setValue(int v) override { m_s.values.append(v); }
    int value() const override { return m_s.values.isEmpty() ? 0 : m_s.values.last(); }
    bool wasCanceled() const override
    {
        // Checks made before the label do not count, as the increment is only reached once armed.
        // With cancelAfterChecks at 2, two checks pass and the third cancels.
        if (m_armed && m_checks++ >= m_s.cancelAfterChecks)
            m_cancelled = true;
        return m_cancelled;
    }
    void setLabelText(const QString &t) override
    {
        m_s.labels.append(t);
        if (m_s.onLabel)
            m_s.onLabel(t);
        // Comes after onLabel, so a callback can still set cancelLabel to the label being shown.
        if (!m_s.cancelLabel.isEmpty() && t == m_s.cancelLabel)
            m_armed = true;
    }
    void setRange(int, int maximum) override { m_s.maximum = maximum; }
    void close() override { ++m_s.closed; }
    void reopen(int v) override
    {
        m_s.reopenedAt.append(v);
        // Recorded here as well, so that value() answers with the reopened position.
        m_s.values.append(v);
    }

private:
    FakeDialogState &m_s;
    bool m_armed = false;
    mutable int m_checks = 0;
    mutable bool m_cancelled = false;
};

// Installs the fake dialog factory for the fixture's life and gives the
// job tests a document (for its optimisation settings) and count checks.
class JobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previousDocument = appState().document;
        appState().document = &document;
        // A baseline instead of an expected zero: shapes that were alive before the test are not
        // blamed on it.
        m_shapes = Shape::liveShapeCount;
        m_nodes = CutOrderGraph::liveNodeCount;
        setProgressDialogFactory([this](const ProgressDialogRequest &r) -> std::unique_ptr<Progress> {
            ++dialog.opened;
            dialog.request = r;
            dialog.maximum = r.maximum;
            return std::make_unique<FakeDialog>(dialog);
        });
    }
    void TearDown() override
    {
        // The factory captures this fixture and must not outlive it.
        setProgressDialogFactory({});
        appState().document = m_previousDocument;
        ownedLayers.clear();
        EXPECT_EQ(Shape::liveShapeCount, m_shapes) << "shapes leaked";
        EXPECT_EQ(CutOrderGraph::liveNodeCount, m_nodes) << "graph nodes leaked";
    }

    // A document layer with the given sub-layer types, all enabled; the
    // test owns it.
    CutSetting *makeLayer(std::initializer_list<int> types, int priority = 0, int palette = 0)
    {
        auto layer = std::make_unique<CutSetting>();
        layer->subLayers.clear();
        for (int t : types) {
            CutSubLayer s;
            s.type = t;
            layer->subLayers.append(s);
        }
        layer->priority = priority;
        auto *entry = new LayerPaletteEntry;
        entry->index = palette;
        entry->owned = true;
        entry->useCount = 7;
        layer->setPaletteEntry(entry);
        // Two digits padded with zeros: palette 3 gives C03.
        layer->name = QStringLiteral("C%1").arg(palette, 2, 10, QLatin1Char('0'));
        ownedLayers.push_back(std::move(layer));
        // Stays valid when further layers are added, since the vector moves its owning pointers
        // and not the settings.
        return ownedLayers.back().get();
    }

    ProjectDocument document;
    FakeDialogState dialog;
    FakeJobDevice device;
    std::vector<std::unique_ptr<CutSetting>> ownedLayers;

private:
    ProjectDocument *m_previousDocument = nullptr;
    int m_shapes = 0;
    int m_nodes = 0;
};
