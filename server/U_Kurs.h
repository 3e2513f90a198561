// Where the server program finds its course file.
#pragma once

#include <string>

// "test.bmp" in the working directory.
std::string CoursePath();
