#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The plug-in reads its theme under the per-user configuration folder: a
// home of the run stands in, and Qt's test mode keeps it apart further.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication::setOrganizationName(QStringLiteral("VantorTests"));
    QGuiApplication::setApplicationName(QStringLiteral("IconPlugin"));
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
