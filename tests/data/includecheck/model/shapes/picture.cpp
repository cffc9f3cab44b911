#include <QImage>

// QImage::fromData named in a comment, "QImageReader" in a text, a picture
// compiled into the program and the reader's own limit pass; the four
// decodes below do not.
QImage loadPicture(const QString &path, const QByteArray &bytes)
{
    QImageReader::setAllocationLimit(0);
    const char *why = "QImageReader reader(&buffer)";
    const QImage logo(":/res/icons/logo.png");
    QImage picture;
    picture.loadFromData(bytes);
    const QImage copy = QImage::fromData(bytes);
    const QPixmap file(path);
    QImageReader reader(path);
    return why && logo.isNull() ? copy : file.toImage();
}
