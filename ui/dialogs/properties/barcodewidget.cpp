// The barcode dialog stand-in: loading, the content line, the restore on
// close and the last-used settings.

#include "ui/dialogs/properties/barcodewidget.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

BarCodeWidget::BarCodeWidget(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BarCodeWidget"));
    setWindowTitle(tr("Bar Code Properties"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    teLine = new QLineEdit(this);
    teLine->setObjectName(QStringLiteral("teLine"));
    layout->addWidget(teLine);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(teLine, &QLineEdit::textChanged, this, &BarCodeWidget::contentEdited);
}

void BarCodeWidget::loadShape(BarCodeShape *shape)
{
    m_shape = shape;
    if (!shape)
        return;
    m_loadedContent = content = shape->content;
    m_loadedVariableMode = variableMode = shape->variableMode;
    m_loadedVariableOffset = variableOffset = shape->variableOffset;
    m_loadedSettings = settings = shape->settings();
    m_loading = true;
    teLine->setText(QString::fromUtf8(content));
    m_loading = false;
}

void BarCodeWidget::contentEdited(const QString &text)
{
    if (m_loading || !m_shape)
        return;
    content = text.toUtf8();
    m_shape->content = content;
    m_shape->invalidate();
}

void BarCodeWidget::done(int result)
{
    if (m_shape) {
        m_shape->content = m_loadedContent;
        m_shape->invalidate();
        m_shape->setVariableTextMode(m_loadedVariableMode);
        m_shape->invalidate();
        m_shape->variableOffset = m_loadedVariableOffset;
        m_shape->invalidate();
        m_shape->setSettings(m_loadedSettings);
        m_shape->invalidate();
    }
    if (result == QDialog::Accepted) {
        if (AppPrefs *prefs = appState().prefs) {
            prefs->lastBarCodeEvalType = variableMode;
            prefs->lastBarCodeVarOffset = variableOffset;
            prefs->lastBarCode = settings;
        }
    }
    QDialog::done(result);
}

bool BarCodeWidget::isModified() const
{
    return content != m_loadedContent || variableMode != m_loadedVariableMode
           || variableOffset != m_loadedVariableOffset || !(settings == m_loadedSettings);
}
