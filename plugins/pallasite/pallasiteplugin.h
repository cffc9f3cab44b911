/*
 * Declares the plugin through which Qt creates icon engines, with its metadata taken from
 * pallasite.json.
 */
#pragma once

#include <QIconEnginePlugin>

class PallasitePlugin : public QIconEnginePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QIconEngineFactoryInterface" FILE "pallasite.json")

public:
    using QIconEnginePlugin::QIconEnginePlugin;

    QIconEngine *create(const QString &fileName = QString()) override;
};
