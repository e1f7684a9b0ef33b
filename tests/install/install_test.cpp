/*
 * Installs the build tree into a temporary prefix with cmake --install, once, then checks the
 * installed tree. The checks cover the expected files and the program link, the desktop entry and
 * AppStream metadata against their validators, the manual's fonts and extractable text, a single
 * release version in the metadata and the packaging config, and the MIME type registered for
 * review files. Run and WriteFile are helpers shared by the slots. Every slot reads the prefix
 * that initTestCase filled, so that slot has to succeed first.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs a program; its exit status, with what it printed in `output`.
int Run(const QString& program, const QStringList& args, QString* output = nullptr) {
    // Stdout and stderr are merged so that a failure message shows everything the program printed.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    // A program that never starts, or is still running after 120 s, counts as -1, and its output
    // is not collected.
    if (!process.waitForFinished(120000)) {
        return -1;
    }
    if (output) {
        *output = QString::fromUtf8(process.readAll());
    }
    // A crash also gives -1, rather than whatever exit code Qt holds for it.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // QVERIFY in a void helper returns from it on failure and marks the running test failed, so
    // nothing is written in that case.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

class CInstallTest : public QObject {
    Q_OBJECT
private:
    // QTemporaryDir removes the install prefix, with everything in it, when the test object is
    // destroyed.
    QTemporaryDir m_prefix;
    QString Path(const QString& relative) const { return m_prefix.filePath(relative); }

private slots:
    void initTestCase() {
        // Set in this process before any program starts, so each child QProcess inherits it and
        // the installed GUI program can print its help without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");  // for the installed program's --help
        QString output;
        const int status = Run(QStringLiteral("cmake"),
                               {QStringLiteral("--install"), QStringLiteral(SOMATRIX_BINARY_DIR),
                                QStringLiteral("--prefix"), m_prefix.path()},
                               &output);
        // A failed install stops here with cmake's output, since every later slot depends on the
        // installed tree.
        QVERIFY2(status == 0, qPrintable(output));
    }

    void everyFileInPlace() {
        const QStringList files = {
            "lib/somatrix/somatrix",
            "lib/somatrix/somatrix-cli",
            "lib/somatrix/Somatrix.ini",
            "lib/somatrix/JPG/公司.jpg",
            "lib/somatrix/JPG/心电传感器.jpg",
            "lib/somatrix/Document/医用传感器组合_规格书.pdf",
            "lib/somatrix/Lessons/01_脉搏传导时间.txt",
            "lib/somatrix/Lessons/02_心音与瓣膜.txt",
            "lib/somatrix/Lessons/03_窦性心律不齐.txt",
            "share/applications/org.somatrix.Somatrix.desktop",
            "share/metainfo/org.somatrix.Somatrix.metainfo.xml",
            "share/mime/packages/somatrix.xml",
            "share/icons/hicolor/48x48/apps/somatrix.png",
            "share/icons/hicolor/256x256/apps/somatrix.png",
            "share/icons/hicolor/scalable/apps/somatrix.svg",
        };
        for (const QString& file : files) {
            // The relative path goes into the failure message, so the missing file is named.
            QVERIFY2(QFileInfo(Path(file)).isFile(), qPrintable(file));
        }
        QVERIFY(QFileInfo(Path("lib/somatrix/somatrix")).isExecutable());
        // The manual is a PDF.
        QFile manual(Path("lib/somatrix/Document/医用传感器组合_规格书.pdf"));
        QVERIFY(manual.open(QIODevice::ReadOnly));
        // A PDF begins with the five bytes %PDF-.
        QCOMPARE(manual.read(5), QByteArray("%PDF-"));
        // bin/somatrix leads to the program folder, where the program finds its files.
        const QFileInfo link(Path("bin/somatrix"));
        QVERIFY(link.isSymLink());
        // Comparing canonical paths resolves the link, so it has to end at the real program in
        // lib/somatrix, not merely exist.
        QCOMPARE(link.canonicalFilePath(),
                 QFileInfo(Path("lib/somatrix/somatrix")).canonicalFilePath());
        QString output;
        // Started through the link: exit status 0 and the usage line show that it ran that way.
        QCOMPARE(Run(Path("bin/somatrix"), {QStringLiteral("--help")}, &output), 0);
        QVERIFY(output.contains(QStringLiteral("usage: somatrix")));
        // The shop key is there for the deployment to fill in.
        QFile ini(Path("lib/somatrix/Somatrix.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        QVERIFY(text.contains("[Setting]"));
        // The leading newline makes Shop= match only at the start of a line, not as the tail of
        // another key.
        QVERIFY(text.contains("\nShop="));
    }

    void desktopEntryAndMetadataValidate() {
        const QString desktop = Path("share/applications/org.somatrix.Somatrix.desktop");
        QString output;
        // QSKIP ends the slot at once, so without desktop-file-validate neither the entry nor the
        // metadata is checked.
        if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty()) {
            QSKIP("desktop-file-validate is not installed");
        }
        QCOMPARE(Run(QStringLiteral("desktop-file-validate"), {desktop}, &output), 0);
        // An exit status of 0 is not enough: any printed hint or warning also fails the test.
        QVERIFY2(output.trimmed().isEmpty(), qPrintable(output));
        QFile entry(desktop);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QByteArray text = entry.readAll();
        QVERIFY(text.contains("\nExec=somatrix %f\n"));
        QVERIFY(text.contains("\nIcon=somatrix\n"));
        QVERIFY(text.contains(
            "\nMimeType=application/x-somatrix-review;application/x-edf;application/x-bdf;\n"));

        // This skip comes after the desktop entry checks, so those still count when appstreamcli
        // is absent.
        if (QStandardPaths::findExecutable(QStringLiteral("appstreamcli")).isEmpty()) {
            QSKIP("appstreamcli is not installed");
        }
        const int status = Run(QStringLiteral("appstreamcli"),
                               {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                Path("share/metainfo/org.somatrix.Somatrix.metainfo.xml")},
                               &output);
        QVERIFY2(status == 0, qPrintable(output));
    }

    void manualTextCanBeSearchedAndCopied() {
        const QString manual = Path("lib/somatrix/Document/医用传感器组合_规格书.pdf");
        QString fonts;
        QCOMPARE(Run(QStringLiteral("pdffonts"), {manual}, &fonts), 0);
        // pdffonts prints a header line and a dashed rule first. mid(2) drops both, and at least
        // one font row has to remain.
        const QStringList rows = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        QVERIFY(!rows.isEmpty());
        for (const QString& row : rows) {
            // Columns: name, type (one or two words), encoding, emb, sub, uni, object, generation.
            const QStringList cells = row.simplified().split(QLatin1Char(' '));
            // Cells are counted from the end because the type can take two words. With generation
            // last, cells[size-5] is emb and cells[size-3] is uni, so every font has to be
            // embedded and have a Unicode map.
            QVERIFY2(cells.size() >= 7 && cells[cells.size() - 5] == QStringLiteral("yes") &&
                         cells[cells.size() - 3] == QStringLiteral("yes"),
                     qPrintable(row));
        }
        QString text;
        QCOMPARE(Run(QStringLiteral("pdftotext"), {manual, QStringLiteral("-")}, &text), 0);
        for (const char* words :
             {"Somatrix V1.2.2 使用说明", "CP210x", "EEG1TM", "115200", "/usr/lib/somatrix"}) {
            // Each phrase has to survive text extraction, Chinese and ASCII alike.
            QVERIFY2(text.contains(QString::fromUtf8(words)), words);
        }
        // Ideographs read as themselves, not as the radicals that share their glyphs.
        for (const QChar c : text) {
            // 0x2E80 to 0x2FDF spans the CJK Radicals Supplement and Kangxi Radicals blocks. Any
            // character in that range fails the test and is printed in hex.
            QVERIFY2(c.unicode() < 0x2E80 || c.unicode() > 0x2FDF,
                     qPrintable(QString::number(c.unicode(), 16)));
        }
    }

    void oneVersionEverywhere() {
        QFile metainfo(Path("share/metainfo/org.somatrix.Somatrix.metainfo.xml"));
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        // The same version string has to appear in the metadata's release and in the CPack config
        // generated in the build directory.
        QVERIFY(metainfo.readAll().contains("<release version=\"1.2.2\""));
        QFile package(QStringLiteral(SOMATRIX_BINARY_DIR "/CPackConfig.cmake"));
        QVERIFY(package.open(QIODevice::ReadOnly));
        QVERIFY(package.readAll().contains("set(CPACK_PACKAGE_VERSION \"1.2.2\")"));
    }

    void reviewFilesRecognisedByTheirMagic() {
        // The installed type, as the desktop's file managers see it.
        qputenv("XDG_DATA_DIRS", (Path("share") + QStringLiteral(":/usr/share")).toUtf8());
        QTemporaryDir files;
        // Six magic bytes followed by 200 filler bytes. The .dat extension does not decide the
        // type, as other.dat shows.
        WriteFile(files.filePath("one.dat"), QByteArray("EEG1TM") + QByteArray(200, '\x10'));
        // With no extension at all, only the content can match.
        WriteFile(files.filePath("two"), QByteArray("EEG2TM") + QByteArray(200, '\x10'));
        WriteFile(files.filePath("other.dat"), QByteArray("EEG3TM") + QByteArray(200, '\x10'));
        QMimeDatabase mime;
        QCOMPARE(mime.mimeTypeForFile(files.filePath("one.dat")).name(),
                 QStringLiteral("application/x-somatrix-review"));
        QCOMPARE(mime.mimeTypeForFile(files.filePath("two")).name(),
                 QStringLiteral("application/x-somatrix-review"));
        QVERIFY(mime.mimeTypeForFile(files.filePath("other.dat")).name() !=
                QStringLiteral("application/x-somatrix-review"));
        // A BDF file by its header, whatever its name.
        WriteFile(files.filePath("biosemi.dat"), QByteArray("\xFF"
                                                            "BIOSEMI") +
                                                     QByteArray(248, ' '));
        // The literal above is split because "\xFFBIOSEMI" would read B as one more hex digit of
        // the escape. The 1 + 7 + 248 bytes make a 256-byte header.
        QCOMPARE(mime.mimeTypeForFile(files.filePath("biosemi.dat")).name(),
                 QStringLiteral("application/x-bdf"));
    }
};

// Runs the slots in declaration order, initTestCase first, without creating a GUI application.
QTEST_GUILESS_MAIN(CInstallTest)
#include "install_test.moc"
