#pragma once
// The bytes of the instance socket, little-endian: a message is its number
// (4 bytes), wParam (2) and lParam (4); a command message is followed by the
// length (4) and the UTF-8 words, one a line; a reply is the exit code (4),
// the length (4) and the UTF-8 text.
#include "app/InstanceProtocol.h"

#include <QByteArray>
#include <QStringList>

namespace instance_wire {
constexpr int kMessageBytes = 10;
constexpr int kMaxCommandBytes = 1024;
constexpr int kMaxReplyBytes = 64 * 1024;

QByteArray EncodeMessage(const InstanceMessage& message);
InstanceMessage DecodeMessage(const QByteArray& bytes); // the first kMessageBytes
bool IsCommandMessage(const InstanceMessage& message);

QByteArray EncodeCommand(const QStringList& words);
// The words of a command whose message is at the front of `bytes`. Empty
// `words` and true: more bytes are needed. False: the command is not valid.
bool DecodeCommand(const QByteArray& bytes, QStringList& words, int& used);

QByteArray EncodeReply(const InstanceReply& reply);
// True once `bytes` holds a whole reply.
bool DecodeReply(const QByteArray& bytes, InstanceReply& reply);
} // namespace instance_wire
