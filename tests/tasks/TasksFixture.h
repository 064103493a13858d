#pragma once
// Every test of the task scheduler runs against a fake crontab program that keeps the crontab text
// in a temporary file, so no test ever reads or changes the real user's crontab. It lists the text
// as Debian's crontab does, each CR as a backslash and an r.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

class TasksFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        const QString script = FDir.filePath(QStringLiteral("fake-crontab"));
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n"
                   "if [ -n \"$FAKE_CRONTAB_FAIL\" ]; then echo \"crontab: $FAKE_CRONTAB_FAIL\" >&2; exit 2; fi\n"
                   "case \"$1\" in\n"
                   "  -l) if [ -f \"$FAKE_CRONTAB_FILE\" ]; then sed 's/\\r/\\\\r/g' \"$FAKE_CRONTAB_FILE\"; "
                   "else echo \"no crontab for tester\" >&2; exit 1; fi ;;\n"
                   "  -) cat > \"$FAKE_CRONTAB_FILE\" ;;\n"
                   "  *) exit 3 ;;\n"
                   "esac\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("RONDELO_CRONTAB_COMMAND", script.toUtf8());
        qputenv("FAKE_CRONTAB_FILE", CrontabFile().toUtf8());
        qunsetenv("FAKE_CRONTAB_FAIL");
        // Logon tasks write autostart entries; they go to the test's folder, never the user's.
        qputenv("XDG_CONFIG_HOME", FDir.filePath(QStringLiteral("config")).toUtf8());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }

    void TearDown() override
    {
        qunsetenv("FAKE_CRONTAB_FAIL");
        // Logon tasks write autostart entries; they go to the test's folder, never the user's.
        qputenv("XDG_CONFIG_HOME", FDir.filePath(QStringLiteral("config")).toUtf8());
        QLocale::setDefault(QLocale::c());
    }

    QString CrontabFile() const { return FDir.filePath(QStringLiteral("crontab.txt")); }
    QString StoreFolder() const { return FDir.filePath(QStringLiteral("store")); }

    QString Crontab() const
    {
        QFile file(CrontabFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll());
    }

    void SetCrontab(const QString &text) const
    {
        QFile file(CrontabFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    QTemporaryDir FDir;
};
