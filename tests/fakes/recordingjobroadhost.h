#pragma once

// A job-road host with no window behind it: every call is logged with its
// arguments as one line ("setCutSelected(on)"), and the answers are the
// test's. Install it with setJobRoadHost and take it out again.

#include "app/core/appstate.h"
#include "app/core/point2.h"
#include "app/core/rect2.h"
#include "model/document/appprefs.h"
#include "ui/dialogs/jobroadhost.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class RecordingJobRoadHost : public JobRoadHost
{
public:
    QStringList calls;
    // Answers.
    bool cutSelected = false, optimizeCuts = false;
    // What laserOffBeforeRun answers: the test fire went off (or none was on).
    bool laserOff = true;
    bool startRequested = false;
    Point2 offset;
    // The answers of the next G-code sends, in order; 0 (taken) once empty.
    QList<int> gcodeAnswers;
    // At each runJob, the preferences SimpleMode, Optimize_OptimizeCuts and
    // ShowLaserPosition as three digits ("000": all off).
    QStringList prefsAtRun;
    // The shapes of the last runJob and runAdvancedFraming (not owned).
    QList<Shape *> shapes;
    // What the window's job road does with a plan: built (an abort set here),
    // then run on the machine.
    std::function<void(CutPlan &)> onOutputJob;
    std::function<void()> onGenerate;

    bool laserOffBeforeRun() override
    {
        calls << QStringLiteral("laserOffBeforeRun()");
        return laserOff;
    }
    // What outputJob and generateMachineJob answer: the window built or
    // started the job, the machine took it.
    bool outputAnswer = true, generateAnswer = true;
    bool outputJob(int mode, CutPlan *plan) override
    {
        calls << QStringLiteral("outputJob(%1, %2)").arg(mode).arg(plan ? "plan" : "null");
        if (plan && onOutputJob)
            onOutputJob(*plan);
        return outputAnswer;
    }
    bool generateMachineJob(CutPlan &) override
    {
        calls << QStringLiteral("generateMachineJob(plan)");
        if (onGenerate)
            onGenerate();
        return generateAnswer;
    }
    void runJob(QList<Shape *> &list, const Rect2 &bounds, int mode, CutPlan *plan, QWidget *previewParent) override
    {
        shapes = list;
        if (const AppPrefs *p = appState().prefs)
            prefsAtRun << QStringLiteral("%1%2%3").arg(p->simpleMode).arg(p->optimizeCuts).arg(p->showLaserPosition);
        calls << QStringLiteral("runJob(%1 shapes, %2, %3, %4, %5)")
                     .arg(list.size())
                     .arg(rect(bounds))
                     .arg(mode)
                     .arg(plan ? "plan" : "null")
                     .arg(previewParent ? "parent" : "null");
    }
    void frameRectangle(const Rect2 &jobBounds, const Rect2 &r, float power, bool refire) override
    {
        calls << QStringLiteral("frameRectangle(%1, %2, %3, %4)")
                     .arg(rect(jobBounds), rect(r))
                     .arg(power)
                     .arg(refire ? "refire" : "once");
    }
    void runAdvancedFraming(QWidget *parent, const QList<Shape *> &list, bool &started, Point2 &moved) override
    {
        shapes = list;
        calls << QStringLiteral("runAdvancedFraming(%1, %2 shapes)").arg(parent ? "parent" : "null").arg(list.size());
        started = startRequested;
        moved = offset;
    }
    int sendGCodeToController(const QByteArray &gcode, bool fromFile, bool upload, bool last) override
    {
        calls << QStringLiteral("sendGCodeToController(%1, %2, %3, %4)")
                     .arg(QString::fromLatin1(gcode))
                     .arg(fromFile ? "file" : "text")
                     .arg(upload ? "upload" : "run")
                     .arg(last ? "last" : "more");
        return gcodeAnswers.isEmpty() ? 0 : gcodeAnswers.takeFirst();
    }
    bool setCutSelected(bool on) override
    {
        calls << QStringLiteral("setCutSelected(%1)").arg(on ? "on" : "off");
        return std::exchange(cutSelected, on);
    }
    bool swapOptimizeCuts(bool on) override
    {
        calls << QStringLiteral("swapOptimizeCuts(%1)").arg(on ? "on" : "off");
        return std::exchange(optimizeCuts, on);
    }

private:
    static QString rect(const Rect2 &r)
    {
        return QStringLiteral("%1 %2 %3 %4").arg(r.x).arg(r.y).arg(r.width).arg(r.height);
    }
};
