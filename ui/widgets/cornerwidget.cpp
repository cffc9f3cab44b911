// The corner chooser's four buttons and the corner they store.

#include "ui/widgets/cornerwidget.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

CornerWidget::CornerWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CornerWidget"));
    resize(65, 62);
    setWindowTitle(QCoreApplication::translate("CornerWidget", "Corner"));
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setContentsMargins(0, 0, 0, 0);
    grpCorner = new QGroupBox(QCoreApplication::translate("CornerWidget", "Corner"), this);
    grpCorner->setObjectName(QStringLiteral("grpCorner"));
    outer->addWidget(grpCorner);
    auto *grid = new QGridLayout(grpCorner);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(4, 2, 2, 2);
    const struct
    {
        QRadioButton **button;
        const char *name;
        int row;
        int column;
    } buttons[] = {{&rb_UL, "rb_UL", 0, 0}, {&rb_UR, "rb_UR", 0, 1}, {&rb_BL, "rb_BL", 1, 0}, {&rb_BR, "rb_BR", 1, 1}};
    for (const auto &b : buttons) {
        auto *radio = new QRadioButton(grpCorner);
        radio->setObjectName(QLatin1String(b.name));
        // The left column's buttons sit against the right ones.
        if (b.column == 0)
            radio->setLayoutDirection(Qt::RightToLeft);
        grid->addWidget(radio, b.row, b.column);
        *b.button = radio;
    }
    rb_BL->setChecked(true);
    QMetaObject::connectSlotsByName(this);
}

CornerWidget::~CornerWidget() = default;

void CornerWidget::corner(int &column, int &row) const
{
    column = m_column;
    row = m_row;
}

void CornerWidget::setCorner(int column, int row)
{
    m_column = column;
    m_row = row;
    QRadioButton *match = nullptr;
    if (column == 0 && row == 0)
        match = rb_UL;
    else if (column == 2 && row == 0)
        match = rb_UR;
    else if (column == 0 && row == 2)
        match = rb_BL;
    else if (column == 2 && row == 2)
        match = rb_BR;
    if (match) {
        match->setChecked(true);
        return;
    }
    // The buttons are exclusive: none can be cleared while they are.
    for (QRadioButton *b : {rb_UL, rb_UR, rb_BL, rb_BR}) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

void CornerWidget::setTitle(const QString &title)
{
    grpCorner->setTitle(title);
}

void CornerWidget::on_rb_UR_clicked()
{
    m_column = 2;
    m_row = 0;
}

void CornerWidget::on_rb_UL_clicked()
{
    m_column = 0;
    m_row = 0;
}

void CornerWidget::on_rb_BR_clicked()
{
    m_column = 2;
    m_row = 2;
}

void CornerWidget::on_rb_BL_clicked()
{
    m_column = 0;
    m_row = 2;
}
