#pragma once

// The main window's form built on a plain window, and what its tests read
// off it: which resource file an icon was made from (every image of the
// program's icon folders is told apart by its pixels), and a text dump of
// the form's menus, tool bars, docks and actions.

#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QMap>
#include <QString>

#include <memory>

namespace Ui {
class MainWindow;
}

// The file names (relative to ":/res/icons/", or full for the other
// folders) of every image, by their pixels.
class IconFiles
{
public:
    IconFiles();
    // The image files of the icon's state, "" for none, "?" for an image of
    // no file.
    QString fileOf(const QIcon &icon, QIcon::State state) const;
    // "off: a.png on: b.png" style, empty for an empty icon.
    QString describe(const QIcon &icon) const;
    // Names shared by two images with the same pixels.
    QStringList clashes;

private:
    QMap<QByteArray, QString> m_byPixels;
};

QByteArray pixelKey(const QImage &image);

// The form on a window of its own, with no main-window services.
struct BuiltForm
{
    BuiltForm();
    ~BuiltForm();
    QMainWindow window;
    std::unique_ptr<Ui::MainWindow> ui;
};

// The dump. It shows the window after the menus, so that the tool bars
// take their rows.
QString dumpForm(QMainWindow &window, const IconFiles &icons);

// The indicator rectangle of a check box as its style lays it out.
QRect checkBoxIndicator(class QCheckBox *box);
