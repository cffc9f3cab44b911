// The summary page of an import: every imported value in readable form, the
// laser type highlighted, problems in red above the list.

#include "ui/galvo/import/galvoconfigimport.h"

#include "model/document/laserdevice.h"

#include <QSet>

#include <algorithm>

namespace {

// The argument goes in as HTML, unescaped. That holds while callers pass only names from the
// constant tables; text from the configuration would need escaping first.
const char kAcceptedSpan[] = "<span style='color:green;'><b>%1</b></span>";
const char kSupportedSpan[] = "<span style='color:blue;'><b>%1</b></span>";
const char kMessageParagraph[] = "<p style='color:red; font-size:1.5em'><b>%1</b></p>";

// Matches setting names, so one list serves both formats. These rows are hidden for other lasers.
bool isCO2OnlyKey(const ConfigFieldDef &def)
{
    static const char *const kKeys[] = {"Laser_CO2FPKStart", "Laser_CO2FPKIncrement", "Laser_CO2FPKEnable",
                                        "Laser_TickleEnable", "Laser_TickleFreq", "Laser_TicklePulse"};
    return std::any_of(std::begin(kKeys), std::end(kKeys), [&](const char *k) { return def.keyIs(k); });
}

// The rows shown as the configuration states them: the table's units ("%",
// "ms") name the configuration's unit, not the converted one.
bool isShownUnconverted(const ConfigFieldDef &def)
{
    return def.keyIs("Galvo_1_Scale") || def.keyIs("Galvo_2_Scale") || def.keyIs("Laser_OpenMODelay");
}

// Six significant digits hide the float's rounding noise: 0.1f, which is about 0.100000001 as a
// double, prints as 0.1. Large values switch to exponents, so 1234567 prints as 1.23457e+06.
QString floatText(float v)
{
    return QString::number(double(v), 'g', 6);
}

} // namespace

// Besides returning the text, sets the laser family flags that later rows read, so it has to run
// before them. An unknown type leaves the flags as they were and adds to laserTypeError, which
// must be empty before the import may be applied.
QString GalvoConfigImport::laserTypeText(const QVariant &converted)
{
    const int type = converted.toInt();
    QString name;
    if (m_format == GalvoConfigFormat::Velmora) {
        if (type == 0) {
            name = QStringLiteral("CO2");
            isCO2 = true;
            isUV = isFiber = isMOPA = false;
        } else if (type == 1 || type == 3) {
            // Types 1 and 3 both count as fiber. isMOPA is left as it stands, because
            // fiberSourceText shows it for this family.
            name = QStringLiteral("Fiber");
            isCO2 = isUV = false;
            isFiber = true;
        } else if (type == 2) {
            name = QStringLiteral("UV");
            isUV = true;
            isCO2 = isFiber = isMOPA = false;
        }
    } else if (type >= 0 && type <= 2) {
        // Only the CO2 and UV flags are set in this branch; they are what fiberSourceText and the
        // CO2-only rows test.
        name = galvoLaserTypeName(type);
        isCO2 = type == 0;
        isUV = type == 2;
    }
    if (name.isEmpty()) {
        laserTypeError += tr("No valid laser type found.<br/>");
        return tr("<span style='color:red;'>Invalid Laser Type</span>");
    }
    return QString::fromLatin1(kAcceptedSpan).arg(name);
}

QString GalvoConfigImport::fiberSourceText(const QVariant &converted)
{
    // Velmora's row ignores the converted code and reports the flags alone, so plain fiber gets no
    // line.
    if (m_format == GalvoConfigFormat::Velmora)
        return !isCO2 && !isUV && isMOPA ? QStringLiteral("MOPA") : QString();
    if (isCO2 || isUV)
        return QString();
    const int code = converted.toInt();
    const QString name = fiberSourceName(code);
    if (name.isEmpty()) {
        laserTypeError += tr("No valid laser type found.<br/>");
        return tr("<span style='color:red;'>Invalid Laser Type</span>");
    }
    if (fiberSourceSupported(code))
        return QString::fromLatin1(kSupportedSpan).arg(name);
    // A known but unsupported source is an error as well: EZCad code 3 maps to 4, QUANTEL_M20HF,
    // which is named in red and keeps laserTypeError from being empty.
    laserTypeError += tr("Laser type %1 is not currently supported.<br/>").arg(name);
    return tr("<span style='color:red;'>%1 (Unsupported)</span>").arg(name);
}

// Works from what prepareCorrectionFile left in the members, not from the row's value, so that
// must have run first. The accepted name is shown without the tag that the copy carries.
QString GalvoConfigImport::correctionFileText()
{
    if (!corEnabled)
        return QString();
    if (corAccepted)
        return corFileName.toHtmlEscaped();
    const QString source = corSourcePath.toHtmlEscaped();
    // Set only when a copy was made but failed its check; otherwise no copy could be made.
    if (corInvalid)
        corError += tr("Data in specified COR file appears to be corrupt:<br/>%1<br/>").arg(source);
    else
        corError += tr("Unable to locate specified COR file: %1<br/>You will have to manually load your COR "
                       "file in Device Settings.<br/>")
                        .arg(source);
    return tr("<span style='color:red;'>Invalid COR file: %1</span>").arg(source);
}

// The order of the tests matters: special keys return before the general rules, which would
// otherwise format them by kind. The laser, fiber and correction rows also append to the error
// messages, so a second call for the same value repeats the message.
QString GalvoConfigImport::fieldText(const QVariant &value, const ConfigFieldDef &def)
{
    const QVariant v = convertValue(value, def);
    if (def.keyIs("Laser_Type"))
        return laserTypeText(v);
    if (def.keyIs("Laser_FiberType"))
        return fiberSourceText(v);
    if (def.keyIs("CorrectionFile"))
        return correctionFileText();
    // The switch gets no line of its own; its effect shows in the correction file row.
    if (def.keyIs("EnableCorFile"))
        return QString();
    if (def.keyIs(kSizeKey) && !v.isValid()) {
        fieldSizeError = tr("The field size %1 is not one of %2 to %3 mm: the device keeps its own. Set the "
                            "field size on the next page.<br/>")
                             .arg(value.toString().toHtmlEscaped())
                             .arg(double(LaserDevice::kMinBedSize))
                             .arg(double(LaserDevice::kMaxBedSize));
        return tr("<span style='color:red;'>Invalid field size: %1</span>").arg(value.toString().toHtmlEscaped());
    }
    if (def.keyIs("Galvo_1_Sign") || def.keyIs("Galvo_2_Sign"))
        return v.toFloat() < 0.0f ? tr("Yes") : tr("No");
    // Converts twice, with and without the range limit, and warns when the results differ, so the
    // user sees the number that will really be stored. It comes before the CO2 test, so an
    // out-of-range CO2 value is reported for other lasers too.
    if (const QVariant unheld = convertUnheld(value, def); unheld.isValid() && v.isValid() && unheld != v
        && (def.kind == ConfigFieldKind::Float || def.kind == ConfigFieldKind::Int))
        return tr("<span style='color:red;'>%1 is outside the device settings' range: %2 is used</span>")
            .arg(floatText(unheld.toFloat()), floatText(v.toFloat()));
    if (def.keyEndsWith("BitHigh"))
        return v.toBool() ? tr("High") : tr("Low");
    if (!isCO2 && isCO2OnlyKey(def))
        return QString();
    // Compared as a float because some Velmora ports are Float rows; -1 stands for no port, and a
    // port of 3.0 prints as 3.
    if (def.keyEndsWith("PortBit"))
        return v.toFloat() == -1.0f ? tr("None") : QString::number(v.toInt());
    if (isShownUnconverted(def))
        return floatText(value.toFloat());
    switch (def.kind) {
    case ConfigFieldKind::Bool:
        return v.toBool() ? tr("Yes") : tr("No");
    case ConfigFieldKind::Float:
        return floatText(v.toFloat());
    case ConfigFieldKind::Int:
        return QString::number(v.toInt());
    case ConfigFieldKind::String:
        return v.toString().toHtmlEscaped();
    }
    return QString();
}

// Messages are cleared first so that a repeated call does not double them.
QString GalvoConfigImport::summaryHtml(QString page)
{
    laserTypeError.clear();
    corError.clear();
    fieldSizeError.clear();
    page += m_format == GalvoConfigFormat::Velmora
                ? tr("<h4>TVK/Velmora Config Summary:</h4> Click Next if settings are correct.<br/>Otherwise "
                     "import another config or cancel.<ul>")
                : tr("<h4>EZCad Config Summary:</h4> Click Next if settings are correct.<br/>Otherwise import "
                     "another config or cancel.<ul>");

    QStringList order = summaryOrder(m_format);
    const QSet<QString> listed(order.cbegin(), order.cend());
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) // ascending already
        if (!listed.contains(it.key()))
            order.append(it.key());

    for (const QString &key : std::as_const(order)) {
        const auto value = values.constFind(key);
        const auto def = fields.constFind(key);
        // A key needs both a value and a definition; one absent from the configuration simply has
        // no row.
        if (value == values.cend() || def == fields.cend())
            continue;
        const QString text = fieldText(value.value(), def.value());
        if (text.isEmpty())
            continue;
        // All three arguments go in with one call, so a %3 inside an imported name is kept as text
        // instead of being replaced by the unit.
        page += QStringLiteral("<li><b>%1</b>: %2 %3</li>")
                    .arg(tr(def->label), text, QString::fromUtf8(def->unit));
        page += QLatin1Char('\n');
    }
    page += QStringLiteral("</ul>\n");

    // Known only once the rows have run, so the messages are put in front afterwards, ahead of
    // anything the caller passed in. Each goes before the last: field size ends up on top, then
    // correction file, then laser type.
    if (!laserTypeError.isEmpty())
        page = QString::fromLatin1(kMessageParagraph).arg(laserTypeError) + QLatin1Char('\n') + page;
    if (!corError.isEmpty())
        page = QString::fromLatin1(kMessageParagraph).arg(corError) + QLatin1Char('\n') + page;
    if (!fieldSizeError.isEmpty())
        page = QString::fromLatin1(kMessageParagraph).arg(fieldSizeError) + QLatin1Char('\n') + page;
    return page;
}
