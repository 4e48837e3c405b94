/*
 * Turns engine messages into bytes and back, for a stream that may split or join them anywhere.
 * encode() writes a header through Writer, lets writePayload() add the fields of the message's
 * type, then fills in the payload length. In the other direction FrameReader buffers incoming
 * bytes, checks the header and hands one whole payload at a time to decodePayload(), which reads
 * it through Reader. The two sides share no description of the layout, so field order and widths
 * have to be changed in both together.
 */
#include "core/engine/engine_messages.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace core::engine {
namespace {

class Writer
{
public:
    std::vector<std::uint8_t> bytes;

    // The width on the wire is that of T, so the argument's type is part of the format: widening a
    // field changes the layout, and a count left as std::size_t would take the platform's width.
    // Negative values go out in two's complement, an int32 of -1 as four 0xFF bytes.
    template <typename T>
    void integer(T value)
    {
        using U = std::make_unsigned_t<T>;
        auto v = static_cast<U>(value);
        // Lowest byte first, whatever the machine's own order: 0x0102 in 16 bits is sent as 02 01.
        for (std::size_t i = 0; i < sizeof(U); ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void real(double value) { integer(std::bit_cast<std::uint64_t>(value)); }
    void flag(bool value) { integer<std::uint8_t>(value ? 1 : 0); }
    void text(const std::string &value)
    {
        // The byte count goes first and no terminator follows, so an empty string is four zero
        // bytes and zeros inside a string survive.
        integer(static_cast<std::uint32_t>(value.size()));
        bytes.insert(bytes.end(), value.begin(), value.end());
    }
    void size(const PointSize &s)
    {
        real(s.width);
        real(s.height);
    }
    void job(const RenderJob &j)
    {
        integer(j.page);
        real(j.scale);
        flag(j.inView);
    }
    void entry(const core::pdf::OutlineEntry &e)
    {
        integer(e.depth);
        integer(e.page);
        real(e.x);
        real(e.y);
        text(e.title);
    }
    void rect(const core::pdf::RectF &r)
    {
        real(r.x);
        real(r.y);
        real(r.width);
        real(r.height);
    }
    void unit(const WorkUnit &u)
    {
        integer(u.owner);
        integer(static_cast<std::uint8_t>(u.kind));
        integer(u.page);
    }
    void pixels(const Pixels &p)
    {
        integer(p.width);
        integer(p.height);
        integer(p.bytesPerLine);
        integer(p.format);
        text(p.file);
        integer(p.slotBytes);
    }
};

// Every read checks the bytes left; the first shortfall or bad value fails the whole message.
class Reader
{
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    // Once false it stays false, as no method sets it back. Later reads then give zeros and empty
    // strings, so a decoder may read on and leave the verdict to finish().
    bool ok = true;

    template <typename T>
    T integer()
    {
        using U = std::make_unsigned_t<T>;
        // m_at never passes the end, so the subtraction cannot wrap. With 3 bytes left, a 4-byte
        // read fails and leaves m_at where it was.
        if (!ok || m_bytes.size() - m_at < sizeof(U)) {
            ok = false;
            return T{};
        }
        U v = 0;
        // Each byte is widened to U before the shift; a plain byte would be promoted to int, too
        // narrow for the upper half of a 64-bit value.
        for (std::size_t i = 0; i < sizeof(U); ++i)
            v |= static_cast<U>(static_cast<U>(m_bytes[m_at + i]) << (8 * i));
        m_at += sizeof(U);
        return static_cast<T>(v);
    }
    double real() { return std::bit_cast<double>(integer<std::uint64_t>()); }
    bool flag()
    {
        const auto v = integer<std::uint8_t>();
        if (v > 1)
            ok = false;
        return v == 1;
    }
    std::string text()
    {
        const auto length = integer<std::uint32_t>();
        // Compared before the string is built, so a length of 4,000,000,000 with ten bytes left is
        // refused without allocating.
        if (!ok || m_bytes.size() - m_at < length) {
            ok = false;
            return {};
        }
        std::string s(reinterpret_cast<const char *>(m_bytes.data() + m_at), length);
        m_at += length;
        return s;
    }
    PointSize size()
    {
        PointSize s;
        s.width = real();
        s.height = real();
        return s;
    }
    RenderJob job()
    {
        RenderJob j;
        j.page = integer<std::int32_t>();
        j.scale = real();
        j.inView = flag();
        return j;
    }
    WorkUnit unit()
    {
        WorkUnit u;
        u.owner = integer<std::uint64_t>();
        const auto kind = integer<std::uint8_t>();
        // Accepted kinds run from 1 to kLastWorkKind, which has to follow when a kind is added.
        // Among negative pages, only -1 passes the test further down.
        if (kind == 0 || kind > kLastWorkKind)
            ok = false;
        u.kind = static_cast<WorkKind>(kind);
        u.page = integer<std::int32_t>();
        if (u.page < -1)
            ok = false;
        return u;
    }
    core::pdf::OutlineEntry entry()
    {
        core::pdf::OutlineEntry e;
        e.depth = integer<std::int32_t>();
        e.page = integer<std::int32_t>();
        e.x = real();
        e.y = real();
        e.title = text();
        return e;
    }
    core::pdf::RectF rect()
    {
        core::pdf::RectF r;
        r.x = real();
        r.y = real();
        r.width = real();
        r.height = real();
        return r;
    }
    Pixels pixels()
    {
        Pixels p;
        p.width = integer<std::uint32_t>();
        p.height = integer<std::uint32_t>();
        p.bytesPerLine = integer<std::uint32_t>();
        p.format = integer<std::uint32_t>();
        p.file = fileName();
        p.slotBytes = integer<std::uint64_t>();
        // A slotBytes of 0 skips the size test, while any other value must hold the whole image:
        // with a byteCount() of 4,000, a slot of 4,096 passes and one of 2,048 fails.
        if (p.width == 0 || p.height == 0 || p.bytesPerLine == 0
            || (p.slotBytes > 0 && p.slotBytes < p.byteCount()))
            ok = false;
        return p;
    }
    // A name, never a path: the app opens it inside its own folder.
    std::string fileName()
    {
        std::string name = text();
        // The bad name is still returned; the cleared `ok` is what makes finish() drop the message
        // holding it.
        if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
            ok = false;
        return name;
    }
    // Element counts are checked against the bytes left before anything is reserved.
    std::uint32_t count(std::size_t elementBytes)
    {
        // elementBytes is the least an element takes when encoded. Dividing the bytes left, rather
        // than multiplying the count, cannot overflow: 30 bytes left at 13 per job allow 2 jobs,
        // so a count of 3 fails. A failure gives 0, so the caller reserves nothing and its loop
        // does not run.
        const auto n = integer<std::uint32_t>();
        if (ok && (m_bytes.size() - m_at) / elementBytes < n)
            ok = false;
        return ok ? n : 0;
    }
    // Leftover bytes are an error too, so a payload longer than its type's layout is refused
    // rather than partly read.
    [[nodiscard]] bool done() const { return ok && m_at == m_bytes.size(); }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

// Smallest encoded sizes, for Reader::count(): sums of the wire widths, not sizeof, which can
// include padding. One set too high would refuse valid messages; one set too low would loosen the
// limit on what is reserved.
constexpr std::size_t kJobBytes = 4 + 8 + 1;
constexpr std::size_t kSizeBytes = 16;
constexpr std::size_t kEntryBytes = 4 + 4 + 8 + 8 + 4; // an empty title
constexpr std::size_t kRectBytes = 4 * 8;
constexpr std::size_t kMatchBytes = 4 + 4; // no rectangles

// The branch is chosen by the type the variant holds. The chain has no final else, so a message
// type without a branch still compiles and sends an empty payload. A new type needs a branch here,
// a case in decodePayload() and an entry in typeOf().
void writePayload(Writer &w, const Message &message)
{
    std::visit(
        [&](const auto &m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, OpenDocument>) {
                w.integer(m.document);
                w.text(m.path);
                w.size(m.viewSize);
                w.real(m.devicePixelRatio);
                w.flag(m.readSizes);
                w.text(m.password);
                w.integer(static_cast<std::uint32_t>(m.textlessPages.size()));
                for (const std::int32_t page : m.textlessPages)
                    w.integer(page);
                w.flag(m.readFrames);
            } else if constexpr (std::is_same_v<T, SetWanted>) {
                w.integer(m.document);
                w.integer(m.seen);
                w.integer(static_cast<std::uint32_t>(m.jobs.size()));
                for (const RenderJob &j : m.jobs)
                    w.job(j);
            } else if constexpr (std::is_same_v<T, CloseDocument>) {
                w.integer(m.document);
            } else if constexpr (std::is_same_v<T, DecodePicture>) {
                w.integer(m.request);
                w.text(m.path);
                w.integer(m.displayWidth);
                w.integer(m.displayHeight);
            } else if constexpr (std::is_same_v<T, TestCommand>) {
                w.integer(static_cast<std::uint8_t>(m.action));
                w.integer(m.argument);
            } else if constexpr (std::is_same_v<T, Opened>) {
                w.integer(m.document);
                w.integer(m.pageCount);
                w.integer(static_cast<std::uint32_t>(m.leadingSizes.size()));
                for (const PointSize &s : m.leadingSizes)
                    w.size(s);
            } else if constexpr (std::is_same_v<T, OpenFailed>) {
                w.integer(m.document);
                w.text(m.message);
                w.text(m.details);
                w.flag(m.passwordRequired);
            } else if constexpr (std::is_same_v<T, PageSizes>) {
                w.integer(m.document);
                w.integer(m.first);
                w.integer(static_cast<std::uint32_t>(m.sizes.size()));
                for (const PointSize &s : m.sizes)
                    w.size(s);
            } else if constexpr (std::is_same_v<T, PageRendered>) {
                w.integer(m.document);
                w.job(m.job);
                w.integer(m.sequence);
                w.pixels(m.pixels);
            } else if constexpr (std::is_same_v<T, PageFailed>) {
                w.integer(m.document);
                w.job(m.job);
            } else if constexpr (std::is_same_v<T, PictureDecoded>) {
                w.integer(m.request);
                w.pixels(m.pixels);
                // The flag tells the reader whether a second set of pixel fields follows.
                w.flag(m.preview.has_value());
                if (m.preview)
                    w.pixels(*m.preview);
            } else if constexpr (std::is_same_v<T, PictureFailed>) {
                w.integer(m.request);
                w.text(m.error);
            } else if constexpr (std::is_same_v<T, FindText>) {
                w.integer(m.document);
                w.integer(m.request);
                w.text(m.text);
                w.integer(m.startPage);
            } else if constexpr (std::is_same_v<T, TextFound>) {
                w.integer(m.document);
                w.integer(m.request);
                w.integer(m.pagesSearched);
                w.flag(m.done);
                w.integer(static_cast<std::uint32_t>(m.matches.size()));
                for (const core::pdf::TextMatch &match : m.matches) {
                    w.integer(match.page);
                    w.integer(static_cast<std::uint32_t>(match.rects.size()));
                    for (const core::pdf::RectF &r : match.rects)
                        w.rect(r);
                }
            } else if constexpr (std::is_same_v<T, SelectText>) {
                w.integer(m.document);
                w.integer(m.request);
                w.integer(m.page);
                w.size(m.from);
                w.size(m.to);
                w.flag(m.wholePage);
            } else if constexpr (std::is_same_v<T, TextSelected>) {
                w.integer(m.document);
                w.integer(m.request);
                w.integer(m.page);
                w.text(m.text);
                w.integer(static_cast<std::uint32_t>(m.rects.size()));
                for (const core::pdf::RectF &r : m.rects)
                    w.rect(r);
            } else if constexpr (std::is_same_v<T, ReleasePixels>) {
                w.text(m.file);
            } else if constexpr (std::is_same_v<T, PixelsOffered>) {
                w.text(m.file);
                w.integer(m.bytes);
            } else if constexpr (std::is_same_v<T, WorkStarted> || std::is_same_v<T, WorkProgress>
                                 || std::is_same_v<T, WorkEnded>) {
                // The three work messages have identical payloads; only the type number in the
                // header tells them apart.
                w.unit(m.unit);
            } else if constexpr (std::is_same_v<T, Heartbeat>) {
            } else if constexpr (std::is_same_v<T, ReadOutline>) {
                w.integer(m.document);
            } else if constexpr (std::is_same_v<T, OutlineRead>) {
                w.integer(m.document);
                w.integer(static_cast<std::uint32_t>(m.entries.size()));
                for (const core::pdf::OutlineEntry &e : m.entries)
                    w.entry(e);
            }
        },
        message);
}

// The common end of the decodePayload() cases: gives the message only if no read failed and the
// payload was used up exactly. This is why the cases need not test each field as they go.
template <typename T>
std::optional<Message> finish(Reader &r, T &&message)
{
    if (!r.done())
        return std::nullopt;
    return Message(std::forward<T>(message));
}

} // namespace

MessageType typeOf(const Message &message)
{
    // Indexed by the variant's position, so the entries must stand in the order of Message's
    // alternatives, whatever the enum's own numbers are. The assertion below compares only the
    // counts: two swapped entries would compile and send each other's type number.
    static constexpr MessageType kTypes[] = {
        MessageType::OpenDocument, MessageType::SetWanted,  MessageType::CloseDocument, MessageType::DecodePicture,
        MessageType::TestCommand,  MessageType::Opened,     MessageType::OpenFailed,    MessageType::PageSizes,
        MessageType::PageRendered, MessageType::PageFailed, MessageType::PictureDecoded, MessageType::PictureFailed,
        MessageType::ReadOutline,  MessageType::OutlineRead, MessageType::FindText,      MessageType::TextFound,
        MessageType::SelectText,   MessageType::TextSelected, MessageType::ReleasePixels, MessageType::PixelsOffered,
        MessageType::WorkStarted,  MessageType::WorkProgress, MessageType::WorkEnded,     MessageType::Heartbeat,
    };
    static_assert(std::size(kTypes) == std::variant_size_v<Message>);
    return kTypes[message.index()];
}

std::vector<std::uint8_t> encode(const Message &message)
{
    Writer w;
    w.integer(kMagic);
    w.integer(kVersion);
    w.integer(static_cast<std::uint16_t>(typeOf(message)));
    w.integer(std::uint32_t{0}); // length, filled below
    writePayload(w, message);
    const auto length = static_cast<std::uint32_t>(w.bytes.size() - kHeaderSize);
    // The length sits at offset 8, after four bytes of magic and two each of version and type, and
    // leaves the header out. A payload of 300 bytes is stored as 2C 01 00 00.
    for (std::size_t i = 0; i < 4; ++i)
        w.bytes[8 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    // A plain return does not move from a member, so without std::move the whole buffer would be
    // copied.
    return std::move(w.bytes);
}

// Reads the fields in the order writePayload() sent them. Reader catches short input and bad
// flags, names and units; the cases add the range checks that belong to one message. The caller
// learns that a payload was refused, not which check refused it.
std::optional<Message> decodePayload(std::uint16_t type, std::span<const std::uint8_t> payload)
{
    Reader r(payload);
    switch (static_cast<MessageType>(type)) {
    case MessageType::OpenDocument: {
        OpenDocument m;
        m.document = r.integer<std::uint64_t>();
        m.path = r.text();
        m.viewSize = r.size();
        m.devicePixelRatio = r.real();
        m.readSizes = r.flag();
        m.password = r.text();
        const std::uint32_t n = r.count(4);
        m.textlessPages.reserve(n);
        // Four bytes is the exact size of an element here and any value is readable, so after
        // count() the loop cannot fail and needs no test of r.ok.
        for (std::uint32_t i = 0; i < n; ++i)
            m.textlessPages.push_back(r.integer<std::int32_t>());
        if (std::any_of(m.textlessPages.begin(), m.textlessPages.end(), [](std::int32_t page) { return page < 0; }))
            return std::nullopt;
        m.readFrames = r.flag();
        return finish(r, std::move(m));
    }
    case MessageType::SetWanted: {
        SetWanted m;
        m.document = r.integer<std::uint64_t>();
        m.seen = r.integer<std::uint64_t>();
        const std::uint32_t n = r.count(kJobBytes);
        m.jobs.reserve(n);
        // count() has made sure of the bytes, but a job's flag can still be bad; r.ok then ends
        // the loop at that job.
        for (std::uint32_t i = 0; i < n && r.ok; ++i)
            m.jobs.push_back(r.job());
        return finish(r, std::move(m));
    }
    case MessageType::CloseDocument: {
        CloseDocument m;
        m.document = r.integer<std::uint64_t>();
        return finish(r, std::move(m));
    }
    case MessageType::DecodePicture: {
        DecodePicture m;
        m.request = r.integer<std::uint64_t>();
        m.path = r.text();
        m.displayWidth = r.integer<std::uint32_t>();
        m.displayHeight = r.integer<std::uint32_t>();
        return finish(r, std::move(m));
    }
    case MessageType::TestCommand: {
        TestCommand m;
        const auto action = r.integer<std::uint8_t>();
        // Tested as a number before the cast, so m.action only takes values between these two. An
        // action numbered after Slow is refused until the bound moves.
        if (action < std::uint8_t(TestAction::HangNow) || action > std::uint8_t(TestAction::Slow))
            return std::nullopt;
        m.action = static_cast<TestAction>(action);
        m.argument = r.integer<std::uint64_t>();
        return finish(r, std::move(m));
    }
    case MessageType::Opened: {
        Opened m;
        m.document = r.integer<std::uint64_t>();
        m.pageCount = r.integer<std::int32_t>();
        const std::uint32_t n = r.count(kSizeBytes);
        m.leadingSizes.reserve(n);
        for (std::uint32_t i = 0; i < n && r.ok; ++i)
            m.leadingSizes.push_back(r.size());
        // At least one size must come, and no more than there are pages: with 3 pages, 1 to 3
        // sizes pass and 4 fail. pageCount is tested first because a negative one would become a
        // huge unsigned limit in the last comparison.
        if (m.pageCount <= 0 || m.leadingSizes.empty() || m.leadingSizes.size() > std::uint32_t(m.pageCount))
            return std::nullopt;
        return finish(r, std::move(m));
    }
    case MessageType::OpenFailed: {
        OpenFailed m;
        m.document = r.integer<std::uint64_t>();
        m.message = r.text();
        m.details = r.text();
        m.passwordRequired = r.flag();
        return finish(r, std::move(m));
    }
    case MessageType::PageSizes: {
        PageSizes m;
        m.document = r.integer<std::uint64_t>();
        m.first = r.integer<std::int32_t>();
        const std::uint32_t n = r.count(kSizeBytes);
        m.sizes.reserve(n);
        for (std::uint32_t i = 0; i < n && r.ok; ++i)
            m.sizes.push_back(r.size());
        if (m.first < 0)
            return std::nullopt;
        return finish(r, std::move(m));
    }
    case MessageType::PageRendered: {
        PageRendered m;
        m.document = r.integer<std::uint64_t>();
        m.job = r.job();
        m.sequence = r.integer<std::uint64_t>();
        m.pixels = r.pixels();
        return finish(r, std::move(m));
    }
    case MessageType::PageFailed: {
        PageFailed m;
        m.document = r.integer<std::uint64_t>();
        m.job = r.job();
        return finish(r, std::move(m));
    }
    case MessageType::PictureDecoded: {
        PictureDecoded m;
        m.request = r.integer<std::uint64_t>();
        m.pixels = r.pixels();
        if (r.flag())
            m.preview = r.pixels();
        return finish(r, std::move(m));
    }
    case MessageType::PictureFailed: {
        PictureFailed m;
        m.request = r.integer<std::uint64_t>();
        m.error = r.text();
        return finish(r, std::move(m));
    }
    case MessageType::FindText: {
        FindText m;
        m.document = r.integer<std::uint64_t>();
        m.request = r.integer<std::uint64_t>();
        m.text = r.text();
        m.startPage = r.integer<std::int32_t>();
        if (m.startPage < 0)
            return std::nullopt;
        return finish(r, std::move(m));
    }
    case MessageType::TextFound: {
        TextFound m;
        m.document = r.integer<std::uint64_t>();
        m.request = r.integer<std::uint64_t>();
        m.pagesSearched = r.integer<std::int32_t>();
        m.done = r.flag();
        const std::uint32_t n = r.count(kMatchBytes);
        m.matches.reserve(n);
        for (std::uint32_t i = 0; i < n && r.ok; ++i) {
            core::pdf::TextMatch match;
            match.page = r.integer<std::int32_t>();
            // A second count inside the first, tested against what is left at this point: with 40
            // bytes left after it, one rectangle of 32 passes and two fail.
            const std::uint32_t rects = r.count(kRectBytes);
            match.rects.reserve(rects);
            for (std::uint32_t j = 0; j < rects && r.ok; ++j)
                match.rects.push_back(r.rect());
            // After a failed read, page is 0 and passes this test; finish() is what refuses the
            // message then.
            if (match.page < 0)
                return std::nullopt;
            m.matches.push_back(std::move(match));
        }
        if (m.pagesSearched < 0)
            return std::nullopt;
        return finish(r, std::move(m));
    }
    case MessageType::SelectText: {
        SelectText m;
        m.document = r.integer<std::uint64_t>();
        m.request = r.integer<std::uint64_t>();
        m.page = r.integer<std::int32_t>();
        m.from = r.size();
        m.to = r.size();
        m.wholePage = r.flag();
        if (m.page < 0)
            return std::nullopt;
        return finish(r, std::move(m));
    }
    case MessageType::TextSelected: {
        TextSelected m;
        m.document = r.integer<std::uint64_t>();
        m.request = r.integer<std::uint64_t>();
        m.page = r.integer<std::int32_t>();
        m.text = r.text();
        const std::uint32_t n = r.count(kRectBytes);
        m.rects.reserve(n);
        for (std::uint32_t i = 0; i < n && r.ok; ++i)
            m.rects.push_back(r.rect());
        if (m.page < 0)
            return std::nullopt;
        return finish(r, std::move(m));
    }
    case MessageType::ReleasePixels: {
        ReleasePixels m;
        m.file = r.fileName();
        return finish(r, std::move(m));
    }
    case MessageType::PixelsOffered: {
        PixelsOffered m;
        m.file = r.fileName();
        m.bytes = r.integer<std::uint64_t>();
        // An offer of no bytes is refused, unlike the slotBytes of 0 that Reader::pixels()
        // accepts.
        if (m.bytes == 0)
            return std::nullopt;
        return finish(r, std::move(m));
    }
    case MessageType::WorkStarted: {
        WorkStarted m{r.unit()};
        return finish(r, std::move(m));
    }
    case MessageType::WorkProgress: {
        WorkProgress m{r.unit()};
        return finish(r, std::move(m));
    }
    case MessageType::WorkEnded: {
        WorkEnded m{r.unit()};
        return finish(r, std::move(m));
    }
    case MessageType::Heartbeat:
        // A heartbeat is its header alone, so a single payload byte makes it malformed.
        return finish(r, Heartbeat{});
    case MessageType::ReadOutline: {
        ReadOutline m;
        m.document = r.integer<std::uint64_t>();
        return finish(r, std::move(m));
    }
    case MessageType::OutlineRead: {
        OutlineRead m;
        m.document = r.integer<std::uint64_t>();
        const std::uint32_t n = r.count(kEntryBytes);
        m.entries.reserve(n);
        for (std::uint32_t i = 0; i < n && r.ok; ++i)
            m.entries.push_back(r.entry());
        // r.ok comes first so that isWellFormedOutline() sees only a list read in full, never one
        // cut short by a bad read.
        if (!r.ok || !core::pdf::isWellFormedOutline(m.entries))
            return std::nullopt;
        return finish(r, std::move(m));
    }
    }
    // Reached for a type number that has no case, which next() then reports as malformed.
    return std::nullopt;
}

// Only stores the bytes; decoding waits for next(). A piece may end anywhere, even inside a
// header, and may complete several messages, so next() has to be called until it returns nothing.
void FrameReader::append(std::span<const std::uint8_t> bytes)
{
    if (failed())
        return;
    // With everything read, the buffer can be emptied without moving bytes, and its capacity stays
    // for the next piece.
    if (m_start > 0 && m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    }
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
}

// Takes the next whole message off the front of the unread bytes. An empty result means either
// that more bytes are needed or that a check failed, and m_error is set only in the second case.
// Once failed() holds, neither this nor append() does anything more.
std::optional<Message> FrameReader::next()
{
    if (failed() || m_buffer.size() - m_start < kHeaderSize)
        return std::nullopt;
    const std::span<const std::uint8_t> all(m_buffer);
    // Header and payload are views into m_buffer, not copies, so the buffer must not change until
    // decoding is over. The message may outlive them, as Reader::text() builds strings of its own.
    Reader header(all.subspan(m_start, kHeaderSize));
    const auto magic = header.integer<std::uint32_t>();
    const auto version = header.integer<std::uint16_t>();
    const auto type = header.integer<std::uint16_t>();
    const auto length = header.integer<std::uint32_t>();
    if (magic != kMagic) {
        m_error = "not an engine message";
        return std::nullopt;
    }
    if (version != kVersion) {
        m_error = "engine message version " + std::to_string(version) + ", expected " + std::to_string(kVersion);
        return std::nullopt;
    }
    // Tested before waiting for the payload. Without this limit a wrong length, up to 4 GiB, would
    // keep the buffer filling while next() waited for the rest.
    if (length > kMaxPayload) {
        m_error = "engine message too long";
        return std::nullopt;
    }
    // m_start is left alone, so the next call reads the same header again once more bytes have
    // come.
    if (m_buffer.size() - m_start - kHeaderSize < length)
        return std::nullopt;
    std::optional<Message> message = decodePayload(type, all.subspan(m_start + kHeaderSize, length));
    if (!message) {
        m_error = "malformed engine message of type " + std::to_string(type);
        return std::nullopt;
    }
    m_start += kHeaderSize + length;
    // Drop what was read once it is most of the buffer, so the buffer does not grow without end.
    if (m_start > 65536 && m_start * 2 > m_buffer.size()) {
        // With 100,000 bytes buffered and 70,000 read, the 30,000 left move to the front. The half
        // rule keeps the bytes moved fewer than those dropped, and the floor of 65,536 spares
        // small buffers a move after each message.
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(m_start));
        m_start = 0;
    }
    return message;
}

} // namespace core::engine
