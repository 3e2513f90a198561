// The course library's reasons for the user: German, marked
// QT_TRANSLATE_NOOP("Kurs", …), in the user's language once a window has set
// TCourseError::SetTranslate.
#pragma once

#include <initializer_list>
#include <string>

namespace Kurstext {

std::string Text(const char* German, std::initializer_list<std::string> Args = {});

} // namespace Kurstext
