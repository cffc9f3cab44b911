#pragma once

// Stand-in for the start-up environment settings until the preferences store
// lands: Qt's high-DPI variables, from "env.json" in ~/.Vantor/ or defaults.

#include <QMap>
#include <QString>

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
