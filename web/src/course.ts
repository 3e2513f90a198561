// A hole's file as the desktop client fetches it: GETCOURSE names it by its
// SHA-256 digest, GETCHUNK brings its zlib stream in base64 chunks (many
// asked at once, "58 BUSY" asked again), the browser unpacks it. Files are
// kept in IndexedDB by digest, so a hole seen once is never fetched again.
// Where the server knows HOLES, the set's holes missing here are asked for
// in one SENDHOLES and come streamed (29 lines), hole after hole; a hole the
// stream brings is never asked for chunk by chunk.

import { courseOf, replyCode, replyText, type CourseInfo, type Wire } from "./wire";

const Window = 16; // chunk requests in flight
const HoleColour = 0xff00ff;

export interface Hole {
  info: CourseInfo;
  image: ImageBitmap; // as drawn: hole pixels dark
  pixels: ImageData; // as the file has them
  fromCache: boolean;
}

function openStore(): Promise<IDBDatabase | null> {
  return new Promise((resolve) => {
    if (typeof indexedDB === "undefined") return resolve(null);
    const req = indexedDB.open("puttpartie", 1);
    req.onupgradeneeded = () => req.result.createObjectStore("courses");
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => resolve(null);
  });
}

async function cached(digest: string): Promise<ArrayBuffer | null> {
  const db = await openStore();
  if (!db) return null;
  return new Promise((resolve) => {
    const req = db.transaction("courses").objectStore("courses").get(digest);
    req.onsuccess = () => resolve(req.result instanceof ArrayBuffer ? req.result : null);
    req.onerror = () => resolve(null);
  });
}

async function keep(digest: string, file: ArrayBuffer): Promise<void> {
  const db = await openStore();
  if (!db) return;
  await new Promise<void>((resolve) => {
    const tx = db.transaction("courses", "readwrite");
    tx.objectStore("courses").put(file, digest);
    tx.oncomplete = () => resolve();
    tx.onerror = () => resolve();
  });
}

function hex(bytes: ArrayBuffer): string {
  return Array.from(new Uint8Array(bytes), (b) => b.toString(16).padStart(2, "0")).join("");
}

// True unless the digest is known to differ; without WebCrypto (a plain
// http:// page off loopback) the server's word is taken.
async function matches(file: ArrayBuffer, digest: string): Promise<boolean> {
  if (!globalThis.crypto?.subtle) return true;
  return hex(await crypto.subtle.digest("SHA-256", file)) === digest;
}

function unbase64(text: string): Uint8Array {
  const raw = atob(text);
  const out = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; ++i) out[i] = raw.charCodeAt(i);
  return out;
}

// The holes a stream is bringing, by digest, in the order asked.
interface Streamed {
  info: CourseInfo;
  chunks: Uint8Array[];
  whole: boolean; // every chunk in: being checked and kept
  file: Promise<ArrayBuffer>;
  resolve: (file: ArrayBuffer) => void;
  reject: (e: Error) => void;
}
const streamed = new Map<string, Streamed>();
// What the tests read: holes that came streamed, chunks asked for one by one.
export const fetched = { streamed: 0, asked: 0 };

async function checked(info: CourseInfo, packed: Blob): Promise<ArrayBuffer> {
  const stream = packed.stream().pipeThrough(new DecompressionStream("deflate"));
  const file = await new Response(stream).arrayBuffer();
  if (file.byteLength !== info.bytes || !(await matches(file, info.digest))) throw new Error("digest");
  return file;
}

// HOLES's reply: the holes not in the cache are asked for with one
// SENDHOLES, the current one first; done once they are known as coming. An
// older server's 98 asks nothing.
export async function streamSet(wire: Wire, reply: string): Promise<void> {
  if (replyCode(reply) !== 19) return;
  const f = replyText(reply).split(" ");
  const current = Number(f[0]);
  const chunk = Number(f[1]);
  const holes = f.slice(2).map((h) => {
    const [digest, bytes, packed, width, height] = h.split(",");
    return courseOf(`${digest} ${bytes} ${packed} ${chunk} ${width} ${height} ${current}`);
  });
  if (holes.some((h) => !h) || !(current >= 1 && current <= holes.length)) return;
  const ask: CourseInfo[] = [];
  for (let k = 0; k < holes.length; ++k) {
    const info = holes[(current - 1 + k) % holes.length]!;
    if (streamed.has(info.digest) || ask.some((a) => a.digest === info.digest)) continue;
    const file = await cached(info.digest);
    if (file && (await matches(file, info.digest))) continue;
    ask.push(info);
  }
  if (ask.length === 0) return;
  for (const info of ask) {
    let resolve!: (file: ArrayBuffer) => void;
    let reject!: (e: Error) => void;
    const file = new Promise<ArrayBuffer>((res, rej) => ((resolve = res), (reject = rej)));
    file.catch(() => {}); // a hole nobody waits for may fail unseen: it is fetched when played
    streamed.set(info.digest, { info, chunks: [], whole: false, file, resolve, reject });
  }
  // Not waited for: a hole asked for is known as coming from now on.
  void wire.ask(`SENDHOLES ${ask.map((a) => a.digest).join(" ")}`).then((answer) => {
    if (replyCode(answer) !== 0) for (const a of ask) refuse(a.digest, answer || "closed");
  });
}

function refuse(digest: string, why: string): void {
  const s = streamed.get(digest);
  if (!s) return;
  streamed.delete(digest);
  s.reject(new Error(why));
}

// A 29 line's text: "<digest> <n> <base64>". Holes come one after the
// other, so one asked earlier and still open came short.
export function streamChunk(text: string): void {
  const [digest, n, data] = text.split(" ");
  const s = streamed.get(digest);
  if (!s || s.whole) return; // not asked for here (an earlier stream's)
  for (const [d, other] of streamed) {
    if (d === digest) break;
    if (!other.whole) refuse(d, "short");
  }
  const count = Math.ceil(s.info.packed / s.info.chunk);
  let bytes: Uint8Array | null = null;
  try {
    bytes = unbase64(data ?? "");
  } catch {
    bytes = null;
  }
  const size = Math.min(s.info.chunk, s.info.packed - s.chunks.length * s.info.chunk);
  if (Number(n) !== s.chunks.length || !bytes || bytes.length !== size) return refuse(digest, "chunk");
  s.chunks.push(bytes);
  if (s.chunks.length < count) return;
  // Still known as coming until kept: a round that begins meanwhile waits for it.
  s.whole = true;
  checked(s.info, new Blob(s.chunks as BlobPart[])).then(
    async (file) => {
      await keep(digest, file);
      ++fetched.streamed;
      streamed.delete(digest);
      s.resolve(file);
    },
    (e) => {
      streamed.delete(digest);
      s.reject(e);
    },
  );
}

async function download(wire: Wire, info: CourseInfo, progress: (part: number) => void): Promise<ArrayBuffer> {
  const count = Math.ceil(info.packed / info.chunk);
  const chunks: Uint8Array[] = new Array(count);
  let next = 0;
  let done = 0;
  const fetchOne = async (): Promise<void> => {
    while (next < count) {
      const n = next++;
      for (;;) {
        ++fetched.asked;
        const reply = await wire.ask(`GETCHUNK ${info.digest} ${n}`);
        const code = replyCode(reply);
        if (code === 9) {
          const text = replyText(reply);
          const space = text.indexOf(" ");
          if (Number(text.slice(0, space)) !== n) throw new Error("chunk");
          chunks[n] = unbase64(text.slice(space + 1));
          break;
        }
        if (code !== 58) throw new Error(reply || "closed");
        await new Promise((r) => setTimeout(r, 50)); // the server's budget is spent for now
      }
      progress(++done / count);
    }
  };
  await Promise.all(Array.from({ length: Math.min(Window, count) }, fetchOne));
  return checked(info, new Blob(chunks as BlobPart[]));
}

// The current hole, from the cache or the server.
export async function loadHole(
  wire: Wire,
  progress: (part: number) => void = () => {},
  asked?: Promise<string>,
): Promise<Hole> {
  let reply = await (asked ?? wire.ask("GETCOURSE"));
  // Asked ahead of a JOIN that needed a password first: asked again.
  if (asked && replyCode(reply) !== 8) reply = await wire.ask("GETCOURSE");
  const info = replyCode(reply) === 8 ? courseOf(replyText(reply)) : null;
  if (!info) throw new Error(reply || "closed");
  let file = await cached(info.digest);
  const fromCache = file !== null && (await matches(file, info.digest));
  if (!fromCache) {
    const coming = streamed.get(info.digest);
    file = coming ? await coming.file : await download(wire, info, progress);
    if (!coming) await keep(info.digest, file);
  }
  const pixels = await decodeHole(file!);
  const canvas = new OffscreenCanvas(pixels.width, pixels.height);
  const g = canvas.getContext("2d")!;
  // Drawn as the desktop draws it: the hole dark, never magenta.
  const shown = new ImageData(new Uint8ClampedArray(pixels.data), pixels.width, pixels.height);
  for (let i = 0; i < shown.data.length; i += 4) {
    const rgb = (shown.data[i] << 16) | (shown.data[i + 1] << 8) | shown.data[i + 2];
    if (rgb === HoleColour) {
      shown.data[i] = shown.data[i + 1] = shown.data[i + 2] = 24;
    }
  }
  g.putImageData(shown, 0, 0);
  return { info, image: await createImageBitmap(canvas), pixels, fromCache };
}

// A hole file's pixels as the file has them: no colour conversion, so the
// motion sees the very colours the server does.
export async function decodeHole(file: ArrayBuffer): Promise<ImageData> {
  const bitmap = await createImageBitmap(new Blob([file], { type: "image/bmp" }), {
    colorSpaceConversion: "none",
    premultiplyAlpha: "none",
  });
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const g = canvas.getContext("2d", { willReadFrequently: true })!;
  g.drawImage(bitmap, 0, 0);
  return g.getImageData(0, 0, bitmap.width, bitmap.height);
}

// The wall colour (pixel 0,0) as CSS, for the margin around the course.
export function wallColour(hole: Hole): string {
  const d = hole.pixels.data;
  return `rgb(${d[0]},${d[1]},${d[2]})`;
}
