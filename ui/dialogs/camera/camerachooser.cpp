// The camera chooser's table of models.

#include "ui/dialogs/camera/camerachooser.h"

#include "app/core/statictables.h"
#include "model/document/laserdevice.h"
#include "ui/help/desktopurl.h"

#include "ui_camerachooser.h"

#include <QShowEvent>
#include <QUrl>

// Finds the smallest picture of the camera's shape that covers the whole work area. With an aspect
// of 1.5, an area of 600 x 300 mm (ratio 2) gives 600 x 400, while 300 x 300 (ratio 1) gives 450 x
// 300. The height follows from the width: 600 mm seen at a fieldWidthPerHeight of 1.25 needs 480
// mm.
CameraView cameraViewOf(double workWidth, double workHeight, const CameraProduct &product)
{
    const double r = product.aspect;
    CameraView view;
    // A work area wider than the camera's picture fills the picture's width.
    if (workWidth / workHeight > r) {
        view.seenWidth = workWidth;
        view.seenHeight = workWidth / r;
    } else {
        view.seenWidth = workHeight * r;
        view.seenHeight = workHeight;
    }
    view.mountingHeight = view.seenWidth / product.fieldWidthPerHeight;
    return view;
}

CameraChooser::CameraChooser(QWidget *parent, LaserDevice *device)
    : QDialog(parent), m_ui(std::make_unique<Ui::CameraChooser>()), m_device(device)
{
    // Also connects the on_... slots by their names, so renaming a slot or its widget breaks the
    // link without a compile error.
    m_ui->setupUi(this);
    updateTable();
}

CameraChooser::~CameraChooser() = default;

void CameraChooser::showEvent(QShowEvent *ev)
{
    // Copying at the first show leaves time for setDevice() after construction, and later shows
    // keep what the user typed. Fractions of a millimetre are dropped. Changed values refresh the
    // table through the valueChanged slots.
    if (!m_shown) {
        m_shown = true;
        if (m_device) {
            m_ui->sbWidth->setValue(int(m_device->width));
            m_ui->sbHeight->setValue(int(m_device->height));
        }
    }
    QDialog::showEvent(ev);
}

void CameraChooser::on_sbWidth_valueChanged(int)
{
    updateTable();
}

void CameraChooser::on_sbHeight_valueChanged(int)
{
    updateTable();
}

void CameraChooser::updateTable()
{
    const double w = m_ui->sbWidth->value();
    const double h = m_ui->sbHeight->value();
    const double aspect = w / h;
    m_ui->lblPageSize->setText(tr("(%1\" x %2\") - Aspect ratio: %3")
                                   .arg(w / 25.4, 0, 'f', 1)
                                   .arg(h / 25.4, 0, 'f', 1)
                                   .arg(aspect, 0, 'f', 3));

    QTreeWidget *table = m_ui->twTable;
    // The rows are rebuilt in the order of cameraProducts(), which the double-click handler relies
    // on to find the product by row number.
    table->clear();
    for (const CameraProduct &product : cameraProducts()) {
        const CameraView view = cameraViewOf(w, h, product);
        auto *row = new QTreeWidgetItem(table);
        row->setText(0, QString::fromUtf8(product.name));
        row->setText(1, QStringLiteral("%1").arg(double(product.aspect), 0, 'f', 3));
        row->setText(2, tr("%1 mm x %2 mm").arg(view.seenWidth, 0, 'f', 0).arg(view.seenHeight, 0, 'f', 0));
        row->setText(3, tr("%1 mm / %2\"")
                            .arg(view.mountingHeight, 0, 'f', 0)
                            .arg(view.mountingHeight / 25.4, 0, 'f', 2));
    }
    // The fourth column is left out and keeps its width.
    for (int column = 0; column < 3; ++column) {
        table->resizeColumnToContents(column);
        table->setColumnWidth(column, table->columnWidth(column) + 15);
    }
}

void CameraChooser::on_twTable_itemDoubleClicked(QTreeWidgetItem *item, int)
{
    const int index = m_ui->twTable->indexOfTopLevelItem(item);
    const auto products = cameraProducts();
    // Only the first ten rows can open a page. An item that is not at the top level has index -1,
    // which must be caught before the cast to size_t.
    if (index < 0 || index > 9 || size_t(index) >= products.size())
        return;
    const QString page = QString::fromUtf8(products[size_t(index)].pageUrl);
    if (!page.isEmpty())
        openDesktopUrl(QUrl(page));
}
