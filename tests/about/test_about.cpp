// The About window: the version data read back from an executable, the
// memory figures, the formats a translation may break, the home-page link,
// the credits and the picture.
#include "about/fileversioninfo.h"
#include "about/formabout.h"
#include "platform/application.h"
#include "platform/memorystatus.h"
#include "platform/versionresource.h"
#include "widgets/secretpanel.h"
#include "widgets/strholder.h"
#include "strings/formattext.h"
#include "strings/stringcontainer.h"
#include "testsupport.h"

#include <QDesktopServices>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <elf.h>
#include <sys/stat.h>

// Records the addresses the program hands to the desktop instead of opening them.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Emptied by init(), so a test counts only the addresses it opened itself.
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds this by the name "open" given at registration, so it must remain a
    // slot of that name taking a QUrl.
    void open(const QUrl& url) { opened.append(url); }
};

// Checks the About window and the readers beneath it against the built player and against small
// files written to a temporary folder. The executable name, title, strings file, default locale
// and memory file are global to the process, so a test that changes one relies on init() or on its
// own last lines to put it back.
class TestAbout : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    UrlRecorder urls;
    const QByteArray player = QFile::encodeName(binDir()) + "/merlodisc";

    QByteArray path(const char* name) const { return QFile::encodeName(dir.path()) + '/' + name; }
    // A file that cannot be opened gives an empty array; the caller checks the size before using
    // the bytes.
    QByteArray playerBytes() const
    {
        QFile f(QFile::decodeName(player));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // The locale is fixed because the expected figures contain grouping commas. The file and ftp
    // schemes are caught as well, so that a link which should be refused is recorded rather than
    // launched.
    void initTestCase()
    {
        isolateUserFolders();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        for (const char* scheme : {"http", "https", "file", "ftp"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &urls, "open");
    }
    // The handlers point at urls, which goes away with this object, so they are removed first.
    void cleanupTestCase()
    {
        for (const char* scheme : {"http", "https", "file", "ftp"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        SetMemInfoFile({});
    }
    // Qt Test calls this before each test function and each data row. It undoes the executable
    // name set in windowLines and the strings files set in hostileStringsFile.
    void init()
    {
        urls.opened.clear();
        Application::setExeName(player);
        Application::setTitle(QStringLiteral("Vantrel"));
        StringContainer.SetFileName({});
    }

    void versionOfThePlayer()
    {
        const TFileVersionInfo info(player);
        QVERIFY(info.Valid);
        QCOMPARE(info.GetTranslation(), 0x04E30419u);
        QCOMPARE(info.GetValue("FileVersion"), QByteArray("3.0.0.0"));
        QCOMPARE(info.GetValue("CompanyName"), QByteArray("Vantrel"));
        // Names are matched without regard to case.
        QCOMPARE(info.GetValue("companyname"), QByteArray("Vantrel"));
        QVERIFY(info.GetValue("LegalCopyright").startsWith("Copyright"));
        QVERIFY(info.GetValue("NoSuchName").isEmpty());
    }

    // Each of these files must read as having no version data: not valid, translation 0, empty
    // values.
    void filesWithoutVersionData()
    {
        const QByteArray elf = playerBytes();
        // Proves that the player was really read; otherwise the files derived from it below would
        // all be empty and the test would show nothing.
        QVERIFY(elf.size() > 4096);
        writeTestFile(path("empty"), {});
        writeTestFile(path("text"), "version 3.0.0.0\n");
        // 64 bytes is exactly the size of a 64-bit ELF header, so the header is whole but nothing
        // it refers to is there.
        writeTestFile(path("header only"), elf.left(64));
        writeTestFile(path("cut in half"), elf.left(elf.size() / 2));
        // The section table pointing past the end of the file.
        QByteArray farTable = elf;
        // This offset lies 256 bytes below 2^64. Adding the size of a table with more than four
        // 64-byte entries wraps round to a small number, so a check that only compares the sum
        // with the file size would let it through.
        reinterpret_cast<Elf64_Ehdr*>(farTable.data())->e_shoff = Elf64_Off(0xFFFFFFFFFFFFFF00ull);
        writeTestFile(path("far table"), farTable);
        // The version section's own place pointing past the end.
        QByteArray farSection = elf;
        {
            // data() detaches the copy, so elf keeps its bytes. The pointers below stay good
            // because farSection is not resized.
            auto* eh = reinterpret_cast<Elf64_Ehdr*>(farSection.data());
            auto* sh = reinterpret_cast<Elf64_Shdr*>(farSection.data() + eh->e_shoff);
            const char* names = farSection.constData() + sh[eh->e_shstrndx].sh_offset;
            // Section names are offsets into the string table that e_shstrndx selects. The section
            // found is moved to 8 bytes before the end of the file: its start still lies inside,
            // and only start plus length runs over.
            for (int i = 0; i < eh->e_shnum; ++i)
                if (qstrcmp(names + sh[i].sh_name, ".merlo_version") == 0)
                    sh[i].sh_offset = Elf64_Off(farSection.size() - 8);
        }
        writeTestFile(path("far section"), farSection);
        // Opening a fifo for reading normally waits for a writer, and none ever comes here, so a
        // reader that opens whatever it is given would hang.
        QVERIFY(mkfifo(path("fifo").constData(), 0600) == 0);
        QDir().mkpath(QFile::decodeName(path("folder")));

        // The test's own program is a sound executable that merely lacks version data, unlike the
        // damaged copies.
        const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
        for (const QByteArray& file : {self, path("empty"), path("text"), path("header only"), path("cut in half"),
                                       path("far table"), path("far section"), path("fifo"), path("folder"),
                                       path("missing")}) {
            const TFileVersionInfo info(file);
            QVERIFY2(!info.Valid, file.constData());
            QCOMPARE(info.GetTranslation(), 0u);
            QVERIFY(info.GetValue("FileVersion").isEmpty());
        }
    }

    void damagedVersionBlocks()
    {
        // A block is the magic followed directly by its entries.
        auto block = [](const QByteArray& entries) { return QByteArray(VersionBlockMagic) + entries; };
        // An entry is the key length and the value length, two bytes each with the low byte first,
        // then key and value without terminators. Key "B" with value "22" becomes 01 00 02 00 42
        // 32 32.
        auto entry = [](const QByteArray& key, const QByteArray& value) {
            QByteArray e;
            e += char(key.size() & 0xff);
            e += char(key.size() >> 8);
            e += char(value.size() & 0xff);
            e += char(value.size() >> 8);
            return e + key + value;
        };
        const QByteArray good = block(entry("A", "1") + entry("B", "22"));
        const char* value = nullptr;
        std::uint32_t length = 0;
        // Asking for "b" has to step over the entry for "A" and match "B" in spite of the case.
        QVERIFY(VerQueryValue(good.constData(), std::uint32_t(good.size()), "b", &value, &length));
        QCOMPARE(QByteArray(value, length), QByteArray("22"));
        // A length running past the block, a block cut short, the wrong magic.
        const QByteArray overrun = block(entry("A", "1")) + QByteArray("\x01\x00\xff\x7f" "B", 5);
        // The second entry announces a value of 0x7fff, that is 32767 bytes, and the block ends
        // right after its key.
        QVERIFY(!VerQueryValue(overrun.constData(), std::uint32_t(overrun.size()), "B", &value, &length));
        // With one byte less, the last entry still announces two bytes of value but only one is
        // left.
        QVERIFY(!VerQueryValue(good.constData(), std::uint32_t(good.size() - 1), "B", &value, &length));
        QByteArray wrong = good;
        wrong[0] = 'X';
        QVERIFY(!VerQueryValue(wrong.constData(), std::uint32_t(wrong.size()), "A", &value, &length));
    }

    void windowLines()
    {
        TFormAbout form;
        QCOMPARE(form.LabelPrgName->text(), QStringLiteral("Vantrel"));
        QCOMPARE(form.LabelPrgVersion->text(), QStringLiteral("version 3.0.0.0"));
        QVERIFY(form.LabelCopyright->text().startsWith(QStringLiteral("Copyright")));
        QVERIFY(form.LabelCopyright->text().endsWith(QStringLiteral(" Vantrel")));
        QCOMPARE(form.ReklamaName->text(), QStringLiteral("Home Page"));
        QCOMPARE(form.size(), QSize(355, 320));

        // Without version data: no version line, a single blank for the notice.
        Application::setExeName(QFile::encodeName(QCoreApplication::applicationFilePath()));
        // The window takes its version lines while it is built, so the executable name has to be
        // changed before this.
        TFormAbout bare;
        QCOMPARE(bare.LabelPrgVersion->text(), QString());
        QCOMPARE(bare.LabelCopyright->text(), QStringLiteral(" "));
    }

    void memoryFigures_data()
    {
        QTest::addColumn<QByteArray>("meminfo");
        QTest::addColumn<QString>("memory");
        QTest::addColumn<QString>("load");
        // The load is the part not available: (65536 - 16384) / 65536 = 75%.
        QTest::newRow("64 MB") << QByteArray("MemTotal:          65536 kB\nMemFree: 1024 kB\nMemAvailable:    16384 kB\n")
                               << "65,536 KB" << "75%";
        QTest::newRow("load 0 shows 100") << QByteArray("MemTotal: 65536 kB\nMemAvailable: 65536 kB\n")
                                          << "65,536 KB" << "100%";
        // A 32-bit byte count would wrap here.
        QTest::newRow("16 GiB") << QByteArray("MemTotal: 16777216 kB\nMemAvailable: 4194304 kB\n")
                                << "16,777,216 KB" << "75%";
        // Without MemAvailable, the free, buffer and cache figures together take its place: 100 +
        // 50 + 50 = 200 of 1000, so 80% is in use.
        QTest::newRow("old kernel") << QByteArray("MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 50 kB\n")
                                    << "1,000 KB" << "80%";
        // More available than total would make the used part negative; the text expected is the
        // same as for a load of 0.
        QTest::newRow("more available than total") << QByteArray("MemTotal: 100 kB\nMemAvailable: 900 kB\n")
                                                   << "100 KB" << "100%";
        // The explicit length of 18 keeps the zero byte and what follows it; without it the text
        // would end at the zero.
        QTest::newRow("garbage") << QByteArray("MemTotal: lots\n\0\xff\n", 18) << "0 KB" << "100%";
        // Twenty nines do not fit in 64 bits; the figure has to read as 0, not as a wrapped
        // number.
        QTest::newRow("huge") << QByteArray("MemTotal: 99999999999999999999 kB\n") << "0 KB" << "100%";
    }
    void memoryFigures()
    {
        QFETCH(QByteArray, meminfo);
        QFETCH(QString, memory);
        QFETCH(QString, load);
        writeTestFile(path("meminfo"), meminfo);
        // The file has to be in place before show(), which is when the figures are read.
        SetMemInfoFile(path("meminfo"));
        TFormAbout form;
        form.show();
        QCOMPARE(form.LabelMemory->text(), QStringLiteral("Physical Memory Available:"));
        QCOMPARE(form.LabelMemFree->text(), memory);
        QCOMPARE(form.LabelResources->text(), QStringLiteral("Memory in Use"));
        QCOMPARE(form.LabelResFree->text(), load);
        form.hide();
        // Fresh on every show.
        writeTestFile(path("meminfo"), "MemTotal: 2048 kB\nMemAvailable: 1024 kB\n");
        // The same form is shown again with a new file: 1024 of 2048 kB in use gives 50%, so
        // figures kept from the first show would fail.
        form.show();
        QCOMPARE(form.LabelMemFree->text(), QStringLiteral("2,048 KB"));
        QCOMPARE(form.LabelResFree->text(), QStringLiteral("50%"));
        SetMemInfoFile({});
    }

    void thousandsSeparatorOfTheUser()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const std::optional<QString> text = FormatText(QStringLiteral("%.0n KB"), {65536.0});
        // Put back before the comparison, because a failing QCOMPARE leaves the function at once
        // and the later tests would run with German separators.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(text, std::optional<QString>(QStringLiteral("65.536 KB")));
    }

    void formats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QList<FormatArgument>>("args");
        QTest::addColumn<QString>("expected");   // "<none>": refused
        using L = QList<FormatArgument>;
        QTest::newRow("n") << "%.0n KB" << L{1234567.4} << "1,234,567 KB";
        // Without a precision, %n shows two decimals.
        QTest::newRow("n two decimals") << "%n" << L{-1234.5} << "-1,234.50";
        QTest::newRow("d and percent") << "%d%% Free" << L{qint64(42)} << "42% Free";
        QTest::newRow("s") << "version %s" << L{QStringLiteral("3.0.0.0")} << "version 3.0.0.0";
        QTest::newRow("width") << "[%5d|%-4s]" << L{qint64(7), QStringLiteral("ab")} << "[    7|ab  ]";
        // Three values are asked for and one is given; the whole format is refused, not filled in
        // part.
        QTest::newRow("too many") << "%s%s%n" << L{QStringLiteral("x")} << "<none>";
        // A number is not turned into text for %s, nor a fraction cut to a whole number for %d in
        // the next row.
        QTest::newRow("wrong kind") << "%s KB" << L{65536.0} << "<none>";
        QTest::newRow("d for a number") << "%d" << L{1.5} << "<none>";
        QTest::newRow("unknown") << "%p" << L{qint64(1)} << "<none>";
        QTest::newRow("dangling") << "50%" << L{} << "<none>";
        // Obeying this width would build a string of almost a thousand million characters.
        QTest::newRow("huge width") << "%999999999d" << L{qint64(1)} << "<none>";
    }
    void formats()
    {
        QFETCH(QString, format);
        QFETCH(QList<FormatArgument>, args);
        QFETCH(QString, expected);
        const std::optional<QString> text = FormatText(format, args);
        if (expected == QLatin1String("<none>"))
            QVERIFY(!text);
        else
            QCOMPARE(text.value_or(QStringLiteral("<none>")), expected);
    }

    void hostileStringsFile()
    {
        // Formats that ask for what they do not get, and a link to a program.
        writeTestFile(path("hostile.str"),
                      "[FormAbout]\r\n"
                      "URLName.Caption=file:///bin/sh\r\n"
                      "StrHolder.Strings=FormAbout.StrHolder.Strings\r\n"
                      "[FormAbout.StrHolder.Strings]\r\n"
                      "0=Speicher:\r\n1=%s%s%n\r\n2=x\r\n3=x\r\n4=Belegt\r\n5=%s%s%n\r\n6=Fassung %d\r\n");
        StringContainer.SetFileName(path("hostile.str"));
        writeTestFile(path("meminfo"), "MemTotal: 65536 kB\nMemAvailable: 32768 kB\n");
        SetMemInfoFile(path("meminfo"));
        TFormAbout form;
        form.show();
        QCOMPARE(form.LabelMemory->text(), QStringLiteral("Speicher:"));
        // Entries 1 and 5 ask for three values and get one, so the built-in formats are used
        // instead, while the plain texts 0 and 4 are taken from the file. Entry 6 wants a number
        // where the version is text, and falls back likewise.
        QCOMPARE(form.LabelMemFree->text(), QStringLiteral("65,536 KB"));
        QCOMPARE(form.LabelResources->text(), QStringLiteral("Belegt"));
        QCOMPARE(form.LabelResFree->text(), QStringLiteral("50%"));
        QCOMPARE(form.LabelPrgVersion->text(), QStringLiteral("version 3.0.0.0"));
        QCOMPARE(form.URLName->text(), QStringLiteral("file:///bin/sh"));
        // The caption is shown as the file gives it, but the click is judged separately: it
        // returns false and nothing reaches the recorder.
        QVERIFY(!form.URLNameClick());
        QTest::mouseClick(form.URLName, Qt::LeftButton);
        QVERIFY(urls.opened.isEmpty());
        SetMemInfoFile({});

        // A translated version format that fits is taken.
        // (A list section is read up to its number of filled entries, so all seven are given.)
        writeTestFile(path("fine.str"), "[FormAbout]\r\nStrHolder.Strings=L\r\n[L]\r\n0=a\r\n1=%.0n KB\r\n2=b\r\n"
                                        "3=%d%%\r\n4=c\r\n5=%d%%\r\n6=Fassung %s\r\n");
        // Set before the form is built, since the version line is already filled in by the
        // constructor.
        StringContainer.SetFileName(path("fine.str"));
        TFormAbout translated;
        QCOMPARE(translated.LabelPrgVersion->text(), QStringLiteral("Fassung 3.0.0.0"));
    }

    void homePageLink_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("opens");
        QTest::newRow("designed: the home page built in, or no link") << QString() << true;
        QTest::newRow("https") << "https://example.org/merlo" << true;
        // The scheme is compared without regard to case.
        QTest::newRow("HTTP in capitals") << "HTTP://EXAMPLE.ORG" << true;
        QTest::newRow("file address") << "file:///bin/sh" << false;
        QTest::newRow("local path") << "/bin/sh" << false;
        QTest::newRow("program name") << "xterm -e sh" << false;
        QTest::newRow("ftp") << "ftp://example.org/" << false;
        // Three slashes leave the host empty, so the scheme alone is not enough to open a link.
        QTest::newRow("no host") << "http:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("blanks inside") << "https://example.org/a b" << false;
    }
    void homePageLink()
    {
        QFETCH(QString, caption);
        QFETCH(bool, opens);
        TFormAbout form;
        if (!caption.isEmpty())
            form.URLName->setText(caption);
        const QString shown = form.URLName->text();
        // A build names its home page or none; without one there is no link
        // at all, rather than one to an address that cannot work.
        if (caption.isEmpty() && shown.isEmpty()) {
            // The form is never shown here, so isVisible() would be false in any case;
            // isVisibleTo() tells whether the label would appear along with the form.
            QVERIFY(!form.URLName->isVisibleTo(&form));
            QVERIFY(!form.ReklamaName->isVisibleTo(&form));
            opens = false;
        }
        // Clicked even when the link is hidden, which must then open nothing.
        QTest::mouseClick(form.URLName, Qt::LeftButton);
        QCOMPARE(urls.opened.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(urls.opened[0], QUrl(shown));
    }

    void creditsScrollUntilHidden()
    {
        TFormAbout form;
        form.show();
        // The list keeps the doubled ampersand; the panel reduces it to one only while painting.
        QCOMPARE(form.SecretPanel->Lines().value(6), QStringLiteral("Programmed && designed by"));
        QCOMPARE(form.SecretPanel->Lines().value(7), QString(19, QLatin1Char('~')));
        QVERIFY(!form.SecretPanel->Active());
        QTest::mouseDClick(form.ImageIcon, Qt::LeftButton);
        QVERIFY(form.SecretPanel->Active());
        // The credit lines come into view from below, in blue.
        auto blueShown = [&] {
            const QImage shot = form.SecretPanel->grab().toImage();
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (const QColor c = shot.pixelColor(x, y); c.blue() > 150 && c.red() < 100 && c.green() < 100)
                        return true;
            return false;
        };
        // Scrolling starts at offset 0, which puts the first line just below the bottom edge, so
        // nothing blue can be in view yet.
        QVERIFY(!blueShown());
        // At 50 ms a pixel the panel moves 20 pixels a second, so 20 seconds allow about 400
        // pixels, more than the window's height of 320.
        QTRY_VERIFY_WITH_TIMEOUT(blueShown(), 20000);
        form.hide();
        QVERIFY(!form.SecretPanel->Active());
        const int stopped = form.SecretPanel->Offset();
        // 200 ms is four ticks at that pace, enough for a timer still running to move the offset.
        QVERIFY(holdsFor(200, [&] { return form.SecretPanel->Offset() == stopped; }));
        form.show();
        // Hiding stopped the credits, and showing alone is not expected to restart them; the
        // double-click handler is called directly this time.
        form.ImageIconDblClick();
        QVERIFY(form.SecretPanel->Active());
    }

    void programPicture()
    {
        TFormAbout form;
        const QPixmap picture = form.ImageIcon->pixmap();
        // The size is taken after dividing by the device pixel ratio, so a picture with more
        // pixels for a dense screen passes too.
        QCOMPARE(picture.deviceIndependentSize().toSize(), QSize(64, 64));
        QCOMPARE(form.ImageIcon->geometry(), QRect(5, 12, 64, 64));
        // The play mark stands at the lower right: a mirrored or flipped picture fails.
        const QImage image = picture.toImage().scaled(64, 64);
        const QColor mark = image.pixelColor(48, 50);
        QVERIFY2(mark.red() > 180 && mark.green() < 90, qPrintable(mark.name()));
        // These are the mark's mirror images in a 64-pixel square: 63 - 48 = 15 across and 63 - 50
        // = 13 down. None of them may be red.
        for (const QPoint mirrored : {QPoint(15, 50), QPoint(48, 13), QPoint(15, 13)}) {
            const QColor c = image.pixelColor(mirrored);
            QVERIFY2(!(c.red() > 180 && c.green() < 90), qPrintable(c.name()));
        }
    }
};

// Creates the application object the widgets need and runs the private slots as tests. The moc
// output is included afterwards because the Q_OBJECT classes are defined in this source file, not
// in a header.
QTEST_MAIN(TestAbout)
#include "test_about.moc"
