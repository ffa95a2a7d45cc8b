#pragma once
// The keyboard's stored blocks one by one: settings, colour map and the ten
// key slots, as bits of a set, with where each lives in the keyboard's
// memory, in a profile record and in the keyboard image.
#include "keyboard/ProfileRecord.h"

#include <cstdint>

namespace kbd {
constexpr int kStoredBlockCount = 2 + kKeySlotCount;
constexpr int kSettingsBlock = 0;
constexpr int kColourMapBlock = 1;
constexpr int kFirstSlotBlock = 2;
constexpr uint32_t kAllStoredBlocks = (1u << kStoredBlockCount) - 1;
constexpr uint32_t kSlotBlocks = kAllStoredBlocks & ~3u;

constexpr uint32_t BlockBit(int block) { return 1u << block; }

int BlockAddress(int block);
int BlockSize(int block);
const void* RecordBlock(const ProfileRecord& record, int block);
void* RecordBlock(ProfileRecord& record, int block);
const void* ImageBlock(const KeyboardImage& image, int block);
void* ImageBlock(KeyboardImage& image, int block);
bool HasValidBlockSum(const KeyboardImage& image, int block);

// Blocks in which image and record differ.
uint32_t DifferingBlocks(const KeyboardImage& image, const ProfileRecord& record);
// Blocks of the image that hold the keyboard's factory contents.
uint32_t FactoryBlocks(const KeyboardImage& image);

// What the keyboard holds at attach is not an edit of the profile made on the
// keyboard but a reset (factory contents where the profile has its own) or
// another profile (every block differs).
bool IsForeignKeyboardContent(const KeyboardImage& image, const ProfileRecord& record);
} // namespace kbd
