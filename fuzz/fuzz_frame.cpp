// Feeds arbitrary bytes to the frame decoder as a connection would: frame
// after frame from one buffer. A decision must never need more than one
// frame's worth of bytes, a frame must re-encode to exactly its bytes, and
// a shorter prefix must never decide differently.
#include "fuzz_require.h"
#include "servers/middleware/frame_codec.h"

#include <cstddef>
#include <cstdint>

using namespace qx::mw;

namespace {

constexpr std::size_t kMaxInput = std::size_t(kMaxFrameSize) + 64;

bool sameDecision(const DecodedFrame &a, const DecodedFrame &b)
{
    return a.status == b.status && a.error == b.error && a.consumed == b.consumed;
}

void checkFrame(QByteArrayView input, const DecodedFrame &frame)
{
    require(frame.consumed == kHeaderSize + frame.body.size() + 1);
    require(frame.consumed <= input.size() && frame.consumed <= kMaxFrameSize);
    require(input[frame.consumed - 1] == kEtx);
    require(!frame.body.contains(kEtx));
    require(encodeFrame(frame.code, frame.body) == input.first(frame.consumed));
}

// Returns how many bytes the decision took, 0 to stop.
qsizetype decideOnce(QByteArrayView input)
{
    const DecodedFrame frame = decodeFrame(input);
    switch (frame.status) {
    case DecodedFrame::Status::NeedMore:
        require(input.size() < kMaxFrameSize);
        require(frame.consumed == 0);
        return 0;
    case DecodedFrame::Status::Invalid:
        require(frame.error != FrameError::None);
        if (isFatal(frame.error)) {
            require(frame.consumed == 0);
            return 0;
        }
        checkFrame(input, frame);
        break;
    case DecodedFrame::Status::Frame:
        require(frame.error == FrameError::None);
        checkFrame(input, frame);
        break;
    }
    // Any prefix long enough to hold the frame decides the same way; any
    // shorter one waits for more.
    const DecodedFrame whole = decodeFrame(input.first(frame.consumed));
    require(sameDecision(whole, frame));
    const DecodedFrame shorter = decodeFrame(input.first(frame.consumed - 1));
    require(shorter.status == DecodedFrame::Status::NeedMore);
    return frame.consumed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > kMaxInput)
        return -1;
    QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    while (!input.isEmpty()) {
        const qsizetype used = decideOnce(input);
        if (used == 0)
            break;
        input = input.sliced(used);
    }
    return 0;
}
