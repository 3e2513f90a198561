// Where the programs find the course.
#pragma once

#include <string>

// The folder of the default set, beside the installed single course.
inline constexpr const char* DefaultSetFolder = "platz";

// "test.bmp" in the working directory when it is there. Otherwise an
// installed program falls back to the set installed with it (or, without
// one, the single course); a program run from a build tree has no fallback,
// and the missing "test.bmp" is reported when it is loaded.
std::string CoursePath();
// The same for a program in ProgramDir.
std::string CoursePath(const std::string& ProgramDir);

// The installed course for a program in ProgramDir, or "" when that program
// is not installed or the course is not there. A program counts as installed
// when no directory above it is a CMake build tree (holds CMakeCache.txt).
std::string InstalledCoursePath(const std::string& ProgramDir);
// The installed default set's folder, under the same rule; "" when there is none.
std::string InstalledSetPath(const std::string& ProgramDir);
