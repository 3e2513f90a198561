// The course as both programs load it: the collision map from a bitmap file.
#pragma once

#include "U_Kollisionskarte.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

// A course file that cannot be loaded; the message names the file and the reason.
class TCourseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    // Turns a marked German reason into the user's language. The windows set
    // it; the library is shared with the headless server, which stays German.
    using TTranslate = std::function<std::string(const char* German)>;
    static void SetTranslate(TTranslate Translate);
};

// The collision map (U_Kollisionskarte.h) loaded from a file or from decoded pixels.
class TSpielfeld : public TKollisionskarte {
public:
    TSpielfeld() = default;

    // Loads a Windows bitmap file; the name is used unchanged. Throws
    // TCourseError and changes nothing when the file cannot be read or is no
    // complete bitmap. A zero-byte file is refused too: a course without a
    // pixel would start a game nobody can play.
    void LoadCourse(const std::string& FileName);
    // The same for the file's bytes, already read; FileName is for messages.
    void LoadCourseBytes(std::string_view Bytes, const std::string& FileName);

    // Takes a bitmap that is already decoded, then finds the start point.
    // Pixels are made opaque; a pixel count other than Width x Height throws
    // std::invalid_argument.
    void LoadBitmap(TBitmap Bitmap);
};
