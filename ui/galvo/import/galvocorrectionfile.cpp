// Carrying the configuration's correction file into the settings folder
// under a fresh name, which the new device's CorrectionFile then names.

#include "ui/galvo/import/galvoconfigimport.h"

#include "CoreGui/laser/galvo/jcz/corfile.h"
#include "app/core/settingsfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

#include <cmath>

namespace {

GalvoConfigImport::TagSource tagSource = nullptr;

constexpr int kTagLength = 6;

} // namespace

QString GalvoConfigImport::makeCorrectionTag()
{
    static const QRegularExpression kNotAlphanumeric(QStringLiteral("[^a-zA-Z0-9]+"));
    QString tag = QString::fromLatin1(QUuid::createUuid().toString(QUuid::WithBraces).toUtf8().toBase64());
    tag.remove(kNotAlphanumeric);
    if (tag.size() > kTagLength) {
        const int start = int(QRandomGenerator::system()->bounded(quint32(tag.size() - kTagLength)));
        tag = tag.mid(start, kTagLength);
    }
    return tag;
}

void GalvoConfigImport::setCorrectionTagSource(TagSource source)
{
    tagSource = source;
}

void GalvoConfigImport::prepareCorrectionFile()
{
    corEnabled = corInvalid = corAccepted = false;
    const QString fileKey = QStringLiteral("CORFILE");
    const QString switchKey = QStringLiteral("ENABLECORFILE");
    if (!values.contains(fileKey) || !values.contains(switchKey) || values.value(switchKey).toFloat() == 0.0f)
        return;

    corEnabled = true;
    corSourcePath = values.value(fileKey).toString();
    // Configurations come from Windows: either separator may stand in the path.
    corFileName = corSourcePath.section(QRegularExpression(QStringLiteral("[\\\\/]")), -1);

    const QString tag = tagSource ? tagSource() : makeCorrectionTag();
    const QString folder = settingsFolder();
    QDir().mkpath(folder); // a first run may not have made it yet
    corCopyPath = QFileInfo(folder + QLatin1Char('/') + tag + QLatin1Char('_') + corFileName)
                      .absoluteFilePath();

    const QString source = QString(corSourcePath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // QFile::copy never replaces an existing file and goes through a
    // temporary file in the target folder, so no half copy is left.
    bool copied = false;
    if (QFileInfo(source).isFile())
        copied = QFile::copy(source, corCopyPath);
    corAccepted = copied;

    if (m_format == GalvoConfigFormat::EZCad) {
        // Only our own copy is checked: a file that already stood at the
        // target is someone else's.
        corAccepted = false;
        if (copied && QFileInfo(corCopyPath).isFile()) {
            CorFile cor;
            cor.setPath(corCopyPath);
            corAccepted = cor.isValid();
            corInvalid = !corAccepted;
            if (corAccepted && cor.fieldSizeMm > 0.0 && std::isfinite(cor.fieldSizeMm))
                corFieldSize = float(cor.fieldSizeMm);
        }
    }
    // A Velmora (TVK) file is the card's own format, which the card checks
    // when it loads it: a good copy is accepted as it is.
}
