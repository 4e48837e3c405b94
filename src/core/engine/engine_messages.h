#pragma once
// The messages between the app and its engine process, framed for a byte stream.
//
// A frame is a 12-byte header (magic, version, type, payload length; little-endian) and the
// payload. Decoding checks every length against the bytes at hand, so truncated or garbage
// input is refused instead of read past its end; a stream that goes wrong once is not resynced.
// Pixels never travel here: a message names the file they were written to.
#include "core/pdf/outline.h"
#include "core/pdf/text_search.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace core::engine {

inline constexpr std::uint32_t kMagic = 0x4E45'4C50; // "PLEN" as it lies in the stream
inline constexpr std::uint16_t kVersion = 10;
inline constexpr std::size_t kHeaderSize = 12;
inline constexpr std::uint32_t kMaxPayload = 16u * 1024 * 1024;

enum class MessageType : std::uint16_t {
    // App to engine.
    OpenDocument = 1,
    SetWanted = 2,
    CloseDocument = 3,
    DecodePicture = 4,
    TestCommand = 5,
    ReadOutline = 6,
    FindText = 7,
    SelectText = 8,
    ReleasePixels = 9,
    // Engine to app.
    Opened = 64,
    OpenFailed = 65,
    PageSizes = 66,
    PageRendered = 67,
    PageFailed = 68,
    PictureDecoded = 69,
    PictureFailed = 70,
    OutlineRead = 71,
    TextFound = 72,
    TextSelected = 73,
    PixelsOffered = 74,
    WorkStarted = 75,
    WorkProgress = 76,
    WorkEnded = 77,
    Heartbeat = 78,
};

// The units the engine announces before it starts them, so that a stall is charged to the
// unit that caused it. The owner is a document, or a picture request.
enum class WorkKind : std::uint8_t {
    Open = 1,
    Sizes = 2,   // a batch of page sizes
    Render = 3,  // one page
    Frames = 4,  // the pages' frames, which place text
    Text = 5,    // one page's text
    Outline = 6,
    Picture = 7,
};
inline constexpr std::uint8_t kLastWorkKind = 7;

struct WorkUnit {
    std::uint64_t owner = 0;
    WorkKind kind = WorkKind::Open;
    std::int32_t page = -1; // for a page's unit; -1 otherwise
    friend bool operator==(const WorkUnit &, const WorkUnit &) = default;
};

struct RenderJob {
    std::int32_t page = 0; // 0-based
    double scale = 1;      // device pixels per point
    bool inView = false;
    friend bool operator==(const RenderJob &, const RenderJob &) = default;
};

struct PointSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const PointSize &, const PointSize &) = default;
};

// An image the engine wrote to a file in the shared pixel folder, rows top to bottom.
struct Pixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bytesPerLine = 0;
    std::uint32_t format = 0; // the toolkit's image format number
    std::string file;         // name inside the pixel folder
    // Non-zero: the file is one of the engine's reusable pixel slots, this many bytes long. The
    // app keeps it mapped and hands it back with ReleasePixels once it no longer shows them.
    std::uint64_t slotBytes = 0;
    friend bool operator==(const Pixels &, const Pixels &) = default;
    [[nodiscard]] std::uint64_t byteCount() const { return std::uint64_t(bytesPerLine) * height; }
};

struct OpenDocument {
    std::uint64_t document = 0;
    std::string path; // UTF-8
    PointSize viewSize;  // empty: no page is rendered before the first wish list
    double devicePixelRatio = 1;
    bool readSizes = true; // false: the other pages keep the first page's size
    std::string password;  // UTF-8; empty: none. Held only as long as the document is open.
    // Pages whose text is taken as empty: reading it stopped an engine before.
    std::vector<std::int32_t> textlessPages;
    bool readFrames = true; // false: text stays where the renderer places it (reading the frames stopped an engine)
    friend bool operator==(const OpenDocument &, const OpenDocument &) = default;
};

struct SetWanted {
    std::uint64_t document = 0;
    std::uint64_t seen = 0; // sequence of the last rendering the app has received
    std::vector<RenderJob> jobs;
    friend bool operator==(const SetWanted &, const SetWanted &) = default;
};

struct CloseDocument {
    std::uint64_t document = 0;
    friend bool operator==(const CloseDocument &, const CloseDocument &) = default;
};

// The app no longer uses the pixels in this slot: the engine may write to it again.
struct ReleasePixels {
    std::string file;
    friend bool operator==(const ReleasePixels &, const ReleasePixels &) = default;
};

// A pixel slot made ahead of its first use, so the app can map it before pixels arrive in it.
struct PixelsOffered {
    std::string file;
    std::uint64_t bytes = 0;
    friend bool operator==(const PixelsOffered &, const PixelsOffered &) = default;
};

struct DecodePicture {
    std::uint64_t request = 0;
    std::string path;
    // The area the picture is fitted into, in device pixels; 0 by 0 when not known. A large
    // picture comes with a smaller copy for showing it there.
    std::uint32_t displayWidth = 0;
    std::uint32_t displayHeight = 0;
    friend bool operator==(const DecodePicture &, const DecodePicture &) = default;
};

struct ReadOutline {
    std::uint64_t document = 0;
    friend bool operator==(const ReadOutline &, const ReadOutline &) = default;
};

// Searches the document's text, from `startPage` on and wrapping; a new request replaces the
// one before, and an empty text only stops it.
struct FindText {
    std::uint64_t document = 0;
    std::uint64_t request = 0;
    std::string text; // UTF-8
    std::int32_t startPage = 0;
    friend bool operator==(const FindText &, const FindText &) = default;
};

// The text on one page between two points (in points from its top-left), or all of it.
struct SelectText {
    std::uint64_t document = 0;
    std::uint64_t request = 0;
    std::int32_t page = 0;
    PointSize from; // a point: width is x, height is y
    PointSize to;
    bool wholePage = false;
    friend bool operator==(const SelectText &, const SelectText &) = default;
};

// Obeyed only by an engine started for tests.
enum class TestAction : std::uint8_t {
    HangNow = 1,      // the engine stops answering anything
    Crash = 2,
    Exit = 3,         // argument: exit status
    Allocate = 4,     // argument: bytes, touched
    Stall = 5,        // argument: stallArgument(); that unit never ends once started
    CrashIn = 6,      // argument: stallArgument(); the engine crashes once that unit starts
    Garbage = 7,      // the engine sends bytes that are no message
    Slow = 8,         // argument: stallArgument() plus slowedMs(); that unit takes that much longer
};

// A unit of this kind (on this page; -1 for any) stalls from now on.
[[nodiscard]] constexpr std::uint64_t stallArgument(WorkKind kind, std::int32_t page = -1)
{
    return std::uint64_t(kind) | (std::uint64_t(std::uint32_t(page + 1)) << 8);
}
[[nodiscard]] constexpr std::uint64_t slowedMs(std::uint32_t ms) { return std::uint64_t(ms & 0xFFFFFF) << 40; }
[[nodiscard]] constexpr std::uint32_t slowedMsOf(std::uint64_t argument) { return std::uint32_t(argument >> 40); }
[[nodiscard]] constexpr bool stallMatches(std::uint64_t argument, const WorkUnit &unit)
{
    const auto page = std::int32_t(std::uint32_t((argument >> 8) & 0xFFFFFFFF)) - 1;
    return std::uint8_t(argument & 0xFF) == std::uint8_t(unit.kind) && (page == -1 || page == unit.page);
}

struct TestCommand {
    TestAction action = TestAction::HangNow;
    std::uint64_t argument = 0;
    friend bool operator==(const TestCommand &, const TestCommand &) = default;
};

struct Opened {
    std::uint64_t document = 0;
    std::int32_t pageCount = 0;
    // The sizes of the first pages, read before the first display: at least page 1's.
    std::vector<PointSize> leadingSizes;
    friend bool operator==(const Opened &, const Opened &) = default;
};

struct OpenFailed {
    std::uint64_t document = 0;
    std::string message;
    std::string details;
    bool passwordRequired = false; // the document is protected: no password or a wrong one
    friend bool operator==(const OpenFailed &, const OpenFailed &) = default;
};

struct PageSizes {
    std::uint64_t document = 0;
    std::int32_t first = 0;
    std::vector<PointSize> sizes;
    friend bool operator==(const PageSizes &, const PageSizes &) = default;
};

struct PageRendered {
    std::uint64_t document = 0;
    RenderJob job;
    std::uint64_t sequence = 0;
    Pixels pixels;
    friend bool operator==(const PageRendered &, const PageRendered &) = default;
};

struct PageFailed {
    std::uint64_t document = 0;
    RenderJob job;
    friend bool operator==(const PageFailed &, const PageFailed &) = default;
};

struct PictureDecoded {
    std::uint64_t request = 0;
    Pixels pixels;
    // The picture reduced by a whole factor, still at least as large as it shows in the display
    // area; only for pictures much larger than that area.
    std::optional<Pixels> preview;
    friend bool operator==(const PictureDecoded &, const PictureDecoded &) = default;
};

struct PictureFailed {
    std::uint64_t request = 0;
    std::string error;
    friend bool operator==(const PictureFailed &, const PictureFailed &) = default;
};

// The document's outline; empty when it has none.
struct OutlineRead {
    std::uint64_t document = 0;
    std::vector<core::pdf::OutlineEntry> entries;
    friend bool operator==(const OutlineRead &, const OutlineRead &) = default;
};

// The matches on the pages searched since the last answer; `done` once every page was.
struct TextFound {
    std::uint64_t document = 0;
    std::uint64_t request = 0;
    std::int32_t pagesSearched = 0; // in all, so far
    bool done = false;
    std::vector<core::pdf::TextMatch> matches;
    friend bool operator==(const TextFound &, const TextFound &) = default;
};

struct WorkStarted {
    WorkUnit unit;
    friend bool operator==(const WorkStarted &, const WorkStarted &) = default;
};

// A long unit is still moving (a picture's rows, say): its stall deadline starts again.
struct WorkProgress {
    WorkUnit unit;
    friend bool operator==(const WorkProgress &, const WorkProgress &) = default;
};

struct WorkEnded {
    WorkUnit unit;
    friend bool operator==(const WorkEnded &, const WorkEnded &) = default;
};

// Sent every kHeartbeatMs while the engine runs: silence means the whole process is stuck or
// stopped, which is no unit's fault.
struct Heartbeat {
    friend bool operator==(const Heartbeat &, const Heartbeat &) = default;
};
inline constexpr int kHeartbeatMs = 1000;

struct TextSelected {
    std::uint64_t document = 0;
    std::uint64_t request = 0;
    std::int32_t page = 0;
    std::string text; // UTF-8
    std::vector<core::pdf::RectF> rects; // in points from the page's top-left
    friend bool operator==(const TextSelected &, const TextSelected &) = default;
};

using Message = std::variant<OpenDocument, SetWanted, CloseDocument, DecodePicture, TestCommand, Opened, OpenFailed,
                             PageSizes, PageRendered, PageFailed, PictureDecoded, PictureFailed, ReadOutline,
                             OutlineRead, FindText, TextFound, SelectText, TextSelected, ReleasePixels,
                             PixelsOffered, WorkStarted, WorkProgress, WorkEnded, Heartbeat>;

[[nodiscard]] MessageType typeOf(const Message &message);

// One whole frame, header included.
[[nodiscard]] std::vector<std::uint8_t> encode(const Message &message);

// The payload of one frame of the given type; nothing when it is not exactly one such message.
[[nodiscard]] std::optional<Message> decodePayload(std::uint16_t type, std::span<const std::uint8_t> payload);

// Cuts a byte stream into messages.
class FrameReader
{
public:
    void append(std::span<const std::uint8_t> bytes);
    // The next whole message, or nothing while more bytes are needed or once the stream failed.
    [[nodiscard]] std::optional<Message> next();
    [[nodiscard]] bool failed() const { return !m_error.empty(); }
    [[nodiscard]] const std::string &error() const { return m_error; }

private:
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_start = 0;
    std::string m_error;
};

} // namespace core::engine
