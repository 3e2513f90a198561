// Decoder for Windows bitmap files.
#pragma once

#include <QImage>

#include <string>
#include <string_view>

// Decodes a whole BMP file held in Bytes into a Format_RGB32 image. On
// failure returns a null image and puts the reason into Error.
QImage DecodeBmp(std::string_view Bytes, std::string& Error);
