// The status line's text: the state word, the times and the mode mark.

#include "CoreGui/laserstatus.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Looks the text up at each call and stores nothing, so a later updateText picks up a changed
// language.
QString statusText(const char *text, const char *disambiguation)
{
    return QCoreApplication::translate("CoreGui/laserstatus", text, disambiguation);
}

QString stateWord(int state)
{
    switch (state) {
    case 0:
        return statusText("Disconnected", "laser is not connected");
    case 1:
        return statusText("Ready", "laser is connected and idle");
    case 2:
        return statusText("Busy", "laser is busy or working");
    case 3:
        return statusText("Framing", "laser is moving in a frame around the job");
    case 4:
        return statusText("Alarm", "laser controller reports an alarm and is locked");
    case 5:
        return statusText("Paused", "laser job is paused");
    case 6:
        return statusText("Laser on", "no job runs, but the controller reports the laser on");
    // Also covers -1, the value m_state holds until setState is first called.
    default:
        return statusText("Unknown", "laser status is unknown");
    }
}

// m:ss below an hour, else h:mm:ss.
QString clock(int seconds)
{
    // 125 seconds give 2:05 and 3725 give 1:02:05. Negative input would put signs inside the
    // fields, so updateText passes the elapsed time through abs and leaves out a remaining time of
    // -1.
    const int h = seconds / 3600;
    const int m = seconds / 60 % 60;
    const int s = seconds % 60;
    if (h == 0)
        return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}

} // namespace

// Every widget has this frame as its parent and the outer layout is installed on it, so Qt frees
// them together with the frame.
LaserStatus::LaserStatus(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Raised);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    outer->addLayout(row);
    lblStatus = new QLabel(statusText("Ready", "laser is connected and idle"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setMinimumHeight(20);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setMaximumHeight(20);
    // A thousand steps match the factor in setProgress.
    progressBar->setRange(0, 1000);
    progressBar->setValue(0);
    progressBar->setInvertedAppearance(false);
    row->addWidget(lblStatus);
    row->addWidget(progressBar);
}

LaserStatus::~LaserStatus() = default;

void LaserStatus::setState(int state)
{
    // Compares with the state last drawn, which updateText records, so repeated reports of one
    // state cost no redraw.
    if (state == m_shownState)
        return;
    m_state = state;
    updateText();
}

void LaserStatus::setTimes(float elapsed, float remaining)
{
    // Rounds to the nearest second, so 59.6 shows as 1:00. An elapsed time of -1 stays -1, which
    // makes updateText drop both times.
    const int e = int(std::lround(elapsed));
    if (e == m_shownElapsed)
        return;
    m_elapsed = e;
    // A job that runs longer than its estimate has no time left, not a
    // negative one; -1 is the protocol's "no estimate".
    m_remaining = remaining == -1.0f ? -1 : int(std::lround(std::max(remaining, 0.0f)));
    updateText();
}

void LaserStatus::setProgress(float fraction)
{
    // The fraction is cut to whole thousandths, 0.4567 becoming 456, and the bar is touched only
    // when that number changes.
    const int value = int(fraction * 1000.0f);
    if (value == m_lastProgress)
        return;
    progressBar->setValue(value);
    m_lastProgress = value;
}

void LaserStatus::setPrintAndCutMode(bool enabled, bool scaled)
{
    if (enabled == m_printAndCut && scaled == m_printAndCutScaled)
        return;
    m_printAndCut = enabled;
    m_printAndCutScaled = scaled;
    // Clears the other mark directly and not through setMirrorOutput, so the text is rebuilt once
    // with both flags already settled.
    if (enabled)
        m_mirrorOutput = false;
    updateText();
}

void LaserStatus::setMirrorOutput(bool enabled)
{
    if (enabled == m_mirrorOutput)
        return;
    m_mirrorOutput = enabled;
    if (enabled)
        m_printAndCut = false;
    updateText();
}

void LaserStatus::setAutoFeed(bool on)
{
    if (on == m_autoFeed)
        return;
    m_autoFeed = on;
    updateText();
}

void LaserStatus::retranslate()
{
    // Goes straight to the rebuild, since the setters would return early when no value has
    // changed.
    updateText();
}

// Rebuilds the whole line from the stored fields, so the setters need not know how the parts are
// arranged. State 2 with 75 seconds elapsed and 30 remaining reads "Busy : 1:15 (0:30)" in
// English.
void LaserStatus::updateText()
{
    // A paused job is still under way: its bar stays.
    const bool busy = m_state == 2 || m_state == 5;
    // isVisibleTo ignores whether the frame itself is on screen. With isVisible, a hidden dock
    // would make the bar look hidden whatever had been set.
    if (progressBar->isVisibleTo(this) != busy)
        progressBar->setVisible(busy);
    QString text = stateWord(m_state);
    // The times and the mode marks share one place: print and cut or mirrored output appear only
    // while there is no elapsed time. The automatic-feed mark below is added in both cases.
    if (m_elapsed != -1) {
        text += QStringLiteral(" : ") + clock(std::abs(m_elapsed));
        if (m_remaining != -1)
            text += QStringLiteral(" (%1)").arg(clock(m_remaining));
    } else {
        if (m_printAndCut) {
            text += QStringLiteral("    ") + statusText("(Print & Cut)", "print and cut mode is enabled");
            if (!m_printAndCutScaled)
                text += QLatin1Char(' ') + statusText("(Unscaled)", "print and cut scaling is disabled");
        }
        if (m_mirrorOutput)
            text += QStringLiteral("    ") + statusText("(Mirror output)", "Mirrored output enabled for rotary");
    }
    if (m_autoFeed)
        text += QStringLiteral("    ") + statusText("(Auto Feed)", "automatic feed mode is enabled");
    lblStatus->setText(text);
    // These record what the label now shows; setState and setTimes compare against them to skip
    // needless rebuilds.
    m_shownState = m_state;
    m_shownElapsed = m_elapsed;
}
