// Decoder for Windows bitmap files.
//
// Reads the file header ("BM") followed by a core (12 bytes), info (40),
// info-with-masks (52, 56), V4 (108) or V5 (124) header; 1, 4 and 8 bits per
// pixel with a colour table (also RLE8 and RLE4), 16 and 32 bits uncompressed
// or with BI_BITFIELDS masks, and 24 bits; bottom-up and top-down rows.
// Anything else, and every file whose parts do not fit into its bytes, is
// rejected with a reason (German unless a window set TCourseError::SetTranslate):
// the decoder never guesses missing data.
//
// Colour indices beyond the colour table reject the file: a made-up colour
// could turn into a wall or a start point. Pixels that an RLE stream skips
// take colour table entry 0. An RLE file is refused when its stream is too
// short to paint the pixels it claims (255 pixels per 2 bytes at best), and
// its stream is read no further than four bytes a pixel.
#pragma once

#include "U_Bitmap.h"

#include <QByteArray>

#include <cstdint>
#include <string>
#include <string_view>

// Limits against absurd headers: a tiny file must not make us allocate
// gigabytes (an RLE stream can describe a huge image in a few bytes).
inline constexpr std::int64_t BmpMaxSide = 20000;
inline constexpr std::int64_t BmpMaxPixels = 4096 * 4096;

class QIODevice;

// Reads from File at most Max bytes, and no more than the decoder can use:
// the headers, the colour table and the pixel data they describe. Trailing
// bytes are never held in memory; DecodeBmp gives the same result on what
// this returns as on the whole file.
QByteArray ReadBmpBytes(QIODevice& File, std::int64_t Max);

// Decodes a whole BMP file held in Bytes into a bitmap with the file's exact
// colours. On failure returns a null bitmap and puts the reason into Error.
TBitmap DecodeBmp(std::string_view Bytes, std::string& Error);
