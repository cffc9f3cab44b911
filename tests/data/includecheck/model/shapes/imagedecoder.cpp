#include <QImageReader>

// The one home of the picture decoder: passed.
QImage decodeWhole(QIODevice *device)
{
    QImageReader reader(device);
    return reader.read();
}
