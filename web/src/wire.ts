// The game's protocol over one WebSocket: every text message is one line.
// The server answers each request with one reply, in order, so a reply is
// the answer to the oldest request still open; pushed lines (codes 30-49,
// and 29: a streamed hole's chunk) are told apart by their code and go to
// the push handler.

export type PushHandler = (code: number, text: string) => void;

interface Waiting {
  line: string;
  resolve: (reply: string) => void;
}

export class Wire {
  private socket: WebSocket;
  private waiting: Waiting[] = [];
  private opened: Promise<void>;
  onPush: PushHandler = () => {};
  onClose: (why: string) => void = () => {};
  closed = false;

  constructor(url: string) {
    this.socket = new WebSocket(url);
    this.opened = new Promise((resolve, reject) => {
      this.socket.addEventListener("open", () => resolve(), { once: true });
      this.socket.addEventListener("error", () => reject(new Error("connect")), { once: true });
    });
    this.socket.addEventListener("message", (e) => this.received(String(e.data)));
    this.socket.addEventListener("close", (e) => {
      this.closed = true;
      // Whoever still waits gets no reply: an empty one ends their wait.
      for (const w of this.waiting.splice(0)) w.resolve("");
      this.onClose(e.reason || String(e.code));
    });
  }

  ready(): Promise<void> {
    return this.opened;
  }

  // Sends Line and resolves with its reply ("" when the connection went).
  ask(line: string): Promise<string> {
    return new Promise((resolve) => {
      if (this.closed) {
        resolve("");
        return;
      }
      this.waiting.push({ line, resolve });
      this.socket.send(line);
    });
  }

  close(): void {
    this.socket.close(1000);
  }

  private received(line: string): void {
    const code = replyCode(line);
    if (isPushed(code) || isUnsolicited(line)) {
      this.onPush(code, line.length > 3 ? line.slice(3) : "");
      return;
    }
    const w = this.waiting.shift();
    if (w) w.resolve(line);
  }
}

// The two digits of a reply; -1 for a line without them ("ERROR-1.0").
export function replyCode(line: string): number {
  if (line.length < 2 || !/^\d\d$/.test(line.slice(0, 2))) return -1;
  if (line.length > 2 && line[2] !== " ") return -1;
  return Number(line.slice(0, 2));
}

// Lines that answer no request though their code is a reply's: the
// connection closes right after them.
export function isUnsolicited(line: string): boolean {
  return line === "51 BANNED" || line === "61 KICKED" || line.startsWith("61 KICKED ");
}

export function isPushed(code: number): boolean {
  return (code >= 30 && code <= 49) || code === 29;
}

// A reply's text after its code.
export function replyText(line: string): string {
  return line.length > 3 ? line.slice(3) : "";
}

// The entries of a list reply ("04 Anna Bea" -> ["Anna", "Bea"]).
export function listOf(text: string): string[] {
  return text.split(" ").filter((e) => e.length > 0);
}

export interface Position {
  x: number;
  y: number;
}

// "x,y" entries of 05 and 30 lines; a broken entry is 0,0.
export function positionsOf(entries: string[]): Position[] {
  return entries.map((e) => {
    const [x, y] = e.split(",").map(Number);
    return { x: Number.isFinite(x) ? x : 0, y: Number.isFinite(y) ? y : 0 };
  });
}

export interface TableEntry {
  name: string;
  // A fleet's other server that holds the table ("host:port"); empty: this one.
  server: string;
  players: number;
  spectators: number;
  hole: string;
  open: boolean;
}

// One entry of the TABLES reply: name,players,spectators,hole/holes,open|private;
// in a fleet another server's table is name@host:port.
export function tableOf(entry: string): TableEntry | null {
  const f = entry.split(",");
  if (f.length !== 5) return null;
  const at = f[0].indexOf("@");
  return {
    name: at < 0 ? f[0] : f[0].slice(0, at),
    server: at < 0 ? "" : f[0].slice(at + 1),
    players: Number(f[1]) || 0,
    spectators: Number(f[2]) || 0,
    hole: f[3],
    open: f[4] !== "private",
  };
}

export interface CourseInfo {
  digest: string;
  bytes: number;
  packed: number;
  chunk: number;
  width: number;
  height: number;
  file: string;
}

export function courseOf(text: string): CourseInfo | null {
  const f = listOf(text);
  if (f.length < 7 || !/^[0-9a-f]{64}$/.test(f[0])) return null;
  const n = f.slice(1, 6).map(Number);
  if (n.some((v) => !Number.isInteger(v) || v < 0) || n[3] <= 0) return null;
  return { digest: f[0], bytes: n[0], packed: n[1], chunk: n[2], width: n[3], height: n[4], file: f.slice(6).join(" ") };
}

export interface Card {
  hole: number;
  holes: number;
  pars: number[];
  rows: { name: string; strokes: (number | null)[] }[];
}

// 10 <hole> <holes> <par>{,<par>} { <name> <strokes>{,<strokes>} }
export function cardOf(text: string): Card | null {
  const f = listOf(text);
  if (f.length < 3) return null;
  const card: Card = { hole: Number(f[0]), holes: Number(f[1]), pars: f[2].split(",").map(Number), rows: [] };
  for (let i = 3; i + 1 < f.length; i += 2)
    card.rows.push({ name: f[i], strokes: f[i + 1].split(",").map((s) => (s === "-" ? null : Number(s))) });
  return card;
}
