// The support-data viewer's form, its loading from the clipboard and the
// launch of an instance on the report's preferences.

#include "ui/help/helpdata.h"

#include "app/core/appversion.h"
#include "app/core/atomicfile.h"
#include "app/core/supportdatadecoder.h"
#include "ui/alerts/alertbox.h"
#include "ui/profiles/profiles.h"
#include "ui/widgets/qjsonmodel.h"

#include <QClipboard>
#include <QDebug>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpacerItem>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The least width, in pixels, that a load leaves the key column.
constexpr int kKeyColumnWidth = 200;

} // namespace

// Builds the form in code: the input field, the load button, the tree and a row of two buttons,
// all inside gbVertical. The widgets have parents and go with the dialog; the tree's model is
// deleted by hand.
HelpData::HelpData(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpData"));
    setWindowTitle(tr("Support Data Viewer"));
    resize(621, 849);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setVerticalSpacing(4);
    grid->setContentsMargins(3, 3, 3, 3);
    gbVertical = new QGroupBox(this);
    gbVertical->setObjectName(QStringLiteral("gbVertical"));
    gbVertical->setAlignment(Qt::AlignCenter);
    auto *vertical = new QVBoxLayout(gbVertical);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    vertical->setContentsMargins(2, 2, 2, 2);
    textInput = new QPlainTextEdit(gbVertical);
    textInput->setObjectName(QStringLiteral("textInput"));
    vertical->addWidget(textInput);
    horizontalGroupBox = new QGroupBox(gbVertical);
    horizontalGroupBox->setObjectName(QStringLiteral("horizontalGroupBox"));
    auto *loadRow = new QHBoxLayout(horizontalGroupBox);
    pbLoad = new QPushButton(tr("Load Support Data"), horizontalGroupBox);
    pbLoad->setObjectName(QStringLiteral("pbLoad"));
    loadRow->addWidget(pbLoad);
    vertical->addWidget(horizontalGroupBox);
    treeView = new QTreeView(gbVertical);
    treeView->setObjectName(QStringLiteral("treeView"));
    // A double click copies a cell here, so it must not open an editor.
    treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vertical->addWidget(treeView);
    auto *buttons = new QHBoxLayout;
    // Takes up the spare width, which keeps the two buttons together at the end of the row.
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pbLaunchWithPrefs = new QPushButton(tr("Launch Instance with Prefs"), gbVertical);
    pbLaunchWithPrefs->setObjectName(QStringLiteral("pbLaunchWithPrefs"));
    buttons->addWidget(pbLaunchWithPrefs);
    pbExportJson = new QPushButton(tr("Copy JSON to Clipboard"), gbVertical);
    pbExportJson->setObjectName(QStringLiteral("pbExportJson"));
    buttons->addWidget(pbExportJson);
    vertical->addLayout(buttons);
    grid->addWidget(gbVertical, 0, 0);

    // Connected by hand although the names follow the on_<name>_<signal> pattern. Adding
    // connectSlotsByName would connect those declared as slots a second time and run them twice
    // per click.
    connect(pbLoad, &QPushButton::clicked, this, &HelpData::on_pbLoad_clicked);
    connect(pbExportJson, &QPushButton::clicked, this, &HelpData::on_pbExportJson_clicked);
    connect(pbLaunchWithPrefs, &QPushButton::clicked, this, &HelpData::on_pbLaunchWithPrefs_clicked);
    connect(treeView, &QTreeView::doubleClicked, this, &HelpData::on_treeView_doubleClicked);
    // A shortcut of the whole dialog window, so the tree need not have the focus for its selected
    // row to be copied.
    auto *copy = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_C), this);
    connect(copy, &QShortcut::activated, this, &HelpData::onCopy);
}

// The child widgets are deleted only after this body has run, so treeView can still be used here.
HelpData::~HelpData()
{
    // The view lets go of the model before it goes.
    treeView->setModel(nullptr);
    delete m_model;
}

// Fills the viewer from the clipboard on the first show only. Hiding and showing the dialog again
// keeps what the user has in the input field.
void HelpData::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    ApplyFromClipboard();
}

// Decodes the input field into a new model and puts it in place of the old one. It also runs when
// ApplyFromClipboard clicks the button.
void HelpData::on_pbLoad_clicked()
{
    bool tooLarge = false;
    QJsonModel *model = loadSupportDataModel<QJsonModel>(textInput->toPlainText(), &tooLarge);
    // The view takes the new model before the old one is deleted; in the reverse order it would
    // hold a dead model in between.
    treeView->setModel(model);
    delete m_model;
    m_model = model;
    // Only ever widens: a column of 100 pixels becomes 200, one of 260 stays.
    if (treeView->columnWidth(0) < kKeyColumnWidth)
        treeView->setColumnWidth(0, kKeyColumnWidth);
    // Reported last, when the view and m_model already agree.
    if (tooLarge)
        refuseTooLarge();
}

void HelpData::refuseTooLarge()
{
    showAlertWarning(tr("Support Data Viewer"),
                     tr("This support data unpacks to more than %1 MB, far more than any report holds, so it is "
                        "not read.")
                         .arg(kMaxSupportDataBytes / (1024 * 1024)),
                     false, false, this);
}

// Decodes the input field afresh for exporting and launching. It does not use the tree's model, so
// neither needs a load first and edits made since the last load count. Oversized data is reported
// to the user, text that does not parse only to the log, and both give a null document.
QJsonDocument HelpData::supportDocument()
{
    QJsonParseError error;
    bool tooLarge = false;
    const QByteArray json = decodeSupportData(textInput->toPlainText(), &tooLarge);
    if (tooLarge) {
        refuseTooLarge();
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug().noquote() << error.errorString();
        return {};
    }
    return document;
}

void HelpData::on_pbExportJson_clicked()
{
    QGuiApplication::clipboard()->setText(QString::fromUtf8(supportDocument().toJson(QJsonDocument::Indented)));
}

// Writes the report's preferences into a new temporary folder and starts an instance on it. A null
// document from supportDocument becomes an empty object here, has no "prefs" and ends the method
// before any folder is made.
void HelpData::on_pbLaunchWithPrefs_clicked()
{
    const QJsonObject document = supportDocument().object();
    if (document.contains(QLatin1String("build"))) {
        const QString version = document.value(QLatin1String("build")).toObject().value(QLatin1String("version")).toString();
        // A different version only brings a warning, and the launch goes on. A "build" without a
        // version reads as an empty string and is normally a mismatch too.
        if (version != appVersionText())
            showAlertWarning(tr("Support Data Instance"),
                             tr("Support data is from v%1 which does not match the version of this install.\n"
                                "This may not work as intended!")
                                 .arg(version),
                             false, false, this);
    }
    if (!document.contains(QLatin1String("prefs")))
        return;
    // Kept after use: the new instance runs on it.
    QTemporaryDir folder;
    // Otherwise the destructor of this local object would delete the folder as soon as the method
    // returns.
    folder.setAutoRemove(false);
    if (!folder.isValid() || !QDir(folder.path()).exists())
        return;
    qDebug().noquote() << folder.path();
    // A "prefs" value that is not an object becomes an empty one. The file holds JSON despite its
    // ending.
    const QJsonDocument prefs(document.value(QLatin1String("prefs")).toObject());
    if (!writeFileAtomically(QDir(folder.path()).filePath(QStringLiteral("prefs.ini")),
                             prefs.toJson(QJsonDocument::Indented)))
        return;
    // Reached only once prefs.ini is written, so the instance does not start on a folder without
    // it.
    launchNewInstance(folder.path(), true, QString());
}

// Copies the current row as "key: value", whichever of its cells is current: a row with "major"
// and "2" gives "major: 2".
void HelpData::onCopy()
{
    const QModelIndex current = treeView->currentIndex();
    // The view can have a current index with nothing selected, and no selection model before a
    // model is set, so each is checked.
    if (!m_model || !treeView->selectionModel() || !treeView->selectionModel()->hasSelection() || !current.isValid())
        return;
    const QString key = current.siblingAtColumn(0).data().toString();
    const QString value = current.siblingAtColumn(1).data().toString();
    const QString text = key + QStringLiteral(": ") + value;
    QGuiApplication::clipboard()->setText(text);
    qDebug().noquote() << text;
}

// Copies the text of the clicked cell alone, without the key that onCopy puts in front.
void HelpData::on_treeView_doubleClicked(const QModelIndex &index)
{
    const QString text = index.data().toString();
    QGuiApplication::clipboard()->setText(text);
    qDebug().noquote() << text;
}

void HelpData::ApplyFromClipboard()
{
    const QString text = QGuiApplication::clipboard()->text();
    // An empty clipboard, or one without text, leaves the input field and the tree as they are.
    if (text.isEmpty())
        return;
    textInput->setPlainText(text.trimmed());
    // Runs on_pbLoad_clicked before returning, so the tree is filled the same way as by the user's
    // own click.
    pbLoad->click();
}
