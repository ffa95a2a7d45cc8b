/*
 * Checks that FormatVersion writes the high byte in hex without a leading zero, then a dot and two
 * low-byte digits.
 */
#include "util/VersionText.h"

#include <gtest/gtest.h>

TEST(VersionText, FirmwareVersionsShowAsDigitsDotDigits)
{
    const std::pair<uint16_t, const char*> cases[] = {
        {0x0104, "1.04"}, {0x1234, "12.34"}, {0x0199, "1.99"}, {0x0000, "0.00"}, {0xABCD, "AB.CD"}, {0x0FFF, "F.FF"},
    };
    for (const auto& [version, text] : cases)
        EXPECT_EQ(FormatVersion(version), QString::fromLatin1(text)) << version;
}
