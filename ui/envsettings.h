#pragma once

#include <QMap>
#include <QString>

// Stand-in for the start-up environment settings until the preferences store
// lands: the high-DPI defaults overlaid by "env.json" in ~/.Vantor/.
class EnvSettings
{
public:
    // Writes the defaults to env.json when it is missing, then loads it.
    EnvSettings();

    // Sets every entry as a process environment variable (Latin-1).
    void apply() const;

    QString filePath() const { return m_path; }
    const QMap<QString, QString> &values() const { return m_values; }

private:
    QString m_path;
    QMap<QString, QString> m_values;
};
