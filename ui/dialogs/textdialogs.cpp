// The least text edit dialog.

#include "ui/dialogs/textdialogs.h"

#include "model/shapes/textshape.h"
#include "ui/dialogs/properties/qtextoptions.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QTextEdit>
#include <QVBoxLayout>

EditTextDialog::EditTextDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EditTextDialog"));
    setWindowTitle(tr("Edit Text Shape"));
    setWindowFlag(Qt::Window);
    resize(762, 320);
    auto *layout = new QVBoxLayout(this);
    textEdit = new QTextEdit(this);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setAcceptRichText(false);
    // Lets this dialog's eventFilter see key presses before the editor does; without it the Tab
    // handling there would not run.
    textEdit->installEventFilter(this);
    layout->addWidget(textEdit);
    txtOptions = new QTextOptions(this);
    txtOptions->setObjectName(QStringLiteral("txtOptions"));
    txtOptions->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(txtOptions);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    // Closed first, then the named slot runs, as the form connects them.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttonBox);
    // Slots are matched to children by object name, so this must follow the creation and naming of
    // buttonBox for on_buttonBox_accepted to be connected.
    QMetaObject::connectSlotsByName(this);
}

EditTextDialog::~EditTextDialog() = default;

// Takes a null shape too: the backup becomes null, the editor is emptied and a later OK writes
// nothing.
void EditTextDialog::setTextShape(TextShape *shape)
{
    m_shape = shape;
    m_backup = shape ? shape->clone() : nullptr;
    m_openingText = shape ? shape->text : QString();
    textEdit->setPlainText(m_openingText);
    txtOptions->refreshUnits();
    txtOptions->setEnabled(true);
    txtOptions->setTextShape(shape, true);
    txtOptions->updateControls();
}

void EditTextDialog::on_buttonBox_accepted()
{
    if (!m_shape)
        return;
    const QString typed = textEdit->toPlainText();
    // An emptied editor does not blank the shape. If it opened with "ABC" and the user deletes it
    // all, OK sets "ABC" again.
    m_shape->setText(typed.isEmpty() ? m_openingText : typed);
}

bool EditTextDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Tab neither inserts a tab nor moves the focus.
    if (watched == textEdit && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab)
        return true;
    // Other events, including other keys in the editor, go on to the base class and get their
    // usual handling.
    return QDialog::eventFilter(watched, event);
}
