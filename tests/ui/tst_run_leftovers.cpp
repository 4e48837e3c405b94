// Nothing of a run stays on disk however it ends, and what a killed run left is removed by the
// next run, never a live run's.
#include "pdf_fixture.h"
#include "shell/process_stamp.h"
#include "shell/run_folder.h"

#include <QtTest>

#include <QDirIterator>
#include <QProcess>
#include <csignal>

namespace {

// Starts the real application, ends it with a signal and looks for anything left on disk, then
// checks separately which leftover folders a sweep removes. Folder names tie the two together:
// they carry a process id and, in the newer form, the start time of that process, which tells a
// live run from an ended one whose id was given out again. The sweep tests need the ended process
// id that initTestCase obtains first. The helpers here list whole folder trees and find the
// folders of one process.
QStringList everythingUnder(const QString &path)
{
    QStringList out;
    // Hidden and System bring in dot files, sockets and broken links, which a plain listing leaves
    // out.
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

QStringList foldersOf(const QString &base, qint64 pid)
{
    // The dashes around the id keep process 12 from matching a folder of process 123.
    return QDir(base).entryList({QStringLiteral("pellory-*-%1-*").arg(pid)}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// Where the app keeps its pixels: memory where there is /dev/shm, the temporary folder otherwise.
QString pixelBase(const QString &tmp)
{
    // This has to choose as the application does, or the test would wait for the engine folder in
    // the wrong place.
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.filePath() : tmp;
}

} // namespace

// The signal test runs the application as a separate process. The sweep tests call
// shell::RunFolder directly, and their own process serves as the live run.
class TestRunLeftovers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void signalEndsTheRunThroughItsQuit_data();
    void signalEndsTheRunThroughItsQuit();
    void sweepRemovesOnlyEndedRuns_data();
    void sweepRemovesOnlyEndedRuns();
    void sweepDoesNotFollowLinks();

private:
    qint64 m_endedPid = 0;
};

void TestRunLeftovers::initTestCase()
{
    // A process id that no process has now.
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    QVERIFY(ended.waitForStarted());
    // Read before the wait below, because QProcess gives 0 once the process has finished.
    m_endedPid = ended.processId();
    // Waiting also reaps the child; until then its id would still be in the process table.
    QVERIFY(ended.waitForFinished());
    QVERIFY(m_endedPid > 0);
}

void TestRunLeftovers::signalEndsTheRunThroughItsQuit_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM (logout)") << int(SIGTERM);
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
    QTest::newRow("SIGHUP (terminal closed)") << int(SIGHUP);
}

void TestRunLeftovers::signalEndsTheRunThroughItsQuit()
{
    QFETCH(int, signal);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString home = scratch.filePath(QStringLiteral("home"));
    const QString tmp = scratch.filePath(QStringLiteral("tmp"));
    const QString runtime = scratch.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(tmp) && QDir().mkpath(runtime));
    // The XDG rules ask for a runtime folder that its owner alone can use.
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // A PDF, so that the engine runs and the pixel folder exists.
    const QString pdf = scratch.filePath(QStringLiteral("page.pdf"));
    QVERIFY(pdf_fixture::writePages(pdf, 1));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime); // as in a session
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Left set, these would take precedence over HOME and lead files out of the scratch folder,
    // where the checks at the end would miss them.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        env.remove(QString::fromLatin1(name));
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // As a session starts it: a shell's background job would ignore SIGINT.
    app.setChildProcessModifier([] {
        // This runs between fork and exec. An ignored signal stays ignored across exec, so the
        // default has to be restored here.
        for (int s : {SIGTERM, SIGINT, SIGHUP})
            ::signal(s, SIG_DFL);
    });
    app.start(QStringLiteral(PELLORY_APP), {pdf});
    QVERIFY(app.waitForStarted());
    const qint64 pid = app.processId();

    // Up: its run folder made and its engine started in a pixel folder of its own.
    const QString pixels = pixelBase(tmp);
    auto engineStarted = [&] {
        const QStringList folders = foldersOf(pixels, pid);
        return !foldersOf(tmp, pid).isEmpty() && folders.size() == 1 &&
               QFileInfo(QDir(pixels).filePath(folders.front() + QStringLiteral("/engine-1"))).isDir();
    };
    // A signal sent before the folders exist would leave nothing to clean up, and the checks below
    // would pass without proving anything.
    QTRY_VERIFY_WITH_TIMEOUT(engineStarted(), 30000);

    QCOMPARE(::kill(pid_t(pid), signal), 0);
    QVERIFY(app.waitForFinished(15000));
    // A signal's default action would count as a crash exit; a normal exit with code 0 shows that
    // the application caught it and quit.
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    QCOMPARE(everythingUnder(tmp), QStringList());
    // Other programs may use this place too, so only folders with this run's id are looked for.
    QCOMPARE(foldersOf(pixels, pid), QStringList());
    QCOMPARE(everythingUnder(home), QStringList());
    QCOMPARE(everythingUnder(runtime), QStringList());
}

void TestRunLeftovers::sweepRemovesOnlyEndedRuns_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");
    const core::RunStamp self = shell::currentRunStamp();
    QVERIFY(self.startTicks != 0);
    const std::string prefix = "pellory-test-";
    auto named = [&](const core::RunStamp &stamp) {
        return QString::fromStdString(core::runFolderStem(prefix, stamp)) + QStringLiteral("Ab12Cd");
    };
    QTest::newRow("ended run") << named({m_endedPid, self.startTicks}) << true;
    // The id is alive but the start time is not its own: for a process started at tick 5000 the
    // folder says 5001, so it belongs to another run.
    QTest::newRow("its id now runs another process") << named({self.pid, self.startTicks + 1}) << true;
    QTest::newRow("live run") << named(self) << false;
    // This form has no start time, so the id alone decides.
    QTest::newRow("older name, ended run") << QStringLiteral("pellory-test-%1-Ab12Cd").arg(m_endedPid) << true;
    QTest::newRow("older name, live id") << QStringLiteral("pellory-test-%1-Ab12Cd").arg(self.pid) << false;
    QTest::newRow("no run folder") << QStringLiteral("pellory-test-notes") << false;
    // The run has ended, but the sweep is asked for another prefix and must leave it.
    QTest::newRow("another prefix") << QString::fromStdString(core::runFolderStem("pellory-other-", {m_endedPid, 1})) +
                                           QStringLiteral("x")
                                    << false;
}

void TestRunLeftovers::sweepRemovesOnlyEndedRuns()
{
    QFETCH(QString, name);
    QFETCH(bool, removed);
    QTemporaryDir base;
    // The nested folder and file make sure that removal goes all the way down, yet counts as one
    // folder.
    QVERIFY(QDir(base.path()).mkpath(name + QStringLiteral("/inner")));
    QFile file(base.filePath(name + QStringLiteral("/inner/media-registry.bin")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(shell::RunFolder::sweepLeftovers(base.path(), QStringLiteral("pellory-test-")), removed ? 1 : 0);
    QCOMPARE(QFileInfo::exists(base.filePath(name)), !removed);
}

void TestRunLeftovers::sweepDoesNotFollowLinks()
{
    QTemporaryDir base;
    QTemporaryDir elsewhere;
    QFile kept(elsewhere.filePath(QStringLiteral("kept.txt")));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.close();
    // The name is that of an ended run, so being a link is what must keep the sweep from counting
    // it or emptying its target.
    const QString link = base.filePath(QString::fromStdString(core::runFolderStem("pellory-test-", {m_endedPid, 1})) +
                                       QStringLiteral("x"));
    QVERIFY(QFile::link(elsewhere.path(), link));
    QCOMPARE(shell::RunFolder::sweepLeftovers(base.path(), QStringLiteral("pellory-test-")), 0);
    QVERIFY(QFileInfo::exists(kept.fileName()));
}

QTEST_MAIN(TestRunLeftovers)
#include "tst_run_leftovers.moc"
