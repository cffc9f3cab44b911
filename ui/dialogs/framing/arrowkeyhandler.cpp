// Arrow-key presses, auto-repeats included, go straight to the target's
// keyPressEvent with their modifiers; releases and other keys pass.

#include "ui/dialogs/framing/arrowkeyhandler.h"

#include <QKeyEvent>
#include <QWidget>

namespace {

// keyPressEvent is protected; a pointer to it taken through a derived class
// calls the target's own override.
struct KeyPressAccess : QWidget
{
    using QWidget::keyPressEvent;
};

bool isArrowKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

} // namespace

ArrowKeyHandler::ArrowKeyHandler(QObject *parent) : QObject(parent) {}

bool ArrowKeyHandler::eventFilter(QObject *watched, QEvent *event)
{
    if (target && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isArrowKey(key->key())) {
            void (QWidget::*press)(QKeyEvent *) = &KeyPressAccess::keyPressEvent;
            (target->*press)(key);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
