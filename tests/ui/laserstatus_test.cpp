/*
 * Drives the status widget through its setters and reads its label and progress bar straight after
 * each call, with no event loop in between. The label is put together from the state name, the
 * times and the marks for Print & Cut, mirrored output and the feeder, so what one setter shows
 * depends on what the others set before.
 */
#include "CoreGui/laserstatus.h"

#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

TEST(LaserStatus, StateTimesAndProgress)
{
    LaserStatus status;
    // A child of a window that is not shown reports isVisible() as false, so without this the bar
    // checks below could not see a visible bar.
    status.show();
    EXPECT_EQ(status.lblStatus->text(), "Ready");
    EXPECT_EQ(status.progressBar->maximum(), 1000);

    struct Case
    {
        int state;
        float elapsed, remaining;
        const char *text;
        bool bar;
    };
    // One widget runs through the rows in turn. Times round to the nearest second: 9.6 gives 0:10,
    // and 3725 is 1 h 2 min 5 s. A remaining time of -1 leaves the brackets out, while -1.3 and
    // -98 show as 0:00.
    const Case cases[] = {
        {2, 75.0f, 3725.0f, "Busy : 1:15 (1:02:05)", true},
        // A job that outruns its estimate has no time left, never less.
        {2, 133.0f, -98.0f, "Busy : 2:13 (0:00)", true},
        {2, 134.0f, -1.3f, "Busy : 2:14 (0:00)", true},
        {3, 3600.4f, -30.0f, "Framing : 1:00:00 (0:00)", false},
        // A paused job keeps its times and its bar.
        {5, 75.0f, 3725.0f, "Paused : 1:15 (1:02:05)", true},
        {4, -1.0f, -1.0f, "Alarm", false},
        {0, -1.0f, -1.0f, "Disconnected", false},
        {1, 9.6f, -1.0f, "Ready : 0:10", false},
        {7, -1.0f, 5.0f, "Unknown", false},
    };
    for (const Case &c : cases) {
        status.setState(c.state);
        status.setTimes(c.elapsed, c.remaining);
        EXPECT_EQ(status.lblStatus->text(), c.text);
        EXPECT_EQ(status.progressBar->isVisible(), c.bar) << c.text;
    }

    // A new remaining time within the same elapsed second shows nothing new.
    status.setState(2);
    status.setTimes(75.0f, 100.0f);
    // 75.2 still rounds to 1:15, so the label keeps the 1:40 made from 100 seconds.
    status.setTimes(75.2f, 50.0f);
    EXPECT_EQ(status.lblStatus->text(), "Busy : 1:15 (1:40)");

    status.setProgress(0.5f);
    EXPECT_EQ(status.progressBar->value(), 500);
    // A value set by hand: if the next call wrote to the bar, it would read 500 again.
    status.progressBar->setValue(3);
    status.setProgress(0.5f); // the same value again: the bar is left alone
    EXPECT_EQ(status.progressBar->value(), 3);
    // 0.2509 of 1000 is 250.9, which is cut to 250 and not rounded up.
    status.setProgress(0.2509f);
    EXPECT_EQ(status.progressBar->value(), 250);
}

TEST(LaserStatus, PrintAndCutMarkWhileNoJobRuns)
{
    LaserStatus status;
    status.setState(1);
    status.setTimes(-1.0f, -1.0f);
    status.setPrintAndCutMode(true, false);
    EXPECT_EQ(status.lblStatus->text(), "Ready    (Print & Cut) (Unscaled)");
    status.setPrintAndCutMode(true, true);
    EXPECT_EQ(status.lblStatus->text(), "Ready    (Print & Cut)");
    // An elapsed time hides the Print & Cut mark, though the mode is still on.
    status.setTimes(12.0f, -1.0f);
    EXPECT_EQ(status.lblStatus->text(), "Ready : 0:12");
    status.setPrintAndCutMode(false, true);
    status.setTimes(-1.0f, -1.0f);
    EXPECT_EQ(status.lblStatus->text(), "Ready");
}

TEST(LaserStatus, TheAutoFeedMarkShowsWhateverTheTime)
{
    LaserStatus status;
    status.setState(1);
    status.setTimes(-1.0f, -1.0f);
    status.setAutoFeed(true);
    EXPECT_EQ(status.lblStatus->text(), "Ready    (Auto Feed)");
    status.setTimes(12.0f, -1.0f);
    EXPECT_EQ(status.lblStatus->text(), "Ready : 0:12    (Auto Feed)");
    status.setAutoFeed(false);
    EXPECT_EQ(status.lblStatus->text(), "Ready : 0:12");
}

// Whichever of the two modes is switched on last drops the other, so their marks do not stand
// together.
TEST(LaserStatus, MirroredOutputAndPrintAndCutExcludeEachOther)
{
    LaserStatus status;
    status.setState(1);
    status.setTimes(-1.0f, -1.0f);
    status.setPrintAndCutMode(true, false);
    status.setMirrorOutput(true);
    EXPECT_EQ(status.lblStatus->text(), "Ready    (Mirror output)");
    status.setAutoFeed(true);
    EXPECT_EQ(status.lblStatus->text(), "Ready    (Mirror output)    (Auto Feed)");
    // While a job runs only the feeder mark shows.
    status.setTimes(5.0f, 60.0f);
    EXPECT_EQ(status.lblStatus->text(), "Ready : 0:05 (1:00)    (Auto Feed)");
    status.setTimes(-1.0f, -1.0f);
    status.setAutoFeed(false);
    status.setPrintAndCutMode(true, true);
    EXPECT_EQ(status.lblStatus->text(), "Ready    (Print & Cut)");
    status.setMirrorOutput(false); // already off: the text stays
    EXPECT_EQ(status.lblStatus->text(), "Ready    (Print & Cut)");
}
