// The command channel's datagram form.

#include "ui/mainwindow/services/commanddatagram.h"

#include <QDir>
#include <QStringDecoder>

#include <climits>

namespace {

struct Word
{
    const char *text;
    bool prefix;
    CommandDatagram::Command command;
};

// The order the commands are tested in.
constexpr Word kWords[] = {
    {"LOADFILE:", true, CommandDatagram::LoadFile}, {"FORCELOAD:", true, CommandDatagram::ForceLoad},
    {"CLOSE", false, CommandDatagram::Close},       {"FORCECLOSE", false, CommandDatagram::ForceClose},
    {"IMPORT:", true, CommandDatagram::Import},     {"LASER:", true, CommandDatagram::Laser},
    {"START", false, CommandDatagram::Start},       {"STATUS", false, CommandDatagram::Status},
    {"PING", false, CommandDatagram::Ping},
};

} // namespace

CommandDatagram parseCommandDatagram(const QByteArray &datagram)
{
    for (const Word &word : kWords) {
        const QByteArrayView text(word.text);
        if (word.prefix ? datagram.startsWith(text) : datagram == text)
            return {word.command, word.prefix ? datagram.mid(text.size()) : QByteArray()};
    }
    return {};
}

QString CommandDatagram::path() const
{
    if (argument.isEmpty() || argument.size() >= PATH_MAX || argument.contains('\0'))
        return {};
    // A leading byte-order mark stays in the text: dropped, it would name
    // another file than the bytes do.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString decoded = decoder.decode(argument);
    if (decoder.hasError() || !QDir::isAbsolutePath(decoded))
        return {};
    return decoded;
}
