// A course set: the holes a server plays in turn.
//
// PATH is a BMP file (a set of one hole, par 3) or a folder. A folder with a
// list file (ListFile) plays the holes it lists, in its order; without one,
// the folder's *.bmp files in name order, par 3 each. The list file is UTF-8
// text, one hole a line:
//
//   <file> <par> [<name>]
//
// <file> is a bare file name in the folder (letters, digits, '.', '_', '-';
// ending in ".bmp"), <par> a whole number from 1 to MaxPar, <name> the rest
// of the line (at most MaxNameChars characters; the file name without
// ".bmp" when left out). Blank lines and lines starting with '#' are skipped.
//
// Every hole is loaded and checked when the set is: a bad set is refused as
// a whole, with a message that names the file and the reason (and the line
// of the list, never its text: the list may be a link to a secret). In a
// folder, the list and every hole must be regular files inside the folder
// once links are resolved; an image without a pixel is no hole.
#pragma once

#include "U_Spielfeld.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TBahn {
    std::string File; // bare file name, as GETMAP names it
    int Par = 3;
    std::string Name; // UTF-8
    TSpielfeld Course;
    std::string Digest;     // SHA-256 of the file, lowercase hex
    std::int64_t Bytes = 0; // size of the file
    std::string Packed;     // the file zlib-compressed, for downloads
};

// One line of a list file.
struct TBahnEintrag {
    std::string File;
    int Par = 3;
    std::string Name;
    int Line = 0; // in the list file; 0 for a hole found without one
};

class TKurssatz {
public:
    static constexpr std::string_view ListFile = "bahnen.txt";
    static constexpr int DefaultPar = 3;
    static constexpr int MaxPar = 20;
    static constexpr int MaxHoles = 36;
    static constexpr int MaxNameChars = 40;
    static constexpr std::int64_t MaxListBytes = 64 * 1024;

    // Throws TCourseError.
    static TKurssatz Load(const std::string& Path);

    // The entries of a list file's text; ListName names it in messages.
    // Throws TCourseError naming the line and the reason.
    static std::vector<TBahnEintrag> ParseList(std::string_view Text, const std::string& ListName);

    // Whether Name may name a hole file: bare, of the safe characters, ".bmp".
    static bool SafeFileName(std::string_view Name);

    const std::vector<TBahn>& Holes() const { return FHoles; }
    int Count() const { return int(FHoles.size()); }
    const TBahn& Hole(int Index) const { return FHoles.at(std::size_t(Index)); }
    // The folder's or the file's name, for the window and the log.
    const std::string& Title() const { return FTitle; }
    // The hole with this digest; nullptr when no hole of the set has it.
    const TBahn* FindDigest(std::string_view Digest) const;

private:
    std::vector<TBahn> FHoles;
    std::string FTitle;
};
