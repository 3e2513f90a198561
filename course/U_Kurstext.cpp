/*
 * Keeps one process-wide translator, which SetTranslate replaces and Text passes on with each
 * German reason.
 */
#include "U_Kurstext.h"

#include "U_Spielfeld.h"
#include "U_Uebersetzung.h"

namespace {

Protokoll::TTranslate& Translator() {
    // Constructed on first use, so it is ready even during static initialisation.
    static Protokoll::TTranslate translate;
    return translate;
}

} // namespace

std::string Kurstext::Text(const char* German, std::initializer_list<std::string> Args) {
    return Protokoll::Translated(Translator(), German, Args);
}

void TCourseError::SetTranslate(TTranslate Translate) {
    Translator() = std::move(Translate);
}
