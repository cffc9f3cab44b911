// The text edit dialog: live layout while typing, the full layout after the
// pause and at close, and the Tab key kept out of the editor.

#include "ui/text/edittextdialog.h"

#include "app/core/laserevent.h"
#include "model/shapes/textshape.h"
#include "ui/text/qtextoptions.h"
#include "ui/text/vttextedit.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

EditTextDialog::EditTextDialog(QWidget *parent) : QDialog(parent), m_savedFastLayout(textQuickPreview)
{
    setObjectName(QStringLiteral("EditTextDialog"));
    setWindowTitle(tr("Edit Text Shape"));
    setWindowFlag(Qt::Window);
    resize(762, 320);
    auto *layout = new QVBoxLayout(this);
    groupBox_2 = new QGroupBox(this);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    auto *row = new QHBoxLayout(groupBox_2);
    textEdit = new VTTextEdit(groupBox_2);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    QFont font = textEdit->font();
    font.setPointSize(12);
    textEdit->setFont(font);
    row->addWidget(textEdit, 1);
    txtOptions = new QTextOptions(groupBox_2);
    txtOptions->setObjectName(QStringLiteral("txtOptions"));
    txtOptions->setFrameShape(QFrame::StyledPanel);
    // The dialog's own step on OK holds every change: no variable text here.
    txtOptions->setVariableTextHidden(true);
    row->addWidget(txtOptions);
    layout->addWidget(groupBox_2);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);

    renderTimer = new QTimer(this);
    renderTimer->setObjectName(QStringLiteral("renderTimer"));
    renderTimer->setSingleShot(true);
    connect(renderTimer, &QTimer::timeout, this, &EditTextDialog::on_render_timer);
    // The shape gets its last text and full layout before the dialog
    // closes: the window's close handling, run as it closes, takes the
    // shape as it is then into the undo step.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &EditTextDialog::on_buttonBox_accepted);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &EditTextDialog::on_buttonBox_rejected);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(textEdit, &QTextEdit::textChanged, this, &EditTextDialog::on_textEdit_textChanged);
    textEdit->installEventFilter(this);
}

EditTextDialog::~EditTextDialog()
{
    textQuickPreview = m_savedFastLayout;
}

void EditTextDialog::setTextShape(TextShape *shape)
{
    m_textShape = shape;
    m_shapeBackup = shape ? shape->clone() : nullptr;
    m_openingText = shape ? shape->text : QString();
    {
        // Loading the text is not typing.
        const QSignalBlocker blocker(textEdit);
        textEdit->setPlainText(m_openingText);
    }
    txtOptions->updateUnits();
    txtOptions->setEnabled(true);
    // Not recorded by the bar: the window records the dialog's whole edit
    // on OK, and Cancel puts the backup back.
    txtOptions->setTextShape(shape, false);
    txtOptions->updateControls();
}

void EditTextDialog::releaseShape()
{
    m_textShape = nullptr;
    renderTimer->stop();
    txtOptions->setTextShape(nullptr, false);
}

void EditTextDialog::setText(const QString &text)
{
    if (m_textShape)
        m_textShape->setText(text);
}

void EditTextDialog::finishFastLayout()
{
    renderTimer->stop();
    textQuickPreview = false;
}

void EditTextDialog::on_textEdit_textChanged()
{
    textQuickPreview = true;
    setText(textEdit->toPlainText());
    LaserEvent::send(TextOrLayerEdited);
    LaserEvent::send(RepaintCanvas);
    renderTimer->start(kRenderDelayMs);
}

void EditTextDialog::on_render_timer()
{
    renderTimer->stop();
    textQuickPreview = false;
    setText(textEdit->toPlainText());
    LaserEvent::send(TextOrLayerEdited);
    LaserEvent::send(RepaintCanvas);
}

void EditTextDialog::on_buttonBox_accepted()
{
    // A pending quick layout would leave the letters unwelded.
    finishFastLayout();
    const QString typed = textEdit->toPlainText();
    setText(typed.isEmpty() ? m_openingText : typed);
    LaserEvent::send(TextOrLayerEdited);
    LaserEvent::send(ShapesAddedOrRemoved);
    LaserEvent::send(RepaintCanvas);
}

void EditTextDialog::on_buttonBox_rejected()
{
    // The window restores the shape from the backup; its layout must not
    // stay in the quick mode either.
    finishFastLayout();
    LaserEvent::send(TextOrLayerEdited);
    LaserEvent::send(RepaintCanvas);
}

void EditTextDialog::reject()
{
    finishFastLayout();
    QDialog::reject();
}

bool EditTextDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Tab neither inserts a tab nor moves the focus.
    if (watched == textEdit && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab)
        return true;
    return QDialog::eventFilter(watched, event);
}
