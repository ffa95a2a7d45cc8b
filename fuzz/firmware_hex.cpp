// Firmware files in Intel-HEX form, as the user picks them for an update.
#include "FuzzSupport.h"
#include "keyboard/FirmwareImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FirmwareImage image;
    if (ParseHexText(image, reinterpret_cast<const char*>(data), size)) {
        (void)image.ImageEnd();
        (void)image.StoredChecksum();
        (void)CheckFirmwareImage(image, QByteArrayLiteral("VX70LUM"), 0x0104);
    }
    return 0;
}
