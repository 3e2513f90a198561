// Both windows' texts in English: every text marked for translation has an
// English translation, and an English window shows them.
#include "ClientWindow.h"
#include "U_Anmeldung.h"
#include "U_Client.h"
#include "U_Kommandozeile.h"
#include "U_Kurssatz.h"
#include "U_Puttpartie.h"
#include "U_Spielfeld.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// A failed open is only recorded by EXPECT_TRUE and does not stop the test: the caller gets an
// empty string and goes on.
QString Read(const QString& Path) {
    QFile file(Path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << Path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// A C++ string literal's text: the escapes our sources use.
QString Unescape(const QString& Literal) {
    QString out;
    for (qsizetype i = 0; i < Literal.size(); ++i) {
        // A backslash as the last character has nothing to escape and is kept as it is.
        if (Literal[i] != '\\' || i + 1 == Literal.size()) {
            out += Literal[i];
            continue;
        }
        const QChar c = Literal[++i];
        if (c == 'n')
            out += '\n';
        else if (c == 'u' && i + 4 < Literal.size()) {
            out += QChar(Literal.mid(i + 1, 4).toUShort(nullptr, 16));
            i += 4;
        } else
            out += c;
    }
    return out;
}

// Source text to translation, and the sources whose translation is unfinished or empty.
struct TTs {
    // Keyed by the source text alone, without its context: if two contexts share a text, the later
    // finished translation replaces the earlier. A text finished in one context and unfinished in
    // another lands in both members.
    std::map<QString, QString> Translated;
    std::set<QString> Unfinished;
};

// Remembers the last source text until its translation follows, so source has to stand before
// translation in each message, as in Qt's .ts files. atEnd() is also true after a parse error: a
// broken file ends the loop and is reported by the check behind it.
TTs ReadTs(const QString& Path) {
    TTs ts;
    QXmlStreamReader xml(Read(Path));
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // Any type attribute counts as unfinished, whatever its value.
            const bool unfinished = !xml.attributes().value("type").isEmpty();
            // readElementText() takes plain text only: a child element, such as the forms of a
            // plural translation, raises a reader error and so fails the check below.
            const QString text = xml.readElementText();
            if (unfinished || text.isEmpty())
                ts.Unfinished.insert(source);
            else
                ts.Translated[source] = text;
        }
    }
    EXPECT_FALSE(xml.hasError()) << Path.toStdString();
    return ts;
}

// Every text a source file marks with tr() or translate("…", …).
std::set<QString> Marked(const QString& Path) {
    // Group 1 takes the whole run of adjacent string literals, directly after tr( or, for the
    // other two, after the context and its comma. A call whose argument is a variable does not
    // match and is not checked.
    static const QRegularExpression call(
        R"re((?:\btr\(|(?:QCoreApplication::translate|QT_TRANSLATE_NOOP)\(\s*"[A-Za-z0-9_]+"\s*,)\s*((?:"(?:[^"\\]|\\.)*"\s*)+))re");
    static const QRegularExpression literal(R"re("((?:[^"\\]|\\.)*)")re");
    std::set<QString> texts;
    for (auto m = call.globalMatch(Read(Path)); m.hasNext();) {
        // Adjacent literals are one text to the compiler, so the pieces are unescaped and joined
        // before the lookup: "Guten " "Tag" becomes Guten Tag.
        QString text;
        for (auto l = literal.globalMatch(m.next().captured(1)); l.hasNext();)
            text += Unescape(l.next().captured(1));
        texts.insert(text);
    }
    return texts;
}

} // namespace

TEST(Sprachen, EveryMarkedTextHasAnEnglishTranslation) {
    const QDir source(PUTT_SOURCE_DIR);
    // Paths are relative to PUTT_SOURCE_DIR. A source file may stand under both programs, as
    // course/U_Bmp.cpp does; its texts then need a translation in each .ts file.
    const struct {
        const char* Ts;
        std::vector<const char*> Files;
    } programs[] = {
        {"translations/Puttpartie_en.ts", {"client/U_Gui_Client.cpp",   "client/U_Punktetafel.cpp",
                                           "client/U_Spielflaeche.cpp", "client/U_Chatfeld.cpp",
                                           "client/U_Lobby.cpp",        "client/U_Passwort.cpp",
                                           "client/U_Scorekarte.cpp",   "client/U_Sitzung.cpp",
                                           "client/U_Anmeldung.cpp",    "client/U_Puttpartie.cpp",
                                           "client/U_Kursabruf.cpp",    "protocol/U_Kommandozeile.cpp",
                                           "server/main_headless.cpp",  "net/U_Client.cpp",
                                           "course/U_Bmp.cpp",          "course/U_Datei.cpp",
                                           "course/U_Kurssatz.cpp",     "course/U_Spielfeld.cpp",
                                           "client/U_Ziel.cpp",         "client/U_Wiederverbindungsfeld.cpp",
                                           "client/U_Serverlisten.cpp"}},
        {"translations/Puttzentrale_en.ts",
         {"server/U_Gui_Server.cpp",
          "server/U_Einladefenster.cpp",
          "server/U_Ausweis.cpp",
          "net/U_Server.cpp",
          "course/U_Bmp.cpp",
          "course/U_Datei.cpp",
          "course/U_Kurssatz.cpp",
          "course/U_Spielfeld.cpp",
          "server/U_Headless.cpp",
          "server/U_Spieltisch.cpp",
          "server/U_Puttzentrale.cpp",
          "server/U_Anfragen_Lobby.cpp",
          "server/U_Anfragen_Kurs.cpp",
          "net/U_Grenzen.cpp",
          "server/U_Abweisungen.cpp",
          "server/U_Anfragen_Aufsicht.cpp",
          "server/U_Anfragen_Ergebnis.cpp",
          "server/U_Logbudget.cpp",
          "server/U_Takt.cpp",
          "server/U_Ansage.cpp",
          "server/U_Log.cpp",
          "server/U_Sperren.cpp",
          "net/U_WebSocket.cpp",
          "net/U_WebSite.cpp"}},
    };
    for (const auto& program : programs) {
        SCOPED_TRACE(program.Ts);
        const TTs ts = ReadTs(source.filePath(program.Ts));
        // What follows << is evaluated only when the check fails, that is when the set has an
        // element, so begin() is not dereferenced on an empty set.
        EXPECT_TRUE(ts.Unfinished.empty()) << ts.Unfinished.begin()->toStdString();
        int marked = 0;
        for (const char* file : program.Files)
            for (const QString& text : Marked(source.filePath(file))) {
                ++marked;
                EXPECT_TRUE(ts.Translated.count(text)) << file << ": \"" << text.toStdString() << "\"";
            }
        // Guards against a pattern that matches nothing, which would let the loop above pass
        // without checking a text. A text marked in two files counts twice.
        EXPECT_GE(marked, 10);
    }
}

// With the English texts loaded the window speaks English; without, German as ever.
TEST(Sprachen, TheEnglishWindow) {
    QTranslator english;
    ASSERT_TRUE(english.load(":/i18n/Puttpartie_en.qm")) << "built into the window library";
    // The form is built after the translator is installed and destroyed at the end of the inner
    // block, before the removal, so no window here lives through a change of language.
    QCoreApplication::installTranslator(&english);
    {
        TForm1 form;
        EXPECT_EQ(form.B_Anmelden->text(), "Connect");
        EXPECT_EQ(form.B_Start->text(), "Start game");
        EXPECT_EQ(form.Label1->text(), "Logged in so far:");
        EXPECT_EQ(form.T_Server->accessibleName(), "Server address");
        EXPECT_EQ(form.windowTitle(), "Puttpartie");
        // The session's messages: whole, or their fixed beginning before a detail.
        EXPECT_EQ(TForm1::Meldung("Bitte einen Spitznamen eingeben."), "Please enter a nickname.");
        // Only the beginning up to the colon is translated; the detail Zeit abgelaufen comes back
        // as it went in.
        EXPECT_EQ(TForm1::Meldung("Der Server ist nicht erreichbar: Zeit abgelaufen"),
                  "The server cannot be reached: Zeit abgelaufen");
        EXPECT_EQ(TForm1::Meldung("Etwas ganz anderes"), "Etwas ganz anderes");
        // Messages built from values are made in the window's language.
        EXPECT_EQ(Anmeldung::ParseNickname(QString(21, 'a')).Error,
                  "The nickname may be at most 20 characters long.");
        EXPECT_EQ(Anmeldung::ParseAddress("host:0", 3000).Error,
                  "Invalid port \u201c0\u201d: the numbers 1 to 65535 are allowed.");
        // The network library's reasons, through the hook the window's session sets.
        try {
            TClient unnamed("", 3000);
            ADD_FAILURE() << "an empty host is refused";
        } catch (const TClientError& e) {
            // what() returns a char pointer, so EXPECT_STREQ is needed to compare characters;
            // EXPECT_EQ on two pointers would compare addresses.
            EXPECT_STREQ(e.what(), "No server address given.");
        }
        // The course loader's reasons, through the hook the session sets, with their values.
        try {
            TSpielfeld course;
            course.LoadCourse("/nonexistent/hole.bmp");
            ADD_FAILURE() << "a missing course is refused";
        } catch (const TCourseError& e) {
            EXPECT_STREQ(e.what(),
                         "The course \u201c/nonexistent/hole.bmp\u201d cannot be loaded: file not found");
        }
        try {
            TKurssatz::ParseList("a.bmp 0\n", "list.txt");
            ADD_FAILURE() << "par 0 is refused";
        } catch (const TCourseError& e) {
            // EXPECT_EQ compares characters here because the expected side is a std::string. The
            // upper limit comes from MaxPar, so the test follows the constant.
            EXPECT_EQ(e.what(),
                      "Hole list \u201clist.txt\u201d, line 1: the par is not a whole number from 1 to " +
                          std::to_string(TKurssatz::MaxPar));
        }
        // Server text quoted in a message takes the window's quotation marks.
        {
            // The callback drops what the game hands it, so the exchange runs without a network
            // and the reply is fed in by Receive. OnError is set first so that no message is
            // missed.
            std::vector<std::string> errors;
            TPuttpartie game(TClient::TInProcess{}, [](std::string_view) {});
            game.OnError = [&](const std::string& Message) { errors.push_back(Message); };
            game.Establish();
            game.SendHello();
            game.Receive("Hallo?\r\n");
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(TForm1::Meldung(errors[0]), "Unreadable reply from the server: \u201cHallo?\u201d.");
        }
        // The help is printed before there is an application: the caller translates.
        const std::string usage =
            Protokoll::TKommandozeile(Protokoll::TProgramm::Client, std::vector<std::string>{})
                .Usage([&](const char* German) {
                    // Asks the translator directly, in the context Kommandozeile, instead of going
                    // through the application object.
                    return english.translate("Kommandozeile", German).toStdString();
                });
        EXPECT_EQ(usage.substr(0, usage.find('\n')), "Usage: Puttpartie [options] [TARGET]");
        EXPECT_NE(usage.find("show this help"), std::string::npos) << usage;
    }
    QCoreApplication::removeTranslator(&english);
    // Built only now, after the translator is gone: the source texts are German, so an
    // untranslated window shows them.
    TForm1 german;
    EXPECT_EQ(german.B_Anmelden->text(), "Anmelden");
}
