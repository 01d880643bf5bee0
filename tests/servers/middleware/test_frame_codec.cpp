/*
 * Checks decodeFrame and encodeFrame against the frame layout the helpers below build: SOH, a
 * four-byte code, NUL, SOH, six length digits, STX, the body and ETX. A table of inputs ties each
 * outcome to a status, an error, a consumed count and a body, and requires that fatal errors are
 * exactly the Invalid results that consume nothing. Further cases round-trip Hangul and ping
 * frames and feed every prefix of a frame to show the decoder never decides early. Others test the
 * largest body and replay arrivals seven bytes at a time, carrying the incremental scan position
 * from one call to the next.
 */
#include "servers/middleware/frame_codec.h"

#include <QTest>

using namespace qx::mw;
using Status = DecodedFrame::Status;

// QTest data columns of these enum types need them registered as metatypes.
Q_DECLARE_METATYPE(qx::mw::FrameError)
Q_DECLARE_METATYPE(qx::mw::DecodedFrame::Status)

namespace {

// Builds a 14-byte header when given a four-byte code and six length characters; other widths
// shift where the decoder expects a separator, which some rows rely on.
QByteArray header(QByteArrayView code, QByteArrayView length)
{
    QByteArray bytes;
    bytes.append(kSoh).append(code).append('\0').append(kSoh).append(length).append(kStx);
    return bytes;
}

// Appends the body and ETX without checking the length field, so rows can declare a length the
// body does not have.
QByteArray frameOf(QByteArrayView code, QByteArrayView length, QByteArrayView body)
{
    return header(code, length) + body.toByteArray() + kEtx;
}

} // namespace

class TestFrameCodec : public QObject {
    Q_OBJECT
private slots:
    void decodesInput_data();
    void decodesInput();
    void hangulLengthCountsUtf8Bytes();
    void encodeRoundTripsThroughDecode();
    void decidesOnEveryPrefixWithoutReadingPastTheFrame();
    void largestBodyIsAccepted();
    void bytesArrivingInPiecesAreSearchedOnce();
};

void TestFrameCodec::decodesInput_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<Status>("status");
    QTest::addColumn<FrameError>("error");
    QTest::addColumn<qsizetype>("consumed");
    QTest::addColumn<QByteArray>("body");

    const QByteArray request = frameOf("0000", "000005", "<a/>x");
    const QByteArray ping = frameOf("9999", "000004", "9999");

    QTest::newRow("request") << request << Status::Frame << FrameError::None << request.size() << QByteArray("<a/>x");
    QTest::newRow("ping") << ping << Status::Frame << FrameError::None << ping.size() << QByteArray("9999");
    // An empty body still makes a complete 15-byte frame: the 14 header bytes and ETX.
    QTest::newRow("empty body") << frameOf("0000", "000000", "") << Status::Frame << FrameError::None << qsizetype(15) << QByteArray();
    // Only the first frame is consumed; the bytes after it stay for the next call.
    QTest::newRow("second frame left in input") << request + ping << Status::Frame << FrameError::None << request.size() << QByteArray("<a/>x");
    QTest::newRow("nothing yet") << QByteArray() << Status::NeedMore << FrameError::None << qsizetype(0) << QByteArray();
    QTest::newRow("header only") << header("0000", "000005") << Status::NeedMore << FrameError::None << qsizetype(0) << QByteArray();
    // One byte short: everything but the ETX has arrived.
    QTest::newRow("body without ETX yet") << request.left(request.size() - 1) << Status::NeedMore << FrameError::None << qsizetype(0) << QByteArray();

    QTest::newRow("wrong start byte") << QByteArray("X") << Status::Invalid << FrameError::BadStartByte << qsizetype(0) << QByteArray();
    QTest::newRow("text instead of frame") << QByteArray("GET / HTTP/1.1\r\n") << Status::Invalid << FrameError::BadStartByte << qsizetype(0) << QByteArray();
    QTest::newRow("no NUL after code") << QByteArray("\x01" "0000" "X") << Status::Invalid << FrameError::BadSeparator << qsizetype(0) << QByteArray();
    // Inputs with an embedded NUL pass their size, as the char-pointer constructor would stop at
    // the first NUL.
    QTest::newRow("no SOH before length") << QByteArray("\x01" "0000" "\0" "\x02", 7) << Status::Invalid << FrameError::BadSeparator << qsizetype(0) << QByteArray();
    // The bad digit is seen ten bytes in, without waiting for the rest of the header.
    QTest::newRow("letter in length") << QByteArray("\x01" "0000" "\0" "\x01" "00a", 10) << Status::Invalid << FrameError::BadLength << qsizetype(0) << QByteArray();
    QTest::newRow("negative length") << frameOf("0000", "-00005", "abcde") << Status::Invalid << FrameError::BadLength << qsizetype(0) << QByteArray();
    // The seventh digit lands where STX belongs, so this is reported as a separator fault, not a
    // length fault.
    QTest::newRow("seven digit length") << frameOf("0000", "1000000", "x") << Status::Invalid << FrameError::BadSeparator << qsizetype(0) << QByteArray();
    // Declared 3: ETX is expected at offset 17, but 'd' is there.
    QTest::newRow("length shorter than body") << frameOf("0000", "000003", "abcdef") << Status::Invalid << FrameError::LengthMismatch << qsizetype(0) << QByteArray();
    // Declared 10, but ETX turns up after five body bytes; an ETX before the declared end counts
    // as a mismatch.
    QTest::newRow("length longer than body") << frameOf("0000", "000010", "abcde") << Status::Invalid << FrameError::LengthMismatch << qsizetype(0) << QByteArray();
    // The 'x' sits at offset 13, where STX must be.
    QTest::newRow("no STX") << QByteArray("\x01" "0000" "\0" "\x01" "000001" "x" "a" "\x03", 16) << Status::Invalid << FrameError::BadSeparator << qsizetype(0) << QByteArray();

    const QByteArray unknownCode = frameOf("1234", "000002", "ab");
    // Unknown code and bad UTF-8 are Invalid, yet the whole frame is consumed and its body
    // returned, so the stream stays in step; these are the non-fatal errors.
    QTest::newRow("unknown code") << unknownCode << Status::Invalid << FrameError::UnknownCode << unknownCode.size() << QByteArray("ab");
    const QByteArray badUtf8 = frameOf("0000", "000003", "a\xff" "b");
    QTest::newRow("invalid UTF-8") << badUtf8 << Status::Invalid << FrameError::InvalidUtf8 << badUtf8.size() << QByteArray("a\xff" "b");
    const QByteArray overlong = frameOf("0000", "000002", "\xc0\xaf");
    // An overlong two-byte form is rejected, not accepted as a character.
    QTest::newRow("overlong UTF-8") << overlong << Status::Invalid << FrameError::InvalidUtf8 << overlong.size() << QByteArray("\xc0\xaf");
    const QByteArray surrogate = frameOf("0000", "000003", "\xed\xa0\x80");
    // Three bytes encoding a UTF-16 surrogate, which UTF-8 does not allow.
    QTest::newRow("UTF-8 encoded surrogate") << surrogate << Status::Invalid << FrameError::InvalidUtf8 << surrogate.size() << QByteArray("\xed\xa0\x80");
    const QByteArray truncated = frameOf("0000", "000002", "\xea\xb0");
    // The first two bytes of a three-byte sequence, cut short by the end of the body.
    QTest::newRow("truncated UTF-8") << truncated << Status::Invalid << FrameError::InvalidUtf8 << truncated.size() << QByteArray("\xea\xb0");
}

void TestFrameCodec::decodesInput()
{
    QFETCH(QByteArray, input);
    QFETCH(Status, status);
    QFETCH(FrameError, error);
    QFETCH(qsizetype, consumed);
    QFETCH(QByteArray, body);

    const DecodedFrame frame = decodeFrame(input);
    QCOMPARE(frame.status, status);
    QCOMPARE(frame.error, error);
    QCOMPARE(frame.consumed, consumed);
    // A body is only meaningful when something was consumed.
    if (consumed > 0)
        QCOMPARE(frame.body.toByteArray(), body);
    // Fatal exactly when the result is Invalid and nothing was consumed, that is, when the decoder
    // cannot tell where the frame ends.
    QCOMPARE(isFatal(error), status == Status::Invalid && consumed == 0);
}

void TestFrameCodec::hangulLengthCountsUtf8Bytes()
{
    // Ten Hangul syllables at three UTF-8 bytes each make 30 bytes, so the length field counts
    // bytes, not characters.
    const QByteArray body = QStringLiteral("가나다라마바사아자차").toUtf8();
    const QByteArray frame = encodeFrame(kRequestCode, body);
    // The length digits sit at offsets 7 to 12, after SOH, the code, NUL and SOH.
    QCOMPARE(frame.mid(7, 6), QByteArray("000030"));
    QCOMPARE(frame.size(), kHeaderSize + 30 + 1);
    const DecodedFrame decoded = decodeFrame(frame);
    QCOMPARE(decoded.status, Status::Frame);
    QCOMPARE(QString::fromUtf8(decoded.body), QStringLiteral("가나다라마바사아자차"));
}

void TestFrameCodec::encodeRoundTripsThroughDecode()
{
    const QByteArray ping = encodeFrame(kPingCode, kPingCode);
    // 19 bytes: the 14-byte header, the four-byte body and ETX; the size is given because of the
    // NUL.
    QCOMPARE(ping, QByteArray("\x01" "9999" "\0" "\x01" "000004" "\x02" "9999" "\x03", 19));
    const DecodedFrame decoded = decodeFrame(ping);
    QVERIFY(decoded.isPing());
    QCOMPARE(decoded.consumed, ping.size());
}

// Bytes arrive in any split; every prefix must be either "need more" or the
// same decision, and a valid frame is recognised only when complete.
void TestFrameCodec::decidesOnEveryPrefixWithoutReadingPastTheFrame()
{
    const QByteArray good = encodeFrame(kRequestCode, QByteArray("<zemk>한글</zemk>"));
    for (qsizetype n = 0; n < good.size(); ++n)
        QCOMPARE(decodeFrame(QByteArrayView(good).first(n)).status, Status::NeedMore);
    QCOMPARE(decodeFrame(good).status, Status::Frame);

    // Declares 50 but carries a 10-byte body, so the ETX at offset 24 decides it once 14 + 10 + 1
    // = 25 bytes are in.
    const QByteArray lying = frameOf("0000", "000050", "short body");
    const qsizetype decidedAt = kHeaderSize + 10 + 1; // the early ETX gives it away
    for (qsizetype n = 0; n < decidedAt; ++n)
        QCOMPARE(decodeFrame(QByteArrayView(lying).first(n)).status, Status::NeedMore);
    QCOMPARE(decodeFrame(QByteArrayView(lying).first(decidedAt)).error, FrameError::LengthMismatch);
}

void TestFrameCodec::largestBodyIsAccepted()
{
    // So kMaxFrameSize is the header, kMaxBodySize and the ETX.
    const QByteArray body(kMaxBodySize, 'a');
    const QByteArray frame = encodeFrame(kRequestCode, body);
    QCOMPARE(frame.size(), kMaxFrameSize);
    QCOMPARE(decodeFrame(frame).status, Status::Frame);

    // One byte more than the largest length can say: ETX is not where it must be.
    QByteArray tooLong = frame;
    tooLong.insert(kHeaderSize, 'a');
    QCOMPARE(decodeFrame(tooLong).error, FrameError::LengthMismatch);
}

// A frame that arrives a few bytes at a time gets the same decisions when
// each call searches only the bytes that came since the last one.
void TestFrameCodec::bytesArrivingInPiecesAreSearchedOnce()
{
    const QByteArray good = encodeFrame(kRequestCode, QByteArray(5000, 'a'));
    // Declares 5000 but sends 3000, so the decision comes when the early ETX arrives, long before
    // 5000 body bytes.
    const QByteArray lying = frameOf("0000", "005000", QByteArray(3000, 'b'));
    for (const QByteArray &stream : {good, lying}) {
        // How far the previous call searched the body, so the next call can start from there.
        qsizetype scanned = 0;
        DecodedFrame last;
        // n starts at 0 and grows by 7, capped at the stream size; the loop only runs if a default
        // DecodedFrame reports NeedMore.
        for (qsizetype n = 0; last.status == Status::NeedMore; n = qMin(n + 7, stream.size())) {
            const QByteArrayView arrived = QByteArrayView(stream).first(n);
            last = decodeFrame(arrived, scanned);
            // The same prefix decoded from scratch is the reference that the incremental call must
            // match.
            const DecodedFrame whole = decodeFrame(arrived);
            QCOMPARE(last.status, whole.status);
            QCOMPARE(last.error, whole.error);
            // While still waiting, the scan position never moves backwards.
            QVERIFY(last.status != Status::NeedMore || last.scannedBody >= scanned);
            scanned = last.scannedBody;
            // Stops once the whole stream is in; a decoder still saying NeedMore then fails the
            // check below.
            if (n == stream.size())
                break;
        }
        QVERIFY(last.status != Status::NeedMore);
    }
}

// No application object: decoding needs no event loop.
QTEST_APPLESS_MAIN(TestFrameCodec)
#include "test_frame_codec.moc"
