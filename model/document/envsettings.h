#pragma once

// Qt's four high-DPI environment variables, kept in "env.json" in ~/.Vantor/
// apart from the preferences: start-up puts them into the environment before
// the application object exists, so they take effect at the next start.

#include <QMap>
#include <QString>

class EnvSettings
{
public:
    // Writes the defaults to env.json when it is missing, then loads it.
    EnvSettings();

    // The current values from the file; variables the file lacks take their
    // defaults. An unreadable file leaves the values as they were.
    void load();
    // The map as the whole file; a failed write leaves the old file. false
    // when nothing was written.
    bool writeFile(const QMap<QString, QString> &values) const;
    // The current values as the file. A file the last load could not read
    // is moved to a name of its own first (keptAs); false, writing
    // nothing, when it cannot be moved, or when the write fails.
    bool save();
    // The file there did not read at the last load (nor was it moved since).
    bool unreadable() const { return m_unreadable; }
    // Where the last save moved the file that did not read; empty when none.
    QString keptAs() const { return m_keptAs; }
    // Sets every current value as a process environment variable (Latin-1).
    void apply() const;

    bool highDpiScaling() const;
    bool scaleFactorRounding() const;
    void setHighDpiScaling(bool on);
    void setScaleFactorRounding(bool on);

    QString filePath() const { return m_path; }
    const QMap<QString, QString> &values() const { return m_values; }
    const QMap<QString, QString> &defaults() const { return m_defaults; }

private:
    QString m_path;
    QMap<QString, QString> m_defaults;
    QMap<QString, QString> m_values;
    bool m_unreadable = false;
    QString m_keptAs;
};
