// The page's flow, as the desktop client's: the server from the page's own
// origin, the table from an invite link (#/table), nickname, lobby, waiting
// room, game, scorecard. The table's state comes pushed (SUBSCRIBE); the page
// asks only for the course, the card, and what the player does.

import { decodeHole, fetched, loadHole, streamChunk, streamSet, wallColour, type Hole } from "./course";
import { Motion, StepClock } from "./motion";
import { t } from "./text";
import { CourseView, Colours, type Aim } from "./view";
import { cardOf, listOf, positionsOf, replyCode, replyText, tableOf, Wire } from "./wire";

const $ = <T extends HTMLElement = HTMLElement>(id: string) => document.getElementById(id) as T;

interface Table {
  names: string[];
  colours: string[];
  strokes: number[];
  states: string[];
  round: string;
  spectators: number;
  slots: number[]; // each list entry's ball slot (46), when shots are pushed
}

// What the tests and the figures read.
interface Stats {
  connectedAt: number | null; // HELLO answered and the lobby shown
  playableAt: number | null;
  frames: () => number;
  hole: Hole | null;
  view: CourseView | null;
  motion: Motion | null;
  decode: typeof decodeHole;
  // Own shots from the tee stepped here too: steps compared with the pushed ones, and how many differed.
  check: { steps: number; differed: number };
  // Shots pushed instead of positions: asked for, taken, and the rests
  // the server sent with those that differed from the page's own steps.
  rolling: { asked: boolean; on: boolean; rests: () => number; differences: () => number };
  // Holes that came streamed, chunks asked for one by one.
  fetched: typeof fetched;
}
const stats: Stats = {
  connectedAt: null,
  playableAt: null,
  frames: () => 0,
  hole: null,
  view: null,
  motion: null,
  decode: decodeHole,
  check: { steps: 0, differed: 0 },
  rolling: { asked: false, on: false, rests: () => 0, differences: () => 0 },
  fetched,
};
(window as unknown as { putt: Stats }).putt = stats;

const host = location.host;
const socketUrl = `${location.protocol === "https:" ? "wss" : "ws"}://${host}/ws`;
let chosenTable = decodeURIComponent(location.hash.replace(/^#\/?/, ""));
let lobby = false;
let atTable = ""; // the table this connection is at: the server's default one at first
let wire: Wire;
let nick = "";
let player = false;
const table: Table = { names: [], colours: [], strokes: [], states: [], round: "WAITING", spectators: 0, slots: [] };
let view: CourseView | null = null;
let hole: Hole | null = null;
let holeLoading: Promise<void> | null = null;
let streamKnown: Promise<void> = Promise.resolve(); // HOLES answered and the stream asked for
// The game's motion in WebAssembly; the page draws the pushed positions and
// steps an own shot from the tee alongside, to see that both roll alike.
const motionReady = Motion.load().then(
  (m) => (stats.motion = m),
  () => null,
);
interface Shadow {
  started: boolean; // the first pushed step of the shot has come
  step: number; // the pushed step the local ball is at
}
let shadow: Shadow | null = null;
// Rolling the balls here from pushed shots (PUSHSHOTS), unless the address
// asks for positions (?positions) or the server is older.
const wantsShots = !new URLSearchParams(location.search).has("positions");
let rolling = false;
const stepClock = new StepClock();
let rolledTo = -1;
// False until the table pushed on SUBSCRIBE has named the round: that first
// 35 line is no round starting.
let roundKnown = false;
// Why the server is about to close the connection, when it said so.
let farewell: string | null = null;

const keyOf = (what: string) => `putt.${what}.${host}/${chosenTable || "-"}`;

function message(text: string): void {
  $("message").textContent = text;
}

function translateStatic(): void {
  document.querySelectorAll<HTMLElement>("[data-t]").forEach((e) => (e.textContent = t(e.textContent ?? "")));
  $<HTMLInputElement>("new-table-name").placeholder = t("Name des Tischs");
  $<HTMLInputElement>("new-table-password").placeholder = t("Passwort (leer: offen)");
  $("new-table-set").title = t("Kurssatz");
}

async function connect(): Promise<void> {
  $("server").textContent = t("Verbinde mit {0} …", host);
  wire = new Wire(socketUrl);
  wire.onPush = pushed;
  wire.onClose = () => {
    message(farewell ?? t("Die Verbindung zum Server ist getrennt."));
    $("reconnect").hidden = false;
    $("login").hidden = false;
    $("game").hidden = true;
  };
  try {
    await wire.ready();
  } catch {
    message(t("Der Server {0} antwortet nicht.", host));
    $("reconnect").hidden = false;
    return;
  }
  // Replies come in order: both go at once, a round trip saved.
  const [hello, tables] = await Promise.all([wire.ask("HELLO 1.0"), wire.ask("TABLES")]);
  if (replyCode(hello) !== 0) {
    message(t("Der Server spricht eine andere Version ({0}).", hello.replace(/^ERROR-/, "")));
    return;
  }
  $("server").textContent = t("Verbunden mit {0}", host);
  showLobby(tables);
  if (lobby) void showCourseSets();
  $<HTMLButtonElement>("play").disabled = false;
  $<HTMLButtonElement>("watch").disabled = false;
  stats.connectedAt = performance.now();
  // Back after a reload: the same player, with the token kept for it.
  const again = sessionStorage.getItem("putt.again");
  sessionStorage.removeItem("putt.again");
  const was = localStorage.getItem(keyOf("player"));
  if (again) await enter(again === "play");
  else if (was && was === nick) await enter(true);
}

function showLobby(reply: string): void {
  // An older server has one table and no lobby.
  lobby = replyCode(reply) === 13;
  $("lobby").hidden = !lobby;
  if (!lobby) return;
  const list = $("tables");
  list.replaceChildren();
  const entries = listOf(replyText(reply)).map(tableOf).filter((e) => e !== null);
  // The default table comes first.
  atTable = entries[0]?.name ?? "";
  if (!chosenTable) chosenTable = atTable;
  for (const e of entries) {
    const li = document.createElement("li");
    li.textContent = `${e!.name} · ${e!.players} ${t("Spieler")} · ${t("{0} Zuschauer", e!.spectators)} · ${t("Bahn")} ${e!.hole}${e!.open ? "" : " 🔒"}`;
    if (e!.server) {
      // Another server of the fleet: this page talks only to its own server's WebSocket.
      li.classList.add("elsewhere");
      li.textContent += ` · ${e!.server}`;
      li.title = t("Dieser Tisch ist auf dem Server {0}: dorthin geht es nur mit der Puttpartie-Anwendung.", e!.server);
      list.append(li);
      continue;
    }
    li.dataset.table = e!.name;
    li.classList.toggle("chosen", e!.name === chosenTable);
    li.addEventListener("click", () => {
      chosenTable = e!.name;
      list.querySelectorAll("li").forEach((x) => x.classList.toggle("chosen", x === li));
    });
    list.append(li);
  }
}

// Asks for the password and sends it; false when the player gave none or it was wrong.
async function password(): Promise<boolean> {
  const secret = window.prompt(t("Passwort für diesen Tisch:"));
  if (!secret) return false;
  if (replyCode(await wire.ask(`PASSWORD ${secret}`)) === 0) return true;
  message(t("Falsches Passwort."));
  return false;
}

function refusal(reply: string): string {
  const text = replyText(reply);
  if (text === "INVALID NICKNAME") return t("Der Spitzname ist ungültig (1 bis 20 Zeichen, ohne Leerzeichen).");
  if (text === "NICKNAME TAKEN") return t("Der Spitzname ist schon vergeben.");
  if (text === "SERVER FULL" || text === "SERVER BUSY") return t("Der Server ist voll.");
  if (text === "TOO MANY FROM YOUR ADDRESS") return t("Zu viele Spieler von deiner Adresse.");
  return t("Der Server lehnt ab: {0}", reply || "-");
}

async function enter(asPlayer: boolean): Promise<void> {
  nick = $<HTMLInputElement>("nick").value.trim();
  localStorage.setItem("putt.nick", nick);
  message("");
  if (lobby && chosenTable && chosenTable !== atTable) {
    const r = await wire.ask(`TABLE ${chosenTable}`);
    if (replyText(r) === "LEAVE FIRST") {
      // A refused JOIN left this connection watching elsewhere: a fresh one goes.
      sessionStorage.setItem("putt.again", asPlayer ? "play" : "watch");
      location.replace(`${location.pathname}#/${encodeURIComponent(chosenTable)}`);
      location.reload();
      return;
    }
    if (replyCode(r) !== 0) {
      const elsewhere = /^ELSEWHERE (\S+) (\S+)$/.exec(replyText(r));
      if (elsewhere) message(t("Dieser Tisch ist auf dem Server {0}: dorthin geht es nur mit der Puttpartie-Anwendung.", elsewhere[1]));
      else message(replyText(r) === "NO SUCH TABLE" ? t("Den Tisch {0} gibt es nicht.", chosenTable) : refusal(r));
      return;
    }
    atTable = chosenTable;
  }
  const subscribe = nick ? `SUBSCRIBE ${nick}` : "SUBSCRIBE";
  roundKnown = false;
  const tokenKey = keyOf(`token.${nick}`);
  const token = localStorage.getItem(tokenKey);
  // The usual way in goes at once: JOIN, GETTOKEN, SUBSCRIBE, GETCOURSE and
  // HOLES in one write, answered in order (HOLES: the set's missing holes
  // then come streamed; an older server answers it 98). A refused JOIN leaves a spectator behind,
  // which a JOIN that succeeds later turns into a player again.
  const joining = asPlayer ? wire.ask(token ? `JOIN ${nick} ${token}` : `JOIN ${nick}`) : null;
  const tokenReply = asPlayer ? wire.ask("GETTOKEN") : null;
  const subscribed = wire.ask(subscribe);
  const course = wire.ask("GETCOURSE");
  // Whatever loads a hole first waits until the stream's holes are known.
  streamKnown = wire.ask("HOLES").then((reply) => streamSet(wire, reply));
  let sub: string;
  if (joining && replyCode(await joining) === 1) {
    const tok = await tokenReply!;
    if (replyCode(tok) === 12) localStorage.setItem(tokenKey, replyText(tok));
    localStorage.setItem(keyOf("player"), nick);
    sub = await subscribed;
  } else if (joining) {
    await Promise.all([tokenReply, subscribed, course]);
    if (!(await join(await joining))) return;
    sub = await wire.ask(subscribe);
  } else {
    sub = await subscribed;
  }
  if (replyText(sub) === "PASSWORD REQUIRED" && (await password())) sub = await wire.ask(subscribe);
  if (replyCode(sub) !== 13) {
    message(refusal(sub));
    return;
  }
  player = asPlayer;
  // The address names the table: a reload comes back to it, and it is the invite link.
  if (lobby) history.replaceState(null, "", `#/${encodeURIComponent(chosenTable)}`);
  showGame();
  await refreshHole(course);
  await askShots();
}

// Shots instead of positions once the course is here to roll on; an older
// server's 98 (or a 55) keeps the positions coming.
async function askShots(): Promise<void> {
  const m = stats.motion;
  if (!wantsShots || rolling || !m || !hole) return;
  stats.rolling.asked = true;
  if (replyCode(await wire.ask("PUSHSHOTS")) !== 0) return;
  rolling = stats.rolling.on = true;
  stats.rolling.rests = () => m.rests();
  stats.rolling.differences = () => m.differences();
  setInterval(roll, 10);
}

// The balls stepped to the server's step on the page's clock and handed to
// the drawing, which plays them out between steps.
function roll(force = false): void {
  const m = stats.motion;
  if (!rolling || !m) return;
  const step = stepClock.stepAt(performance.now());
  if (step < 0 || (step <= rolledTo && !force)) return;
  if (step > rolledTo) {
    rolledTo = step;
    m.advance(step);
  }
  if (!view) return;
  table.names.forEach((_, i) => {
    const b = m.slot(table.slots[i] ?? i + 1);
    if (b.seated) view!.place(i, { x: b.x, y: b.y });
  });
}

// What the ball line last taken tells of its slot's strokes (33) and ball
// state (34), as the server reckons its readers do: it sends only the rest.
function ballEntries(code: number, slot: number): boolean {
  const at = table.slots.indexOf(slot);
  const m = stats.motion;
  if (at < 0 || !m) return false;
  let changed = false;
  const strokes = table.strokes[at];
  if (code === 41 && at < table.strokes.length && Number.isInteger(strokes) && strokes >= 0 && strokes < 1000000) {
    table.strokes[at] = strokes + 1;
    changed = true;
  }
  const state = m.entry(table.round === "PLAYING");
  if (state !== "" && at < table.states.length && table.states[at] !== state) {
    table.states[at] = state;
    changed = true;
  }
  return changed;
}

// 47 <code> <count> { <index> <entry> }: the list Code with entries changed.
function changedEntries(entries: string[]): number {
  const code = Number(entries[0]);
  const count = Number(entries[1]);
  const lists: Record<number, string[]> = {
    31: table.names,
    32: table.colours,
    33: table.strokes.map(String),
    34: table.states,
    46: table.slots.map(String),
  };
  const list = lists[code];
  if (!list || !Number.isInteger(count) || count < 0 || count > 100 || entries.length % 2 !== 0) return -1;
  list.length = count;
  for (let i = 2; i + 1 < entries.length; i += 2) {
    const at = Number(entries[i]);
    if (Number.isInteger(at) && at >= 0 && at < count) list[at] = entries[i + 1];
  }
  for (let i = 0; i < count; ++i) list[i] ??= "";
  if (code === 31) table.names = list;
  else if (code === 32) table.colours = list;
  else if (code === 33) table.strokes = list.map(Number);
  else if (code === 34) table.states = list;
  else table.slots = list.map(Number);
  return code;
}

// JOIN again after the first was refused with First: the password asked
// for, a token no longer kept dropped, the rest shown.
async function join(first: string): Promise<boolean> {
  const tokenKey = keyOf(`token.${nick}`);
  let token = localStorage.getItem(tokenKey);
  for (let attempt = 0; attempt < 4; ++attempt) {
    const reply = attempt === 0 ? first : await wire.ask(token ? `JOIN ${nick} ${token}` : `JOIN ${nick}`);
    if (replyCode(reply) === 1) {
      const tok = await wire.ask("GETTOKEN");
      if (replyCode(tok) === 12) localStorage.setItem(tokenKey, replyText(tok));
      localStorage.setItem(keyOf("player"), nick);
      return true;
    }
    const text = replyText(reply);
    if (text === "PASSWORD REQUIRED") {
      if (!(await password())) return false;
      continue;
    }
    // A token of a player no longer kept (or from an older server): by name alone.
    if (token && (text === "INVALID NICKNAME" || replyCode(reply) === 98)) {
      localStorage.removeItem(tokenKey);
      token = null;
      continue;
    }
    message(refusal(reply));
    localStorage.removeItem(keyOf("player"));
    return false;
  }
  return false;
}

function showGame(): void {
  $("login").hidden = true;
  $("game").hidden = false;
  $("table-name").textContent = lobby ? chosenTable : host;
  if (!view) {
    view = new CourseView($<HTMLCanvasElement>("course"));
    view.onShot = shoot;
    stats.view = view;
    stats.frames = () => view!.frames;
  }
  update();
}

// Course: the GETCOURSE reply when it was asked for already.
async function refreshHole(course?: Promise<string>): Promise<void> {
  if (holeLoading) return holeLoading;
  holeLoading = (async () => {
    try {
      await streamKnown;
      const next = await loadHole(wire, (part) => status(t("Lade die Bahn … {0} %", Math.round(part * 100))), course);
      if (!hole || next.info.digest !== hole.info.digest) {
        hole = next;
        stats.hole = hole;
        view!.setCourse(hole.image, wallColour(hole));
        (await motionReady)?.setCourse(hole.pixels);
      }
    } catch (e) {
      status(t("Die Bahn kann nicht geladen werden: {0}", String((e as Error).message ?? e)));
    } finally {
      holeLoading = null;
      update();
    }
  })();
  return holeLoading;
}

function status(text: string): void {
  $("status").textContent = text;
}

function ownIndex(): number {
  return player ? table.names.indexOf(nick) : -1;
}

function update(): void {
  if (!view) return;
  const own = ownIndex();
  view.own = own;
  table.names.forEach((_, i) => {
    if (!view!.balls[i]) view!.balls[i] = { pos: { x: 0, y: 0 }, colour: "#fff", state: "-" };
    view!.balls[i].colour = Colours[table.colours[i]] ?? "#fff";
    view!.balls[i].state = table.states[i] ?? "-";
  });
  view.balls.length = table.names.length;
  view.mayShoot = own >= 0 && table.states[own] === "S" && table.round === "PLAYING" && hole !== null;
  if (!view.mayShoot) view.aim = null;
  view.changed();
  if (view.mayShoot && stats.playableAt === null) {
    stats.playableAt = performance.now();
    performance.mark("playable");
  }

  const start = $<HTMLButtonElement>("start");
  start.hidden = !player || table.round === "PLAYING";
  start.textContent = table.round === "OVER" ? t("Nächste Runde") : t("Spiel starten");
  if (hole) {
    if (!player) status(t("Du schaust zu"));
    else if (table.round === "WAITING") status(t("Warteraum: Spiel starten, sobald alle da sind"));
    else if (table.round === "OVER") status(t("Runde vorbei"));
    else if (own >= 0 && table.states[own] === "H")
      status(table.strokes[own] === 1 ? t("Eingelocht mit 1 Schlag!") : t("Eingelocht mit {0} Schlägen!", table.strokes[own]));
    else status(view.mayShoot ? t("Du bist dran") : "");
  }

  scores(own);
  $("spectators").textContent = table.spectators > 0 ? t("{0} Zuschauer", table.spectators) : "";
}

// The score panel: rows made again only when the players change; otherwise
// only the cells that differ are written (33 and 34 lines come every shot).
let scoreRows: HTMLTableRowElement[] = [];
let scoreKey = "";
function scores(own: number): void {
  const key = table.names.join(" ") + "|" + table.colours.join(" ") + "|" + own;
  if (key !== scoreKey) {
    scoreKey = key;
    scoreRows = table.names.map((name, i) => {
      const tr = document.createElement("tr");
      tr.classList.toggle("own", i === own);
      const swatch = document.createElement("span");
      swatch.className = "swatch";
      swatch.style.background = Colours[table.colours[i]] ?? "#fff";
      for (const c of [swatch, name, "", ""]) {
        const td = document.createElement("td");
        td.append(c);
        tr.append(td);
      }
      return tr;
    });
    $("scores").replaceChildren(...scoreRows);
  }
  const marks: Record<string, string> = { S: "●", R: "→", H: "✓", "-": "" };
  scoreRows.forEach((tr, i) => {
    const strokes = String(table.strokes[i] ?? 0);
    const mark = marks[table.states[i] ?? "-"] ?? "";
    if (tr.cells[2].textContent !== strokes) tr.cells[2].textContent = strokes;
    if (tr.cells[3].textContent !== mark) tr.cells[3].textContent = mark;
  });
}

function chatLine(text: string, kind: "player" | "spectator" | "system"): void {
  const li = document.createElement("li");
  li.className = kind;
  li.textContent = text;
  const list = $("chat-lines");
  list.append(li);
  while (list.children.length > 200) list.firstElementChild!.remove();
  list.scrollTop = list.scrollHeight;
}

function pushed(code: number, text: string): void {
  if (code === 29) return streamChunk(text);
  const entries = listOf(text);
  switch (code) {
    case 30: {
      const positions = positionsOf(entries.slice(1));
      follow(Number(entries[0]), positions);
      if (!view) break;
      positions.forEach((p, i) => view!.place(i, p));
      return;
    }
    case 41:
    case 42:
    case 43:
    case 44:
    case 45: {
      const step = stats.motion?.take(`${code} ${text}`) ?? -1;
      if (step < 0) return;
      // What the line says holds at once; the drawing plays it out.
      stepClock.arrived(step, performance.now());
      roll();
      if (ballEntries(code, Number(entries[1]))) update();
      return;
    }
    case 39:
      // Lines were dropped: the balls come whole next.
      stats.motion?.clear();
      return;
    case 46:
      table.slots = entries.map(Number);
      break;
    case 47:
      changedEntries(entries);
      break;
    case 31:
      table.names = entries;
      break;
    case 32:
      table.colours = entries;
      break;
    case 33:
      table.strokes = entries.map(Number);
      break;
    case 34:
      table.states = entries;
      break;
    case 35: {
      const before = table.round;
      table.round = text;
      if (text === "OVER" && before !== "OVER") void showCard();
      // The next round may be on the set's next hole.
      if (before !== text && hole) void refreshHole();
      // START puts every ball on the tee without a motion step, so no step
      // is pushed for it: the places are asked for once (whole pixels, as
      // the tee is).
      if (roundKnown && before !== text && text === "PLAYING" && !rolling) void placeAll();
      roundKnown = true;
      break;
    }
    case 36:
    case 37: {
      const space = text.indexOf(" ");
      chatLine(`${text.slice(0, space)}: ${text.slice(space + 1)}`, code === 36 ? "player" : "spectator");
      return;
    }
    case 38:
      table.spectators = Number(text) || 0;
      break;
    case 51: // BANNED
    case 61: // KICKED <reason>
      farewell = code === 51 ? t("Von dieser Adresse darf niemand spielen.") : t("Vom Server entfernt: {0}", text.replace(/^KICKED ?/, "") || "-");
      localStorage.removeItem(keyOf("player"));
      return;
    case 40:
      chatLine(t("Der Tisch wurde geschlossen."), "system");
      localStorage.removeItem(keyOf("player"));
      location.reload();
      return;
  }
  update();
  // Someone came or went: their balls are drawn at once.
  if (code === 31 || code === 46 || code === 47) roll(true);
}

async function placeAll(): Promise<void> {
  const reply = await wire.ask("GETPOSITIONS");
  if (replyCode(reply) !== 5 || !view) return;
  positionsOf(listOf(replyText(reply))).forEach((p, i) => {
    const b = view!.balls[i];
    // A ball already rolling again has a pushed step that is newer.
    if (b && b.state !== "R") view!.place(i, p);
  });
}

async function shoot(aim: Aim): Promise<void> {
  const own = ownIndex();
  const fromTee = own >= 0 && table.strokes[own] === 0;
  const x = Math.trunc(aim.vector.x);
  const y = Math.trunc(aim.vector.y);
  const reply = await wire.ask(`SHOT ${x} ${y}`);
  if (replyCode(reply) !== 0) {
    update();
    return;
  }
  // Only from the tee is the ball's place known to the bit (pushed positions have two decimals).
  const m = stats.motion;
  if (fromTee && m) {
    m.balls(1);
    shadow = m.shot(0, x, y) ? { started: false, step: 0 } : null;
  }
}

// A pushed step: the local ball is stepped up to it and compared.
function follow(step: number, positions: { x: number; y: number }[]): void {
  const m = stats.motion;
  const own = ownIndex();
  if (!shadow || !m || own < 0 || own >= positions.length || !Number.isFinite(step)) return;
  const pushed = positions[own];
  let s = m.state(0);
  if (!shadow.started) {
    // The shot's first step is the first line in which the ball has left the tee.
    if (Math.abs(pushed.x - s[0]) < 0.005 && Math.abs(pushed.y - s[1]) < 0.005) return;
    shadow.started = true;
    shadow.step = step - 1;
  }
  for (let n = Math.min(step - shadow.step, 10000); n > 0; --n) m.step();
  shadow.step = step;
  s = m.state(0);
  ++stats.check.steps;
  // Two decimals on the wire: within half a hundredth and a rounding's slack.
  if (Math.abs(pushed.x - s[0]) > 0.0051 || Math.abs(pushed.y - s[1]) > 0.0051) ++stats.check.differed;
  if (s[5] === 1 || s[6] === 1) shadow = null; // at rest or holed
}

async function showCard(): Promise<void> {
  const reply = await wire.ask("GETCARD");
  const card = replyCode(reply) === 10 ? cardOf(replyText(reply)) : null;
  if (!card) return;
  const tableEl = $("card-table");
  const row = (cells: (string | number)[], head = false) => {
    const tr = document.createElement("tr");
    for (const c of cells) {
      const td = document.createElement(head ? "th" : "td");
      td.textContent = String(c);
      tr.append(td);
    }
    return tr;
  };
  const holes = Array.from({ length: card.holes }, (_, i) => i + 1);
  const rows = [row([t("Bahn"), ...holes, t("Summe")], true), row(["Par", ...card.pars, card.pars.reduce((a, b) => a + b, 0)])];
  for (const r of card.rows)
    rows.push(row([r.name, ...r.strokes.map((s) => (s === null ? "–" : s)), r.strokes.reduce<number>((a, b) => a + (b ?? 0), 0)]));
  tableEl.replaceChildren(...rows);
  const dialog = $<HTMLDialogElement>("card");
  if (!dialog.open) dialog.showModal();
}

// The server's course sets to choose from for a new table; the choice shows only where there are several.
async function showCourseSets(): Promise<void> {
  const reply = await wire.ask("COURSES");
  const select = $<HTMLSelectElement>("new-table-set");
  const sets = replyCode(reply) === 15 ? listOf(replyText(reply)) : [];
  select.replaceChildren(...sets.map((n) => new Option(n, n)));
  select.hidden = sets.length < 2;
}

// A password the wire can carry: Latin-1 without control characters.
function wirePassword(text: string): boolean {
  return [...text].every((c) => {
    const code = c.codePointAt(0)!;
    return code >= 0x20 && code <= 0xff && !(code >= 0x7f && code < 0xa0);
  });
}

// NEWTABLE with the chosen course set (or the server's first) and a password
// for a private table; the connection is at it then, the creator admitted.
async function newTable(name: string, set: string, secret: string): Promise<void> {
  if (!wirePassword(secret)) {
    message(t("Das Passwort darf nur Zeichen aus Latin-1 haben."));
    return;
  }
  const reply = await wire.ask(`NEWTABLE ${name}${set || secret ? ` ${set || "-"}` : ""}${secret ? ` ${secret}` : ""}`);
  const why: Record<string, string> = {
    "INVALID TABLE NAME": t("Der Tischname ist ungültig (1 bis 20 Zeichen: A-Z, a-z, 0-9, _ und -)."),
    "TABLE EXISTS": t("Den Tisch gibt es schon."),
    "TOO MANY TABLES": t("Der Server hat keinen Platz für weitere Tische."),
    "NO SUCH COURSE": t("Den Kurssatz gibt es nicht."),
    "INVALID PASSWORD": t("Das Passwort darf nur Zeichen aus Latin-1 haben."),
  };
  if (replyCode(reply) !== 0) {
    message(why[replyText(reply)] ?? refusal(reply));
    return;
  }
  if (secret) await wire.ask(`PASSWORD ${secret}`);
  $<HTMLInputElement>("new-table-password").value = "";
  atTable = chosenTable = name;
  message("");
  showLobby(await wire.ask("TABLES"));
}

function wireControls(): void {
  const nickInput = $<HTMLInputElement>("nick");
  nickInput.value = localStorage.getItem("putt.nick") ?? "";
  $("play").addEventListener("click", () => void enter(true));
  $("watch").addEventListener("click", () => void enter(false));
  nickInput.addEventListener("keydown", (e) => {
    if (e.key === "Enter") void enter(true);
  });
  $("reconnect").addEventListener("click", () => location.reload());
  $("new-table").addEventListener("submit", (e) => {
    e.preventDefault();
    const name = $<HTMLInputElement>("new-table-name").value.trim();
    const set = $<HTMLSelectElement>("new-table-set").value;
    if (name) void newTable(name, set, $<HTMLInputElement>("new-table-password").value);
  });
  $("start").addEventListener("click", () => void wire.ask("START"));
  $("card-button").addEventListener("click", () => void showCard());
  $("invite").addEventListener("click", () => {
    const link = `${location.origin}${location.pathname}#/${encodeURIComponent(chosenTable)}`;
    // The clipboard wants a secure page (https or loopback); elsewhere the link is shown.
    const shown = () => chatLine(link, "system");
    if (navigator.clipboard) navigator.clipboard.writeText(link).then(() => chatLine(`${t("Einladungslink kopiert")}: ${link}`, "system"), shown);
    else shown();
  });
  $("leave").addEventListener("click", () => {
    localStorage.removeItem(keyOf("player"));
    wire.close();
    location.reload();
  });
  $("chat-form").addEventListener("submit", async (e) => {
    e.preventDefault();
    const input = $<HTMLInputElement>("chat-input");
    const text = input.value.trim();
    if (!text) return;
    const reply = await wire.ask(`CHAT ${text}`);
    const code = replyCode(reply);
    if (code === 0) {
      input.value = "";
      return;
    }
    const why: Record<number, string> = {
      62: t("Nicht so schnell."),
      63: t("Zuschauer brauchen einen Spitznamen zum Chatten."),
    };
    chatLine(why[code] ?? (replyText(reply) === "CHAT TOO LONG" ? t("Die Nachricht ist zu lang.") : t("Die Nachricht enthält Zeichen, die nicht gesendet werden können.")), "system");
  });
}

translateStatic();
wireControls();
nick = $<HTMLInputElement>("nick").value;
void connect();
