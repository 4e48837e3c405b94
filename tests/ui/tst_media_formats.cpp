// Every audio and video extension that the dialogs offer plays on this machine: a short sample
// of each, made by GStreamer's own encoders, is demuxed and decoded by the same automatic
// plugging that the media back end uses.
#include "core/files/file_kinds.h"

#include <QtTest>

namespace {

struct Recipe {
    const char *extension;
    // gst-launch-1.0 elements between the test source and the file sink.
    const char *encode;
};

// Sources: a 440 Hz tone of 0.2 s, or 10 frames of test picture.
constexpr const char *kAudioSource = "audiotestsrc num-buffers=10 ! audioconvert ! audioresample";
constexpr const char *kVideoSource = "videotestsrc num-buffers=10 ! video/x-raw,width=160,height=120,framerate=25/1 "
                                     "! videoconvert";

constexpr Recipe kAudio[]{
    {"mp3", "lamemp3enc"},
    {"wav", "wavenc"},
    {"m4a", "avenc_aac ! mp4mux"},
    {"aac", "avenc_aac ! aacparse ! audio/mpeg,stream-format=adts"},
    {"flac", "flacenc"},
    {"ogg", "vorbisenc ! oggmux"},
    {"wma", "avenc_wmav2 ! asfmux"},
};
constexpr Recipe kVideo[]{
    {"mp4", "openh264enc ! h264parse ! mp4mux"},
    {"avi", "avenc_mpeg4 ! avimux"},
    {"mov", "openh264enc ! h264parse ! qtmux"},
    {"mkv", "openh264enc ! h264parse ! matroskamux"},
    {"wmv", "avenc_wmv2 ! asfmux"},
};

const char *recipeFor(std::string_view extension, std::span<const Recipe> recipes)
{
    for (const Recipe &r : recipes)
        if (extension == r.extension)
            return r.encode;
    return nullptr;
}

QStringList words(const QString &pipeline) { return pipeline.split(QLatin1Char(' '), Qt::SkipEmptyParts); }

struct Run {
    int exitCode = -1;
    QString output;
};

Run launch(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("gst-launch-1.0"), arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {-1, QStringLiteral("timed out")};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

bool hasElement(const QString &name)
{
    QProcess process;
    process.start(QStringLiteral("gst-inspect-1.0"), {QStringLiteral("--exists"), name});
    return process.waitForFinished(30000) && process.exitCode() == 0;
}

} // namespace

class TestMediaFormats : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyOfferedExtensionPlays_data();
    void everyOfferedExtensionPlays();

private:
    QTemporaryDir m_dir;
};

void TestMediaFormats::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0")).isEmpty())
        QSKIP("GStreamer's command-line tools make the samples");
    QVERIFY(m_dir.isValid());
}

void TestMediaFormats::everyOfferedExtensionPlays_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("encode");
    const std::pair<core::DocumentKind, std::span<const Recipe>> kinds[]{
        {core::DocumentKind::Audio, kAudio}, {core::DocumentKind::Video, kVideo}};
    for (const auto &[kind, recipes] : kinds) {
        for (std::string_view extension : core::acceptedExtensions(kind)) {
            const char *encode = recipeFor(extension, recipes);
            // An offered extension without a way to make a sample is a list that went out of step.
            QVERIFY2(encode, std::string(extension).c_str());
            QTest::addRow("%s", std::string(extension).c_str())
                << QString::fromLatin1(extension.data(), qsizetype(extension.size()))
                << QString::fromLatin1(kind == core::DocumentKind::Audio ? kAudioSource : kVideoSource)
                << QString::fromLatin1(encode);
        }
    }
}

void TestMediaFormats::everyOfferedExtensionPlays()
{
    QFETCH(QString, extension);
    QFETCH(QString, source);
    QFETCH(QString, encode);
    // Only the encoders may be missing (they are not what users need); every decoder must be here.
    for (const QString &word : words(encode))
        if (word.front().isLower() && !word.contains(QLatin1Char('/')) && !hasElement(word))
            QSKIP(qPrintable(QStringLiteral("no %1 on this machine to make the sample").arg(word)));

    const QString path = m_dir.filePath(QStringLiteral("sample.") + extension);
    const Run made = launch(QStringList{QStringLiteral("-q")} + words(source) + QStringList{QStringLiteral("!")} +
                            words(encode) + words(QStringLiteral("! filesink location=") + path));
    QVERIFY2(made.exitCode == 0 && QFileInfo(path).size() > 0, qPrintable(made.output));

    const Run played = launch({QStringLiteral("-q"), QStringLiteral("playbin"),
                               QStringLiteral("uri=") + QUrl::fromLocalFile(path).toString(),
                               QStringLiteral("audio-sink=fakesink"), QStringLiteral("video-sink=fakesink")});
    QVERIFY2(played.exitCode == 0, qPrintable(played.output));
}

QTEST_GUILESS_MAIN(TestMediaFormats)
#include "tst_media_formats.moc"
