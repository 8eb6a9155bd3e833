#include "LogoBitmap.h"

#include <vector>

namespace oracle::server {

namespace {

void put16(QByteArray& b, quint16 v) {
    b.append(char(v & 0xff));
    b.append(char(v >> 8));
}

void put32(QByteArray& b, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

const char* const kGlyphK[7] = {"10001", "10010", "10100", "11000", "10100", "10010", "10001"};

} // namespace

QByteArray MakeLogoBitmap(quint32 colour, int bars, int width, int height) {
    // Top-down pixel buffer first, written bottom-up below.
    std::vector<quint32> px(size_t(width) * size_t(height), 0xffffff);
    auto fill = [&](int x0, int y0, int x1, int y1, quint32 c) {
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
                px[size_t(y) * size_t(width) + size_t(x)] = c;
    };
    const int side = height - 8;
    fill(4, 4, 4 + side, 4 + side, colour);
    const int cell = side / 9;
    const int gx = 4 + (side - 5 * cell) / 2;
    const int gy = 4 + (side - 7 * cell) / 2;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 5; ++c)
            if (kGlyphK[r][c] == '1')
                fill(gx + c * cell, gy + r * cell, gx + (c + 1) * cell, gy + (r + 1) * cell,
                     0xffffff);
    const int left = side + 14;
    for (int i = 0; i < bars; ++i) {
        const int y = 8 + i * 12;
        const int length = (width - left - 6) * (i == 0 ? 10 : 7 - i % 3) / 10;
        fill(left, y, left + length, y + (i == 0 ? 8 : 5), i == 0 ? colour : 0x808080);
    }

    const int rowBytes = (width * 3 + 3) & ~3;
    const quint32 imageBytes = quint32(rowBytes * height);
    QByteArray b;
    b.reserve(54 + int(imageBytes));
    b.append("BM", 2);
    put32(b, 54 + imageBytes);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, quint32(width));
    put32(b, quint32(height));
    put16(b, 1);
    put16(b, 24);
    put32(b, 0);
    put32(b, imageBytes);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const quint32 c = px[size_t(y) * size_t(width) + size_t(x)];
            b.append(char(c & 0xff));         // blue
            b.append(char((c >> 8) & 0xff));  // green
            b.append(char((c >> 16) & 0xff)); // red
        }
        for (int pad = width * 3; pad < rowBytes; ++pad)
            b.append('\0');
    }
    return b;
}

} // namespace oracle::server
