/*
 * Turns the protocol's course file name into a string for the caller.
 */
#include "U_Kurs.h"

#include "U_Protokoll.h"

std::string CoursePath() { return std::string(Protokoll::CourseFile); }
