#pragma once
// JPEG skin pictures decoded with libjpeg at its fastest setting into 24-bit BGR.
#include "image/Bitmap24.h"

#include <QByteArray>

// Null when the data is not a JPEG the library can decode to colour pixels, or
// claims a size larger than a skin page can use (checked before decoding).
Bitmap24Ptr DecodeJpeg(const QByteArray& data);
