<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>Kurs</name>
    <message>
        <source>Datei kürzer als die Bitmap-Köpfe</source>
        <translation>file shorter than the bitmap headers</translation>
    </message>
    <message>
        <source>keine Bitmap-Datei (Kennung „BM“ fehlt)</source>
        <translation>not a bitmap file (the mark “BM” is missing)</translation>
    </message>
    <message>
        <source>Farbtiefe %1 Bit wird nicht unterstützt</source>
        <translation>a colour depth of %1 bits is not supported</translation>
    </message>
    <message>
        <source>Kompressionsart %1 wird nicht unterstützt</source>
        <translation>compression type %1 is not supported</translation>
    </message>
    <message>
        <source>Farbtiefe %1 Bit wird mit Kompressionsart %2 nicht unterstützt</source>
        <translation>a colour depth of %1 bits is not supported with compression type %2</translation>
    </message>
    <message>
        <source>Bitmap-Kopf mit %1 Bytes wird nicht unterstützt</source>
        <translation>a bitmap header of %1 bytes is not supported</translation>
    </message>
    <message>
        <source>ungültige Bildgröße %1 × %2</source>
        <translation>invalid image size %1 × %2</translation>
    </message>
    <message>
        <source>Bild zu groß (%1 × %2 Pixel)</source>
        <translation>image too large (%1 × %2 pixels)</translation>
    </message>
    <message>
        <source>RLE-Bitmap mit Zeilen von oben nach unten ist ungültig</source>
        <translation>an RLE bitmap with rows from top to bottom is invalid</translation>
    </message>
    <message>
        <source>Beginn der Bilddaten liegt in den Bitmap-Köpfen</source>
        <translation>the image data begin inside the bitmap headers</translation>
    </message>
    <message>
        <source>Farbtabelle fehlt</source>
        <translation>colour table missing</translation>
    </message>
    <message>
        <source>Farbtabelle abgeschnitten</source>
        <translation>colour table cut short</translation>
    </message>
    <message>
        <source>Farbindex %1 außerhalb der Farbtabelle mit %2 Einträgen</source>
        <translation>colour index %1 outside the colour table of %2 entries</translation>
    </message>
    <message>
        <source>Bilddaten abgeschnitten (%1 Bytes erwartet, %2 vorhanden)</source>
        <translation>image data cut short (%1 bytes expected, %2 present)</translation>
    </message>
    <message>
        <source>RLE-Daten zu kurz für ein Bild von %1 × %2 Pixeln (%3 Bytes beschreiben höchstens %4 Pixel)</source>
        <translation>RLE data too short for an image of %1 × %2 pixels (%3 bytes describe at most %4 pixels)</translation>
    </message>
    <message>
        <source>RLE-Daten zu lang für ein Bild von %1 × %2 Pixeln</source>
        <translation>RLE data too long for an image of %1 × %2 pixels</translation>
    </message>
    <message>
        <source>Bilddaten abgeschnitten (RLE-Daten enden vor dem Bildende)</source>
        <translation>image data cut short (the RLE data end before the image does)</translation>
    </message>
    <message>
        <source>nicht genug Speicher für das Bild</source>
        <translation>not enough memory for the image</translation>
    </message>
    <message>
        <source>ist ein Verzeichnis</source>
        <translation>is a directory</translation>
    </message>
    <message>
        <source>ist keine gewöhnliche Datei (FIFO, Gerät oder Socket)</source>
        <translation>is not a regular file (FIFO, device or socket)</translation>
    </message>
    <message>
        <source>Datei nicht gefunden</source>
        <translation>file not found</translation>
    </message>
    <message>
        <source>Datei kann nicht geöffnet werden</source>
        <translation>file cannot be opened</translation>
    </message>
    <message>
        <source>der Dateiname ist nicht erlaubt (Buchstaben, Ziffern, „.“, „_“, „-“, Endung .bmp)</source>
        <translation>the file name is not allowed (letters, digits, “.”, “_”, “-”, ending .bmp)</translation>
    </message>
    <message>
        <source>Kurs „%1“</source>
        <translation>Course “%1”</translation>
    </message>
    <message>
        <source>Bahnenliste „%1“</source>
        <translation>Hole list “%1”</translation>
    </message>
    <message>
        <source>keine gewöhnliche Datei</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>Datei zu groß</source>
        <translation>file too large</translation>
    </message>
    <message>
        <source>Datei kann nicht gelesen werden</source>
        <translation>file cannot be read</translation>
    </message>
    <message>
        <source>Datei ändert sich beim Lesen</source>
        <translation>file changes while being read</translation>
    </message>
    <message>
        <source>Bahn „%1“</source>
        <translation>Hole “%1”</translation>
    </message>
    <message>
        <source>leeres Bild</source>
        <translation>empty image</translation>
    </message>
    <message>
        <source>leere Datei, kein Bild</source>
        <translation>empty file, no image</translation>
    </message>
    <message>
        <source>kein Loch (kein magentafarbenes Pixel)</source>
        <translation>no hole (no magenta pixel)</translation>
    </message>
    <message>
        <source>der Abschlag (das schwarze Pixel) fehlt oder liegt in der Wand</source>
        <translation>the tee (the black pixel) is missing or lies in the wall</translation>
    </message>
    <message>
        <source>%1, Zeile %2</source>
        <translation>%1, line %2</translation>
    </message>
    <message>
        <source>liegt nicht im Kursordner (ein Verweis nach außen oder keine Datei)</source>
        <translation>does not lie in the course folder (a link out of it, or no file)</translation>
    </message>
    <message>
        <source>das Par fehlt</source>
        <translation>the par is missing</translation>
    </message>
    <message>
        <source>das Par ist keine ganze Zahl von 1 bis %1</source>
        <translation>the par is not a whole number from 1 to %1</translation>
    </message>
    <message>
        <source>der Name ist kein gültiges UTF-8</source>
        <translation>the name is not valid UTF-8</translation>
    </message>
    <message>
        <source>der Name ist länger als %1 Zeichen</source>
        <translation>the name is longer than %1 characters</translation>
    </message>
    <message>
        <source>der Name enthält ein Steuerzeichen</source>
        <translation>the name contains a control character</translation>
    </message>
    <message>
        <source>mehr als %1 Bahnen</source>
        <translation>more than %1 holes</translation>
    </message>
    <message>
        <source>keine Bahn eingetragen</source>
        <translation>no hole listed</translation>
    </message>
    <message>
        <source>nicht gefunden</source>
        <translation>not found</translation>
    </message>
    <message>
        <source>einen Kurs nennt --course DATEI.bmp oder --course ORDNER (ein Ordner mit Bahnen)</source>
        <translation>name a course with --course FILE.bmp or --course FOLDER (a folder of holes)</translation>
    </message>
    <message>
        <source>keine BMP-Datei und keine %1</source>
        <translation>no BMP file and no %1</translation>
    </message>
    <message>
        <source>Spielfeld „%1“ kann nicht geladen werden: %2</source>
        <translation>The course “%1” cannot be loaded: %2</translation>
    </message>
</context>
<context>
    <name>Server</name>
    <message>
        <source>Passwortdatei „%1“ kann nicht gelesen werden: %2</source>
        <translation>The password file “%1” cannot be read: %2</translation>
    </message>
    <message>
        <source>Lesefehler</source>
        <translation>read error</translation>
    </message>
    <message>
        <source>länger als %1 Bytes</source>
        <translation>longer than %1 bytes</translation>
    </message>
    <message>
        <source>die erste Zeile ist leer</source>
        <translation>the first line is empty</translation>
    </message>
    <message>
        <source>die erste Zeile enthält Steuerzeichen</source>
        <translation>the first line contains control characters</translation>
    </message>
    <message>
        <source>„%1“ ist keine IPv4- oder IPv6-Adresse</source>
        <translation>“%1” is not an IPv4 or IPv6 address</translation>
    </message>
    <message>
        <source>%1, Port %2 kann nicht geöffnet werden: %3</source>
        <translation>%1, port %2 cannot be opened: %3</translation>
    </message>
    <message>
        <source>der Port ist schon belegt</source>
        <translation>the port is already in use</translation>
    </message>
    <message>
        <source>keine Berechtigung</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>die Adresse gehört zu keiner Schnittstelle dieses Rechners</source>
        <translation>the address belongs to no interface of this computer</translation>
    </message>
    <message>
        <source>Web-Ordner %1 fehlt</source>
        <translation>Web folder %1 is missing</translation>
    </message>
    <message>
        <source>Web-Datei %1 kann nicht gelesen werden</source>
        <translation>Web file %1 cannot be read</translation>
    </message>
    <message>
        <source>Web-Ordner %1 ist größer als %2 MiB</source>
        <translation>Web folder %1 is larger than %2 MiB</translation>
    </message>
    <message>
        <source>Web-Ordner %1 hat keine index.html</source>
        <translation>Web folder %1 has no index.html</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Starte Server (freier Port)</source>
        <translation>Start server (free port)</translation>
    </message>
    <message>
        <source>Starte Server (Port %1)</source>
        <translation>Start server (port %1)</translation>
    </message>
    <message>
        <source>Der Server kann nicht gestartet werden: Port %1 ist belegt oder kann nicht geöffnet werden.

%2</source>
        <translation>The server cannot be started: port %1 is in use or cannot be opened.

%2</translation>
    </message>
    <message>
        <source>Der Server kann nicht gestartet werden: Der Kurs „%1“ fehlt oder kann nicht gelesen werden.

%2</source>
        <translation>The server cannot be started: the course “%1” is missing or cannot be read.

%2</translation>
    </message>
    <message>
        <source>Der Server kann nicht gestartet werden.

%1</source>
        <translation>The server cannot be started.

%1</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Nur Ereignisse</source>
        <translation>Events only</translation>
    </message>
    <message>
        <source>Server starten</source>
        <translation>Start server</translation>
    </message>
    <message>
        <source>Server zurücksetzen</source>
        <translation>Reset server</translation>
    </message>
    <message>
        <source>Protokoll</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>Nur Ereignisse zeigen</source>
        <translation>Show events only</translation>
    </message>
    <message>
        <source>Puttzentrale — freier Port</source>
        <translation>Puttzentrale — free port</translation>
    </message>
    <message>
        <source>Puttzentrale — Port %1</source>
        <translation>Puttzentrale — port %1</translation>
    </message>
    <message>
        <source>Kurs und Bahn</source>
        <translation>Course and hole</translation>
    </message>
    <message>
        <source>Kurs „%1“ · Bahn %2 von %3 · Par %4 · %5</source>
        <translation>Course “%1” · hole %2 of %3 · par %4 · %5</translation>
    </message>
    <message>
        <source>Kurs: wird beim Start geladen</source>
        <translation>Course: loaded at start</translation>
    </message>
    <message>
        <source>Einladen</source>
        <translation>Invite</translation>
    </message>
    <message>
        <source>Mitspieler einladen</source>
        <translation>Invite players</translation>
    </message>
    <message>
        <source>Tische</source>
        <translation>Tables</translation>
    </message>
    <message>
        <source>Tische zeigen</source>
        <translation>Show the tables</translation>
    </message>
</context>
<context>
    <name>TEinladefenster</name>
    <message>
        <source>Mitspieler erreichen den Server unter diesen Adressen. Einen Link kopieren und weitergeben:</source>
        <translation>Players reach the server at these addresses. Copy a link and pass it on:</translation>
    </message>
    <message>
        <source>Einladungslink</source>
        <translation>Invitation link</translation>
    </message>
    <message>
        <source>Kopieren</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Link kopieren: %1</source>
        <translation>Copy link: %1</translation>
    </message>
    <message>
        <source>Kopiert</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>Der Rechner hat keine Adresse, unter der andere ihn erreichen.</source>
        <translation>This computer has no address others can reach it at.</translation>
    </message>
    <message>
        <source>Einladen</source>
        <translation>Invite</translation>
    </message>
</context>
<context>
    <name>TTischfenster</name>
    <message>
        <source>Chat</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>wird dem Spieler angezeigt</source>
        <translation>shown to the player</translation>
    </message>
    <message>
        <source>Grund</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>bis aufgehoben</source>
        <translation>until lifted</translation>
    </message>
    <message>
        <source> min</source>
        <translation> min</translation>
    </message>
    <message>
        <source>Dauer in Minuten</source>
        <translation>Duration in minutes</translation>
    </message>
    <message>
        <source>Trennt den Spieler; Kugel und Schläge werden nicht aufgehoben</source>
        <translation>Disconnects the player; ball and strokes are not kept</translation>
    </message>
    <message>
        <source>Wirft den Spieler hinaus und weist seine Adresse ab (IPv6: ihr /64)</source>
        <translation>Kicks the player and refuses their address (IPv6: its /64)</translation>
    </message>
    <message>
        <source>Der Spieler kann nicht mehr chatten; noch einmal: wieder erlaubt</source>
        <translation>The player can no longer chat; again: allowed again</translation>
    </message>
    <message>
        <source>Grund:</source>
        <translation>Reason:</translation>
    </message>
    <message>
        <source>Dauer:</source>
        <translation>Duration:</translation>
    </message>
    <message>
        <source>Hinauswerfen</source>
        <translation>Kick</translation>
    </message>
    <message>
        <source>Sperren</source>
        <translation>Ban</translation>
    </message>
    <message>
        <source>Stummschalten</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>Stummschaltung aufheben</source>
        <translation>Unmute</translation>
    </message>
    <message>
        <source>stumm</source>
        <translation>muted</translation>
    </message>
    <message>
        <source>Tisch schließen</source>
        <translation>Close table</translation>
    </message>
    <message>
        <source>Puttzentrale — Tische</source>
        <translation>Puttzentrale — Tables</translation>
    </message>
    <message>
        <source>Tisch</source>
        <translation>Table</translation>
    </message>
    <message>
        <source>Spieler</source>
        <translation>Players</translation>
    </message>
    <message>
        <source>Zuschauer</source>
        <translation>Spectators</translation>
    </message>
    <message>
        <source>Bahn</source>
        <translation>Hole</translation>
    </message>
    <message>
        <source>Zugang</source>
        <translation>Access</translation>
    </message>
    <message>
        <source>Tische</source>
        <translation>Tables</translation>
    </message>
    <message>
        <source>Spieler am gewählten Tisch</source>
        <translation>Players at the chosen table</translation>
    </message>
    <message>
        <source>Adresse</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Gewählten Tisch schließen</source>
        <translation>Close the chosen table</translation>
    </message>
    <message>
        <source>Alle am Tisch kommen an den Haupttisch zurück, ohne Spieler und Zuschauen</source>
        <translation>Everyone at the table goes back to the main table, neither playing nor watching</translation>
    </message>
    <message>
        <source>privat</source>
        <translation>private</translation>
    </message>
    <message>
        <source>offen</source>
        <translation>open</translation>
    </message>
    <message>
        <source>Tische: %1 · Spieler: %2</source>
        <translation>Tables: %1 · players: %2</translation>
    </message>
    <message>
        <source>Der Server läuft nicht</source>
        <translation>The server is not running</translation>
    </message>
</context>
<context>
    <name>Log</name>
    <message>
        <source>Fehler bei %1: %2</source>
        <translation>Error at %1: %2</translation>
    </message>
    <message>
        <source>Bewegung kam nicht nach: %1-mal verpasste Schritte nachgeholt, %2 Schritte ausgelassen (in %3 s)</source>
        <translation>Motion fell behind: missed steps caught up %1 times, %2 steps skipped (in %3 s)</translation>
    </message>
    <message>
        <source>Wieder Deskriptoren frei, neue Verbindungen werden angenommen</source>
        <translation>Descriptors free again, new connections are accepted</translation>
    </message>
    <message>
        <source>Keine Deskriptoren frei (%1), %2 Verbindungen; neue warten</source>
        <translation>No descriptors free (%1), %2 connections; new ones wait</translation>
    </message>
    <message>
        <source>Server ist gestartet</source>
        <translation>Server started</translation>
    </message>
    <message>
        <source>Kurs „%1“: 1 Bahn</source>
        <translation>Course “%1”: 1 hole</translation>
    </message>
    <message>
        <source>Kurs „%1“: %2 Bahnen</source>
        <translation>Course “%1”: %2 holes</translation>
    </message>
    <message>
        <source>Datenbank: %1 (%2)</source>
        <translation>Database: %1 (%2)</translation>
    </message>
    <message>
        <source>Signal %1: Server wird beendet</source>
        <translation>Signal %1: server stopping</translation>
    </message>
    <message>
        <source>Datenbank: %1 Einträge nicht mehr geschrieben</source>
        <translation>Database: %1 entries not written</translation>
    </message>
    <message>
        <source>Log: %1 Zeilen verworfen, die Standardausgabe wurde nicht gelesen</source>
        <translation>Log: %1 lines dropped, standard output was not read</translation>
    </message>
    <message>
        <source>Spiel beendet: niemand mehr am Tisch</source>
        <translation>Game over: nobody left at the table</translation>
    </message>
    <message>
        <source> wird nicht mehr für die Rückkehr aufgehoben</source>
        <translation> is no longer kept for a return</translation>
    </message>
    <message>
        <source> ist gegangen; Kugel und Schläge bleiben %1 s für die Rückkehr</source>
        <translation> has left; ball and strokes are kept %1 s for a return</translation>
    </message>
    <message>
        <source> ist gegangen</source>
        <translation> has left</translation>
    </message>
    <message>
        <source>Runde vorbei: alle sind eingelocht oder aufgenommen</source>
        <translation>Round over: everyone holed out or was lifted</translation>
    </message>
    <message>
        <source>Runde vorbei: alle sind eingelocht</source>
        <translation>Round over: everyone holed out</translation>
    </message>
    <message>
        <source> ist aufgenommen nach 1 Schlag (%1), gewertet mit %2</source>
        <translation> is lifted after 1 stroke (%1), scored %2</translation>
    </message>
    <message>
        <source> ist aufgenommen nach %1 Schlägen (%2), gewertet mit %3</source>
        <translation> is lifted after %1 strokes (%2), scored %3</translation>
    </message>
    <message>
        <source>Schlaglimit</source>
        <translation>stroke limit</translation>
    </message>
    <message>
        <source>%1 s ohne Schlag</source>
        <translation>%1 s without a stroke</translation>
    </message>
    <message>
        <source>Tisch aufgelöst: niemand mehr da</source>
        <translation>Table closed: nobody left</translation>
    </message>
    <message>
        <source>Tisch vom Betreiber geschlossen</source>
        <translation>Table closed by the operator</translation>
    </message>
    <message>
        <source>Tisch angelegt (%1)</source>
        <translation>Table created (%1)</translation>
    </message>
    <message>
        <source>Tisch angelegt (%1, privat)</source>
        <translation>Table created (%1, private)</translation>
    </message>
    <message>
        <source>Kurs gesendet an %1: Bahn %2, %3 Bytes in %4 ms</source>
        <translation>Course sent to %1: hole %2, %3 bytes in %4 ms</translation>
    </message>
    <message>
        <source>Deskriptorgrenze %1 (angehoben von %2)</source>
        <translation>Descriptor limit %1 (raised from %2)</translation>
    </message>
    <message>
        <source>Deskriptorgrenze %1</source>
        <translation>Descriptor limit %1</translation>
    </message>
    <message>
        <source>, Verbindungsgrenze auf %1 gesenkt</source>
        <translation>, connection limit lowered to %1</translation>
    </message>
    <message>
        <source>, Verbindungsgrenze %1</source>
        <translation>, connection limit %1</translation>
    </message>
    <message>
        <source>Hört auf </source>
        <translation>Listening on </translation>
    </message>
    <message>
        <source> (IPv6 und IPv4)</source>
        <translation> (IPv6 and IPv4)</translation>
    </message>
    <message>
        <source>, die meisten von %1 (%2)</source>
        <translation>, most from %1 (%2)</translation>
    </message>
    <message>
        <source>JOIN abgewiesen: zu viele Spieler von einer Adresse</source>
        <translation>JOIN refused: too many players from one address</translation>
    </message>
    <message>
        <source>JOIN mit falschem Token</source>
        <translation>JOIN with a wrong token</translation>
    </message>
    <message>
        <source>falsches Passwort</source>
        <translation>wrong password</translation>
    </message>
    <message>
        <source>falsches Admin-Passwort</source>
        <translation>wrong admin password</translation>
    </message>
    <message>
        <source>gesperrte Adresse abgewiesen</source>
        <translation>banned address refused</translation>
    </message>
    <message>
        <source>Abgewiesen: </source>
        <translation>Refused: </translation>
    </message>
    <message>
        <source>leere Zeile</source>
        <translation>empty line</translation>
    </message>
    <message>
        <source>unbekannter Befehl</source>
        <translation>unknown command</translation>
    </message>
    <message>
        <source>Abgewiesen: weitere Gründe</source>
        <translation>Refused: further reasons</translation>
    </message>
    <message>
        <source>Bahn %1 von %2 · Par %3 · %4</source>
        <translation>Hole %1 of %2 · par %3 · %4</translation>
    </message>
    <message>
        <source> hinausgeworfen von %1</source>
        <translation> thrown out by %1</translation>
    </message>
    <message>
        <source>Gesperrt: %1 für %2 min von %3</source>
        <translation>Banned: %1 for %2 min by %3</translation>
    </message>
    <message>
        <source>Gesperrt: %1 von %2</source>
        <translation>Banned: %1 by %2</translation>
    </message>
    <message>
        <source> stummgeschaltet von %1 für %2 min</source>
        <translation> muted by %1 for %2 min</translation>
    </message>
    <message>
        <source> stummgeschaltet von %1</source>
        <translation> muted by %1</translation>
    </message>
    <message>
        <source>Admin angemeldet: %1</source>
        <translation>Admin logged in: %1</translation>
    </message>
    <message>
        <source>Admin %1</source>
        <translation>admin %1</translation>
    </message>
    <message>
        <source>Tischgründer %1</source>
        <translation>table founder %1</translation>
    </message>
    <message>
        <source>Stummschaltung aufgehoben von %1</source>
        <translation>Mute lifted by %1</translation>
    </message>
    <message>
        <source>Tisch „%1“ nicht wiederhergestellt: %2</source>
        <translation>Table “%1” not restored: %2</translation>
    </message>
    <message>
        <source>Wiederhergestellt: 1 Tisch aus der Datenbank</source>
        <translation>Restored: 1 table from the database</translation>
    </message>
    <message>
        <source>Wiederhergestellt: %1 Tische aus der Datenbank</source>
        <translation>Restored: %1 tables from the database</translation>
    </message>
    <message>
        <source>Log: %1 Zeilen ausgelassen (höchstens %2 Zeilen in der Sekunde)</source>
        <translation>Log: %1 lines left out (at most %2 lines a second)</translation>
    </message>
    <message>
        <source>Verbindung vom Gegenüber zurückgesetzt</source>
        <translation>connection reset by the peer</translation>
    </message>
    <message>
        <source>Verbindung vom Gegenüber geschlossen</source>
        <translation>connection closed by the peer</translation>
    </message>
    <message>
        <source>Zeitüberschreitung der Verbindung</source>
        <translation>connection timed out</translation>
    </message>
    <message>
        <source>Verbindungsgrenze erreicht, älteste Verbindung ohne Spieler geschlossen</source>
        <translation>connection limit reached, the oldest connection without a player closed</translation>
    </message>
    <message>
        <source>Verbindung abgewiesen: zu viele neue Verbindungen von einer Adresse</source>
        <translation>connection refused: too many new connections from one address</translation>
    </message>
    <message>
        <source>Verbindung abgewiesen: zu viele Verbindungen von einer Adresse</source>
        <translation>connection refused: too many connections from one address</translation>
    </message>
    <message>
        <source>Verbindung abgewiesen: 51 SERVER FULL</source>
        <translation>connection refused: 51 SERVER FULL</translation>
    </message>
    <message>
        <source>alle %1 Verbindungen Spieler</source>
        <translation>all %1 connections players</translation>
    </message>
    <message>
        <source>Zeile länger als %1 Bytes, Verbindung geschlossen</source>
        <translation>line longer than %1 bytes, connection closed</translation>
    </message>
    <message>
        <source>nicht beigetreten innerhalb von %1</source>
        <translation>not joined within %1</translation>
    </message>
    <message>
        <source>Zeile seit %1 unvollständig</source>
        <translation>line incomplete for %1</translation>
    </message>
    <message>
        <source>Spieler seit %1 still</source>
        <translation>player silent for %1</translation>
    </message>
    <message>
        <source>liest seit %1 keine Antworten</source>
        <translation>reads no replies for %1</translation>
    </message>
    <message>
        <source>%1; es wird nichts aufgehoben (--database wählt einen anderen Ort)</source>
        <translation>%1; nothing is kept (--database chooses another place)</translation>
    </message>
    <message>
        <source>Sperrliste „%1“: %2 unlesbare Zeilen übergangen</source>
        <translation>Ban list “%1”: %2 unreadable lines skipped</translation>
    </message>
    <message>
        <source>Ankündigung im lokalen Netz fehlgeschlagen: %1</source>
        <translation>Local network announcement failed: %1</translation>
    </message>
    <message>
        <source>Der Name „%1“ ist im lokalen Netz vergeben, neuer Name „%2“</source>
        <translation>The name “%1” is taken on the local network, new name “%2”</translation>
    </message>
    <message>
        <source>Im lokalen Netz angekündigt als „%1“ (%2, Port %3)</source>
        <translation>Announced on the local network as “%1” (%2, port %3)</translation>
    </message>
    <message>
        <source>Kein mDNS-Responder (Avahi) erreichbar: der Server wird im lokalen Netz nicht angekündigt, bis einer läuft</source>
        <translation>No mDNS responder (Avahi) reachable: the server is not announced on the local network until one runs</translation>
    </message>
    <message>
        <source>Ankündigung im lokalen Netz beendet: %1</source>
        <translation>Local network announcement ended: %1</translation>
    </message>
    <message>
        <source>Ankündigung im lokalen Netz nicht möglich: kein Speicher</source>
        <translation>Local network announcement not possible: out of memory</translation>
    </message>
    <message>
        <source>Kein mDNS-Responder (Avahi) erreichbar: der Server wird im lokalen Netz nicht angekündigt (%1)</source>
        <translation>No mDNS responder (Avahi) reachable: the server is not announced on the local network (%1)</translation>
    </message>
    <message>
        <source>… [%1 Bytes gekürzt] …</source>
        <translation>… [%1 bytes cut] …</translation>
    </message>
    <message>
        <source>liest seine Antworten nicht, Verbindung geschlossen</source>
        <translation>does not read its replies, connection closed</translation>
    </message>
    <message>
        <source>HTTP-Anfrage länger als %1 Bytes</source>
        <translation>HTTP request longer than %1 bytes</translation>
    </message>
    <message>
        <source>HTTP-Anfrage nicht lesbar</source>
        <translation>HTTP request not readable</translation>
    </message>
    <message>
        <source>HTTP-Anfrage mit Inhalt</source>
        <translation>HTTP request with a body</translation>
    </message>
    <message>
        <source>WebSocket-Anfrage ohne Upgrade</source>
        <translation>WebSocket request without Upgrade</translation>
    </message>
    <message>
        <source>X-Forwarded-For des Proxys nicht lesbar</source>
        <translation>the proxy&apos;s X-Forwarded-For not readable</translation>
    </message>
    <message>
        <source>kein Speicher für die WebSocket-Verbindung</source>
        <translation>out of memory for the WebSocket connection</translation>
    </message>
    <message>
        <source>WebSocket-Protokollfehler</source>
        <translation>WebSocket protocol error</translation>
    </message>
    <message>
        <source>WebSocket: Nachricht ist kein UTF-8</source>
        <translation>WebSocket: message is not UTF-8</translation>
    </message>
    <message>
        <source>WebSocket: Nachricht länger als %1 Bytes</source>
        <translation>WebSocket: message longer than %1 bytes</translation>
    </message>
    <message>
        <source>Stummliste „%1“: %2 unlesbare Zeilen übergangen</source>
        <translation>Mute list “%1”: %2 unreadable lines skipped</translation>
    </message>
    <message>
        <source>Stummliste „%1“ ist nicht lesbar</source>
        <translation>Mute list “%1” is not readable</translation>
    </message>
    <message>
        <source>Stummliste „%1“ nicht geschrieben: %2</source>
        <translation>Mute list “%1” not written: %2</translation>
    </message>
    <message>
        <source>Sperrliste „%1“ ist nicht lesbar</source>
        <translation>Ban list “%1” is not readable</translation>
    </message>
    <message>
        <source>Sperrliste „%1“ nicht geschrieben: %2</source>
        <translation>Ban list “%1” not written: %2</translation>
    </message>
    <message>
        <source>die Bahnen sind nicht mehr dieselben</source>
        <translation>the holes are no longer the same</translation>
    </message>
    <message>
        <source>Tisch oder Kurssatz gibt es hier nicht mehr</source>
        <translation>the table or the course set is no longer here</translation>
    </message>
</context>
</TS>
