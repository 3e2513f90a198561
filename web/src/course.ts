// A hole's file as the desktop client fetches it: GETCOURSE names it by its
// SHA-256 digest, GETCHUNK brings its zlib stream in base64 chunks (many
// asked at once, "58 BUSY" asked again), the browser unpacks it. Files are
// kept in IndexedDB by digest, so a hole seen once is never fetched again.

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

async function download(wire: Wire, info: CourseInfo, progress: (part: number) => void): Promise<ArrayBuffer> {
  const count = Math.ceil(info.packed / info.chunk);
  const chunks: Uint8Array[] = new Array(count);
  let next = 0;
  let done = 0;
  const fetchOne = async (): Promise<void> => {
    while (next < count) {
      const n = next++;
      for (;;) {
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
  const packed = new Blob(chunks as BlobPart[]);
  const stream = packed.stream().pipeThrough(new DecompressionStream("deflate"));
  return new Response(stream).arrayBuffer();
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
    file = await download(wire, info, progress);
    if (file.byteLength !== info.bytes || !(await matches(file, info.digest))) throw new Error("digest");
    await keep(info.digest, file);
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
