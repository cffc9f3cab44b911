// The least helper dialogs.

#include "ui/dialogs/helperdialogs.h"

// The object name repeats the class name, so a style sheet or findChild can tell these three
// otherwise alike dialogs apart; the title is translated, the name is not.
AlignToolsHelper::AlignToolsHelper(QWidget *parent) : LeastDialog(parent, tr("Alignment Tools"))
{
    setObjectName(QStringLiteral("AlignToolsHelper"));
}

BooleanHelper::BooleanHelper(QWidget *parent) : LeastDialog(parent, tr("Boolean Tools"))
{
    setObjectName(QStringLiteral("BooleanHelper"));
}

CloseShapesWidget::CloseShapesWidget(QWidget *parent) : LeastDialog(parent, tr("Close Shapes"))
{
    setObjectName(QStringLiteral("CloseShapesWidget"));
}
