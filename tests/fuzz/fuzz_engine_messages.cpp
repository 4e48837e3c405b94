// The app's reader of what the engine process sends, on any bytes: an engine that was taken over
// writes whatever it likes. The first byte seeds the sizes of the pieces the stream arrives in,
// so frames are cut everywhere, as reads from a pipe cut them.
#include "core/engine/engine_messages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

namespace {

using core::engine::FrameReader;
using core::engine::Message;

// Each frame has one encoding, so a decoded message must encode back to the very bytes it was
// read from, and those must decode again to a message that encodes the same (compared as bytes:
// a NaN is not equal to itself).
void checkRoundTrip(const Message &message, std::span<const std::uint8_t> stream, std::size_t &at)
{
    const std::vector<std::uint8_t> frame = core::engine::encode(message);
    if (frame.size() > stream.size() - at || !std::equal(frame.begin(), frame.end(), stream.begin() + at))
        std::abort();
    at += frame.size();
    FrameReader again;
    again.append(frame);
    const std::optional<Message> decoded = again.next();
    if (!decoded || decoded->index() != message.index() || core::engine::encode(*decoded) != frame || again.next())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::uint32_t state = data[0] * 2654435761u + 1;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);
    FrameReader reader;
    std::size_t fed = 0, decoded = 0;
    while (fed < stream.size()) {
        state = state * 1103515245u + 12345u;
        const std::size_t piece = std::min<std::size_t>(1 + (state >> 16) % 61, stream.size() - fed);
        reader.append(stream.subspan(fed, piece));
        fed += piece;
        while (const std::optional<Message> message = reader.next())
            checkRoundTrip(*message, stream.first(fed), decoded);
    }
    // A reader that has not failed holds no whole frame it could still have read.
    if (!reader.failed() && stream.size() - decoded >= core::engine::kHeaderSize) {
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= std::uint32_t(stream[decoded + 8 + i]) << (8 * i);
        if (stream.size() - decoded - core::engine::kHeaderSize >= length)
            std::abort();
    }
    return 0;
}
