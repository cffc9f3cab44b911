// The chooser's nine buttons in their grid, and the choice they make.

#include "ui/widgets/originwidget.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMetaType>
#include <QRadioButton>

namespace {

// Builds a three by three grid of radio buttons and keeps the chosen point as a column and a row.
// Two paths change it: a click runs the button's slot, which goes through choose and emits
// originChanged, while setOrigin stores the values and checks the button silently. The slots are
// found by name, so the buttons' object names must be set before connectSlotsByName runs.
void registerAlignTypes()
{
    static const bool once = [] {
        qRegisterMetaType<ALIGN_H>("ALIGN_H");
        qRegisterMetaType<ALIGN_V>("ALIGN_V");
        return true;
    }();
    (void)once;
}

} // namespace

OriginWidget::OriginWidget(QWidget *parent) : QFrame(parent)
{
    registerAlignTypes();
    setObjectName(QStringLiteral("OriginWidget"));
    resize(53, 56);
    setWindowTitle(QCoreApplication::translate("OriginWidget", "Frame"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    auto *outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setContentsMargins(2, 0, 2, 0);
    grpOrigin = new QGroupBox(QCoreApplication::translate("OriginWidget", "Origin"), this);
    grpOrigin->setObjectName(QStringLiteral("grpOrigin"));
    outer->addWidget(grpOrigin);
    auto *grid = new QGridLayout(grpOrigin);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);

    // Rows run from upper to lower and columns from left to right in both tables, so [0][2] is
    // rb_UR, in grid row 0 and column 2.
    QRadioButton **buttons[3][3] = {{&rb_UL, &rb_UM, &rb_UR}, {&rb_ML, &rb_MM, &rb_MR}, {&rb_BL, &rb_BM, &rb_BR}};
    const char *names[3][3] = {{"rb_UL", "rb_UM", "rb_UR"}, {"rb_ML", "rb_MM", "rb_MR"}, {"rb_BL", "rb_BM", "rb_BR"}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            auto *b = new QRadioButton(grpOrigin);
            b->setObjectName(QLatin1String(names[row][column]));
            grid->addWidget(b, row, column);
            *buttons[row][column] = b;
        }
    }
    // Matches the initial m_horizontal 0 and m_vertical 2.
    rb_BL->setChecked(true);
    QMetaObject::connectSlotsByName(this);
}

OriginWidget::~OriginWidget() = default;

void OriginWidget::setCompact()
{
    m_compact = true;
    grpOrigin->setTitle(QString());
    setFrameShape(QFrame::NoFrame);
}

void OriginWidget::retranslate()
{
    setWindowTitle(QCoreApplication::translate("OriginWidget", "Frame"));
    grpOrigin->setTitle(QCoreApplication::translate("OriginWidget", "Origin"));
    // The title was just set again, so a compact chooser has to clear it once more.
    if (m_compact)
        setCompact();
}

QRadioButton *OriginWidget::button(int horizontal, int vertical) const
{
    if (horizontal < 0 || horizontal > 2 || vertical < 0 || vertical > 2)
        return nullptr;
    QRadioButton *const rows[3][3] = {{rb_UL, rb_UM, rb_UR}, {rb_ML, rb_MM, rb_MR}, {rb_BL, rb_BM, rb_BR}};
    // Row first: button(2, 0) gives rows[0][2], rb_UR.
    return rows[vertical][horizontal];
}

void OriginWidget::setOrigin(int horizontal, int vertical)
{
    m_horizontal = horizontal;
    m_vertical = vertical;
    if (QRadioButton *b = button(horizontal, vertical)) {
        // setChecked emits toggled but not clicked, so no slot here runs.
        b->setChecked(true);
        return;
    }
    // The buttons are exclusive: none can be cleared while they are.
    for (QRadioButton *b : grpOrigin->findChildren<QRadioButton *>()) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        // Exclusive again, or a later choice would leave the earlier button checked.
        b->setAutoExclusive(true);
    }
}

void OriginWidget::origin(int &horizontal, int &vertical) const
{
    horizontal = m_horizontal;
    vertical = m_vertical;
}

void OriginWidget::choose(int horizontal, int vertical)
{
    // Stored before the signal, so that a receiver calling origin() gets the new point.
    m_horizontal = horizontal;
    m_vertical = vertical;
    emit originChanged(horizontal, vertical);
}

// Column first, then row: the upper right button gives 2, 0.
void OriginWidget::on_rb_UR_clicked() { choose(2, 0); }
void OriginWidget::on_rb_UM_clicked() { choose(1, 0); }
void OriginWidget::on_rb_UL_clicked() { choose(0, 0); }
void OriginWidget::on_rb_MR_clicked() { choose(2, 1); }
void OriginWidget::on_rb_MM_clicked() { choose(1, 1); }
void OriginWidget::on_rb_ML_clicked() { choose(0, 1); }
void OriginWidget::on_rb_BR_clicked() { choose(2, 2); }
void OriginWidget::on_rb_BM_clicked() { choose(1, 2); }
void OriginWidget::on_rb_BL_clicked() { choose(0, 2); }
