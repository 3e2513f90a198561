// The page's texts: German, or English under an English browser.

const English: Record<string, string> = {
  "Spitzname": "Nickname",
  "Mitspielen": "Play",
  "Zuschauen": "Watch",
  "Tische": "Tables",
  "Verbinde mit {0} …": "Connecting to {0} …",
  "Verbunden mit {0}": "Connected to {0}",
  "Der Server {0} antwortet nicht.": "The server {0} does not answer.",
  "Die Verbindung zum Server ist getrennt.": "The connection to the server was lost.",
  "Neu verbinden": "Reconnect",
  "Der Server spricht eine andere Version ({0}).": "The server speaks another version ({0}).",
  "Der Spitzname ist ungültig (1 bis 20 Zeichen, ohne Leerzeichen).": "The nickname is invalid (1 to 20 characters, no spaces).",
  "Der Spitzname ist schon vergeben.": "The nickname is taken.",
  "Der Server ist voll.": "The server is full.",
  "Zu viele Spieler von deiner Adresse.": "Too many players from your address.",
  "Den Tisch {0} gibt es nicht.": "There is no table {0}.",
  "Passwort für diesen Tisch:": "Password for this table:",
  "Falsches Passwort.": "Wrong password.",
  "Der Server lehnt ab: {0}": "The server refuses: {0}",
  "Die Bahn kann nicht geladen werden: {0}": "The hole cannot be loaded: {0}",
  "Lade die Bahn … {0} %": "Loading the hole … {0} %",
  "Spiel starten": "Start game",
  "Nächste Runde": "Next round",
  "Scorekarte": "Scorecard",
  "Verlassen": "Leave",
  "Senden": "Send",
  "Warteraum: Spiel starten, sobald alle da sind": "Waiting room: start the game once everyone is here",
  "Du bist dran": "Your turn",
  "Du schaust zu": "You are watching",
  "Runde vorbei": "Round over",
  "Eingelocht mit {0} Schlägen!": "Holed in {0} strokes!",
  "Eingelocht mit 1 Schlag!": "Holed in 1 stroke!",
  "{0} Zuschauer": "{0} watching",
  "Bahn": "Hole",
  "Summe": "Total",
  "Die Nachricht ist zu lang.": "The message is too long.",
  "Die Nachricht enthält Zeichen, die nicht gesendet werden können.": "The message holds characters that cannot be sent.",
  "Nicht so schnell.": "Not so fast.",
  "Zuschauer brauchen einen Spitznamen zum Chatten.": "Spectators need a nickname to chat.",
  "Der Tisch wurde geschlossen.": "The table was closed.",
  "Schließen": "Close",
  "Spieler": "Player",
  "Schläge": "Strokes",
  "Einladungslink kopiert": "Invite link copied",
  "Einladen": "Invite",
  "Von dieser Adresse darf niemand spielen.": "Nobody may play from this address.",
  "Vom Server entfernt: {0}": "Removed by the server: {0}",
};

const english = (navigator.language || "").toLowerCase().startsWith("en");

export function t(text: string, ...args: (string | number)[]): string {
  const s = english ? English[text] ?? text : text;
  return s.replace(/\{(\d)\}/g, (_, i) => String(args[Number(i)] ?? ""));
}
