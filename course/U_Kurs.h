// Where the programs find the course file.
#pragma once

#include <string>

// "test.bmp" in the working directory when it is there. Otherwise an
// installed program falls back to the course installed with it; a program
// run from the build tree has no fallback, and the missing "test.bmp" is
// reported when it is loaded.
std::string CoursePath();

// The installed course for a program in ProgramDir, or "" when that program
// is not installed or the course is not there.
std::string InstalledCoursePath(const std::string& ProgramDir);
