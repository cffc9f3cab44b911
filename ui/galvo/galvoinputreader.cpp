// The stack of the galvo input readers.

#include "ui/galvo/galvoinputreader.h"

#include <QList>

namespace {

// Keeps the live readers in order of construction, the last being current. A reader destroyed out
// of turn is removed from the middle without changing which one is current.
QList<const GalvoInputReader *> &readers()
{
    static QList<const GalvoInputReader *> list;
    return list;
}

} // namespace

GalvoInputReader::GalvoInputReader()
{
    readers().append(this);
}

GalvoInputReader::~GalvoInputReader()
{
    readers().removeOne(this);
}

bool GalvoInputReader::current() const
{
    return !readers().isEmpty() && readers().last() == this;
}

bool GalvoInputReader::windowReads()
{
    return readers().isEmpty();
}
