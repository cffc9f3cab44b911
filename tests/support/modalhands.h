#pragma once

// The hands that answer the dialogs and menus a test opens. A modal dialog
// or a menu's exec() runs its own event loop, so the answer comes from a
// timer; every timer here belongs to this object and stops with it, so
// nothing a test armed can fire into a later test of the same process, on
// a frame that has gone.
//
// A dialog or menu still open once the give-up time has passed since the
// last answer was armed (or given) is rejected or closed, so a test that
// missed its dialog fails instead of hanging. The one being answered is
// left alone while its answer runs: the answer's own waits are bounded.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <type_traits>
#include <utility>

class ModalHands : public QObject
{
public:
    static constexpr int kGiveUpMs = 5000;
    static constexpr int kLookEveryMs = 10;

    explicit ModalHands(int giveUpMs = kGiveUpMs) : m_giveUpMs(giveUpMs)
    {
        m_look.setInterval(kLookEveryMs);
        QObject::connect(&m_look, &QTimer::timeout, this, &ModalHands::look);
    }
    ModalHands(const ModalHands &) = delete;
    ModalHands &operator=(const ModalHands &) = delete;

    // Once a window of class D (a modal dialog, or a menu when D is one) is
    // the active one and ready holds for it, act works it, once; act closes
    // it (a menu act leaves open is closed after it). Replaces an answer
    // not given yet.
    template <class D>
    void answer(std::function<void(D &)> act, std::function<bool(D &)> ready = {})
    {
        m_answered = false;
        m_pending = [this, act = std::move(act), ready = std::move(ready)]() -> bool {
            D *window = qobject_cast<D *>(activeWindow<D>());
            if (!window || (ready && !ready(*window)))
                return false;
            m_answered = true;
            const QPointer<QWidget> acting = window;
            const QPointer<QWidget> before = std::exchange(m_acting, acting);
            act(*window);
            m_acting = before;
            if constexpr (std::is_base_of_v<QMenu, D>) {
                if (acting && acting->isVisible())
                    acting->close();
            }
            return true;
        };
        arm();
    }
    // The menu a pending exec() or popup() opens.
    void answerMenu(std::function<void(QMenu &)> act) { answer<QMenu>(std::move(act)); }

    // Whether the last answer armed was given.
    bool answered() const { return m_answered; }
    // Drops an answer not given yet, whose dialog did not come, before what
    // it holds goes.
    void forget() { m_pending = nullptr; }

    // Runs f once after ms, unless these hands have gone by then.
    void later(int ms, std::function<void()> f) { QTimer::singleShot(ms, this, std::move(f)); }

private:
    template <class D>
    static QWidget *activeWindow()
    {
        if constexpr (std::is_base_of_v<QMenu, D>)
            return QApplication::activePopupWidget();
        else
            return QApplication::activeModalWidget();
    }
    void arm()
    {
        m_since.start();
        m_look.start();
    }
    void look()
    {
        if (m_pending) {
            // Taken out first: the answer runs nested event loops, where
            // this timer ticks again, and may arm the next answer.
            std::function<bool()> pending = std::move(m_pending);
            m_pending = nullptr;
            if (pending()) {
                m_since.start();
                return;
            }
            if (!m_pending)
                m_pending = std::move(pending);
        }
        if (m_since.elapsed() < m_giveUpMs)
            return;
        if (QWidget *popup = QApplication::activePopupWidget(); popup && popup != m_acting) {
            popup->close();
            return;
        }
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()); dialog && dialog != m_acting) {
            dialog->reject();
            return;
        }
        if (!m_acting) {
            m_pending = nullptr;
            m_look.stop();
        }
    }

    int m_giveUpMs;
    QTimer m_look;
    QElapsedTimer m_since;
    std::function<bool()> m_pending;
    QPointer<QWidget> m_acting;
    bool m_answered = false;
};
