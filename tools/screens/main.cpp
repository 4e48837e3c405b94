// pellory-screens OUTDIR [NAME-PART [WIDTHxHEIGHT...]]: renders every screen of the app into PNG files for a developer to
// look at before committing a visual change: home, the drawer, the information screens, each
// viewer empty, with a small generated file and with a file it refuses, in the light and dark
// variants, at 480 x 420 and 1280 x 800 or the sizes given. The device pixel ratio is the environment's
// (QT_SCALE_FACTOR); scripts/screens runs it at 1 and 2. NAME-PART keeps only the pictures
// whose names hold it ("" keeps all). A tool, not a test: nothing is compared.
#include "../../tests/core/xlsx_fixture.h"
#include "core/files/file_kinds.h"
#include "kit/side_drawer.h"
#include "kit/theme_host.h"
#include "my_app.h"
#include "shell/navigation_stack.h"
#include "shell/viewer_catalog.h"
#include "view/home/about_us_screen.h"
#include "view/home/faq_screen.h"
#include "view/home/home_screen.h"
#include "view/home/privacy_policy_screen.h"
#include "view/home/support_screen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

// Runs the event loop for about ms milliseconds, so that layouts, timers, loading and painting go
// on while the caller waits. The time is a fixed guess: nothing here checks that a screen has
// finished.
void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    QTimer heartbeat;
    // WaitForMoreEvents blocks until something arrives, so on an idle screen the loop might never
    // get back to its clock. A tick every 10 ms wakes it, and the wait overruns by little more
    // than that.
    heartbeat.start(10);
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A small file of every kind the viewers show, and files they refuse.
struct Samples {
    // Deletes the folder and its files when destroyed, so a Samples object must outlive whatever
    // still opens a path from it.
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    Samples()
    {
        QImage picture(320, 200, QImage::Format_RGB32);
        QPainter painter(&picture);
        // A new QImage holds uninitialised pixels; this fill covers all of them.
        painter.fillRect(picture.rect(), QColor(0x90, 0xCA, 0xF9));
        painter.setBrush(QColor(0xFF, 0xB7, 0x4D));
        painter.drawEllipse(QPoint(160, 100), 70, 70);
        painter.end();
        picture.save(path("picture.png"));

        QPdfWriter pdf(path("two pages.pdf"));
        QPainter page(&pdf);
        page.setFont(QFont(QStringLiteral("DejaVu Sans"), 24));
        page.drawText(QPointF(400, 800), QStringLiteral("First page"));
        // The painter stays active across the page break, so the next drawText lands on the second
        // page.
        pdf.newPage();
        page.drawText(QPointF(400, 800), QStringLiteral("Second page"));
        // Ending the painter finishes the PDF; until then the file is incomplete.
        page.end();

        write(path("notes.txt"), "Plain text, one line.\nAnother line, a little longer than the first.\n");
        write(path("notes.md"), "# Notes\n\nSome *emphasis*, a `code span` and a list:\n\n- one\n- two\n\n> A quote.\n");
        write(path("page.html"), "<h1>Page</h1><p>A paragraph with a <a href=\"#x\">link</a>.</p><table border=1>"
                                 "<tr><th>A</th><th>B</th></tr><tr><td>1</td><td>2</td></tr></table>");
        write(path("table.csv"), "Name,City,Amount\r\nAnn,Oslo,12.5\r\nBo,Kyoto,7\r\nCy,Lima,-3.25\r\n");
        // The cells hold inline strings, so the sheets need no shared string table. The second
        // sheet gives the viewer something to switch to.
        const std::string book = fixture::zipBytes(fixture::workbookParts(
            {"Sheet one", "Sheet two"},
            {fixture::sheetXml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Item</t></is></c><c r="B1" t="inlineStr"><is><t>Count</t></is></c></row><row r="2"><c r="A2" t="inlineStr"><is><t>Pens</t></is></c><c r="B2"><v>12</v></c></row>)"),
             fixture::sheetXml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)")}));
        // Zip data contains zero bytes, so the size is passed instead of letting QByteArray stop
        // at the first one.
        write(path("book.xlsx"), QByteArray(book.data(), qsizetype(book.size())));
        write(path("tone.wav"), wave());

        // The first three have a familiar extension but plain text inside, so they fail on
        // content; the last has an unfamiliar extension.
        write(path("broken.pdf"), "this is not a document");
        write(path("broken.xlsx"), "not a workbook");
        write(path("broken.png"), "not a picture");
        write(path("unknown.xyz"), "what is this");
    }

    // Two seconds of a quiet 440 Hz tone, 16-bit mono PCM.
    static QByteArray wave()
    {
        // 22050 samples a second for two seconds make 44100 samples, or 88200 bytes of PCM.
        constexpr int kRate = 22050, kSamples = kRate * 2;
        QByteArray pcm;
        for (int i = 0; i < kSamples; ++i) {
            const auto v = qint16(3000 * std::sin(2 * M_PI * 440 * i / kRate));
            // WAV stores samples low byte first: a value of -2 becomes FE FF.
            pcm.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
        }
        auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
        auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); };
        // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8
        // for the data header make 36, plus 88200 of samples gives 88236. The fmt fields are PCM,
        // one channel, the sample rate, 44100 bytes a second, 2 bytes a frame and 16 bits a
        // sample.
        return "RIFF" + le32(quint32(36 + pcm.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(kRate) +
               le32(kRate * 2) + le16(2) + le16(16) + "data" + le32(quint32(pcm.size())) + pcm;
    }
};

class Shooter
{
public:
    Shooter(const QString &outDir, const Samples &samples, QString only)
        : m_out(outDir), m_samples(samples), m_only(std::move(only))
    {
    }

    // Takes one full pass in one variant and size. The theme is set before the window is built,
    // and each pass builds its own MyApp. Every step after the home pictures ends by popping back
    // to the first screen, so the next starts from there.
    void shootAll(bool dark, QSize size)
    {
        kit::ThemeHost::instance().setDark(dark);
        m_prefix = QStringLiteral("%1-%2x%3-").arg(dark ? QStringLiteral("dark") : QStringLiteral("light")).arg(size.width()).arg(size.height());
        MyApp app;
        // Without this a picture could catch a screen halfway through its transition.
        app.stack()->setAnimationsEnabled(false);
        app.resize(size);
        app.show();
        settle(300);
        shoot(app, QStringLiteral("home"));
        if (auto *home = qobject_cast<HomeScreen *>(app.stack()->top())) {
            home->drawer()->open();
            settle(400);
            shoot(app, QStringLiteral("home-drawer"));
            home->drawer()->close();
            settle(400);
        }
        pushAndShoot<FaqScreen>(app, QStringLiteral("faq"));
        pushAndShoot<SupportScreen>(app, QStringLiteral("support"));
        pushAndShoot<AboutUsScreen>(app, QStringLiteral("about"));
        pushAndShoot<PrivacyPolicyScreen>(app, QStringLiteral("privacy"), 1500);
        // Indexed by the numeric value of DocumentKind, so the order must follow that enum. A
        // value past the end yields an empty name and the picture "empty-".
        const QStringList kinds = {QStringLiteral("image"), QStringLiteral("video"), QStringLiteral("pdf"),
                                   QStringLiteral("excel"), QStringLiteral("csv"),   QStringLiteral("text"),
                                   QStringLiteral("audio")};
        for (core::DocumentKind kind : core::kAllDocumentKinds) {
            shell::ViewerCatalog::push(kind);
            settle(300);
            shoot(app, QStringLiteral("empty-%1").arg(kinds.value(int(kind))));
            app.stack()->popToFirst();
            settle(100);
        }
        const char *files[] = {"picture.png", "two pages.pdf", "notes.txt", "notes.md",    "page.html",   "table.csv",
                               "book.xlsx",   "tone.wav",      "broken.pdf", "broken.xlsx", "broken.png", "unknown.xyz"};
        for (const char *name : files) {
            app.openFile(m_samples.path(name));
            settle(1200);
            // Spaces become dashes: "two pages.pdf" is saved as file-two-pages.pdf.png behind the
            // prefix.
            shoot(app, QStringLiteral("file-%1").arg(QString::fromLatin1(name).replace(' ', '-')));
            app.stack()->popToFirst();
            settle(100);
        }
    }

private:
    template <class T>
    void pushAndShoot(MyApp &app, const QString &name, int wait = 300)
    {
        app.stack()->pushScreen<T>([] { return new T; });
        settle(wait);
        shoot(app, name);
        app.stack()->popToFirst();
        settle(100);
    }

    void shoot(MyApp &app, const QString &name)
    {
        // The filter sees the name without the variant and size prefix, and case counts: "pdf"
        // keeps empty-pdf, file-two-pages.pdf and file-broken.pdf. Skipped screens are still
        // opened and waited for, so a filter saves little time.
        if (!m_only.isEmpty() && !name.contains(m_only))
            return;
        const QString file = QDir(m_out).filePath(m_prefix + name + QStringLiteral(".png"));
        // The grab has the device pixel ratio applied: a 480 x 420 window at ratio 2 gives a 960 x
        // 840 picture. A failed save is reported and the run goes on.
        if (!app.grab().save(file))
            std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        else
            std::printf("%s\n", qPrintable(file));
    }

    QString m_out;
    const Samples &m_samples;
    QString m_prefix;
    QString m_only;
};

} // namespace

int main(int argc, char **argv)
{
    // Comes before QApplication is constructed, because Qt reads much of its environment at that
    // point.
    MyApp::prepareEnvironment();
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: pellory-screens OUTDIR [NAME-PART [WIDTHxHEIGHT...]]\n");
        return 2;
    }
    MyApp::prepare();
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    // Needs the QApplication above, since it draws text with fonts, and is declared before the
    // shooter, which keeps a reference to it.
    const Samples samples;
    Shooter shooter(out, samples, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    QList<QSize> sizes;
    for (int i = 3; i < argc; ++i) {
        const QStringList wh = QString::fromLocal8Bit(argv[i]).split(QLatin1Char('x'));
        // toInt gives 0 for text that is no number, so "800", "0x600" and "axb" are all passed
        // over silently. If no size is left, the defaults apply.
        if (wh.size() == 2 && wh[0].toInt() > 0 && wh[1].toInt() > 0)
            sizes << QSize(wh[0].toInt(), wh[1].toInt());
    }
    if (sizes.isEmpty())
        sizes = {QSize(480, 420), QSize(1280, 800)};
    for (bool dark : {false, true})
        for (QSize size : sizes)
            shooter.shootAll(dark, size);
    return 0;
}
