#pragma once

// A dialog's costly preview, computed off the window's thread: the result
// of a request that a newer one replaced, or that was cancelled, dropped.
// By default one computation runs at a time, the newest request waiting
// while one runs and replacing any that waited before it; for work that
// looks at its cancel (setStartsAtOnce), the newest starts at once and the
// one it replaced is told to stop. Past a second of computing its row (a
// progress bar and Cancel) shows in the dialog.
//
// A computation works on its own copies: the dialog may change, or close,
// while it runs. One the user no longer waits for runs on alone until it
// sees its cancel, or to its end (the engines it calls cannot all be
// stopped midway), and its result is freed.

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

class BackgroundPreview : public QObject
{
    Q_OBJECT
public:
    // What a computation reads and sets while it runs: whether it is still
    // wanted, and how far it is (0 to kProgressSteps; below 0 unknown).
    struct Control
    {
        std::atomic_bool cancelled{false};
        std::atomic_int progress{-1};
    };
    using Result = std::shared_ptr<void>;
    using Work = std::function<Result(Control &)>;
    using Done = std::function<void(Result)>;

    static constexpr int kProgressSteps = 1000;
    static constexpr int kShowAfterMs = 1000;
    static constexpr int kRefreshMs = 100;

    // The row is a child of parent, hidden until a computation runs long.
    BackgroundPreview(QWidget *parent, const QString &label);
    ~BackgroundPreview() override;

    QWidget *row() const { return m_row; }
    QProgressBar *bar() const { return m_bar; }
    QPushButton *cancelButton() const { return m_cancel; }

    // work runs on a pool thread; done, on the window's thread, gets its
    // result unless a newer request or a cancel came meanwhile.
    void request(Work work, Done done);
    // Typed form: the result is work's value.
    template <class T>
    void request(std::function<std::shared_ptr<T>(Control &)> work, std::function<void(std::shared_ptr<T>)> done)
    {
        request(Work([work](Control &c) -> Result { return work(c); }),
                Done([done](Result r) { done(std::static_pointer_cast<T>(r)); }));
    }
    // Work that stops soon once told need not be waited for: a request
    // replacing a running one starts at once.
    void setStartsAtOnce(bool atOnce) { m_startsAtOnce = atOnce; }
    // Drops the running request (it runs to its end alone) and the waiting one.
    void cancel();
    bool busy() const;
    // Computations begun since the object was made.
    int started() const { return m_started; }

signals:
    // A request's done has run, or a request was dropped by cancel().
    void settled();
    // The user pressed the row's Cancel.
    void cancelledByUser();

private:
    struct Running;
    void start(Work work, Done done);
    void finish(const std::shared_ptr<Running> &run);
    void refresh();

    QWidget *m_row = nullptr;
    QLabel *m_label = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
    QTimer *m_refresh = nullptr;
    std::shared_ptr<Running> m_running;
    Work m_waitingWork;
    Done m_waitingDone;
    int m_started = 0;
    bool m_startsAtOnce = false;
};
