/*
 * Turns the bytes of a HID report descriptor into a top-level usage, report lengths and value
 * capabilities. ReadItem cuts out one item at a time and ParseReportDescriptor acts on it: global
 * items change a state that lasts, local items collect usages for the next main item, and main
 * items use both. Bits are summed per report kind and id during the walk and become byte lengths
 * only at the end. Input that breaks a check gives nullopt, not a partial result.
 */
#include "device/ReportDescriptor.h"

#include <array>
#include <map>

namespace {

enum ItemType { kMain = 0, kGlobal = 1, kLocal = 2 };
// Tag numbers overlap between the item types: 8 is kInput as a main item and kReportId as a global
// one. The type must therefore be tested before the tag.
enum MainTag { kInput = 8, kOutput = 9, kCollection = 10, kFeature = 11, kEndCollection = 12 };
enum GlobalTag { kUsagePage = 0, kReportSize = 7, kReportId = 8, kReportCount = 9, kPush = 10, kPop = 11 };
enum LocalTag { kUsage = 0, kUsageMinimum = 1 };

constexpr uint32_t kMaxReportBits = 8 * 4096;
constexpr int kMaxStackDepth = 16;
constexpr uint32_t kConstantFlag = 0x01;
constexpr uint32_t kVariableFlag = 0x02;

struct GlobalState {
    uint32_t usagePage = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint8_t reportId = 0;
};

struct Item {
    int type;
    int tag;
    uint32_t data;
};

// Reads one short item at pos; long items are skipped. False when the item
// runs past the end.
bool ReadItem(std::span<const uint8_t> bytes, size_t& pos, Item& item, bool& isLong)
{
    // The two low bits choose the size, the next two are the type and the upper four the tag. The
    // bytes 0x75 0x08 give one data byte, type 1, tag 7 and data 8, so a report size of 8. pos
    // must lie inside bytes, which the caller's loop condition ensures.
    const uint8_t prefix = bytes[pos];
    if (prefix == 0xFE) {
        if (pos + 2 >= bytes.size())
            return false;
        const size_t size = bytes[pos + 1];
        if (pos + 3 + size > bytes.size())
            return false;
        pos += 3 + size;
        isLong = true;
        return true;
    }
    static constexpr std::array<size_t, 4> kSizes = {0, 1, 2, 4};
    const size_t size = kSizes[prefix & 3];
    if (pos + 1 + size > bytes.size())
        return false;
    uint32_t data = 0;
    for (size_t i = 0; i < size; ++i)
        data |= static_cast<uint32_t>(bytes[pos + 1 + i]) << (8 * i);
    item = {(prefix >> 2) & 3, prefix >> 4, data};
    pos += 1 + size;
    isLong = false;
    return true;
}

} // namespace

const std::vector<HidValueCap>& ParsedDescriptor::ValueCaps(HidReportType type) const
{
    switch (type) {
    case HidReportType::Input: return inputValueCaps;
    case HidReportType::Output: return outputValueCaps;
    case HidReportType::Feature: break;
    }
    return featureValueCaps;
}

std::optional<ParsedDescriptor> ParseReportDescriptor(std::span<const uint8_t> bytes)
{
    ParsedDescriptor result;
    GlobalState global;
    std::vector<GlobalState> stack;
    std::vector<uint32_t> usages;
    int depth = 0;
    bool topLevelSeen = false;
    // bits per (type, report id)
    std::map<std::pair<int, uint8_t>, uint32_t> reportBits;

    size_t pos = 0;
    while (pos < bytes.size()) {
        Item item{};
        bool isLong = false;
        if (!ReadItem(bytes, pos, item, isLong))
            return std::nullopt;
        if (isLong)
            continue;
        if (item.type == kGlobal) {
            switch (item.tag) {
            case kUsagePage: global.usagePage = item.data; break;
            case kReportSize: global.reportSize = item.data; break;
            case kReportCount: global.reportCount = item.data; break;
            case kReportId:
                if (item.data == 0 || item.data > 255)
                    return std::nullopt;
                global.reportId = static_cast<uint8_t>(item.data);
                result.usesReportIds = true;
                break;
            case kPush:
                if (stack.size() >= kMaxStackDepth)
                    return std::nullopt;
                stack.push_back(global);
                break;
            case kPop:
                if (stack.empty())
                    return std::nullopt;
                global = stack.back();
                stack.pop_back();
                break;
            default: break;
            }
        } else if (item.type == kLocal) {
            if (item.tag == kUsage || item.tag == kUsageMinimum)
                usages.push_back(item.data);
        } else if (item.type == kMain) {
            switch (item.tag) {
            case kCollection:
                // Only the first top-level collection sets the usage; later ones still add to the
                // lengths and value lists.
                if (depth == 0 && !topLevelSeen) {
                    topLevelSeen = true;
                    // A usage above 0xFFFF carries its own page in the upper half: 0xFF000001
                    // gives page 0xFF00 and usage 1. Smaller ones take the current global page.
                    const uint32_t usage = usages.empty() ? 0 : usages.front();
                    result.caps.usagePage = static_cast<uint16_t>(usage > 0xFFFF ? usage >> 16 : global.usagePage);
                    result.caps.usage = static_cast<uint16_t>(usage & 0xFFFF);
                }
                if (++depth > kMaxStackDepth)
                    return std::nullopt;
                break;
            case kEndCollection:
                if (depth == 0)
                    return std::nullopt;
                --depth;
                break;
            case kInput:
            case kOutput:
            case kFeature: {
                // Multiplied in 64 bits so that a huge size and count cannot wrap round to a value
                // below the limit.
                const uint64_t bits = uint64_t(global.reportSize) * global.reportCount;
                uint32_t& total = reportBits[{item.tag, global.reportId}];
                if (bits > kMaxReportBits || total + bits > kMaxReportBits)
                    return std::nullopt;
                // Constant padding is counted too, since it takes up room in the report.
                total += static_cast<uint32_t>(bits);
                // Data items that are variables wider than one bit are values;
                // one-bit variables and arrays count as buttons.
                const bool isValue = !(item.data & kConstantFlag) && (item.data & kVariableFlag) && global.reportSize > 1;
                // One entry per main item, whatever its count: 64 fields of 8 bits give a single
                // entry.
                if (isValue && bits > 0) {
                    const uint32_t usage = usages.empty() ? 0 : usages.front();
                    HidValueCap cap{global.reportId,
                                    static_cast<uint16_t>(usage > 0xFFFF ? usage >> 16 : global.usagePage),
                                    static_cast<uint16_t>(usage & 0xFFFF)};
                    auto& list = item.tag == kInput    ? result.inputValueCaps
                                 : item.tag == kOutput ? result.outputValueCaps
                                                       : result.featureValueCaps;
                    list.push_back(cap);
                }
                break;
            }
            default: break;
            }
            // Usages belong only to the main item that follows them; if kept, they would be taken
            // for the next one as well. The global state stays.
            usages.clear();
        }
    }
    // Rejects an unclosed collection, and also empty input, where no collection was seen.
    if (depth != 0 || !topLevelSeen)
        return std::nullopt;

    // Lengths include the report id byte (a zero byte when ids are unused).
    for (const auto& [key, bits] : reportBits) {
        // Rounded up to whole bytes: 12 bits give 19 / 8 = 2, plus 1 for the id, so 3.
        const uint16_t length = static_cast<uint16_t>((bits + 7) / 8 + 1);
        uint16_t& field = key.first == kInput    ? result.caps.inputReportByteLength
                          : key.first == kOutput ? result.caps.outputReportByteLength
                                                 : result.caps.featureReportByteLength;
        // With several ids the longest report of each kind counts: 8 and 64 data bytes give 65.
        field = std::max(field, length);
    }
    return result;
}
