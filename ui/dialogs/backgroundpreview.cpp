// The preview computation off the window's thread on the global pool: the
// newest request waiting for the running one, or starting at once when the
// work stops on its cancel; results of replaced or cancelled requests
// dropped, and the row that shows a long one.

#include "ui/dialogs/backgroundpreview.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

struct BackgroundPreview::Running
{
    std::shared_ptr<Control> control = std::make_shared<Control>();
    Done done;
    QElapsedTimer since;
    bool dropped = false;
    QFutureWatcher<Result> *watcher = nullptr;
};

BackgroundPreview::BackgroundPreview(QWidget *parent, const QString &label) : QObject(parent)
{
    m_row = new QWidget(parent);
    m_row->setObjectName(QStringLiteral("backgroundPreviewRow"));
    auto *layout = new QHBoxLayout(m_row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(label, m_row);
    m_bar = new QProgressBar(m_row);
    m_bar->setObjectName(QStringLiteral("backgroundPreviewBar"));
    m_bar->setTextVisible(false);
    m_cancel = new QPushButton(tr("Cancel"), m_row);
    m_cancel->setObjectName(QStringLiteral("backgroundPreviewCancel"));
    m_cancel->setAutoDefault(false);
    layout->addWidget(m_label);
    layout->addWidget(m_bar, 1);
    layout->addWidget(m_cancel);
    m_row->hide();
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        cancel();
        emit cancelledByUser();
    });
    m_refresh = new QTimer(this);
    m_refresh->setInterval(kRefreshMs);
    connect(m_refresh, &QTimer::timeout, this, &BackgroundPreview::refresh);
}

BackgroundPreview::~BackgroundPreview()
{
    // A computation still running finishes alone; its watcher goes with
    // this object, and with it the way back here.
    if (m_running)
        m_running->control->cancelled = true;
}

void BackgroundPreview::request(Work work, Done done)
{
    if (m_running) {
        // The running one is replaced: it ends alone, the newest waits for
        // it unless that one stops when told.
        m_running->dropped = true;
        m_running->control->cancelled = true;
        if (m_startsAtOnce) {
            start(std::move(work), std::move(done));
            return;
        }
        m_waitingWork = std::move(work);
        m_waitingDone = std::move(done);
        return;
    }
    start(std::move(work), std::move(done));
}

void BackgroundPreview::start(Work work, Done done)
{
    auto run = std::make_shared<Running>();
    run->done = std::move(done);
    run->since.start();
    run->watcher = new QFutureWatcher<Result>(this);
    const std::shared_ptr<Control> control = run->control;
    connect(run->watcher, &QFutureWatcher<Result>::finished, this, [this, run] { finish(run); });
    m_running = run;
    ++m_started;
    run->watcher->setFuture(QtConcurrent::run([control, work = std::move(work)]() -> Result { return work(*control); }));
    m_refresh->start();
}

void BackgroundPreview::finish(const std::shared_ptr<Running> &run)
{
    Result result;
    try {
        result = run->watcher->result();
    } catch (...) {
        // Memory ran out or the engine failed: no result.
        result.reset();
    }
    run->watcher->deleteLater();
    if (m_running != run) {
        // Replaced by one started meanwhile, which goes on.
        return;
    }
    m_running.reset();
    if (m_waitingWork) {
        Work work = std::move(m_waitingWork);
        Done done = std::move(m_waitingDone);
        m_waitingWork = nullptr;
        m_waitingDone = nullptr;
        start(std::move(work), std::move(done));
    } else if (!m_running) {
        m_refresh->stop();
        m_row->hide();
    }
    if (!run->dropped && run->done)
        run->done(std::move(result));
    emit settled();
}

void BackgroundPreview::cancel()
{
    m_waitingWork = nullptr;
    m_waitingDone = nullptr;
    if (m_running) {
        m_running->dropped = true;
        m_running->control->cancelled = true;
    }
    m_refresh->stop();
    m_row->hide();
    emit settled();
}

bool BackgroundPreview::busy() const
{
    return (m_running && !m_running->dropped) || bool(m_waitingWork);
}

void BackgroundPreview::refresh()
{
    // The user waits on the running computation while it is wanted, or
    // while a newer request waits for it to end.
    if (!m_running || (m_running->dropped && !m_waitingWork)) {
        m_row->hide();
        return;
    }
    if (m_running->since.elapsed() < kShowAfterMs)
        return;
    const int progress = m_running->dropped ? -1 : int(m_running->control->progress);
    if (progress < 0) {
        m_bar->setRange(0, 0);
    } else {
        m_bar->setRange(0, kProgressSteps);
        m_bar->setValue(std::min(progress, kProgressSteps));
    }
    m_row->show();
}
