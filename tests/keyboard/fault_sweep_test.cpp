// Every keyboard sequence under every fault at every transfer: the keyboard
// goes away, a reply is dropped, comes after the time-out or carries another
// code. Each run ends within the time-outs, the device object is usable again
// once the keyboard is back, the data files stay whole, the user hears when
// the keyboard did not take a save, and one ordinary save afterwards leaves
// the keyboard's memory equal to the profile, byte for byte.
#include "keyboard/device5172_fixture.h"
#include "util/EventWait.h"
#include "util/FileIo.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <tuple>

#include <QDir>

namespace {

using Clock = std::chrono::steady_clock;

enum class Sequence { Attach, Apply, Preview, Reset, ReadBack };

const char* Name(Sequence s)
{
    switch (s) {
    case Sequence::Attach: return "attach";
    case Sequence::Apply: return "apply";
    case Sequence::Preview: return "preview";
    case Sequence::Reset: return "reset";
    case Sequence::ReadBack: return "read-back";
    }
    return "?";
}

// A fresh keyboard, device object and data folder for one run.
class Rig {
public:
    Rig()
    {
        const QString root = dir.path() + '/';
        SetProgramFolders(root, root + "skins/", root + "config/");
        SetHidCtrl(&controller);
        QObject::connect(&controller, &THidController::DeviceData,
                         [this](THidDevice* from, uint8_t id, const QByteArray& data) {
                             if (device)
                                 device->HandleInputReport(from, id, int(data.size()),
                                                           reinterpret_cast<const uint8_t*>(data.constData()));
                         });
        emulator.SetKeepTrafficInMemory(false);
        device = std::make_unique<TClassDevice5172>();
        device->Profiles().LoadProfiles(-1);
        device->SetWindowSide(&window);
    }
    ~Rig()
    {
        device.reset();
        SetHidCtrl(nullptr);
    }

    bool Attach()
    {
        if (!controller.DeviceOf(&emulator))
            controller.PlugIn(&emulator);
        device->RefreshAttachment();
        return device->IsConnected();
    }

    // What the sequence needs before it runs (not counted in its transfers).
    bool Prepare(Sequence s, int run = 0)
    {
        if (s == Sequence::Attach)
            return true;
        if (!Attach())
            return false;
        device->Profiles().records[0].deviceSettings.settings.brightness = uint8_t(1 + run % 2); // an edit for every run
        device->Profiles().records[0].keySlots[3].data.caption = 0x19;
        return true;
    }

    void Run(Sequence s)
    {
        switch (s) {
        case Sequence::Attach:
            controller.PlugIn(&emulator);
            device->RefreshAttachment();
            break;
        case Sequence::Apply:
            device->ApplyProfile(true, true);
            break;
        case Sequence::Preview:
            device->LiveUpdate(kbd::kPreviewSettings);
            device->LiveUpdate(kbd::kPreviewColourMap);
            break;
        case Sequence::Reset:
            device->ResetKeyboardProfile();
            break;
        case Sequence::ReadBack:
            device->ReadBack();
            break;
        }
    }

    // The keyboard comes back (or stays) without faults; the device must
    // take it and answer as before.
    void ExpectUsableAfterwards(int settleMs)
    {
        emulator.ClearFaults();
        WaitPumping(settleMs); // a late reply arrives in here, before the next command
        if (!controller.DeviceOf(&emulator)) {
            device->RefreshAttachment(); // takes the unplug
            controller.PlugIn(&emulator);
        }
        device->RefreshAttachment();
        ASSERT_TRUE(device->IsConnected());
        EXPECT_FALSE(device->busy);
        EXPECT_EQ(device->applyDepth, 0);
        EXPECT_EQ(window.lockDepth, 0);
    }

    const ProfileRecord& ActiveRecord() const { return device->Profiles().records[size_t(device->activeProfile)]; }

    // The keyboard's stored blocks against the record, byte for byte: settings
    // at 0, the colour map at 256, the ten slots from 384 on.
    testing::AssertionResult KeyboardHolds(const ProfileRecord& record) const
    {
        const uint8_t* memory = emulator.Memory().data();
        struct Block {
            const char* name;
            int address;
            const void* expected;
            size_t size;
        };
        std::vector<Block> blocks = {{"settings", 0, &record.deviceSettings, sizeof record.deviceSettings},
                                     {"colour map", 256, &record.keyColourMap, sizeof record.keyColourMap}};
        for (int k = 0; k < kKeySlotCount; ++k)
            blocks.push_back({"slot", 384 + 256 * k, &record.slotImages[k], sizeof record.slotImages[k]});
        for (size_t b = 0; b < blocks.size(); ++b)
            if (std::memcmp(memory + blocks[b].address, blocks[b].expected, blocks[b].size) != 0)
                return testing::AssertionFailure() << blocks[b].name << " block " << b << " differs";
        return testing::AssertionSuccess();
    }

    // One ordinary save, without a read-back first, brings the keyboard to the profile.
    void ExpectOneSaveMends()
    {
        device->ApplyProfile(true, false);
        EXPECT_TRUE(KeyboardHolds(ActiveRecord()));
        EXPECT_TRUE(emulator.StoredSumsValid());
    }

    // A whole apply after the sweep reaches the keyboard with valid sums.
    void ExpectApplyWorks()
    {
        device->Profiles().records[0].deviceSettings.settings.brightness = 3;
        device->ApplyProfile(true, true);
        EXPECT_EQ(emulator.Memory()[2], 3);
        EXPECT_TRUE(emulator.StoredSumsValid());
    }

    void ExpectDataFilesWhole() const
    {
        for (int i = 0; i < kProfileCount; ++i) {
            ProfileRecord record;
            ASSERT_TRUE(ReadFileExact(ProfileFileName(i), &record, sizeof record)) << i;
            EXPECT_TRUE(HasValidRecordSum(record)) << i;
        }
        const QStringList leftovers = QDir(configDir).entryList({QStringLiteral("*") + kTemporaryFileMarker + "*"});
        EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(' ').toStdString();
    }

    QTemporaryDir dir;
    KeyboardEmulator emulator;
    SimHidController controller;
    RecordingWindowSide window;
    std::unique_ptr<TClassDevice5172> device;
};

int CleanTransferCount(Sequence s)
{
    Rig rig;
    if (!rig.Prepare(s))
        return -1;
    const int before = rig.emulator.TransferCount();
    rig.Run(s);
    return rig.emulator.TransferCount() - before;
}

struct FaultCase {
    const char* name;
    EmulatorFault::Kind kind;
    int settleMs; // for what the fault still has in flight when the run ends
};

const FaultCase kFaults[] = {
    {"unplug", EmulatorFault::Kind::UnplugAtTransfer, 0},
    {"corrupt reply", EmulatorFault::Kind::OtherReplyCode, 0}, // ignored: the command times out
    {"corrupt feature report", EmulatorFault::Kind::WrongFeatureReportId, 0},
    {"dropped reply", EmulatorFault::Kind::NoReply, 0},
    {"late reply", EmulatorFault::Kind::LateReply, 200},
};

std::vector<int> EveryIndex(int transfers)
{
    std::vector<int> indices;
    for (int i = 1; i <= transfers; ++i)
        indices.push_back(i);
    return indices;
}

// While a fault is in, a command gives up after this instead of the full
// reply time-out, so a time-out can be tried at every transfer; the
// recovery afterwards runs with the normal one.
constexpr auto kSweepReplyTimeout = std::chrono::milliseconds(100);

class FaultSweep : public ::testing::TestWithParam<std::tuple<Sequence, int>> {};

} // namespace

TEST_P(FaultSweep, EveryTransferIndex)
{
    const auto [sequence, faultIndex] = GetParam();
    const FaultCase& fault = kFaults[faultIndex];
    const int transfers = CleanTransferCount(sequence);
    ASSERT_GT(transfers, 0);
    const auto lateBy = kSweepReplyTimeout + std::chrono::milliseconds(50);
    const auto bound = std::chrono::seconds(2);
    // One keyboard and device object for the whole sweep: each run starts
    // from what the previous fault and its recovery left.
    Rig rig;
    for (int at : EveryIndex(transfers)) {
        SCOPED_TRACE(testing::Message() << Name(sequence) << ", " << fault.name << " at transfer " << at << " of "
                                        << transfers);
        if (sequence == Sequence::Attach && rig.controller.DeviceOf(&rig.emulator)) {
            rig.controller.Unplug(&rig.emulator);
            rig.device->RefreshAttachment();
        }
        ASSERT_TRUE(rig.Prepare(sequence, at));
        rig.emulator.InjectFault({fault.kind, at, 1, int(lateBy.count()), 0x55});
        rig.device->SetReplyTimeout(kSweepReplyTimeout);
        const int noticesBefore = rig.window.settingsNotTakenNotices;
        const auto start = Clock::now();
        rig.Run(sequence);
        EXPECT_LT(Clock::now() - start, bound);
        rig.device->SetReplyTimeout(kReplyTimeout);
        if (sequence == Sequence::Apply) {
            // What the user saved stays the profile, and a save the keyboard
            // did not take is told.
            const ProfileRecord saved = rig.ActiveRecord();
            EXPECT_EQ(saved.deviceSettings.settings.brightness, 1 + at % 2);
            if (!rig.KeyboardHolds(saved)) {
                EXPECT_GT(rig.window.settingsNotTakenNotices, noticesBefore);
            }
        }
        rig.ExpectDataFilesWhole();
        rig.ExpectUsableAfterwards(fault.settleMs);
        if (sequence == Sequence::Apply) {
            EXPECT_EQ(rig.ActiveRecord().deviceSettings.settings.brightness, 1 + at % 2) << "the save was undone";
            EXPECT_EQ(rig.ActiveRecord().keySlots[3].data.caption, 0x19) << "the save was undone";
        }
        rig.ExpectOneSaveMends();
        EXPECT_TRUE(rig.device->ReadBack());
        if (HasFailure())
            break; // one failing index says enough
    }
    rig.ExpectApplyWorks();
    rig.ExpectDataFilesWhole();
}

INSTANTIATE_TEST_SUITE_P(Sequences, FaultSweep,
                         testing::Combine(testing::Values(Sequence::Attach, Sequence::Apply, Sequence::Preview,
                                                          Sequence::Reset, Sequence::ReadBack),
                                          testing::Range(0, int(std::size(kFaults)))),
                         [](const testing::TestParamInfo<FaultSweep::ParamType>& param) {
                             std::string name = std::string(Name(std::get<0>(param.param))) + "_" +
                                 kFaults[std::get<1>(param.param)].name;
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(uint8_t(c)); }, '_');
                             return name;
                         });
