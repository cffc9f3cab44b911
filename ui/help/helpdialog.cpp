#include "ui/help/helpdialog.h"

#include "app/core/appversion.h"
#include "ui/formobject.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {

QString tx(const char *text)
{
    return QCoreApplication::translate("HelpDialog", text);
}

QWidget *page(QTabWidget *tabs, const char *name, const char *browserName, QTextBrowser *&browser,
              const char *title)
{
    QWidget *tab = namedWidget<QWidget>(tabs, name);
    auto *layout = new QVBoxLayout(tab);
    browser = namedWidget<QTextBrowser>(tab, browserName);
    layout->addWidget(browser);
    tabs->addTab(tab, tx(title));
    return tab;
}

const char *const kHotkeysText =
    "<h3>Hotkeys and Gestures:</h3>"
    "<p><b>Selecting:</b> click a shape to select it, or drag a box around shapes to select them. Shift adds "
    "to the selection, Ctrl toggles shapes in and out of it, and Shift and Ctrl together remove them.</p>"
    "<p><b>Dragging:</b> drag a selection to move it; hold Ctrl while dragging to switch object snapping for "
    "that drag. Drag a handle to scale, or the rotation handles to rotate.</p>"
    "<p><b>Zoom and view:</b> the mouse wheel zooms about the cursor; drag with the middle button, or hold "
    "Space and drag, to move the view.</p>"
    "<p><b>Keyboard:</b> Esc clears the selection or leaves the current tool; Ctrl+Z undoes and Ctrl+Shift+Z "
    "redoes; Delete removes the selection; + and - (or Ctrl+= and Ctrl+-) zoom in and out; the arrow keys "
    "move the selection by the normal move increment, with Shift or with Ctrl by their own increments and "
    "with both by a tenth of the Ctrl increment (Edit &gt; Settings sets all three); Alt and an arrow key "
    "align the selection left, right, top or bottom; Ctrl+Shift+H and Ctrl+Shift+V mirror it horizontally "
    "and vertically.</p>"
    "<p><b>Single keys in the edit window:</b> with shapes selected, L, R, T and B align them left, right, "
    "top and bottom, C and E centre them vertically and horizontally, P moves them to the page centre, and "
    "H and V mirror them.</p>"
    "<p><b>Modifier keys:</b> hold Shift while importing to keep the drawing at its own position in place of "
    "the cursor's; hold Ctrl when clicking the offset tool to repeat the last offset without the dialog.</p>";

const char *const kNotesText =
    "<h3>General Usage Notes</h3>"
    "<p><b>First steps:</b> add your machine in the Devices window, choose its connection and check the work "
    "area and origin before the first job. Frame the job before you start it and never leave a running laser "
    "unattended.</p>"
    "<p><b>Reconnecting:</b> when the machine was switched off or unplugged, open the Devices window or choose "
    "the device again in the Laser window to connect once more.</p>"
    "<p><b>Tool tips:</b> rest the mouse over a control to see what it does.</p>"
    "<p><b>Hot keys:</b> the menus show the keyboard shortcut beside each command.</p>"
    "<p><b>Tool bars and windows:</b> the tool bars and docked windows can be moved, stacked and closed; the "
    "Window menu brings them back and resets the layout.</p>";

} // namespace

namespace Ui {

void HelpDialog::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("HelpDialog"));
    dialog->resize(545, 674);
    dialog->setWindowTitle(tx("Help and Notes"));
    auto *layout = new QVBoxLayout(dialog);
    tabWidget = namedWidget<QTabWidget>(dialog, "tabWidget");
    tb_Hotkeys = page(tabWidget, "tb_Hotkeys", "textBrowser_1", textBrowser_1, "Hotkeys");
    tb_Notes = page(tabWidget, "tb_Notes", "textBrowser_2", textBrowser_2, "Usage");
    tb_About = page(tabWidget, "tb_About", "textBrowser_3", textBrowser_3, "About");
    textBrowser_1->setHtml(tx(kHotkeysText));
    textBrowser_2->setHtml(tx(kNotesText));
    layout->addWidget(tabWidget);
    buttonBox = namedWidget<QDialogButtonBox>(dialog, "buttonBox");
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok);
    layout->addWidget(buttonBox);
    tabWidget->setCurrentIndex(::HelpDialog::kNotesTab);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

} // namespace Ui

HelpDialog::HelpDialog(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::HelpDialog>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->textBrowser_3->setHtml(aboutPage());
}

HelpDialog::~HelpDialog() = default;

void HelpDialog::showAboutTab()
{
    ui->tabWidget->setCurrentIndex(kAboutTab);
}

void HelpDialog::showNotesTab()
{
    ui->tabWidget->setCurrentIndex(kNotesTab);
}

int HelpDialog::currentTab() const
{
    return ui->tabWidget->currentIndex();
}

QString HelpDialog::aboutPage()
{
    const QDateTime built = QDateTime::fromSecsSinceEpoch(appBuildTime(), QTimeZone::utc());
    return QStringLiteral("<html><head/><body><p><span>") + programTitle().toHtmlEscaped() +
           QStringLiteral("<br><br>") + tr("<b>Built on: </b>") +
           built.toString(QStringLiteral("yyyy-MM-dd @ hh:mm:ss")) + QStringLiteral(" UTC<br><br>") +
           QStringLiteral("</span></p></body></html>");
}
