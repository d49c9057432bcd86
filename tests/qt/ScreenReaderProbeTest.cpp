// Finding a screen reader in a process table: a fixture tree shaped like /proc.
#include "ScreenReaderProbe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes one fake process entry under proc/pid. comm holds the name followed by a newline, cmdline
// holds each argument ended by a NUL, and environ, written only when entries are given, holds
// NUL-ended NAME=value pairs. A failing ASSERT here returns only from this helper, not from the
// calling test.
void AddProcess(const QString &proc, const QString &pid, const QByteArray &comm, const QList<QByteArray> &argv,
                const QList<QByteArray> &environment = {})
{
    if (!environment.isEmpty()) {
        ASSERT_TRUE(QDir(proc).mkpath(pid));
        QFile e(proc + QLatin1Char('/') + pid + QStringLiteral("/environ"));
        ASSERT_TRUE(e.open(QIODevice::WriteOnly));
        for (const QByteArray &entry : environment)
            e.write(entry + '\0');
    }
    ASSERT_TRUE(QDir(proc).mkpath(pid));
    QFile c(proc + QLatin1Char('/') + pid + QStringLiteral("/comm"));
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    c.write(comm + '\n');
    QFile a(proc + QLatin1Char('/') + pid + QStringLiteral("/cmdline"));
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    for (const QByteArray &arg : argv)
        a.write(arg + '\0');
}

// One case: a process directory name, its name and arguments, and whether the probe should report
// a screen reader.
struct ProcessRow {
    const char *label;
    QString pid;
    QByteArray comm;
    QList<QByteArray> argv;
    bool found;
};

TEST(ScreenReaderProbe, FindsOrcaInTheProcessTable)
{
    // Per these rows, orca counts as its own name or as the script given to an interpreter by full
    // path. A bare "orca" argument to another program, a longer name, and a directory name that is
    // not a number do not count.
    const ProcessRow rows[] = {
        {"orca by its own name", QStringLiteral("4242"), "orca", {"/usr/bin/orca", "--replace"}, true},
        {"orca through its interpreter", QStringLiteral("77"), "python3", {"/usr/bin/python3", "/usr/bin/orca"}, true},
        {"an editor with a file named orca", QStringLiteral("78"), "vim", {"vim", "orca"}, false},
        {"a longer name", QStringLiteral("79"), "orcas", {"orcas"}, false},
        {"not a process directory", QStringLiteral("self-orca"), "orca", {"orca"}, false},
    };
    for (const ProcessRow &r : rows) {
        QTemporaryDir proc;
        ASSERT_TRUE(proc.isValid());
        // A bash entry sits beside each case so the probe has to pick the right one out of
        // several; each row gets a fresh temporary directory so cases never mix.
        AddProcess(proc.path(), QStringLiteral("1"), "bash", {"-bash"});
        AddProcess(proc.path(), r.pid, r.comm, r.argv);
        EXPECT_EQ(qtui::ScreenReaderProcessRunning(proc.path()), r.found) << r.label;
    }
}

TEST(ScreenReaderProbe, OrcaOnAnotherDisplayDoesNotReadThisOne)
{
    struct Row {
        const char *label;
        QList<QByteArray> environment;
        QByteArray ours;
        bool found;
    };
    // ours is this session's display. Per the rows, orca counts when its DISPLAY matches or it has
    // no DISPLAY, and with ours empty any orca counts.
    const Row rows[] = {
        {"same display", {"HOME=/root", "DISPLAY=:0"}, ":0", true},
        {"another display", {"DISPLAY=:1", "LANG=C"}, ":0", false},
        {"orca without a display", {"HOME=/root"}, ":0", true},
        {"Velnor without a display", {"DISPLAY=:1"}, "", true},
    };
    for (const Row &r : rows) {
        QTemporaryDir proc;
        ASSERT_TRUE(proc.isValid());
        AddProcess(proc.path(), QStringLiteral("300"), "orca", {"/usr/bin/orca"}, r.environment);
        EXPECT_EQ(qtui::ScreenReaderProcessRunning(proc.path(), r.ours), r.found) << r.label;
    }
}

TEST(ScreenReaderProbe, NoProcessTableMeansNoScreenReader)
{
    // A missing process table gives false rather than an error.
    EXPECT_FALSE(qtui::ScreenReaderProcessRunning(QStringLiteral("/nonexistent/proc")));
}

} // namespace
