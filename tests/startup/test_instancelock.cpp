// The single-instance guard: only a running copy of the same executable ends
// the start; a lock that cannot be made lets the program run unguarded.
#include "desktop/alterego.h"
#include "platform/application.h"
#include "desktop/instancelock.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class TestInstanceLock : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QByteArray root;
    QByteArray savedRuntime, savedTmp;

    QByteArray folder(const char* name)
    {
        const QByteArray path = root + '/' + name;
        QDir().mkpath(QFile::decodeName(path));
        chmod(path.constData(), 0700);
        return path;
    }

private slots:
    void initTestCase()
    {
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        savedTmp = qgetenv("TMPDIR");
    }
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        root = QFile::encodeName(dir->path());
        qputenv("XDG_RUNTIME_DIR", folder("runtime"));
        qputenv("TMPDIR", folder("tmp"));
    }
    void cleanup()
    {
        AlterEgoCleanUp();
        Application::setExeName(QByteArray());
        chmod((root + "/runtime").constData(), 0700);
        dir.reset();
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        qputenv("TMPDIR", savedTmp);
    }

    void runningCopyEndsTheStart()
    {
        Application::setExeName("/opt/Merlo/Player");
        InstanceLock other;
        QCOMPARE(other.acquire(InstanceLockName("/opt/Merlo/Player")), InstanceLock::Acquired);
        AlterEgoSetUp();
        QVERIFY(!FirstInstance);
        QVERIFY(InstanceGuardProblem.isEmpty());
        QCOMPARE(InstanceName, QByteArray("APPLICATION-_OPT_MERLO_PLAYER"));

        // Once that copy has gone (or died), the lock is free again.
        other.release();
        AlterEgoSetUp();
        QVERIFY(FirstInstance);
        QVERIFY(InstanceGuardProblem.isEmpty());
    }

    void letterCaseNamesAnotherProgram()
    {
        InstanceLock lower;
        QCOMPARE(lower.acquire(InstanceLockName("/opt/merlo/player")), InstanceLock::Acquired);
        Application::setExeName("/opt/MERLO/player");
        AlterEgoSetUp();
        QVERIFY(FirstInstance);
        QVERIFY(InstanceGuardProblem.isEmpty());
        // The designed name is the same for both, and readable in the lock's.
        QCOMPARE(MakeInstanceName("/opt/merlo/player"), MakeInstanceName("/opt/MERLO/player"));
        QVERIFY(InstanceLockName("/opt/merlo/player").startsWith("APPLICATION-_OPT_MERLO_PLAYER-"));
        QVERIFY(InstanceLockName("/opt/merlo/player") != InstanceLockName("/opt/MERLO/player"));
        // A very long path keeps the part that tells it apart.
        const QByteArray longA = "/x/" + QByteArray(400, 'a') + "/one", longB = "/x/" + QByteArray(400, 'a') + "/two";
        QVERIFY(InstanceLockName(longA) != InstanceLockName(longB));
        QVERIFY(InstanceLock::lockPath(InstanceLockName(longA)).size() < 300);
    }

    // Every failure to make the lock starts the program without the guard
    // and says why; none of them ends it silently.
    void lockThatCannotBeMade_data()
    {
        QTest::addColumn<QByteArray>("setup");
        QTest::newRow("no runtime folder, fallback not private") << QByteArray("fallback-open");
        QTest::newRow("runtime folder missing, fallback a file") << QByteArray("fallback-file");
        QTest::newRow("folder planted at the lock path") << QByteArray("planted-folder");
        QTest::newRow("link planted at the lock path") << QByteArray("planted-link");
        QTest::newRow("runtime folder not writable") << QByteArray("readonly");
    }
    void lockThatCannotBeMade()
    {
        QFETCH(QByteArray, setup);
        const QByteArray exe = "/opt/merlo/player";
        Application::setExeName(exe);
        const QByteArray fallback = root + "/tmp/merlodisc-" + QByteArray::number(uint(getuid()));
        if (setup == "fallback-open") {
            qunsetenv("XDG_RUNTIME_DIR");
            QVERIFY(mkdir(fallback.constData(), 0755) == 0);
            QVERIFY(chmod(fallback.constData(), 0755) == 0);
        } else if (setup == "fallback-file") {
            qputenv("XDG_RUNTIME_DIR", root + "/no-such-folder");
            writeTestFile(fallback, "x");
        } else if (setup == "planted-folder") {
            QVERIFY(mkdir(InstanceLock::lockPath(InstanceLockName(exe)).constData(), 0700) == 0);
        } else if (setup == "planted-link") {
            QVERIFY(symlink("/etc/passwd", InstanceLock::lockPath(InstanceLockName(exe)).constData()) == 0);
        } else if (setup == "readonly") {
            if (geteuid() == 0)
                QSKIP("root writes anyway; the other rows cover failing opens");
            QVERIFY(chmod((root + "/runtime").constData(), 0500) == 0);
        }
        AlterEgoSetUp();
        QVERIFY(FirstInstance);
        QVERIFY2(!InstanceGuardProblem.isEmpty(), "the reason must be given");
    }

    // A runtime folder that is not the user's own is passed over for the
    // private fallback, which then guards as usual.
    void foreignRuntimeFolderFallsBack()
    {
        if (geteuid() != 0)
            QSKIP("only root can give a folder away");
        QVERIFY(chown((root + "/runtime").constData(), 65534, 65534) == 0);
        const QByteArray path = InstanceLock::lockPath("NAME");
        QVERIFY2(path.startsWith(root + "/tmp/merlodisc-"), path.constData());
        InstanceLock a, b;
        QCOMPARE(a.acquire("NAME"), InstanceLock::Acquired);
        QCOMPARE(b.acquire("NAME"), InstanceLock::HeldByAnother);
    }
};

QTEST_GUILESS_MAIN(TestInstanceLock)
#include "test_instancelock.moc"
