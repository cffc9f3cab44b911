// The status line's two labels and the icon of each level.

#include "ui/widgets/statuswidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

StatusWidget::StatusWidget(QWidget *parent) : QWidget(parent)
{
    m_icon = new QLabel(this);
    m_text = new QLabel(this);
    m_text->setStyleSheet(QStringLiteral("font-weight: bold; padding: 2px;"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    outer->addLayout(row);
    outer->setAlignment(row, Qt::AlignHCenter);
}

void StatusWidget::setStatus(const QString &text, int level)
{
    static const char *const icons[] = {
        ":/res/icons/icoAlertInformation64.png", ":/res/icons/icoAlertQuestion64.png",
        ":/res/icons/icoAlertWarning64.png", ":/res/icons/icoAlertCritical64.png",
        ":/res/icons/icoAlertTick64.png"};
    if (level >= 0 && level < int(std::size(icons))) {
        const QPixmap icon(QString::fromLatin1(icons[level]));
        m_icon->setPixmap(icon.scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    m_text->setText(text);
}
