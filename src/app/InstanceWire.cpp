/*
 * Turns messages, commands and replies into bytes for the instance socket and back. The encoders
 * return a complete byte array. The decoders read from the front of a buffer that may still be
 * filling and leave it unchanged, so the caller removes what was used.
 */
#include "app/InstanceWire.h"

#include <QtEndian>

namespace instance_wire {
namespace {
constexpr int kLengthBytes = 4;

uint32_t ReadU32(const QByteArray& bytes, int at) { return qFromLittleEndian<uint32_t>(bytes.constData() + at); }

void AppendU32(QByteArray& bytes, uint32_t value)
{
    char raw[kLengthBytes];
    qToLittleEndian(value, raw);
    bytes.append(raw, kLengthBytes);
}
} // namespace

QByteArray EncodeMessage(const InstanceMessage& message)
{
    QByteArray bytes;
    AppendU32(bytes, message.message);
    char param[2];
    qToLittleEndian(message.wParam, param);
    bytes.append(param, 2);
    AppendU32(bytes, message.lParam);
    return bytes;
}

InstanceMessage DecodeMessage(const QByteArray& bytes)
{
    InstanceMessage message;
    // A short buffer gives a message of zeros, which IsCommandMessage turns down.
    if (bytes.size() < kMessageBytes)
        return message;
    message.message = ReadU32(bytes, 0);
    message.wParam = qFromLittleEndian<uint16_t>(bytes.constData() + 4);
    message.lParam = ReadU32(bytes, 6);
    return message;
}

bool IsCommandMessage(const InstanceMessage& message)
{
    return message.message == WM_INSTANCE_COMMAND && message.wParam == MESSAGE_TOKEN && message.lParam == MESSAGE_KEY;
}

QByteArray EncodeCommand(const QStringList& words)
{
    const QByteArray text = words.join(u'\n').toUtf8();
    QByteArray bytes = EncodeMessage({WM_INSTANCE_COMMAND, MESSAGE_TOKEN, MESSAGE_KEY});
    AppendU32(bytes, uint32_t(text.size()));
    return bytes + text;
}

// Does not check the leading message; ReadFrom asks IsCommandMessage first. True with `used` 0
// means wait for more bytes, `used` above 0 means the words are ready.
bool DecodeCommand(const QByteArray& bytes, QStringList& words, int& used)
{
    words.clear();
    used = 0;
    if (bytes.size() < kMessageBytes + kLengthBytes)
        return true;
    const uint32_t length = ReadU32(bytes, kMessageBytes);
    // Tested before the conversion to int, so the sum below cannot overflow and an oversized
    // length is refused at once.
    if (length > uint32_t(kMaxCommandBytes))
        return false;
    // For `profile 3` the text is 9 bytes: 10 + 4 + 9 = 23.
    const int total = kMessageBytes + kLengthBytes + int(length);
    if (bytes.size() < total)
        return true;
    const QString text = QString::fromUtf8(bytes.constData() + kMessageBytes + kLengthBytes, int(length));
    words = text.split(u'\n');
    used = total;
    return true;
}

QByteArray EncodeReply(const InstanceReply& reply)
{
    QByteArray text = reply.text.toUtf8().left(kMaxReplyBytes);
    QByteArray bytes;
    AppendU32(bytes, uint32_t(reply.exitCode));
    AppendU32(bytes, uint32_t(text.size()));
    return bytes + text;
}

bool DecodeReply(const QByteArray& bytes, InstanceReply& reply)
{
    if (bytes.size() < 2 * kLengthBytes)
        return false;
    const uint32_t length = std::min<uint32_t>(ReadU32(bytes, kLengthBytes), kMaxReplyBytes);
    if (bytes.size() < 2 * kLengthBytes + int(length))
        return false;
    // Written only when everything has arrived, so SendInstanceCommand can call again with a
    // longer buffer.
    reply.exitCode = int(ReadU32(bytes, 0));
    reply.text = QString::fromUtf8(bytes.constData() + 2 * kLengthBytes, int(length));
    return true;
}
} // namespace instance_wire
