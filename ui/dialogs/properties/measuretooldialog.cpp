// The measure dialog stand-in: the last call's values in one line.

#include "ui/dialogs/properties/measuretooldialog.h"

#include "model/shapes/shape.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

MeasureToolDialog::MeasureToolDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MeasureToolDialog"));
    setWindowTitle(tr("Measurement"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    m_readout = new QLabel(this);
    m_readout->setObjectName(QStringLiteral("lblReadout"));
    layout->addWidget(m_readout);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void MeasureToolDialog::setPoints(const Point2 &a, const Point2 &b)
{
    pointA = a;
    pointB = b;
    shape = nullptr;
    mode = PointsMode;
    updateReadout();
}

void MeasureToolDialog::setSegment(Shape *s, int index)
{
    shape = s;
    segment = index;
    mode = SegmentMode;
    updateReadout();
}

void MeasureToolDialog::setShape(Shape *s)
{
    shape = s;
    mode = s ? ShapeMode : None;
    updateReadout();
}

QString MeasureToolDialog::readoutText() const
{
    return m_readout->text();
}

void MeasureToolDialog::updateReadout()
{
    ++refreshCount;
    const QLocale locale;
    auto number = [&](float v) { return locale.toString(double(v), 'f', 2); };
    switch (mode) {
    case PointsMode: {
        const Point2 d = pointB - pointA;
        m_readout->setText(tr("From %1x, %2y to %3x, %4y: %5 mm")
                               .arg(number(pointA.x), number(pointA.y), number(pointB.x), number(pointB.y),
                                    number(d.length())));
        break;
    }
    case SegmentMode:
        m_readout->setText(tr("%1, segment %2").arg(shapeTypeName(shape)).arg(segment));
        break;
    case ShapeMode:
        m_readout->setText(shapeTypeName(shape));
        break;
    default:
        m_readout->clear();
        break;
    }
}
