#pragma once

// Unpacking a support data report (Base64 of the qCompress form of its
// JSON) for viewing: pure, so the viewer on the widget floor can use it.

#include <QByteArray>
#include <QString>

// The JSON bytes of a report; empty for damaged or foreign text (plain JSON
// that was only Base64-encoded included).
QByteArray decodeSupportData(const QString &reportText);

void logSupportDataLoadFailure();

// A new tree model (owned by the caller) loaded with a report's JSON; the
// model type is the viewer's JSON tree model, which lives above this layer.
template <class JsonModel>
JsonModel *loadSupportDataModel(const QString &reportText)
{
    auto *model = new JsonModel;
    if (!model->loadJson(decodeSupportData(reportText)))
        logSupportDataLoadFailure();
    return model;
}
