<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>Kommandozeile</name>
    <message>
        <source>eine BMP-Datei oder ein Ordner mit Bahnen (sonst test.bmp, dann der installierte Platz); mehrmals: die Kurssätze für neue Tische, der erste für den Haupttisch</source>
        <translation>a BMP file or a folder of holes (else test.bmp, then the installed course); repeated: the course sets for new tables, the first for the main table</translation>
    </message>
    <message>
        <source>höchstens N Tische, der Haupttisch mitgezählt (1: nur er)</source>
        <translation>at most N tables, the main table included (1: only it)</translation>
    </message>
    <message>
        <source>höchstens N Spieler an allen Tischen zusammen</source>
        <translation>at most N players at all tables together</translation>
    </message>
    <message>
        <source>DATEI</source>
        <translation>FILE</translation>
    </message>
    <message>
        <source>PFAD</source>
        <translation>PATH</translation>
    </message>
    <message>
        <source>ADRESSE</source>
        <translation>ADDRESS</translation>
    </message>
    <message>
        <source>ORDNER</source>
        <translation>FOLDER</translation>
    </message>
    <message>
        <source>--start gilt nur für das Fenster (Puttzentrale --start)</source>
        <translation>--start is for the window only (Puttzentrale --start)</translation>
    </message>
    <message>
        <source>diese Hilfe zeigen</source>
        <translation>show this help</translation>
    </message>
    <message>
        <source>die Version zeigen</source>
        <translation>show the version</translation>
    </message>
    <message>
        <source>ohne Fenster laufen, Log auf die Standardausgabe</source>
        <translation>run without a window, log to standard output</translation>
    </message>
    <message>
        <source>mit Fenster: den Server sofort starten</source>
        <translation>with a window: start the server at once</translation>
    </message>
    <message>
        <source>auf Port N hören (0: ein freier Port)</source>
        <translation>listen on port N (0: a free port)</translation>
    </message>
    <message>
        <source>Port, wenn die Adresse keinen nennt</source>
        <translation>port when the address names none</translation>
    </message>
    <message>
        <source>Ball und Schläge eines Getrennten S Sekunden aufheben (0: nie)</source>
        <translation>keep a disconnected player&apos;s ball and strokes for S seconds (0: never)</translation>
    </message>
    <message>
        <source>wer nach N Schlägen nicht eingelocht hat, wird aufgenommen (0: unbegrenzt)</source>
        <translation>whoever has not holed out after N strokes is lifted (0: no limit)</translation>
    </message>
    <message>
        <source>wer als Letzter draußen S Sekunden nicht schlägt, wird aufgenommen (0: nie)</source>
        <translation>the last player out who does not shoot for S seconds is lifted (0: never)</translation>
    </message>
    <message>
        <source>höchstens N Verbindungen zugleich</source>
        <translation>at most N connections at a time</translation>
    </message>
    <message>
        <source>höchstens N Zuschauer zugleich (sie zählen auch als Verbindungen)</source>
        <translation>at most N spectators at a time (they count as connections too)</translation>
    </message>
    <message>
        <source>wer nach S Sekunden nicht beigetreten ist, wird getrennt (0: nie)</source>
        <translation>whoever has not joined after S seconds is disconnected (0: never)</translation>
    </message>
    <message>
        <source>eine nach S Sekunden unfertige Zeile trennt (0: nie)</source>
        <translation>a line still unfinished after S seconds disconnects (0: never)</translation>
    </message>
    <message>
        <source>ein Spieler, der S Sekunden schweigt, wird getrennt (0: nie)</source>
        <translation>a player silent for S seconds is disconnected (0: never)</translation>
    </message>
    <message>
        <source>höchstens N Spieler von einer Adresse (0: beliebig viele; 127.0.0.1 und ::1 nur, wenn angegeben)</source>
        <translation>at most N players from one address (0: any number; 127.0.0.1 and ::1 only when given)</translation>
    </message>
    <message>
        <source>höchstens N Verbindungen von einer Adresse (0: beliebig viele; Loopback nur, wenn angegeben)</source>
        <translation>at most N connections from one address (0: any number; loopback only when given)</translation>
    </message>
    <message>
        <source>höchstens N neue Verbindungen je Sekunde und Adresse, 2N auf einmal (0: beliebig; Loopback nur, wenn angegeben)</source>
        <translation>at most N new connections a second from one address, 2N at once (0: any; loopback only when given)</translation>
    </message>
    <message>
        <source>ein privater Tisch: JOIN erst nach PASSWORD mit der ersten Zeile der DATEI</source>
        <translation>a private table: JOIN only after PASSWORD with the first line of FILE</translation>
    </message>
    <message>
        <source>eine BMP-Datei oder ein Ordner mit Bahnen (sonst test.bmp, dann der installierte Platz)</source>
        <translation>a BMP file or a folder of holes (else test.bmp, then the installed course)</translation>
    </message>
    <message>
        <source>nur auf dieser Adresse hören, mehrmals möglich (sonst auf allen, IPv6 und IPv4)</source>
        <translation>listen on this address only, may be given more than once (else on all, IPv6 and IPv4)</translation>
    </message>
    <message>
        <source>auch für Browser: die Webseite und WebSockets auf Port N (0: ein freier Port)</source>
        <translation>for browsers too: the web page and WebSockets on port N (0: a free port)</translation>
    </message>
    <message>
        <source>die Webseite aus diesem Ordner (sonst die installierte)</source>
        <translation>the web page from this folder (else the installed one)</translation>
    </message>
    <message>
        <source>X-Forwarded-For dieses Reverse-Proxys glauben, mehrmals möglich (sonst keinem)</source>
        <translation>believe this reverse proxy's X-Forwarded-For, may be given more than once (else none)</translation>
    </message>
    <message>
        <source>Ergebnisse und Tische hier aufheben: sqlite:PFAD, postgresql://… oder none (sonst eine SQLite-Datei im Zustandsordner)</source>
        <translation>keep results and tables here: sqlite:PATH, postgresql://… or none (else a SQLite file in the state folder)</translation>
    </message>
    <message>
        <source>alles protokollieren oder nur Ereignisse (keine Abfragen)</source>
        <translation>log everything or events only (no polls)</translation>
    </message>
    <message>
        <source>Aufruf: %1 [Optionen]</source>
        <translation>Usage: %1 [options]</translation>
    </message>
    <message>
        <source>%1 braucht einen Wert (%2)</source>
        <translation>%1 needs a value (%2)</translation>
    </message>
    <message>
        <source>%1 braucht einen dieser Werte: %2</source>
        <translation>%1 needs one of these values: %2</translation>
    </message>
    <message>
        <source>%1 braucht eine ganze Zahl von %2 bis %3</source>
        <translation>%1 needs a whole number from %2 to %3</translation>
    </message>
    <message>
        <source>unbekannte Option %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>%1 nimmt keinen Wert</source>
        <translation>%1 takes no value</translation>
    </message>
    <message>
        <source>%1 --help zeigt alle Optionen.</source>
        <translation>%1 --help shows all options.</translation>
    </message>
    <message>
        <source>Aufruf: %1 [Optionen] [ZIEL]</source>
        <translation>Usage: %1 [options] [TARGET]</translation>
    </message>
    <message>
        <source>nur ein Ziel möglich, nicht auch %1</source>
        <translation>only one target allowed, not also %1</translation>
    </message>
    <message>
        <source>ZIEL: Adresse[:Port] oder puttpartie://Adresse[:Port][/Tisch], gleich verbinden und mit dem gemerkten Spitznamen mitspielen</source>
        <translation>TARGET: address[:port] or puttpartie://address[:port][/table], connect at once and play under the remembered nickname</translation>
    </message>
    <message>
        <source>im lokalen Netz ankündigen (DNS-SD über Avahi; mit Fenster die Vorgabe)</source>
        <translation>announce on the local network (DNS-SD through Avahi; the default with the window)</translation>
    </message>
    <message>
        <source>nicht im lokalen Netz ankündigen</source>
        <translation>do not announce on the local network</translation>
    </message>
</context>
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
</TS>
