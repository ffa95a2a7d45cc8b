// Bytes a process of the same user sends to the instance socket, and the
// answer a command gets back.
#include "FuzzSupport.h"
#include "app/InstanceCommands.h"
#include "app/InstanceWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const InstanceMessage message = instance_wire::DecodeMessage(bytes);
    if (instance_wire::IsCommandMessage(message)) {
        QStringList words;
        int used = 0;
        if (instance_wire::DecodeCommand(bytes, words, used)) {
            if (used < 0 || used > bytes.size())
                __builtin_trap();
            (void)CheckInstanceCommand(words);
        }
    }
    InstanceReply reply;
    if (instance_wire::DecodeReply(bytes, reply) && reply.text.toUtf8().size() > instance_wire::kMaxReplyBytes)
        __builtin_trap();
    return 0;
}
