/*
 * Maps a block number (0 settings, 1 colour map, 2 to 11 key slots) to its address, its size and
 * its place in a profile record or keyboard image, so that callers can loop over unlike blocks in
 * one way. The comparisons build on that mapping and return sets with one bit per block. Block
 * numbers are not range-checked, so callers must keep them below kStoredBlockCount.
 */
#include "keyboard/KeyboardBlocks.h"

#include <cstring>

namespace kbd {

int BlockAddress(int block)
{
    if (block == kSettingsBlock)
        return kSettingsAddress;
    if (block == kColourMapBlock)
        return kColourMapAddress;
    // Slot images lie back to back: block 3, the second slot, is at 384 + 256 = 640.
    return kSlotsAddress + kSlotImageSize * (block - kFirstSlotBlock);
}

int BlockSize(int block)
{
    if (block == kSettingsBlock)
        return int(sizeof(SettingsBlock));
    if (block == kColourMapBlock)
        return int(sizeof(KeyColourMapBlock));
    return kSlotImageSize;
}

const void* RecordBlock(const ProfileRecord& record, int block)
{
    if (block == kSettingsBlock)
        return &record.deviceSettings;
    if (block == kColourMapBlock)
        return &record.keyColourMap;
    return &record.slotImages[block - kFirstSlotBlock];
}

void* RecordBlock(ProfileRecord& record, int block)
{
    // Casting const away is allowed because the record came in non-const.
    return const_cast<void*>(RecordBlock(static_cast<const ProfileRecord&>(record), block));
}

const void* ImageBlock(const KeyboardImage& image, int block)
{
    if (block == kSettingsBlock)
        return &image.settings;
    if (block == kColourMapBlock)
        return &image.colourMap;
    return &image.slotImages[block - kFirstSlotBlock];
}

void* ImageBlock(KeyboardImage& image, int block)
{
    return const_cast<void*>(ImageBlock(static_cast<const KeyboardImage&>(image), block));
}

bool HasValidBlockSum(const KeyboardImage& image, int block)
{
    // Without the leading :: the lookup would stop at this namespace's function.
    if (block == kSettingsBlock)
        return ::HasValidBlockSum(image.settings);
    if (block == kColourMapBlock)
        return ::HasValidBlockSum(image.colourMap);
    return ::HasValidBlockSum(image.slotImages[block - kFirstSlotBlock]);
}

uint32_t DifferingBlocks(const KeyboardImage& image, const ProfileRecord& record)
{
    uint32_t differing = 0;
    for (int b = 0; b < kStoredBlockCount; ++b)
        if (std::memcmp(ImageBlock(image, b), RecordBlock(record, b), size_t(BlockSize(b))) != 0)
            differing |= BlockBit(b);
    return differing;
}

uint32_t FactoryBlocks(const KeyboardImage& image)
{
    ProfileRecord defaults;
    FillProfileDefaults(defaults, 0);
    // If only blocks 0 and 2 differ from the defaults, 0xFFF & ~0x005 gives 0xFFA.
    return kAllStoredBlocks & ~DifferingBlocks(image, defaults);
}

bool IsForeignKeyboardContent(const KeyboardImage& image, const ProfileRecord& record)
{
    const uint32_t differing = DifferingBlocks(image, record);
    // A single matching block fails this test and leaves only the reset check.
    if (differing == kAllStoredBlocks)
        return true;
    // A reset brings every block back to factory contents, where the
    // profile had its own.
    return differing != 0 && FactoryBlocks(image) == kAllStoredBlocks;
}

} // namespace kbd
