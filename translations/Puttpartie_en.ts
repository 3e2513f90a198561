<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>TChatfeld</name>
    <message>
        <source>Nachricht, Enter sendet</source>
        <translation>Message, Enter sends</translation>
    </message>
    <message>
        <source> (Zuschauer)</source>
        <translation> (spectator)</translation>
    </message>
</context>
<context>
    <name>TErgebnistafel</name>
    <message>
        <source>Ergebnis</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Runde beendet</source>
        <translation>Round over</translation>
    </message>
    <message>
        <source>Platz</source>
        <translation>Place</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Schläge</source>
        <translation>Strokes</translation>
    </message>
    <message>
        <source>Ergebnisliste</source>
        <translation>Result list</translation>
    </message>
    <message>
        <source>Dein Platz: %1 von %2</source>
        <translation>Your place: %1 of %2</translation>
    </message>
    <message>
        <source>Du hast nicht eingelocht.</source>
        <translation>You did not hole out.</translation>
    </message>
    <message>
        <source>%1 (aufgenommen)</source>
        <translation>%1 (picked up)</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Anmelden</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Join</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>Gast</source>
        <translation>Guest</translation>
    </message>
    <message>
        <source>Zuschauen</source>
        <translation>Watch</translation>
    </message>
    <message>
        <source>Höchstens %1 Zeichen: gekürzt.</source>
        <translation>At most %1 characters: cut.</translation>
    </message>
    <message>
        <source>Bisher eingeloggt:</source>
        <translation>Logged in so far:</translation>
    </message>
    <message>
        <source>Spiel starten</source>
        <translation>Start game</translation>
    </message>
    <message>
        <source>Nächste Runde</source>
        <translation>Next round</translation>
    </message>
    <message>
        <source>Serveradresse</source>
        <translation>Server address</translation>
    </message>
    <message>
        <source>Name oder Adresse des Servers, auch mit :Port</source>
        <translation>Name or address of the server, also with :port</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>Chatzeile</source>
        <translation>Chat line</translation>
    </message>
    <message>
        <source>Spitzname</source>
        <translation>Nickname</translation>
    </message>
    <message>
        <source>Höchstens %1 Zeichen, ohne Leerzeichen</source>
        <translation>At most %1 characters, no spaces</translation>
    </message>
    <message>
        <source>Hinweis zum Spitznamen</source>
        <translation>Note on the nickname</translation>
    </message>
    <message>
        <source>Anmeldung</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>Warteraum</source>
        <translation>Waiting room</translation>
    </message>
    <message>
        <source>Bisher eingeloggt</source>
        <translation>Logged in so far</translation>
    </message>
    <message>
        <source>Spiel</source>
        <translation>Game</translation>
    </message>
    <message>
        <source>Eingelocht mit 1 Schlag!</source>
        <translation>Holed out with 1 stroke!</translation>
    </message>
    <message>
        <source>Eingelocht mit %1 Schlägen!</source>
        <translation>Holed out with %1 strokes!</translation>
    </message>
    <message>
        <source>Aufgenommen nach 1 Schlag</source>
        <translation>Picked up after 1 stroke</translation>
    </message>
    <message>
        <source>Aufgenommen nach %1 Schlägen</source>
        <translation>Picked up after %1 strokes</translation>
    </message>
    <message>
        <source>Ton</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>Ton an</source>
        <translation>Sound on</translation>
    </message>
</context>
<context>
    <name>TPasswortDialog</name>
    <message>
        <source>Passwort</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Der Server „%1“ verlangt ein Passwort:</source>
        <translation>The server “%1” asks for a password:</translation>
    </message>
    <message>
        <source>Das Passwort war falsch.</source>
        <translation>The password was wrong.</translation>
    </message>
    <message>
        <source>Passwort für diesen Server merken</source>
        <translation>Remember the password for this server</translation>
    </message>
    <message>
        <source>Das Passwort darf nicht leer sein und nur Zeichen aus Latin-1 enthalten.</source>
        <translation>The password must not be empty and may hold Latin-1 characters only.</translation>
    </message>
</context>
<context>
    <name>TPunktetafel</name>
    <message>
        <source>Spielstand</source>
        <translation>Scores</translation>
    </message>
    <message>
        <source>Spielstand blättern</source>
        <translation>Scroll the scores</translation>
    </message>
    <message>
        <source>Schläge</source>
        <translation>Strokes</translation>
    </message>
    <message>
        <source>Gesamt</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
</context>
<context>
    <name>TSpielflaeche</name>
    <message>
        <source>Spielfeld</source>
        <translation>Course</translation>
    </message>
</context>
</TS>
