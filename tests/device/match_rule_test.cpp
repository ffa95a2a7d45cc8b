/*
 * Tests which HID interface is accepted as the keyboard's and how report descriptors are parsed.
 * The match cases take the emulator's own description, alter it, plug it in, and then compare the
 * rule's verdict with whether a device object really attaches. The descriptor cases pass bytes
 * straight to the parser, which gives an empty result for input it rejects.
 */
#include "DeviceFixture.h"
#include "device/ReportDescriptor.h"

#include <span>

namespace {

// The change is applied to a fresh description for each row, so rows do not affect one another.
struct MatchCase {
    const char* name;
    std::function<void(SimDeviceDescription&)> change;
    MatchFailure expected;
};

SimDeviceDescription KeyboardDescription()
{
    KeyboardEmulator keyboard;
    return SimHidController::DescriptionOf(keyboard);
}

std::vector<HidValueCap> CapsWithIds(std::initializer_list<uint8_t> ids)
{
    // Page and usage stay fixed and only the report IDs vary, so a row built with this fails on
    // the ID alone. An empty list gives no capabilities at all.
    std::vector<HidValueCap> caps;
    for (uint8_t id : ids)
        caps.push_back({id, 0xFF19, 0x01});
    return caps;
}

} // namespace

// Each row breaks exactly one condition of the rule; the first failing check is reported.
TEST(MatchRule, RejectsEachOfItsConditions)
{
    // The first row is the control that must match. IDs 7 and 9 lie on either side of the required
    // 8. Index 0 of failValueCaps stands for input and 1 for output, and a failed query gives the
    // same result as a missing ID.
    const std::vector<MatchCase> cases = {
        {"matching keyboard", [](auto&) {}, MatchFailure::None},
        {"vendor id", [](auto& d) { d.attributes.vendorId = 0x062B; }, MatchFailure::Identity},
        {"product id", [](auto& d) { d.attributes.productId = 0x8518; }, MatchFailure::Identity},
        {"usage page", [](auto& d) { d.caps->usagePage = 0x0001; }, MatchFailure::UsagePage},
        {"usage", [](auto& d) { d.caps->usage = 0x0006; }, MatchFailure::Usage},
        {"input length", [](auto& d) { d.caps->inputReportByteLength = 65; }, MatchFailure::InputLength},
        {"output length", [](auto& d) { d.caps->outputReportByteLength = 32; }, MatchFailure::OutputLength},
        {"input report id", [](auto& d) { d.inputValueCaps = CapsWithIds({7, 9}); }, MatchFailure::InputReportId},
        {"input caps query fails", [](auto& d) { d.failValueCaps[0] = true; }, MatchFailure::InputReportId},
        {"output report id", [](auto& d) { d.outputValueCaps = CapsWithIds({}); }, MatchFailure::OutputReportId},
        {"output caps query fails", [](auto& d) { d.failValueCaps[1] = true; }, MatchFailure::OutputReportId},
    };
    for (const MatchCase& row : cases) {
        SimHidController controller;
        SimDeviceDescription description = KeyboardDescription();
        // The rows write through d.caps, so it has to be filled before the change is applied. When
        // the description carries none, they are derived from its descriptor bytes.
        if (!description.caps)
            description.caps = ParseReportDescriptor(std::span<const uint8_t>(
                reinterpret_cast<const uint8_t*>(description.reportDescriptor.constData()),
                static_cast<size_t>(description.reportDescriptor.size())))->caps;
        row.change(description);
        THidDevice* hid = controller.PlugInDescription(description);
        EXPECT_EQ(CheckVendorInterface(*hid, kKeyboardInterface), row.expected) << row.name;

        // The device object attaches exactly the matching interface.
        SetHidCtrl(&controller);
        TestDevice device;
        // Creating the object attaches nothing; that is left to the refresh.
        EXPECT_EQ(device.IsConnected(), false);
        device.RefreshAttachment();
        EXPECT_EQ(device.IsConnected(), row.expected == MatchFailure::None) << row.name;
        // The controller ends with this pass of the loop, so the global pointer is cleared first.
        SetHidCtrl(nullptr);
    }
}

TEST(MatchRule, RejectsAnInterfaceThatIsNoLongerPluggedIn)
{
    SimHidController controller;
    THidDevice* hid = controller.PlugInDescription(KeyboardDescription());
    THidDevice* held = nullptr;
    // The callback accepts the first device offered. Checking it out keeps the object usable after
    // the unplug, so the rule can still be asked about it.
    ASSERT_TRUE(controller.CheckOutByCallback(held, [](THidDevice&) { return true; }));
    controller.UnplugDevice(hid);
    EXPECT_EQ(CheckVendorInterface(*held, kKeyboardInterface), MatchFailure::NotPluggedIn);
    // CheckIn takes the pointer by reference and sets it to null, so the returned device cannot be
    // used through it by mistake.
    controller.CheckIn(held);
    EXPECT_EQ(held, nullptr);
}

TEST(ReportDescriptor, KeyboardInterfaceYieldsItsCapabilities)
{
    const QByteArray bytes = KeyboardEmulator::ReportDescriptor();
    auto parsed = ParseReportDescriptor(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                                 static_cast<size_t>(bytes.size())));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->caps.usagePage, 0xFF19);
    EXPECT_EQ(parsed->caps.usage, 0xFF19);
    // Both lengths include the report ID byte: 1 + 63 = 64.
    EXPECT_EQ(parsed->caps.inputReportByteLength, 64);
    EXPECT_EQ(parsed->caps.outputReportByteLength, 64);
    auto hasId = [](const std::vector<HidValueCap>& caps, int id) {
        // Several capabilities may share one report ID, so a single match is enough.
        return std::any_of(caps.begin(), caps.end(), [id](const HidValueCap& c) { return c.reportId == id; });
    };
    EXPECT_TRUE(hasId(parsed->inputValueCaps, 8));
    EXPECT_TRUE(hasId(parsed->outputValueCaps, 8));
    for (int id : {5, 6, 16, 17, 18, 19, 20, 21, 22, 32})
        EXPECT_TRUE(hasId(parsed->featureValueCaps, id)) << id;
}

TEST(ReportDescriptor, TruncatedDescriptorsNeverParseAsComplete)
{
    const QByteArray bytes = KeyboardEmulator::ReportDescriptor();
    // The loop stops one byte short of the full descriptor, which is the only length that may
    // parse.
    for (int length = 0; length < bytes.size(); ++length) {
        auto parsed = ParseReportDescriptor(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(length)));
        // Any prefix either fails or (when it ends on an item boundary after the
        // collection closed, which the keyboard's never does) parses.
        EXPECT_FALSE(parsed.has_value()) << "prefix of " << length << " bytes";
    }
}

TEST(ReportDescriptor, MalformedItemsAreRejected)
{
    // The low two bits of a short item's prefix give its data size. 0x06 promises two bytes but
    // one follows, and the long item promises 0x10 bytes but has one. The absurd case asks for
    // 0xFFFFFF bits times 0xFFFF fields, about 2^40, more than 32 bits can hold.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"item runs past the end", {0x06, 0x19}},
        {"long item runs past the end", {0xA1, 0x01, 0xFE, 0x10, 0x00, 0x01}},
        {"end collection without collection", {0xC0}},
        {"pop without push", {0xB4}},
        {"report id zero", {0x06, 0x19, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x00, 0xC0}},
        {"unclosed collection", {0x06, 0x19, 0xFF, 0x09, 0x01, 0xA1, 0x01}},
        {"absurd report size", {0x06, 0x19, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x77, 0xFF, 0xFF, 0xFF, 0x00, 0x97,
                                0xFF, 0xFF, 0x00, 0x00, 0x81, 0x02, 0xC0}},
        {"no collection at all", {0x75, 0x08, 0x95, 0x01, 0x81, 0x02}},
    };
    for (const auto& [name, bytes] : cases)
        EXPECT_FALSE(ParseReportDescriptor(bytes).has_value()) << name;
}
