#pragma once

// The laser state line of the laser dock: the machine's state, the job's
// elapsed and remaining time, a progress bar while a job runs, and the
// print-and-cut, mirrored-output and automatic-feed marks.

#include <QFrame>

class QLabel;
class QProgressBar;

class LaserStatus : public QFrame
{
    Q_OBJECT
public:
    explicit LaserStatus(QWidget *parent = nullptr);
    ~LaserStatus() override;

    // 0 disconnected, 1 ready, 2 busy, 3 framing, 4 alarm (the controller
    // is locked), 5 paused, 6 laser on (idle, but the controller reports
    // its laser on), any other value unknown.
    void setState(int state);
    // Seconds, rounded to whole ones; -1 means none. A new remaining time
    // within the same elapsed second changes nothing.
    void setTimes(float elapsed, float remaining);
    // The bar shows fraction x 1000 of 1000.
    void setProgress(float fraction);
    // Print and cut and mirrored output exclude each other: enabling one
    // clears the other's mark.
    void setPrintAndCutMode(bool enabled, bool scaled);
    void setMirrorOutput(bool enabled);
    // The feeder indicator; redraws only when it changes.
    void setAutoFeed(bool on);
    bool autoFeed() const { return m_autoFeed; }
    // The texts again after a language change.
    void retranslate();

    QLabel *lblStatus = nullptr;
    QProgressBar *progressBar = nullptr;

private:
    void updateText();

    int m_state = -1;
    int m_shownState = -1;
    int m_shownElapsed = 0;
    int m_elapsed = 0;
    int m_remaining = 0;
    int m_lastProgress = 0;
    bool m_printAndCut = false;
    bool m_printAndCutScaled = false;
    bool m_autoFeed = false;
    bool m_mirrorOutput = false;
};
