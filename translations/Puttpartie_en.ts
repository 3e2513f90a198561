<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>Kommandozeile</name>
    <message>
        <source>--start gilt nur für das Fenster (Puttzentrale --start)</source>
        <translation>--start is for the window only (Puttzentrale --start)</translation>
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
        <source>ADMIN mit der ersten Zeile der DATEI erlaubt KICK, BAN, MUTE und SAY</source>
        <translation>ADMIN with the first line of FILE allows KICK, BAN, MUTE and SAY</translation>
    </message>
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
        <source>mit den Servern derselben PostgreSQL-Datenbank und desselben NAMENs einen Ort bilden: Tische aller, gemeinsame Bestenlisten (braucht einen festen --port)</source>
        <translation>form one place with the servers of the same PostgreSQL database and the same NAME: everyone's tables, shared best rounds (needs a fixed --port)</translation>
    </message>
    <message>
        <source>unter diesem Namen oder dieser Adresse erreichen Spieler diesen Server der Flotte (sonst der Rechnername)</source>
        <translation>players reach this server of the fleet under this name or address (else the host name)</translation>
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
    <name>Meldung</name>
    <message>
        <source>Der Tisch „%1“ ist auch auf dem Server %2 nicht: der verweist weiter. Wähle ihn noch einmal.</source>
        <translation>The table “%1” is not on the server %2 either: it points on elsewhere. Choose it once more.</translation>
    </message>
    <message>
        <source>Der Server nennt für den Tisch „%1“ die Adresse %2, die sich nicht verwenden lässt.</source>
        <translation>The server names the address %2 for the table “%1”, which cannot be used.</translation>
    </message>
    <message>
        <source>Der Tisch „%1“ ist jetzt auf dem Server %2.</source>
        <translation>The table “%1” is now on the server %2.</translation>
    </message>
    <message>
        <source>Der Tisch „%1“ ist auf dem Server %2, der nicht erreichbar ist: %3</source>
        <translation>The table “%1” is on the server %2, which cannot be reached: %3</translation>
    </message>
    <message>
        <source>Der Tisch „%1“ ist auf dem Server %2, der nicht erreichbar ist.</source>
        <translation>The table “%1” is on the server %2, which cannot be reached.</translation>
    </message>
    <message>
        <source>Der Tisch „%1“ ist auf dem Server %2, doch dort ging es nicht weiter: %3</source>
        <translation>The table “%1” is on the server %2, but it went no further there: %3</translation>
    </message>
    <message>
        <source>Der Server hat den Tisch abgelehnt: </source>
        <translation>The server refused the table: </translation>
    </message>
    <message>
        <source>Das Passwort darf höchstens %1 Zeichen lang sein und keine Steuerzeichen enthalten.</source>
        <translation>The password may be at most %1 characters long and may not contain control characters.</translation>
    </message>
    <message>
        <source>Der Server erlaubt diesen Tischnamen nicht.</source>
        <translation>The server does not allow this table name.</translation>
    </message>
    <message>
        <source>Der Server hat dich gesperrt: von dieser Adresse kann zurzeit niemand mitspielen.</source>
        <translation>The server has banned you: nobody can play from this address at the moment.</translation>
    </message>
    <message>
        <source>Der Server hat keinen Platz für weitere Tische.</source>
        <translation>The server has no room for more tables.</translation>
    </message>
    <message>
        <source>Der Tisch „%1“ wurde geschlossen. Du bist zurück in der Übersicht der Tische.</source>
        <translation>The table “%1” was closed. You are back in the list of tables.</translation>
    </message>
    <message>
        <source>Die Zeilen von „%1“ sind für dich ausgeblendet.</source>
        <translation>Lines from “%1” are hidden for you.</translation>
    </message>
    <message>
        <source>Diese Bahnen bietet der Server nicht an.</source>
        <translation>The server does not offer these courses.</translation>
    </message>
    <message>
        <source>Diesen Tisch gibt es nicht mehr.</source>
        <translation>This table no longer exists.</translation>
    </message>
    <message>
        <source>Dieser Tisch ist privat: ohne sein Passwort kein Chat.</source>
        <translation>This table is private: no chat without its password.</translation>
    </message>
    <message>
        <source>Du bist stummgeschaltet: der Server gibt deine Nachrichten nicht weiter.</source>
        <translation>You are muted: the server does not pass on your messages.</translation>
    </message>
    <message>
        <source>Du wurdest vom Server hinausgeworfen.</source>
        <translation>You were kicked by the server.</translation>
    </message>
    <message>
        <source>Du wurdest vom Server hinausgeworfen: %1</source>
        <translation>You were kicked by the server: %1</translation>
    </message>
    <message>
        <source>Ein Tischname hat 1 bis %1 Zeichen: Buchstaben A bis Z, Ziffern, - und _.</source>
        <translation>A table name has 1 to %1 characters: letters A to Z, digits, - and _.</translation>
    </message>
    <message>
        <source>Einen Tisch mit diesem Namen gibt es schon.</source>
        <translation>A table with this name already exists.</translation>
    </message>
    <message>
        <source>Erst den Tisch verlassen, dann einen anderen wählen.</source>
        <translation>Leave the table first, then choose another one.</translation>
    </message>
    <message>
        <source>Dieser Tisch ist privat: erst das Passwort, dann alles andere.</source>
        <translation>This table is private: the password first, then everything else.</translation>
    </message>
    <message>
        <source>Unlesbare Bahnenliste des Servers.</source>
        <translation>Unreadable list of courses from the server.</translation>
    </message>
    <message>
        <source>Unlesbare Tischliste des Servers.</source>
        <translation>Unreadable list of tables from the server.</translation>
    </message>
    <message>
        <source>Der Server ist nicht erreichbar: </source>
        <translation>The server cannot be reached: </translation>
    </message>
    <message>
        <source>Die Verbindung zum Server ist abgebrochen: </source>
        <translation>The connection to the server was lost: </translation>
    </message>
    <message>
        <source>Die Verbindung zum Server kann nicht aufgebaut werden: </source>
        <translation>The connection to the server cannot be made: </translation>
    </message>
    <message>
        <source>Der Server hat die Anmeldung abgelehnt: </source>
        <translation>The server refused the login: </translation>
    </message>
    <message>
        <source>Unlesbare Antwort des Servers: </source>
        <translation>Unreadable reply from the server: </translation>
    </message>
    <message>
        <source>Unerwartete Antwort des Servers: </source>
        <translation>Unexpected reply from the server: </translation>
    </message>
    <message>
        <source>Die Nachricht enthält Zeichen, die nicht gesendet werden können.</source>
        <translation>The message holds characters that cannot be sent.</translation>
    </message>
    <message>
        <source>Dieser Server bietet kein Zuschauen an.</source>
        <translation>This server offers no watching.</translation>
    </message>
    <message>
        <source>Der Server hat keinen Platz für weitere Zuschauer. Bitte später noch einmal versuchen.</source>
        <translation>The server has no room for more spectators. Please try again later.</translation>
    </message>
    <message>
        <source>Der Server hat die Nachricht abgelehnt: sie ist zu lang.</source>
        <translation>The server refused the message: it is too long.</translation>
    </message>
    <message>
        <source>Ohne Spitznamen kann nicht geschrieben werden.</source>
        <translation>Without a nickname you cannot write.</translation>
    </message>
    <message>
        <source>Dieser Server kennt keinen Chat.</source>
        <translation>This server has no chat.</translation>
    </message>
    <message>
        <source>Der Server hat die Nachricht abgelehnt: sie enthält Zeichen, die nicht erlaubt sind.</source>
        <translation>The server refused the message: it holds characters that are not allowed.</translation>
    </message>
    <message>
        <source>Die Verbindung kam nicht mit; was in der Zeit geschrieben wurde, fehlt.</source>
        <translation>The connection fell behind; what was written meanwhile is missing.</translation>
    </message>
    <message>
        <source>Neu auf dem Platz: Die Schonfrist war vorbei, dein Ball liegt wieder am Abschlag.</source>
        <translation>New on the course: the grace period was over, your ball is back on the tee.</translation>
    </message>
    <message>
        <source>Der Server wurde neu gestartet; dein Ball liegt wieder am Abschlag.</source>
        <translation>The server was restarted; your ball is back on the tee.</translation>
    </message>
    <message>
        <source>Der Server verlangt ein Passwort.</source>
        <translation>The server asks for a password.</translation>
    </message>
    <message>
        <source>Der Server hat die Begrüßung abgelehnt.</source>
        <translation>The server refused the greeting.</translation>
    </message>
    <message>
        <source>Von dieser Adresse spielen schon so viele mit, wie der Server erlaubt. Bitte später noch einmal anmelden.</source>
        <translation>As many players as the server allows already play from this address. Please log in again later.</translation>
    </message>
    <message>
        <source>Der Server hält gerade alle Plätze für Spieler frei, die zurückkommen. Bitte später noch einmal anmelden.</source>
        <translation>The server is holding every place it has for players who are coming back. Please log in again later.</translation>
    </message>
    <message>
        <source>Das Spiel läuft bereits, ein Mitspielen ist nicht mehr möglich.</source>
        <translation>The game is already running; joining is no longer possible.</translation>
    </message>
    <message>
        <source>Der Server ist nicht erreichbar.</source>
        <translation>The server cannot be reached.</translation>
    </message>
    <message>
        <source>Die Verbindung zum Server ist abgebrochen.</source>
        <translation>The connection to the server was lost.</translation>
    </message>
    <message>
        <source>Bitte die Adresse des Servers eingeben.</source>
        <translation>Please enter the server&apos;s address.</translation>
    </message>
    <message>
        <source>Die Adresse darf keine Leerzeichen enthalten.</source>
        <translation>The address must not contain spaces.</translation>
    </message>
    <message>
        <source>Eine IPv6-Adresse steht in eckigen Klammern, zum Beispiel [::1]:3000.</source>
        <translation>An IPv6 address goes in square brackets, for example [::1]:3000.</translation>
    </message>
    <message>
        <source>Nach der IPv6-Adresse in Klammern darf nur „:Port“ folgen.</source>
        <translation>Only “:port” may follow the IPv6 address in brackets.</translation>
    </message>
    <message>
        <source>Vor dem Port fehlt der Name oder die Adresse des Servers.</source>
        <translation>The server&apos;s name or address is missing before the port.</translation>
    </message>
    <message>
        <source>Der Spitzname darf nur Zeichen aus Latin-1 enthalten (Buchstaben mit Akzenten ja, Emojis und andere Schriften nein).</source>
        <translation>The nickname may hold Latin-1 characters only (accented letters yes, emojis and other scripts no).</translation>
    </message>
    <message>
        <source>Bitte einen Spitznamen eingeben.</source>
        <translation>Please enter a nickname.</translation>
    </message>
    <message>
        <source>Der Spitzname darf keine Steuerzeichen enthalten.</source>
        <translation>The nickname must not contain control characters.</translation>
    </message>
    <message>
        <source>Der Spitzname darf keine Leerzeichen enthalten.</source>
        <translation>The nickname must not contain spaces.</translation>
    </message>
    <message>
        <source>Nicht so schnell: höchstens eine Nachricht in der Sekunde. Diese wurde nicht gesendet.</source>
        <translation>Not so fast: at most one message a second. This one was not sent.</translation>
    </message>
    <message>
        <source>Die Nachricht ist zu lang: höchstens %1 Zeichen.</source>
        <translation>The message is too long: at most %1 characters.</translation>
    </message>
    <message>
        <source>Der Server hat das Zuschauen abgelehnt: %1.</source>
        <translation>The server refused to let you watch: %1.</translation>
    </message>
    <message>
        <source>Der Server hat nicht innerhalb von %1 Sekunden geantwortet, die Verbindung wurde getrennt.</source>
        <translation>The server did not answer within %1 seconds; the connection was closed.</translation>
    </message>
    <message>
        <source>Der Server spricht eine andere Protokollversion (%1).</source>
        <translation>The server speaks another protocol version (%1).</translation>
    </message>
    <message>
        <source>Der Server ist voll: alle %1 Plätze sind besetzt. Bitte später noch einmal anmelden.</source>
        <translation>The server is full: all %1 places are taken. Please try again later.</translation>
    </message>
    <message>
        <source>Der Spitzname „%1“ ist schon vergeben. Bitte einen anderen wählen.</source>
        <translation>The nickname “%1” is already taken. Please choose another one.</translation>
    </message>
    <message>
        <source>Der Server erlaubt den Spitznamen „%1“ nicht. Bitte einen anderen wählen.</source>
        <translation>The server does not allow the nickname “%1”. Please choose another one.</translation>
    </message>
    <message>
        <source>Ungültiger Port „%1“: erlaubt sind die Zahlen 1 bis 65535.</source>
        <translation>Invalid port “%1”: the numbers 1 to 65535 are allowed.</translation>
    </message>
    <message>
        <source>Der Spitzname darf höchstens %1 Zeichen lang sein.</source>
        <translation>The nickname may be at most %1 characters long.</translation>
    </message>
    <message>
        <source>Der Spitzname „%1“ ist nicht erlaubt.</source>
        <translation>The nickname “%1” is not allowed.</translation>
    </message>
    <message>
        <source>Farbliste</source>
        <translation>colour list</translation>
    </message>
    <message>
        <source>Spielerliste</source>
        <translation>player list</translation>
    </message>
    <message>
        <source>Positionsliste</source>
        <translation>position list</translation>
    </message>
    <message>
        <source>Schlagliste</source>
        <translation>stroke list</translation>
    </message>
    <message>
        <source>Ungültiger Schuss: der Schussvektor ist keine endliche Zahl.</source>
        <translation>Invalid shot: the shot vector is not a finite number.</translation>
    </message>
    <message>
        <source>Unbekannter Fehler beim Lesen der Antwort %1.</source>
        <translation>Unknown error while reading the reply %1.</translation>
    </message>
    <message>
        <source>Der Server kann die Bahn nicht mehr senden (%1).</source>
        <translation>The server can no longer send the hole (%1).</translation>
    </message>
    <message>
        <source>Unlesbare Punktekarte des Servers.</source>
        <translation>Unreadable score card from the server.</translation>
    </message>
    <message>
        <source>Unlesbare Zeile des Servers %1: %2</source>
        <translation>Unreadable line from the server %1: %2</translation>
    </message>
    <message>
        <source>keine Schrittnummer</source>
        <translation>no step number</translation>
    </message>
    <message>
        <source>keine Zuschauerzahl</source>
        <translation>no spectator count</translation>
    </message>
    <message>
        <source>kein Kugelzustand</source>
        <translation>no ball state</translation>
    </message>
    <message>
        <source>keine Kugelzeile</source>
        <translation>no ball line</translation>
    </message>
    <message>
        <source>keine Listenänderung</source>
        <translation>no list change</translation>
    </message>
    <message>
        <source>keine Platznummer</source>
        <translation>no slot number</translation>
    </message>
    <message>
        <source>kein Rundenzustand</source>
        <translation>no round state</translation>
    </message>
    <message>
        <source>keine Chatzeile</source>
        <translation>no chat line</translation>
    </message>
    <message>
        <source>Spielfeld %1 kann nicht geladen werden: kein einfacher Dateiname.</source>
        <translation>The course %1 cannot be loaded: not a plain file name.</translation>
    </message>
    <message>
        <source>Eintrag %1 der %2 ist %3: %4.</source>
        <translation>Entry %1 of the %2 is %3: %4.</translation>
    </message>
    <message>
        <source>keine bekannte Farbe</source>
        <translation>no known colour</translation>
    </message>
    <message>
        <source>keine Position</source>
        <translation>no position</translation>
    </message>
    <message>
        <source>keine Schlagzahl</source>
        <translation>no stroke count</translation>
    </message>
    <message>
        <source>Die Beschreibung der Bahn vom Server ist unlesbar.</source>
        <translation>The server&apos;s description of the hole is unreadable.</translation>
    </message>
    <message>
        <source>Bahn %1 ist zu groß (%2 × %3 Pixel, %4 MiB): dieses Programm lädt höchstens 8192 × 8192 Pixel und 256 MiB.</source>
        <translation>Hole %1 is too large (%2 × %3 pixels, %4 MiB): this program loads at most 8192 × 8192 pixels and 256 MiB.</translation>
    </message>
    <message>
        <source>Die Beschreibung der Bahn vom Server ist unstimmig.</source>
        <translation>The server&apos;s description of the hole is inconsistent.</translation>
    </message>
    <message>
        <source>Bahn %1 ist leer (kein Bild) und wird nicht geladen.</source>
        <translation>Hole %1 is empty (no image) and is not loaded.</translation>
    </message>
    <message>
        <source>Bahn %1: ein Teil kam außer der Reihe.</source>
        <translation>Hole %1: a part came out of order.</translation>
    </message>
    <message>
        <source>Bahn %1: ein Teil ist beschädigt.</source>
        <translation>Hole %1: a part is damaged.</translation>
    </message>
    <message>
        <source>Bahn %1: die Daten sind unvollständig oder beschädigt.</source>
        <translation>Hole %1: the data are incomplete or damaged.</translation>
    </message>
    <message>
        <source>Bahn %1: die Prüfsumme stimmt nicht, die Bahn wird nicht verwendet.</source>
        <translation>Hole %1: the checksum does not match; the hole is not used.</translation>
    </message>
    <message>
        <source>Bahn %1 kann nicht gespeichert werden: kein Cache-Ordner.</source>
        <translation>Hole %1 cannot be saved: no cache folder.</translation>
    </message>
    <message>
        <source>Bahn %1 kann nicht im Cache gespeichert werden.</source>
        <translation>Hole %1 cannot be saved in the cache.</translation>
    </message>
    <message>
        <source>„%1“</source>
        <translation>“%1”</translation>
    </message>
    <message>
        <source>Ein Einladungslink beginnt mit puttpartie://, zum Beispiel puttpartie://server.example:3000/tisch1.</source>
        <translation>An invitation link starts with puttpartie://, for example puttpartie://server.example:3000/table1.</translation>
    </message>
    <message>
        <source>Im Einladungslink fehlt der Server.</source>
        <translation>The invitation link names no server.</translation>
    </message>
    <message>
        <source>Der Server im Einladungslink ist kein Name und keine Adresse (eine IPv6-Adresse steht in eckigen Klammern).</source>
        <translation>The server in the invitation link is neither a name nor an address (an IPv6 address goes in square brackets).</translation>
    </message>
    <message>
        <source>Der Port im Einladungslink ist ungültig: erlaubt sind die Zahlen 1 bis 65535.</source>
        <translation>The port in the invitation link is invalid: allowed are the numbers 1 to 65535.</translation>
    </message>
    <message>
        <source>Der Tisch im Einladungslink ist ungültig: erlaubt sind 1 bis 20 Buchstaben, Ziffern, _ und -.</source>
        <translation>The table in the invitation link is invalid: allowed are 1 to 20 letters, digits, _ and -.</translation>
    </message>
    <message>
        <source>Der Einladungslink enthält mehr als Server, Port und Tisch und wird nicht geöffnet.</source>
        <translation>The invitation link holds more than server, port and table and is not opened.</translation>
    </message>
    <message>
        <source>Dein Platz wird noch %1 s freigehalten; nur dieses Gerät kann ihn zurückholen</source>
        <translation>Your seat is held for another %1 s; only this device can take it back</translation>
    </message>
</context>
<context>
    <name>Netz</name>
    <message>
        <source>Keine Serveradresse angegeben.</source>
        <translation>No server address given.</translation>
    </message>
    <message>
        <source>Die Antwort des Servers ist zu lang (mehr als %1 MiB ohne Zeilenende); die Verbindung wurde getrennt.</source>
        <translation>The server&apos;s reply is too long (more than %1 MiB without a line end); the connection was closed.</translation>
    </message>
    <message>
        <source>Der Server hat die Verbindung beendet.</source>
        <translation>The server closed the connection.</translation>
    </message>
    <message>
        <source>Der Server hat die Verbindung abgewiesen.</source>
        <translation>The server refused the connection.</translation>
    </message>
    <message>
        <source>Der Server wurde nicht gefunden.</source>
        <translation>The server was not found.</translation>
    </message>
    <message>
        <source>Zeitüberschreitung.</source>
        <translation>Time-out.</translation>
    </message>
    <message>
        <source>Netzwerkfehler: Der Server ist von hier nicht erreichbar, oder die Verbindung wurde getrennt.</source>
        <translation>Network error: the server cannot be reached from here, or the connection was cut.</translation>
    </message>
    <message>
        <source>Das System erlaubt diese Verbindung nicht.</source>
        <translation>The system does not allow this connection.</translation>
    </message>
    <message>
        <source>Dem System fehlen die Mittel für eine weitere Verbindung.</source>
        <translation>The system lacks the resources for another connection.</translation>
    </message>
    <message>
        <source>Die Adresse ist auf diesem Rechner nicht verfügbar.</source>
        <translation>The address is not available on this computer.</translation>
    </message>
    <message>
        <source>Diese Art Adresse unterstützt das System nicht.</source>
        <translation>The system does not support this kind of address.</translation>
    </message>
    <message>
        <source>Der Proxy hat die Verbindung nicht vermittelt.</source>
        <translation>The proxy did not pass the connection on.</translation>
    </message>
    <message>
        <source>Unbekannter Netzwerkfehler (Nummer %1).</source>
        <translation>Unknown network error (number %1).</translation>
    </message>
    <message>
        <source>Der Server „%1“ wurde nicht gefunden.</source>
        <translation>The server “%1” was not found.</translation>
    </message>
    <message>
        <source>Der Server „%1“ nimmt auf Port %2 keine Verbindung an.</source>
        <translation>The server “%1” accepts no connection on port %2.</translation>
    </message>
    <message>
        <source>Zeitüberschreitung beim Verbinden mit „%1“.</source>
        <translation>Time-out while connecting to “%1”.</translation>
    </message>
    <message>
        <source>Keine Verbindung zu „%1“ möglich: %2</source>
        <translation>Cannot connect to “%1”: %2</translation>
    </message>
</context>
<context>
    <name>TChatfeld</name>
    <message>
        <source>Zeilen von „%1“ ausblenden</source>
        <translation>Hide lines from “%1”</translation>
    </message>
    <message>
        <source>„%1“ wieder einblenden</source>
        <translation>Show “%1” again</translation>
    </message>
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
        <source>%1 Bahnen, Par %2; Bahn %3: Par %4</source>
        <translation>%1 holes, par %2; hole %3: par %4</translation>
    </message>
    <message>
        <source>Eine Bahn, %1 × %2 Pixel</source>
        <translation>One hole, %1 × %2 pixels</translation>
    </message>
    <message>
        <source>1 Zuschauer</source>
        <translation>1 spectator</translation>
    </message>
    <message>
        <source>%1 Zuschauer</source>
        <comment>more than one</comment>
        <translation>%1 spectators</translation>
    </message>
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
    <message>
        <source>Bahn und Par</source>
        <translation>Hole and par</translation>
    </message>
    <message>
        <source>Einladen</source>
        <translation>Invite</translation>
    </message>
    <message>
        <source>Einladungslink kopieren</source>
        <translation>Copy the invitation link</translation>
    </message>
    <message>
        <source>Link kopiert</source>
        <translation>Link copied</translation>
    </message>
    <message>
        <source>Zuletzt gespielt</source>
        <translation>Played recently</translation>
    </message>
    <message>
        <source>Noch kein Server</source>
        <translation>No server yet</translation>
    </message>
    <message>
        <source>Zuletzt gespielt: %1</source>
        <translation>Last played: %1</translation>
    </message>
    <message>
        <source>Im lokalen Netz</source>
        <translation>On the local network</translation>
    </message>
    <message>
        <source>Suche …</source>
        <translation>Searching …</translation>
    </message>
    <message>
        <source>Kein mDNS-Responder (Avahi): Server im lokalen Netz werden nicht gesucht.</source>
        <translation>No mDNS responder (Avahi): servers on the local network are not looked for.</translation>
    </message>
    <message>
        <source>Kein Server gefunden</source>
        <translation>No server found</translation>
    </message>
    <message>
        <source>%1 · %2 Spieler</source>
        <translation>%1 · %2 players</translation>
    </message>
    <message>
        <source>mit Passwort</source>
        <translation>with password</translation>
    </message>
</context>
<context>
    <name>TKursfortschritt</name>
    <message>
        <source>Bahn wird geladen</source>
        <translation>Hole loading</translation>
    </message>
    <message>
        <source>Bahn wird geladen … %p %</source>
        <translation>Loading the hole … %p %</translation>
    </message>
</context>
<context>
    <name>TLobby</name>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Dieser Tisch steht auf %1, einem anderen Server des Verbunds; Beitreten wechselt dorthin.</source>
        <translation>This table is on %1, another server of the group; Join moves there.</translation>
    </message>
    <message>
        <source>Bestenliste</source>
        <translation>Leaderboard</translation>
    </message>
    <message>
        <source>%1 (+%2)</source>
        <translation>%1 (+%2)</translation>
    </message>
    <message>
        <source>%1 Spieler, %2 Zuschauer</source>
        <translation>%1 players, %2 spectators</translation>
    </message>
    <message>
        <source>%1/%2</source>
        <translation>%1/%2</translation>
    </message>
    <message>
        <source>Bahn</source>
        <translation>Hole</translation>
    </message>
    <message>
        <source>Beitreten</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>Zuschauen</source>
        <translation>Watch</translation>
    </message>
    <message>
        <source>Neuer Tisch</source>
        <translation>New table</translation>
    </message>
    <message>
        <source>Privat: nur mit Passwort</source>
        <translation>Private: password only</translation>
    </message>
    <message>
        <source>Spieler</source>
        <translation>Players</translation>
    </message>
    <message>
        <source>Tisch</source>
        <translation>Table</translation>
    </message>
    <message>
        <source>Tische</source>
        <translation>Tables</translation>
    </message>
    <message>
        <source>Tische des Servers</source>
        <translation>The server’s tables</translation>
    </message>
    <message>
        <source>offen</source>
        <translation>open</translation>
    </message>
    <message>
        <source>privat</source>
        <translation>private</translation>
    </message>
</context>
<context>
    <name>TNeuerTischDialog</name>
    <message>
        <source>Neuer Tisch</source>
        <translation>New table</translation>
    </message>
    <message>
        <source>Bahnen:</source>
        <translation>Courses:</translation>
    </message>
    <message>
        <source>Buchstaben, Ziffern, - und _</source>
        <translation>letters, digits, - and _</translation>
    </message>
    <message>
        <source>Das Passwort darf höchstens %1 Zeichen aus Latin-1 haben.</source>
        <translation>The password may have at most %1 Latin-1 characters.</translation>
    </message>
    <message>
        <source>Der Name hat 1 bis %1 Zeichen: Buchstaben A bis Z, Ziffern, - und _.</source>
        <translation>The name has 1 to %1 characters: letters A to Z, digits, - and _.</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Passwort:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>leer: ein offener Tisch</source>
        <translation>empty: an open table</translation>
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
    <name>TScorekarte</name>
    <message>
        <source>Bestenliste</source>
        <translation>Leaderboard</translation>
    </message>
    <message>
        <source>Persönliche Bestleistung!</source>
        <translation>Personal best!</translation>
    </message>
    <message>
        <source>* aufgenommen (Schlaglimit oder Schlaguhr)</source>
        <translation>* picked up (stroke limit or shot clock)</translation>
    </message>
    <message>
        <source>zu Par</source>
        <translation>to par</translation>
    </message>
    <message>
        <source>Bahn %1/%2 · Par %3</source>
        <translation>Hole %1/%2 · Par %3</translation>
    </message>
    <message>
        <source>Punktekarte</source>
        <translation>Score card</translation>
    </message>
    <message>
        <source>Punkte je Bahn</source>
        <translation>Strokes per hole</translation>
    </message>
    <message>
        <source>Weiter zur nächsten Bahn</source>
        <translation>On to the next hole</translation>
    </message>
    <message>
        <source>Endstand</source>
        <translation>Final standings</translation>
    </message>
    <message>
        <source>Bahn %1 von %2 beendet</source>
        <translation>Hole %1 of %2 finished</translation>
    </message>
    <message>
        <source>Neue Runde</source>
        <translation>New round</translation>
    </message>
    <message>
        <source>Nächste Bahn</source>
        <translation>Next hole</translation>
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
        <source>Gesamt</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Par</source>
        <translation>Par</translation>
    </message>
    <message>
        <source>Du bist auf Platz %1 von %2.</source>
        <translation>You are in place %1 of %2.</translation>
    </message>
</context>
<context>
    <name>TSpielflaeche</name>
    <message>
        <source>Spielfeld</source>
        <translation>Course</translation>
    </message>
</context>
<context>
    <name>TServerliste</name>
    <message>
        <source>Entfernen</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Server aus der Liste entfernen</source>
        <translation>Remove the server from the list</translation>
    </message>
</context>
<context>
    <name>TWiederverbindungsfeld</name>
    <message>
        <source>Verbindung verloren</source>
        <translation>Connection lost</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Wiederverbinden abbrechen</source>
        <translation>Stop reconnecting</translation>
    </message>
    <message>
        <source>Verbindung verloren. Neuer Versuch in %1 s, dein Platz ist noch %2 s frei.</source>
        <translation>Connection lost. Trying again in %1 s, your seat is kept for another %2 s.</translation>
    </message>
    <message>
        <source>Verbindung verloren. Verbinde neu … (dein Platz ist noch %1 s frei)</source>
        <translation>Connection lost. Reconnecting … (your seat is kept for another %1 s)</translation>
    </message>
</context>
<context>
    <name>TBestenlistenfenster</name>
    <message>
        <source>Bestenliste</source>
        <translation>Leaderboard</translation>
    </message>
    <message>
        <source>Die zehn besten Runden auf dem Kurs dieses Tisches</source>
        <translation>The ten best rounds on this table&apos;s course</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Kurs</source>
        <translation>Course</translation>
    </message>
    <message>
        <source>Platz</source>
        <translation>Rank</translation>
    </message>
    <message>
        <source>Schläge</source>
        <translation>Strokes</translation>
    </message>
    <message>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Deine besten Runden (%1)</source>
        <translation>Your best rounds (%1)</translation>
    </message>
    <message>
        <source>Namen sind Spitznamen, keine Konten: wer denselben Namen wählt, zählt mit.</source>
        <translation>Names are nicknames, not accounts: whoever picks the same name counts as the same player.</translation>
    </message>
    <message>
        <source>Dieser Server führt keine Bestenliste.</source>
        <translation>This server keeps no leaderboard.</translation>
    </message>
    <message>
        <source>Noch keine ganze Runde auf diesem Kurs.</source>
        <translation>No whole round on this course yet.</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
</context>
</TS>
