// The editor stand-in's list of layers and its modal run, which an installed
// runner takes over for tests and scripted runs.

#include "ui/cutsettingedit.h"

#include "app/core/appstate.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
// A function-local static is constructed on first use, so a runner can be installed at any time.
// Until then it is empty and tests false.
CutSettingEdit::Runner &runner()
{
    static CutSettingEdit::Runner r;
    return r;
}
} // namespace

CutSettingEdit::CutSettingEdit(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Cut Settings Editor"));
    auto *layout = new QVBoxLayout(this);
    m_layerList = new QListWidget(this);
    layout->addWidget(m_layerList);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

CutSettingEdit::~CutSettingEdit() = default;

CutSettingEditGalvo::CutSettingEditGalvo(QWidget *parent) : CutSettingEdit(parent) {}

void CutSettingEdit::setup(const QList<CutSetting *> &layers, int start, Protocol *proto)
{
    // Both lists are cleared together, so a repeated setup() keeps row n and editedLayers[n] on
    // the same layer.
    editedLayers.clear();
    m_layerList->clear();
    const QList<QIcon> &swatches = appState().paletteIconsAlt;
    for (CutSetting *layer : layers) {
        // Stored by value: changes to the editing result do not reach the caller's layer objects.
        editedLayers.append(*layer);
        auto *item = new QListWidgetItem(layer->name, m_layerList);
        const int index = layer->paletteIndex();
        // A palette index without a swatch leaves the row without an icon.
        if (index >= 0 && index < swatches.size())
            item->setIcon(swatches.at(index));
    }
    startIndex = start;
    protocol = proto;
    // An out-of-range start is still kept in startIndex but selects no row.
    if (start >= 0 && start < m_layerList->count())
        m_layerList->setCurrentRow(start);
}

void CutSettingEdit::setRunner(Runner r)
{
    // Passing an empty runner brings the modal loop back.
    runner() = std::move(r);
}

int CutSettingEdit::exec()
{
    // A runner works on the dialog without showing it, and QDialog's own result() is not set on
    // that path; accepted and the return value are set on both.
    if (runner())
        accepted = runner()(*this);
    else
        accepted = QDialog::exec() == QDialog::Accepted;
    return accepted ? QDialog::Accepted : QDialog::Rejected;
}
