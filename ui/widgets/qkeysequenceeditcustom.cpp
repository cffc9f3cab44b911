// The themed key-sequence field.

#include "ui/widgets/qkeysequenceeditcustom.h"

#include "app/core/appstate.h"
#include "ui/theme/stylesheets.h"

#include <QLineEdit>

namespace {

// Depth first: a child's descendants before the child itself.
QLineEdit *findInnerLineEdit(const QObject *parent)
{
    for (QObject *child : parent->children()) {
        if (QLineEdit *found = findInnerLineEdit(child))
            return found;
        if (child->isWidgetType() && child->objectName() == QLatin1String("qt_keysequenceedit_lineedit"))
            return qobject_cast<QLineEdit *>(child);
    }
    return nullptr;
}

} // namespace

QKeySequenceEditCustom::QKeySequenceEditCustom(QWidget *parent) : QKeySequenceEdit(parent)
{
    m_lineEdit = findInnerLineEdit(this);
    if (m_lineEdit)
        m_lineEdit->setAutoFillBackground(true);
    setAutoFillBackground(true);
    applySheet(QStringLiteral("KeySeqEditInactive"));
}

// Both focus handlers only restyle: the base's own focus handling is left
// out on purpose.
void QKeySequenceEditCustom::focusInEvent(QFocusEvent *)
{
    applySheet(QStringLiteral("KeySeqEditActive"));
}

void QKeySequenceEditCustom::focusOutEvent(QFocusEvent *)
{
    applySheet(QStringLiteral("KeySeqEditInactive"));
}

void QKeySequenceEditCustom::applySheet(const QString &name)
{
    StyleSheets *sheets = appState().styleSheets;
    const QString sheet = sheets ? sheets->get(name) : QString();
    setStyleSheet(sheet);
    if (m_lineEdit) {
        m_lineEdit->setStyleSheet(sheet);
        m_lineEdit->update();
    }
}
