// The command lines of pellory and pellory-dump, run as processes. Help, version and usage
// errors are answered before any toolkit starts, so they run where no display can be opened.
#include <QtTest>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The programs are built into the folder that holds the tests.
QString program(const QString &name)
{
    // Given a folder list, findExecutable looks there and not in PATH, so an installed copy is not
    // tested by mistake. The result is empty when the program was not built, which the tests use
    // to skip.
    return QStandardPaths::findExecutable(name, {QCoreApplication::applicationDirPath()});
}

struct Run {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs one program to its end and collects its result. QProcess buffers both output channels while
// it waits, so a program that writes a lot does not block on a full pipe.
Run run(const QString &path, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(path, args);
    Run result;
    // This is false after two minutes without an end, and also when the program could not be
    // started. Tests of the exit code check finished first, since status and code mean something
    // only for a process that ended.
    result.finished = process.waitForFinished(120'000);
    if (!result.finished)
        process.kill();
    result.status = process.exitStatus();
    result.exitCode = process.exitCode();
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// No display of any kind: a program that starts the toolkit here fails for want of a platform.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Removing the display variables alone would not do, because platforms such as offscreen need
    // no display. With an unknown platform name, a program that creates its GUI application aborts
    // instead of answering.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    return env;
}

// Capture 1 is the program's name and capture 2 the whole version number, which needs at least one
// dot: "pellory 1.2" matches, "pellory 1" does not.
const QRegularExpression kVersionLine(QStringLiteral("^(pellory|pellory-dump) (\\d+(\\.\\d+)+)\\n$"));

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
    void bothProgramsGiveOneVersion();
    void missingFileStartsTheApp();
};

// Each row gives a command line, the exit code, the stream that must carry the answer, and texts
// to find in it. Help and version go to stdout with code 0; usage errors go to stderr with code 2.
void TestCommandLine::answersWithoutDisplay_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("onStdout");
    QTest::addColumn<QStringList>("texts"); // each must appear in the one stream written

    const QStringList appUsage = {QStringLiteral("Usage: pellory [OPTION] [FILE]")};
    // Starts with the usage line, so the help rows check that line as well as the sample of
    // shortcuts and file types.
    const QStringList appHelp =
        appUsage + QStringList{QStringLiteral("Ctrl+O"), QStringLiteral("Esc"),    QStringLiteral("Ctrl+W"),
                               QStringLiteral("F11"),    QStringLiteral("Ctrl+Q"), QStringLiteral(".pdf"),
                               QStringLiteral(".jpeg"),  QStringLiteral(".md"),    QStringLiteral(".xlsx"),
                               QStringLiteral(".csv"),   QStringLiteral(".mp3"),   QStringLiteral(".mkv"),
                               QStringLiteral(".tif"),   QStringLiteral(".opus"),  QStringLiteral(".m4v"),
                               QStringLiteral("other plain text"), QStringLiteral("Shift+Left")};
    const QString pellory = QStringLiteral("pellory");
    QTest::newRow("help") << pellory << QStringList{"--help"} << 0 << true << appHelp;
    QTest::newRow("-h") << pellory << QStringList{"-h"} << 0 << true << appHelp;
    // The space after the name matters: "pellory-dump 1.2" does not contain "pellory ", so an
    // answer under the other program's name fails.
    QTest::newRow("version") << pellory << QStringList{"--version"} << 0 << true << QStringList{"pellory "};
    // The option counts wherever it stands, so a file named before it does not start the viewer.
    QTest::newRow("-v after a file") << pellory << QStringList{"a.pdf", "-v"} << 0 << true << QStringList{"pellory "};
    QTest::newRow("unknown option") << pellory << QStringList{"--bogus"} << 2 << false
                                    << appUsage + QStringList{"unknown option '--bogus'"};
    QTest::newRow("unknown short option") << pellory << QStringList{"-x", "a.pdf"} << 2 << false
                                          << appUsage + QStringList{"unknown option '-x'"};
    QTest::newRow("two files") << pellory << QStringList{"a.pdf", "b.pdf"} << 2 << false
                               << appUsage + QStringList{"one FILE at a time"};

    const QString dump = QStringLiteral("pellory-dump");
    const QStringList dumpUsage = {QStringLiteral("Usage: pellory-dump [OPTION] FILE")};
    QTest::newRow("dump help") << dump << QStringList{"--help"} << 0 << true << dumpUsage + QStringList{"\"error\""};
    QTest::newRow("dump version") << dump << QStringList{"--version"} << 0 << true << QStringList{"pellory-dump "};
    // This program prints the option without the quotes that the app puts around it, so the two
    // expected texts differ.
    QTest::newRow("dump unknown option") << dump << QStringList{"--bogus", "a.csv"} << 2 << false
                                         << dumpUsage + QStringList{"unknown option --bogus"};
    // FILE is required here, so an empty command line is a usage error, whereas the app's usage
    // line marks FILE as optional.
    QTest::newRow("dump without file") << dump << QStringList{} << 2 << false << dumpUsage;
    QTest::newRow("dump two files") << dump << QStringList{"a.csv", "b.csv"} << 2 << false << dumpUsage;
}

void TestCommandLine::answersWithoutDisplay()
{
    QFETCH(QString, name);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(bool, onStdout);
    QFETCH(QStringList, texts);
    const QString path = program(name);
    if (path.isEmpty())
        QSKIP("not built here (the app is left out of the sanitizer build)");

    const Run r = run(path, args, withoutDisplay());
    QVERIFY(r.finished);
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, exitCode);
    // The answer must be in one stream and the other must stay empty, so a stray toolkit warning
    // on stderr fails a help or version row.
    const QString &written = onStdout ? r.out : r.err;
    const QString &silent = onStdout ? r.err : r.out;
    QVERIFY2(silent.isEmpty(), qPrintable(silent));
    for (const QString &text : texts)
        QVERIFY2(written.contains(text), qPrintable(QStringLiteral("no \"%1\" in:\n%2").arg(text, written)));
}

void TestCommandLine::bothProgramsGiveOneVersion()
{
    const QString app = program(QStringLiteral("pellory"));
    if (app.isEmpty())
        QSKIP("the app is not built here");
    const Run appRun = run(app, {QStringLiteral("--version")}, withoutDisplay());
    // Only the app may be absent. If the dump program is not found, its run gives no output and
    // the match below fails instead of skipping.
    const Run dumpRun = run(program(QStringLiteral("pellory-dump")), {QStringLiteral("--version")}, withoutDisplay());
    const QRegularExpressionMatch appVersion = kVersionLine.match(appRun.out);
    const QRegularExpressionMatch dumpVersion = kVersionLine.match(dumpRun.out);
    QVERIFY2(appVersion.hasMatch(), qPrintable(appRun.out));
    QVERIFY2(dumpVersion.hasMatch(), qPrintable(dumpRun.out));
    // Only the numbers are compared, since capture 1 differs between the programs.
    QCOMPARE(appVersion.captured(2), dumpVersion.captured(2));
}

void TestCommandLine::missingFileStartsTheApp()
{
    // The toolkit's own options pass through to it: "offscreen" is not taken for a second file.
    const QString app = program(QStringLiteral("pellory"));
    if (app.isEmpty())
        QSKIP("the app is not built here");
    // A fresh, empty folder guarantees that gone.pdf does not exist.
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("gone.pdf"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without this variable, the -platform argument is the one thing that selects the offscreen
    // platform, so the run shows that the argument reaches the toolkit.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // With --measure-startup the app is expected to print its first paint time and end by itself
    // with code 0; a window that stayed open would run into the time limit in run().
    const Run r = run(app, {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--measure-startup"), missing}, env);
    QVERIFY(r.finished);
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral("first-paint-epoch-ms")), qPrintable(r.out + r.err));
}

// The core application object is needed for applicationDirPath() in program(); the GUI is left out
// so that the test itself needs no display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
