// Test entry: every test program runs with its own per-user folders (settings, application data,
// documents), so no test reads or writes the user's real settings.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#ifdef RONDELO_TEST_WIDGETS
#include <QApplication>
#endif

int main(int argc, char **argv)
{
    QTemporaryDir home;
    const QByteArray root = home.path().toUtf8();
    for (const char *sub : {"config", "data", "cache", "home"}) QDir(home.path()).mkpath(QString::fromLatin1(sub));
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("HOME", root + "/home");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The maker's web service is never asked from a test: an update check or error report that a
    // test does not point at its own server goes to a closed local port.
    qputenv("RONDELO_SERVICE_URL", "http://127.0.0.1:9/");

    ::testing::InitGoogleTest(&argc, argv);
#ifdef RONDELO_TEST_WIDGETS
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
