// The programs' language, with QtCore only, so the server without a window
// speaks it too.
#pragma once

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <initializer_list>
#include <string>
#include <string_view>

namespace Protokoll {

// The programs' language: German for a German system, English otherwise;
// PUTT_LANGUAGE=de or =en chooses one whatever the system says.
inline QString UiLanguage() {
    const QString forced = qEnvironmentVariable("PUTT_LANGUAGE").left(2).toLower();
    if (forced == QLatin1String("de") || forced == QLatin1String("en"))
        return forced;
    const QStringList languages = QLocale::system().uiLanguages();
    return !languages.isEmpty() && languages.first().startsWith(QLatin1String("de")) ? QStringLiteral("de")
                                                                                     : QStringLiteral("en");
}

// Installs Qt's own texts and the program's (from :/i18n/PROGRAM_LANG.qm;
// German is the source language and needs none) for Language. The
// translators live as long as the application.
inline void LoadTranslations(QCoreApplication& App, const QString& Program, const QString& Language) {
    auto* qt = new QTranslator(&App);
    if (qt->load(QStringLiteral("qtbase_") + Language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    auto* own = new QTranslator(&App);
    if (Language != QLatin1String("de") &&
        own->load(QStringLiteral(":/i18n/%1_%2.qm").arg(Program, Language)))
        QCoreApplication::installTranslator(own);
}

// A German text of the command line (context "Kommandozeile") in the
// program's language, read from Translator before any application exists;
// the German text where there is none.
inline std::string CommandLineText(const QTranslator& Translator, bool English, const char* German) {
    const QString text = English ? Translator.translate("Kommandozeile", German) : QString();
    return text.isEmpty() ? std::string(German) : text.toStdString();
}

// A German text (marked with QT_TRANSLATE_NOOP(Context, ...)) in the language
// of the translators installed, its %1..%9 filled in one pass as UTF-8, so a
// value holding "%2" stays as it is. Without a translator: the German text.
inline std::string Translated(const char* Context, const char* German,
                              std::initializer_list<std::string_view> Args = {}) {
    const std::string text = QCoreApplication::translate(Context, German).toStdString();
    std::string out;
    out.reserve(text.size() + 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const std::size_t n = std::size_t(text[i + 1] - '1');
            if (n < Args.size()) {
                out.append(Args.begin()[n]);
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

} // namespace Protokoll
