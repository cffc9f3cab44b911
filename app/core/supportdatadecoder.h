#pragma once

// Unpacking a support data report (Base64 of the qCompress form of its
// JSON) for viewing: pure, so the viewer on the widget floor can use it.

#include <QByteArray>
#include <QString>

// More than any real report unpacks to; text that would unpack past it is
// refused before it can fill the memory.
inline constexpr qint64 kMaxSupportDataBytes = 32 * 1024 * 1024;

// The JSON bytes of a report; empty for damaged or foreign text (plain JSON
// that was only Base64-encoded included), and for text that unpacks past
// kMaxSupportDataBytes, which also sets *tooLarge.
QByteArray decodeSupportData(const QString &reportText, bool *tooLarge = nullptr);

void logSupportDataLoadFailure();

// A new tree model (owned by the caller) loaded with a report's JSON; the
// model type is the viewer's JSON tree model, which lives above this layer.
template <class JsonModel>
JsonModel *loadSupportDataModel(const QString &reportText, bool *tooLarge = nullptr)
{
    auto *model = new JsonModel;
    if (!model->loadJson(decodeSupportData(reportText, tooLarge)))
        logSupportDataLoadFailure();
    return model;
}
