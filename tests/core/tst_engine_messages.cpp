// The engine's message frames: every message survives a round trip, also when the stream
// arrives a byte at a time; truncated, oversized and garbage input is refused.
#include "core/engine/engine_messages.h"

#include <QtTest>
#include <random>

using namespace core::engine;

// Checks that the frame codec and its stream reader agree, and that the reader turns down whatever
// breaks the format. Valid messages go through encode and come back through a FrameReader, whole,
// byte by byte or cut short. Invalid ones are built from a hand-made header or by patching bytes
// of an encoded frame, and must leave the reader failed for good. Payloads also go straight to
// decodePayload, which skips the header and the waiting for more bytes. The metatype declaration
// lets a Message travel as a column of a data table.
Q_DECLARE_METATYPE(Message)

namespace {

// The numbers must fit together, since a reader refuses pixels that do not: 640 pixels at 4 bytes
// each make the row of 2560 bytes.
Pixels somePixels() { return {640, 480, 2560, 5, "1234-7.px"}; }

// Writes the 12 header bytes lowest byte first: magic at offset 0, version at 4, type at 6, length
// at 8. Rows that patch v[4] or v[6] further down rely on this order. The length is written as
// given and need not match what follows, which is how the oversized row is made.
std::vector<std::uint8_t> frameHeader(std::uint32_t magic, std::uint16_t version, std::uint16_t type,
                                      std::uint32_t length)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(std::uint8_t(magic >> (8 * i)));
    for (int i = 0; i < 2; ++i)
        bytes.push_back(std::uint8_t(version >> (8 * i)));
    for (int i = 0; i < 2; ++i)
        bytes.push_back(std::uint8_t(type >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        bytes.push_back(std::uint8_t(length >> (8 * i)));
    return bytes;
}

// A fresh reader per call, so no failure or leftover byte carries over. Empty stands for both
// "needs more" and "refused"; tests that must tell them apart ask failed() on a reader of their
// own.
std::optional<Message> readOne(const std::vector<std::uint8_t> &bytes)
{
    FrameReader reader;
    reader.append(bytes);
    return reader.next();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the one
// named before it. QFETCH finds a column by its name, so the names in both must stay the same.
class TestEngineMessages : public QObject
{
    Q_OBJECT
private slots:
    // One row per shape of message, with optional parts both given and left out, and lists both
    // filled and empty. A new message type or field needs a row here, as the byte-wise and
    // cut-short checks run on these rows.
    void roundTrip_data()
    {
        QTest::addColumn<Message>("message");
        QTest::newRow("open") << Message(OpenDocument{7, "/tmp/ünïcode doc.pdf", {1280, 800}, 1.5});
        QTest::newRow("open without view or sizes") << Message(OpenDocument{8, "a.pdf", {}, 1, false});
        QTest::newRow("open with a password") << Message(OpenDocument{9, "a.pdf", {640, 480}, 2, true, "s\xC3\xA9same"});
        QTest::newRow("open with textless pages") << Message(OpenDocument{9, "a.pdf", {}, 1, true, "", {3, 700}});
        QTest::newRow("open without frames") << Message(OpenDocument{9, "a.pdf", {}, 1, true, "", {}, false});
        QTest::newRow("work started") << Message(WorkStarted{{9, WorkKind::Frames, -1}});
        QTest::newRow("work on a page") << Message(WorkProgress{{9, WorkKind::Text, 41}});
        QTest::newRow("work ended") << Message(WorkEnded{{12, WorkKind::Picture, -1}});
        QTest::newRow("heartbeat") << Message(Heartbeat{});
        QTest::newRow("stall test") << Message(TestCommand{TestAction::Stall, stallArgument(WorkKind::Render, 499)});
        // Kind and delay are joined by OR into one argument, so both have to come back from the
        // same number.
        QTest::newRow("slow test") << Message(TestCommand{TestAction::Slow, stallArgument(WorkKind::Text) | slowedMs(300)});
        QTest::newRow("wanted") << Message(SetWanted{7, 99, {{0, 1.25, true}, {1, 0.5, false}, {999, 8, false}}});
        QTest::newRow("nothing wanted") << Message(SetWanted{7, 0, {}});
        QTest::newRow("close") << Message(CloseDocument{7});
        QTest::newRow("picture") << Message(DecodePicture{12, "/p/HOLIDAY.JPG"});
        // 4ULL << 30 is 4294967296, one more than 32 bits can hold; an argument narrowed on the
        // way would come back as 0.
        QTest::newRow("test command") << Message(TestCommand{TestAction::Allocate, 4ULL << 30});
        // Two sizes for 1000 pages are valid: an opening may give fewer sizes than pages, just not
        // none and not more.
        QTest::newRow("opened") << Message(Opened{7, 1000, {{595, 842}, {842, 595}}});
        QTest::newRow("open failed") << Message(OpenFailed{7, "Invalid file format", "The file is damaged."});
        QTest::newRow("open failed for a password") << Message(OpenFailed{7, "Incorrect password", "Protected.", true});
        QTest::newRow("sizes") << Message(PageSizes{7, 1, {{595, 842}, {842, 595}}});
        QTest::newRow("rendered") << Message(PageRendered{7, {3, 2.5, true}, 41, somePixels()});
        QTest::newRow("page failed") << Message(PageFailed{7, {3, 2.5, false}});
        QTest::newRow("decoded") << Message(PictureDecoded{12, somePixels()});
        QTest::newRow("decoded with a preview")
            << Message(PictureDecoded{12, somePixels(), Pixels{160, 120, 640, 4, "1234-8.px"}});
        QTest::newRow("picture for a display area") << Message(DecodePicture{13, "/p/a.jpg", 2560, 1600});
        QTest::newRow("rendered into a slot")
            << Message(PageRendered{7, {0, 1, true}, 1, Pixels{640, 480, 2560, 5, "1234-3.px", 16u << 20}});
        QTest::newRow("slot offered") << Message(PixelsOffered{"1234-1.px", 16u << 20});
        QTest::newRow("slot released") << Message(ReleasePixels{"1234-1.px"});
        QTest::newRow("picture failed") << Message(PictureFailed{12, "Unsupported image format"});
        QTest::newRow("read outline") << Message(ReadOutline{7});
        // Levels run 0, 1, 2, 0: an entry may go down one level at a time but climb back several
        // at once. An empty title and a position of -1 are valid too.
        QTest::newRow("outline") << Message(OutlineRead{7, {{0, 0, -1, -1, "Intro"}, {1, 2, 10, 300.5, "D\xC3\xA9tails"},
                                                             {2, 3, -1, -1, ""}, {0, 9, 0, 0, "End"}}});
        QTest::newRow("no outline") << Message(OutlineRead{7, {}});
        QTest::newRow("find") << Message(FindText{7, 3, "br\xC3\xBCn fox", 250});
        QTest::newRow("stop finding") << Message(FindText{7, 4, "", 0});
        // A match without rectangles, as on page 13, is valid and must not be dropped.
        QTest::newRow("text found") << Message(TextFound{7, 3, 40, false, {{12, {{1, 2, 3, 4}, {5, 6, 7, 8}}}, {13, {}}}});
        QTest::newRow("select between points") << Message(SelectText{7, 5, 2, {10, 20}, {300, 40.5}, false});
        QTest::newRow("select a whole page") << Message(SelectText{7, 6, 0, {}, {}, true});
        QTest::newRow("text selected") << Message(TextSelected{7, 5, 2, "An apple\na day", {{1, 2, 3, 4}}});
        QTest::newRow("search done, nothing found") << Message(TextFound{7, 3, 1000, true, {}});
    }
    void roundTrip()
    {
        QFETCH(Message, message);
        const std::vector<std::uint8_t> frame = encode(message);
        // Comparing with an optional makes a refused frame a plain mismatch, with no need to look
        // inside an empty result.
        QCOMPARE(readOne(frame), std::optional(message));

        // Two frames fed a byte at a time come out whole, once each, in order.
        FrameReader reader;
        std::vector<std::uint8_t> twice = frame;
        twice.insert(twice.end(), frame.begin(), frame.end());
        int seen = 0;
        for (std::uint8_t byte : twice) {
            // The span points at the loop's own copy of the byte, which is gone after this turn,
            // so append has to take the byte over before it returns.
            reader.append(std::span(&byte, 1));
            // Drained with a loop after each byte, so that a message handed out twice would raise
            // the count above 2.
            while (std::optional<Message> next = reader.next()) {
                QCOMPARE(*next, message);
                ++seen;
            }
        }
        QCOMPARE(seen, 2);
        QVERIFY(!reader.failed());

        // Every cut short of the whole frame waits for more; never a message, never a failure.
        for (size_t cut = 0; cut < frame.size(); ++cut) {
            FrameReader partial;
            partial.append(std::span(frame.data(), cut));
            QVERIFY(!partial.next());
            QVERIFY(!partial.failed());
        }
    }

    // Goes to decodePayload directly, because a FrameReader would take a missing byte as one still
    // to come. Here the span's size is the stated length.
    void payloadCutOrPaddedIsRefused()
    {
        // A frame whose stated length is shorter or longer than its message.
        const std::vector<std::uint8_t> frame = encode(PageRendered{7, {3, 2.5, true}, 41, somePixels()});
        const std::span<const std::uint8_t> payload = std::span(frame).subspan(kHeaderSize);
        const auto type = std::uint16_t(MessageType::PageRendered);
        // The full length is left out, being the one that must decode.
        for (size_t length = 0; length < payload.size(); ++length)
            QVERIFY2(!decodePayload(type, payload.first(length)), qPrintable(QString::number(length)));
        std::vector<std::uint8_t> padded(payload.begin(), payload.end());
        // One zero byte too many is enough: a decoder has to use up its payload exactly, not just
        // find its fields in it.
        padded.push_back(0);
        QVERIFY(!decodePayload(type, padded));
    }

    // Each row is a whole stream that must fail. Many of them encode a message that is itself
    // invalid, so encode has to write such values as they are; turning them down is the reader's
    // part.
    void badFramesFailTheStream_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const auto bytes = [](const std::vector<std::uint8_t> &v) {
            return QByteArray(reinterpret_cast<const char *>(v.data()), qsizetype(v.size()));
        };
        const std::vector<std::uint8_t> good = encode(CloseDocument{1});
        std::vector<std::uint8_t> v = good;
        // Flipping all bits of the byte makes it differ from the right one, whatever that is.
        v[0] ^= 0xFF;
        QTest::newRow("wrong magic") << bytes(v);
        v = good;
        v[4] = std::uint8_t(kVersion + 1);
        QTest::newRow("newer version") << bytes(v);
        v = good;
        v[6] = 0xEE;
        QTest::newRow("unknown type") << bytes(v);
        // Only a header, with no payload behind it: the refusal has to come from the length field
        // itself, before the reader waits for or stores that much.
        QTest::newRow("length over the limit") << bytes(frameHeader(kMagic, kVersion, 3, kMaxPayload + 1));
        // A count of jobs far beyond the bytes that follow must not be reserved or read.
        std::vector<std::uint8_t> wanted = frameHeader(kMagic, kVersion, std::uint16_t(MessageType::SetWanted), 20);
        for (int i = 0; i < 16; ++i)
            wanted.push_back(0);
        for (int i = 0; i < 4; ++i)
            wanted.push_back(0xFF);
        QTest::newRow("huge count") << bytes(wanted);
        // A string length beyond the payload.
        std::vector<std::uint8_t> picture = frameHeader(kMagic, kVersion, std::uint16_t(MessageType::DecodePicture), 12);
        for (int i = 0; i < 8; ++i)
            picture.push_back(1);
        for (int i = 0; i < 4; ++i)
            picture.push_back(0x7F);
        QTest::newRow("string past the end") << bytes(picture);
        // Pixels that name a path, not a file in the folder.
        QTest::newRow("pixel file with a path")
            << bytes(encode(PictureDecoded{1, {1, 1, 4, 5, "../../etc/passwd"}}));
        QTest::newRow("empty pixels") << bytes(encode(PictureDecoded{1, {0, 1, 4, 5, "a.px"}}));
        // An opening must give page 1's size, and no more sizes than pages.
        QTest::newRow("opened without sizes") << bytes(encode(Opened{1, 3, {}}));
        QTest::newRow("opened with too many sizes") << bytes(encode(Opened{1, 1, {{1, 1}, {2, 2}}}));
        // The flag is the last byte of this message, so back() reaches it. Accepting 2 as true
        // would give one message two encodings, which the random test below rules out.
        QTest::newRow("bool not 0 or 1") << [&] {
            std::vector<std::uint8_t> f = encode(PageFailed{1, {0, 1, true}});
            f.back() = 2;
            return bytes(f);
        }();
        QTest::newRow("password flag not 0 or 1") << [&] {
            std::vector<std::uint8_t> f = encode(OpenFailed{1, "m", "d", true});
            f.back() = 2;
            return bytes(f);
        }();
        QTest::newRow("password longer than the payload") << [&] {
            std::vector<std::uint8_t> f = encode(OpenDocument{1, "a.pdf", {}, 1, true, "pw"});
            // Counted from the end: 1 byte of flag, 4 of page count, 2 of "pw" and 4 of length
            // make 11, so this is the length's first byte. The new length is far above the seven
            // bytes left. A field added to the end of OpenDocument moves this offset.
            f[f.size() - 11] = 0x7F; // the password's length, before the textless page count and a flag
            return bytes(f);
        }();
        QTest::newRow("outline starting below the top") << bytes(encode(OutlineRead{1, {{1, 0, -1, -1, "a"}}}));
        // Level 2 straight after level 0: an entry may lie at most one level below the one before
        // it.
        QTest::newRow("outline skipping a level")
            << bytes(encode(OutlineRead{1, {{0, 0, -1, -1, "a"}, {2, 0, -1, -1, "b"}}}));
        QTest::newRow("outline entry on a negative page") << bytes(encode(OutlineRead{1, {{0, -1, -1, -1, "a"}}}));
        QTest::newRow("find from a negative page") << bytes(encode(FindText{1, 1, "a", -1}));
        QTest::newRow("match on a negative page") << bytes(encode(TextFound{1, 1, 1, false, {{-2, {}}}}));
        // With no rectangles the count is the last field, so the final four bytes are the ones set
        // to 0xFF.
        QTest::newRow("huge rectangle count") << [&] {
            std::vector<std::uint8_t> f = encode(TextFound{1, 1, 1, false, {{0, {}}}});
            for (int i = 0; i < 4; ++i)
                f[f.size() - 1 - size_t(i)] = 0xFF;
            return bytes(f);
        }();
        // 480 rows of 2560 bytes need 1228800 bytes; the slot holds 479 rows, 1226240 bytes, and
        // is thus one row too small.
        QTest::newRow("pixels larger than their slot")
            << bytes(encode(PictureDecoded{1, Pixels{640, 480, 2560, 5, "1-1.px", 2560 * 479}}));
        QTest::newRow("empty slot offered") << bytes(encode(PixelsOffered{"1-1.px", 0}));
        QTest::newRow("slot released by path") << bytes(encode(ReleasePixels{"../1-1.px"}));
        QTest::newRow("select on a negative page") << bytes(encode(SelectText{1, 1, -1, {}, {}, false}));
        QTest::newRow("selection on a negative page") << bytes(encode(TextSelected{1, 1, -3, "a", {}}));
        // The page is -3 because -1 is a valid value in a work unit, as the round trip rows show.
        QTest::newRow("work on a negative page") << bytes(encode(WorkStarted{{1, WorkKind::Text, -3}}));
        QTest::newRow("unknown work kind") << [&] {
            std::vector<std::uint8_t> f = encode(WorkEnded{{1, WorkKind::Open, -1}});
            // The kind stands after the unit's 8-byte id; 0 is none of the known kinds.
            f[kHeaderSize + 8] = 0;
            return bytes(f);
        }();
        QTest::newRow("negative textless page") << bytes(encode(OpenDocument{1, "a.pdf", {}, 1, true, "", {2, -1}}));
        QTest::newRow("unknown test action") << [&] {
            std::vector<std::uint8_t> f = encode(TestCommand{TestAction::Crash, 0});
            // The action opens the payload, so its byte lies right behind the header.
            f[kHeaderSize] = 99;
            return bytes(f);
        }();
    }
    void badFramesFailTheStream()
    {
        QFETCH(QByteArray, bytes);
        FrameReader reader;
        reader.append(std::span(reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size())));
        QVERIFY(!reader.next());
        // An empty next() would also fit a frame still on its way; failed() is what tells a
        // refusal from waiting.
        QVERIFY(reader.failed());
        // A failed stream stays failed, whatever follows.
        const std::vector<std::uint8_t> good = encode(CloseDocument{1});
        // Even a faultless frame must not revive the reader: after a bad header there is no
        // telling where the next frame begins.
        reader.append(good);
        QVERIFY(!reader.next());
    }

    void randomBytesNeverReadOutOfBounds()
    {
        // Under the sanitizers this is the real check: garbage of every length, raw and behind
        // a valid header, decodes to nothing or to a well-formed message, never past its end.
        std::mt19937 random(7);
        for (int round = 0; round < 3000; ++round) {
            // Lengths run from 0 to 63, the empty payload included.
            std::vector<std::uint8_t> payload(random() % 64);
            for (std::uint8_t &b : payload)
                b = std::uint8_t(random());
            const auto type = std::uint16_t(random() % 72);
            if (std::optional<Message> m = decodePayload(type, payload)) {
                const std::vector<std::uint8_t> again = encode(*m);
                // Whatever decodes must encode to the very same bytes, so each message has one
                // accepted form. Comparing bytes also holds for a floating-point NaN, which does
                // not equal itself.
                QCOMPARE(std::vector(again.begin() + kHeaderSize, again.end()), payload);
            }
            // The same garbage behind a valid header. Its result is left open, as both a message
            // and a refusal are fine here; what counts is that no read leaves the buffer.
            std::vector<std::uint8_t> frame = frameHeader(kMagic, kVersion, type, std::uint32_t(payload.size()));
            frame.insert(frame.end(), payload.begin(), payload.end());
            FrameReader reader;
            reader.append(frame);
            (void)reader.next();
        }
    }
};

QTEST_APPLESS_MAIN(TestEngineMessages)
#include "tst_engine_messages.moc"
