#pragma once

#include <QByteArray>

namespace oracle::server {

// A company logo as the suite stores it: the bytes of a Windows bitmap file
// (24 bits per pixel, bottom-up rows). A square in the company's colour with a
// white "K", and `bars` text-like bars beside it. The colour is 0xRRGGBB.
QByteArray MakeLogoBitmap(quint32 colour, int bars, int width = 160, int height = 64);

} // namespace oracle::server
