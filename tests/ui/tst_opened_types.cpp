// Files handed over from outside the dialogs (command line, desktop, drop) open by their content
// type: which viewer and which text body a type gets, and, for every type the desktop entry
// lists, a real sample of it under each of its usual names opening in its viewer.
#include "desktop_entry_file.h"
#include "app_fixture.h"
#include "core/xlsx_fixture.h"
#include "pdf_fixture.h"

#include "shell/content_router.h"
#include "shell/plain_message_bar.h"
#include "shell/titled_message_bar.h"
#include "shell/viewer_catalog.h"
#include "view/doc/doc_viewer/audio_controller.h"
#include "view/doc/doc_viewer/audio_player.h"
#include "view/doc/doc_viewer/image_viewer.h"
#include "view/doc/doc_viewer/new_csv.h"
#include "view/doc/doc_viewer/new_excel.h"
#include "view/doc/doc_viewer/pdf_viewer.h"
#include "view/doc/doc_viewer/text_viewer.h"
#include "view/doc/doc_viewer/video_player_view.h"
#include "view/doc/preview/file_preview.h"
#include "view/doc/preview/pdf_view.h"
#include "view/doc/preview/picture_view.h"
#include "view/doc/table/table_body.h"

#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <memory>

using core::DocumentKind;
using core::TextBody;

namespace {

// The ceiling for the PDF, image, audio and video waits in verifyShown(). Text, CSV and Excel use
// the plain QTRY macros with their default of five seconds.
constexpr int kMediaTimeoutMs = 20000;

// num-buffers=10 makes the source end by itself, so gst-launch exits and the muxers can finish
// their files. Without it the process would run until the wait in Samples gave up.
const QString kAudioSource = QStringLiteral("audiotestsrc num-buffers=10 ! audioconvert ! audioresample");
// Ten frames at 30 per second give a third of a second of picture. The caps hold no spaces,
// because the whole description is later split at spaces into arguments.
const QString kVideoSource =
    QStringLiteral("videotestsrc num-buffers=10 ! video/x-raw,width=64,height=48,framerate=30/1 ! videoconvert");

// How a sample of a type is made: bytes written as they are, a picture saved in a format, or a
// GStreamer encoding of a test tone or test picture.
struct Recipe {
    // Decides how `what` is read: as file contents, as an image format name for QImage, or as
    // pipeline text.
    enum class Made { Bytes, Picture, Encoded };
    // Compared as an exact string with the types of the desktop entry, so an alias or a parent
    // type does not match.
    QString mimeType;
    DocumentKind kind;
    TextBody body;
    Made made;
    QByteArray what; // the bytes, the picture format, or the gst-launch description up to its sink
};

// One recipe for each type the desktop entry may list. The order does not matter, since rows find
// their recipe by type name; a newly listed type needs an entry here or the data function fails.
QList<Recipe> recipes()
{
    using Made = Recipe::Made;
    // The references fit the order of the list: 2 0 R is the page tree, the second object, and 3 0
    // R is the single page, the third.
    const QByteArray pdf = pdf_fixture::assemble({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>",
    });
    const QByteArray xlsx = QByteArray::fromStdString(
        fixture::singleSheet(R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c></row>)"));
    // Joins the shared test tone and an encoder chain with " ! ", so the result is a full pipeline
    // except for its sink, which Samples appends.
    const auto audio = [](const char *mime, const char *encoder) {
        return Recipe{mime, DocumentKind::Audio, TextBody::Plain, Made::Encoded,
                      kAudioSource.toLatin1() + " ! " + encoder};
    };
    const auto video = [](const char *mime, const char *encoder) {
        return Recipe{mime, DocumentKind::Video, TextBody::Plain, Made::Encoded,
                      kVideoSource.toLatin1() + " ! " + encoder};
    };
    // The Vorbis and the general Ogg audio entries have the same description. Samples keys its
    // files by that text, so both types share one encoding.
    return {
        {"application/pdf", DocumentKind::Pdf, TextBody::Plain, Made::Bytes, pdf},
        {"image/jpeg", DocumentKind::Image, TextBody::Plain, Made::Picture, "JPEG"},
        {"image/png", DocumentKind::Image, TextBody::Plain, Made::Picture, "PNG"},
        {"image/bmp", DocumentKind::Image, TextBody::Plain, Made::Picture, "BMP"},
        {"image/tiff", DocumentKind::Image, TextBody::Plain, Made::Picture, "TIFF"},
        {"text/plain", DocumentKind::Text, TextBody::Plain, Made::Bytes, "Plain words.\n"},
        {"text/markdown", DocumentKind::Text, TextBody::Markdown, Made::Bytes, "# Heading\n\nSome *words*.\n"},
        {"text/html", DocumentKind::Text, TextBody::Html, Made::Bytes,
         "<!DOCTYPE html>\n<html><head><title>t</title></head><body><p>Words</p></body></html>\n"},
        {"text/csv", DocumentKind::Csv, TextBody::Plain, Made::Bytes, "name,count\nfirst,1\n"},
        {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", DocumentKind::Excel, TextBody::Plain,
         Made::Bytes, xlsx},
        audio("audio/mpeg", "lamemp3enc"),
        audio("audio/x-wav", "wavenc"),
        audio("audio/mp4", "avenc_aac ! mp4mux"),
        audio("audio/aac", "avenc_aac ! aacparse ! audio/mpeg,stream-format=adts"),
        audio("audio/flac", "flacenc"),
        audio("audio/x-vorbis+ogg", "vorbisenc ! oggmux"),
        audio("audio/x-opus+ogg", "opusenc ! oggmux"),
        audio("audio/ogg", "vorbisenc ! oggmux"),
        audio("audio/x-ms-wma", "avenc_wmav2 ! asfmux"),
        video("video/mp4", "x264enc ! mp4mux"),
        video("video/x-msvideo", "avenc_mpeg4 ! avimux"),
        video("video/quicktime", "x264enc ! qtmux"),
        video("video/x-matroska", "x264enc ! matroskamux"),
        video("video/x-ms-wmv", "avenc_wmv2 ! asfmux"),
    };
}

// The elements a gst-launch description names, without their properties and caps.
QStringList elementsOf(const QString &description)
{
    // For example "avenc_aac ! aacparse ! audio/mpeg,stream-format=adts" gives avenc_aac and
    // aacparse, and "audiotestsrc num-buffers=10" gives audiotestsrc.
    QStringList out;
    for (const QString &part : description.split(QLatin1Char('!'))) {
        // Splitting at "!" leaves a space on either side of a part. Without trimming, the first
        // space-separated section would be empty.
        const QString name = part.trimmed().section(QLatin1Char(' '), 0, 0);
        // A slash marks a caps filter such as video/x-raw, which is no element and which
        // gst-inspect could not find.
        if (!name.contains(QLatin1Char('/')))
            out << name;
    }
    return out;
}

// One sample file of each recipe, made once however many types share it, the encodings run side
// by side. A recipe whose encoding fails gets a reason: to skip when an element is missing here,
// to fail otherwise.
class Samples
{
public:
    // At most one of `skip` and `failure` is set. When both are empty, the file at `path` has been
    // written.
    struct Made {
        QString path;
        QString skip;
        QString failure;
    };

    // Works in two passes: the first writes the plain samples and starts the encoders without
    // waiting, the second collects each encoder's result. The constructor therefore returns only
    // when each sample is ready or has its reason.
    explicit Samples(const QList<Recipe> &wanted)
    {
        const QString gst = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
        std::vector<std::pair<QByteArray, std::unique_ptr<QProcess>>> running;
        for (const Recipe &recipe : wanted) {
            if (m_made.contains(recipe.what))
                continue;
            // This reference into the hash may dangle after the next insertion, so it is used
            // within one turn of the loop and the second pass looks the entry up again.
            Made &made = m_made[recipe.what];
            // The size already counts the entry just inserted, so names run from sample1. They
            // carry no suffix, which is why the picture format is passed to save() explicitly.
            made.path = m_dir.filePath(QStringLiteral("sample%1").arg(m_made.size()));
            switch (recipe.made) {
            case Recipe::Made::Bytes: writeBytes(made, recipe.what); break;
            case Recipe::Made::Picture: {
                QImage picture(3, 2, QImage::Format_RGB32);
                picture.fill(Qt::darkCyan);
                // A format that cannot be saved counts as a missing image plugin, so its rows are
                // skipped and not failed.
                if (!picture.save(made.path, recipe.what.constData()))
                    made.skip = QStringLiteral("no %1 writer here").arg(QString::fromLatin1(recipe.what));
                break;
            }
            case Recipe::Made::Encoded:
                if (gst.isEmpty()) {
                    made.skip = QStringLiteral("gst-launch-1.0 is not installed");
                    break;
                }
                auto process = std::make_unique<QProcess>();
                // start() returns at once, which lets the encoders run in parallel. Each
                // space-separated word becomes its own argument, as a shell would pass it, and the
                // file sink is added as the last element.
                process->start(gst, QStringList{QStringLiteral("-q")} + QString::fromLatin1(recipe.what).split(u' ') +
                                        QStringList{QStringLiteral("!"), QStringLiteral("filesink"),
                                                    QStringLiteral("location=") + made.path});
                // The process moves into the list so that it outlives this turn of the loop;
                // destroying a QProcess would kill its encoder.
                running.emplace_back(recipe.what, std::move(process));
                break;
            }
        }
        for (auto &[what, process] : running) {
            Made &made = m_made[what];
            // Success needs a normal end within 60 seconds, exit code 0 and a file with something
            // in it, so an encoder that exits quietly after writing nothing is caught as well.
            if (process->waitForFinished(60000) && process->exitCode() == 0 && QFileInfo(made.path).size() > 0)
                continue;
            // Elements are looked up after an encoding went wrong, not beforehand, because each
            // lookup starts a process of its own. A missing element leads to a skip; otherwise the
            // encoder's error output becomes the failure text.
            if (const QString missing = missingElement(what); !missing.isEmpty())
                made.skip = QStringLiteral("no GStreamer element %1 here").arg(missing);
            else
                made.failure =
                    QStringLiteral("encoding failed: ") + QString::fromLocal8Bit(process->readAllStandardError());
        }
    }

    // The recipe must have been among those given to the constructor, since the result of find()
    // is dereferenced unchecked. Nothing is inserted after construction, so the reference stays
    // valid as long as this object.
    [[nodiscard]] const Made &of(const Recipe &recipe) const { return *m_made.find(recipe.what); }

private:
    static void writeBytes(Made &made, const QByteArray &bytes)
    {
        QFile file(made.path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            made.failure = QStringLiteral("cannot write ") + made.path;
    }
    // Returns the first element that gst-inspect does not confirm, or an empty string when each
    // one exists. A probe that cannot run or takes over 30 seconds counts as missing too.
    static QString missingElement(const QByteArray &description)
    {
        const QString inspect = QStandardPaths::findExecutable(QStringLiteral("gst-inspect-1.0"));
        for (const QString &element : elementsOf(QString::fromLatin1(description))) {
            QProcess probe;
            probe.start(inspect, {QStringLiteral("--exists"), element});
            if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
                return element;
        }
        return {};
    }

    // Removed together with this object, so samples must be copied out while it lives.
    QTemporaryDir m_dir;
    QHash<QByteArray, Made> m_made;
};

} // namespace

// Checks the routing on three levels: by type name alone, by the dialog's extensions, and by
// opening real files in the app. Qt Test calls each _data slot first and then its partner once per
// row.
class TestOpenedTypes : public QObject
{
    Q_OBJECT

private slots:
    void routesByContentType_data();
    void routesByContentType();
    void dialogExtensionsRouteToTheirOwnViewer_data();
    void dialogExtensionsRouteToTheirOwnViewer();
    void listedTypeOpensUnderEveryName_data();
    void listedTypeOpensUnderEveryName();

private:
    // A failed check inside returns from this helper and not from the test, so the caller has to
    // ask currentTestFailed() before going on.
    static void verifyShown(MyApp &app, const QString &path, DocumentKind kind, TextBody body);
    std::unique_ptr<Samples> m_samples;
    QTemporaryDir m_named; // copies of the samples under the names the rows give
};

void TestOpenedTypes::routesByContentType_data()
{
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<int>("kind"); // -1: no viewer
    QTest::addColumn<TextBody>("body");
    const int text = int(DocumentKind::Text);
    // This row and the next two are subtypes of text/plain in the shared MIME database and have no
    // viewer of their own.
    QTest::newRow("log is plain text") << "text/x-log" << text << TextBody::Plain;
    QTest::newRow("README is plain text") << "text/x-readme" << text << TextBody::Plain;
    QTest::newRow("C++ source is plain text") << "text/x-c++src" << text << TextBody::Plain;
    // Markdown, HTML and CSV descend from plain text as well. These rows guard against the parent
    // type winning over the more exact one.
    QTest::newRow("Markdown, not plain text") << "text/markdown" << text << TextBody::Markdown;
    QTest::newRow("HTML, not plain text") << "text/html" << text << TextBody::Html;
    QTest::newRow("CSV is a table, not text") << "text/csv" << int(DocumentKind::Csv) << TextBody::Plain;
    QTest::newRow("Speex in Ogg through Ogg audio")
        << "audio/x-speex+ogg" << int(DocumentKind::Audio) << TextBody::Plain;
    QTest::newRow("3GPP through MP4 video") << "video/3gpp" << int(DocumentKind::Video) << TextBody::Plain;
    QTest::newRow("old Excel goes to the viewer that refuses it")
        << "application/vnd.ms-excel" << int(DocumentKind::Excel) << TextBody::Plain;
    QTest::newRow("ZIP") << "application/zip" << -1 << TextBody::Plain;
    QTest::newRow("OpenDocument text is a ZIP too")
        << "application/vnd.oasis.opendocument.text" << -1 << TextBody::Plain;
    QTest::newRow("empty file") << "application/x-zerosize" << -1 << TextBody::Plain;
    QTest::newRow("unknown bytes") << "application/octet-stream" << -1 << TextBody::Plain;
    QTest::newRow("GIF is no picture we show") << "image/gif" << -1 << TextBody::Plain;
}

void TestOpenedTypes::routesByContentType()
{
    QFETCH(QString, mimeType);
    QFETCH(int, kind);
    QFETCH(TextBody, body);
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    // Without this check a name the database does not know could pass as a row that expects no
    // viewer.
    QVERIFY(type.isValid());
    const std::optional<core::ContentRoute> route = shell::routeForType(type);
    // A missing route becomes -1, so rows with and without a viewer share one comparison.
    QCOMPARE(route ? int(route->kind) : -1, kind);
    if (route)
        QCOMPARE(route->body, body);
}

void TestOpenedTypes::dialogExtensionsRouteToTheirOwnViewer_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<DocumentKind>("kind");
    // The rows come from the accepted extensions themselves, so an extension added there is tested
    // without a change here.
    for (DocumentKind kind : core::kAllDocumentKinds)
        for (std::string_view ext : core::acceptedExtensions(kind)) {
            // A string_view need not end in a zero byte, so its length is passed along.
            const QString name = QStringLiteral("file.") + QString::fromLatin1(ext.data(), qsizetype(ext.size()));
            QTest::newRow(qPrintable(name)) << name << kind;
        }
}

// A name the dialog offers opens in the same viewer, with the same body, from outside it.
void TestOpenedTypes::dialogExtensionsRouteToTheirOwnViewer()
{
    QFETCH(QString, name);
    QFETCH(DocumentKind, kind);
    // MatchExtension goes by the name alone; no such file exists on disk.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    const std::optional<core::ContentRoute> route = shell::routeForType(type);
    QVERIFY2(route, qPrintable(type.name() + QStringLiteral(" opens nowhere")));
    QCOMPARE(route->kind, kind);
    if (kind == DocumentKind::Text)
        QCOMPARE(route->body, core::textBodyFor(name.toStdString()));
}

void TestOpenedTypes::listedTypeOpensUnderEveryName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<DocumentKind>("kind");
    QTest::addColumn<TextBody>("body");
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QString>("failure");

    const QList<Recipe> all = recipes();
    const QStringList listed = entryMimeTypes();
    QVERIFY(!listed.isEmpty());
    QList<Recipe> wanted;
    for (const QString &type : listed) {
        const auto found = std::find_if(all.begin(), all.end(), [&](const Recipe &r) { return r.mimeType == type; });
        // A type added to the desktop entry without a recipe stops the test here, so it cannot go
        // untested unnoticed.
        QVERIFY2(found != all.end(), qPrintable(QStringLiteral("no sample recipe for ") + type));
        wanted << *found;
    }
    // Builds samples for the listed types alone and blocks until the encoders are done, because
    // the rows below need their results.
    m_samples = std::make_unique<Samples>(wanted);

    // Adds a row and puts a copy of the sample under the wanted name. Each type gets a folder,
    // audio/ogg becoming audio_ogg, so that two types with the same suffix do not collide on
    // "sample.ogg".
    const auto addRow = [this](const QString &rowName, const Recipe &recipe, const QString &fileName) {
        const Samples::Made &made = m_samples->of(recipe);
        const QString folder = QString(recipe.mimeType).replace(QLatin1Char('/'), QLatin1Char('_'));
        QDir(m_named.path()).mkpath(folder);
        const QString path = m_named.filePath(folder + QLatin1Char('/') + fileName);
        if (made.skip.isEmpty() && made.failure.isEmpty())
            QFile::copy(made.path, path);
        // The row is added even without a sample, so the reason shows up in the results as a skip
        // or a failure of that row.
        QTest::newRow(qPrintable(rowName)) << path << recipe.kind << recipe.body << made.skip << made.failure;
    };
    const QMimeDatabase db;
    for (const Recipe &recipe : wanted)
        for (const QString &suffix : db.mimeTypeForName(recipe.mimeType).suffixes())
            addRow(recipe.mimeType + QStringLiteral(" .") + suffix, recipe, QStringLiteral("sample.") + suffix);
    // Where the name says nothing, the content decides.
    const auto recipeOf = [&wanted](const char *type) {
        // Dereferenced unchecked: the desktop entry must list the types asked for below.
        return *std::find_if(wanted.begin(), wanted.end(),
                             [&](const Recipe &r) { return r.mimeType == QLatin1String(type); });
    };
    addRow(QStringLiteral("text without a name's help"), recipeOf("text/plain"), QStringLiteral("notes"));
    addRow(QStringLiteral("PDF without an extension"), recipeOf("application/pdf"), QStringLiteral("scan"));
    addRow(QStringLiteral("PNG without an extension"), recipeOf("image/png"), QStringLiteral("picture"));
    // Types built on plain text, named as they usually are.
    addRow(QStringLiteral("README"), recipeOf("text/plain"), QStringLiteral("README"));
    // The name leads to a log type while the bytes are the plain text sample, so this row goes
    // through the parent type.
    addRow(QStringLiteral("log"), recipeOf("text/plain"), QStringLiteral("server.log"));
}

void TestOpenedTypes::listedTypeOpensUnderEveryName()
{
    QFETCH(QString, path);
    QFETCH(DocumentKind, kind);
    QFETCH(TextBody, body);
    QFETCH(QString, skip);
    QFETCH(QString, failure);
    if (!failure.isEmpty())
        QFAIL(qPrintable(failure));
    if (!skip.isEmpty())
        QSKIP(qPrintable(skip));
    auto app = makeApp(800, 600);
    shell::ViewerCatalog::openFile(path);
    // Depth 2 is the first screen with the viewer on top of it.
    QTRY_COMPARE(app->stack()->depth(), 2);
    verifyShown(*app, path, kind, body);
    if (QTest::currentTestFailed())
        return;
    // Both kinds of message bar must be silent. A viewer can be on top and still have reported an
    // error about the file.
    QVERIFY2(!app->messageBars()->isShowing(), qPrintable(app->messageBars()->bar()->message()));
    const shell::PlainMessageBar *bar = app->stack()->top()->plainMessageBar();
    QVERIFY(!bar || !bar->isShowing());
}

// Waits until the viewer of `kind` on top shows `path` as it should.
void TestOpenedTypes::verifyShown(MyApp &app, const QString &path, DocumentKind kind, TextBody body)
{
    shell::Screen *top = app.stack()->top();
    switch (kind) {
    case DocumentKind::Pdf: {
        auto *pdf = qobject_cast<PdfViewerScreen *>(top);
        QVERIFY(pdf);
        QCOMPARE(pdf->selectedFile(), path);
        QVERIFY(pdf->preview()->pdfView());
        QTRY_COMPARE_WITH_TIMEOUT(pdf->preview()->pdfView()->state(), PdfView::State::Shown, kMediaTimeoutMs);
        break;
    }
    case DocumentKind::Image: {
        auto *image = qobject_cast<ImageViewerScreen *>(top);
        QVERIFY(image);
        QCOMPARE(image->selectedFile(), path);
        QVERIFY(image->preview()->pictureView());
        // Waits for either outcome, so a picture that fails to decode is reported at once and not
        // after the full timeout. The next check then tells the two apart.
        QTRY_VERIFY_WITH_TIMEOUT(image->preview()->pictureView()->isDecoded() ||
                                     image->preview()->pictureView()->hasFailed(),
                                 kMediaTimeoutMs);
        QVERIFY(image->preview()->pictureView()->isDecoded());
        break;
    }
    case DocumentKind::Text: {
        auto *text = qobject_cast<TextFileViewerScreen *>(top);
        QVERIFY(text);
        QTRY_COMPARE(text->selectedFile(), path);
        QCOMPARE(text->body(), body);
        break;
    }
    case DocumentKind::Csv: {
        auto *csv = qobject_cast<UpdateCsvViewerScreen *>(top);
        QVERIFY(csv);
        QTRY_COMPARE(csv->tableBody()->shows(), TableBody::Shows::Table);
        break;
    }
    case DocumentKind::Excel: {
        auto *excel = qobject_cast<UpdatedExelFileViewerScreen *>(top);
        QVERIFY(excel);
        QTRY_COMPARE(excel->tableBody()->shows(), TableBody::Shows::Table);
        break;
    }
    case DocumentKind::Audio: {
        // The end of loading does not tell success from refusal here; the message bar checks after
        // this helper do.
        auto *audio = qobject_cast<AudioViewerScreen *>(top);
        QVERIFY(audio);
        QCOMPARE(audio->controller()->filePath(), path);
        // A file the player refuses ends its loading with the error bar.
        QTRY_VERIFY_WITH_TIMEOUT(!audio->controller()->isLoading(), kMediaTimeoutMs);
        break;
    }
    case DocumentKind::Video: {
        auto *video = qobject_cast<VideoViewerScreen *>(top);
        QVERIFY(video);
        // Ready or no longer loading ends the wait, so a refused video fails quickly at the
        // isReady() check below.
        QTRY_VERIFY_WITH_TIMEOUT(video->state()->isReady() || !video->state()->isLoading(), kMediaTimeoutMs);
        QCOMPARE(video->state()->videoFile(), path);
        QVERIFY(video->state()->isReady());
        break;
    }
    }
}

QTEST_MAIN(TestOpenedTypes)
#include "tst_opened_types.moc"
