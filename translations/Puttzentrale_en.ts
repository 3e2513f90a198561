<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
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
        <source>Kurs „%1“ · %2</source>
        <translation>Course “%1” · %2</translation>
    </message>
    <message>
        <source>Kurs: wird beim Start geladen</source>
        <translation>Course: loaded at start</translation>
    </message>
</context>
</TS>
