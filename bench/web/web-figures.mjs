// Figures for the web client, in one run:
// 1. page load to playable (the player may shoot) on loopback and through
//    tools/Verzoegerung, cold (empty browser storage) and after a reload
//    (hole from IndexedDB, rejoin with the stored token);
// 2. frames a second and CPU of headless chromium watching 100 rolling
//    balls on the real server, beside bench_fenster (the desktop window with
//    100 rolling balls under Xvfb) in the same run;
// 3. bytes down a second to a spectator page with 100 rolling balls: pushed
//    positions (?positions, as from an older server) and pushed shots side by
//    side, at one table in the same run.
//
//   node bench/web/web-figures.mjs [BUILD]      (BUILD: build directory, default build)
//
// Environment: DELAYS="0 50 100" (ms each way), RUNS=5, SECONDS=10,
// PARTS="load frames bytes" (which of the three).
import { spawn } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { resolve, join, dirname } from "node:path";
import { fileURLToPath } from "node:url";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const build = resolve(process.argv[2] ?? join(root, "build"));
process.env.PUTT_SERVER = join(build, "server/Puttzentrale-headless");
process.env.PUTT_WEB_ROOT = join(build, "web/page");
process.env.PUTT_COURSE = join(root, "courses/test.bmp");
process.env.PUTT_PLAYWRIGHT = join(build, "web/npm/node_modules/playwright-core/index.mjs");
const { launch, lineClient, startServer, until } = await import(join(root, "tests/web/support.mjs"));

const delays = (process.env.DELAYS ?? "0 50 100").split(" ").map(Number);
const runs = Number(process.env.RUNS ?? 5);
const seconds = Number(process.env.SECONDS ?? 10);
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const parts = (process.env.PARTS ?? "load frames bytes").split(" ");

// 100 players on the real server whose balls roll all the time.
async function rollingTable() {
  const server = await startServer(["--max-connections", "500", "--idle-timeout", "0", "--max-strokes", "0", "--shot-clock", "0", "--log", "events"]);
  const players = [];
  for (let i = 0; i < 100; ++i) {
    const c = lineClient(server.port);
    await c.ask("HELLO 1.0");
    await c.ask(`JOIN P${i}`);
    players.push(c);
  }
  await players[0].ask("START");
  // Every player shoots hard in a new direction whenever its ball is still.
  const t = { server, players, stop: false, shots: 0, replies: new Map(), restarts: 0 };
  const shooter = async (c, i) => {
    let a = i;
    while (!t.stop) {
      a += 2.4;
      const r = await c.ask(`SHOT ${Math.round(200 * Math.cos(a))} ${Math.round(200 * Math.sin(a))}`);
      t.replies.set(r, (t.replies.get(r) ?? 0) + 1);
      if (r === "00 OK") ++t.shots;
      else if (r === "") break;
      await sleep(100);
    }
  };
  const shooting = players.map(shooter);
  // A round that is over (every ball holed) starts again.
  const restarter = (async () => {
    while (!t.stop) {
      if ((await players[0].ask("ISSTARTED")) === "55 NO") {
        ++t.restarts;
        await players[0].ask("START");
      }
      await sleep(200);
    }
  })();
  t.end = async () => {
    t.stop = true;
    for (const c of players) c.close();
    await Promise.race([Promise.all([...shooting, restarter]), sleep(2000)]);
    server.stop();
  };
  await sleep(1500);
  return t;
}

// Every message the page's WebSocket receives, counted by its code, and the
// bytes of each with its frame head (2 bytes, 4 from 126 bytes of payload).
function countMessages() {
  window.received = {};
  window.receivedBytes = 0;
  const Original = window.WebSocket;
  window.WebSocket = class extends Original {
    constructor(...a) {
      super(...a);
      this.addEventListener("message", (e) => {
        const text = String(e.data);
        const k = text.slice(0, 2);
        window.received[k] = (window.received[k] ?? 0) + 1;
        const n = new TextEncoder().encode(text).length;
        window.receivedBytes += n + (n < 126 ? 2 : n < 65536 ? 4 : 10);
      });
    }
  };
}

async function spectator(context, url) {
  const page = await context.newPage();
  await page.addInitScript(countMessages);
  await page.goto(url);
  await page.waitForSelector("#watch:not([disabled])");
  await page.fill("#nick", "Zuschauer" + Math.floor(Math.random() * 1e6));
  await page.click("#watch");
  await page.waitForFunction(() => window.putt.hole !== null);
  return page;
}

function proxy(to, delay) {
  return new Promise((resolveProxy, reject) => {
    const port = 20000 + Math.floor(Math.random() * 20000);
    const p = spawn(join(build, "tools/Verzoegerung/Verzoegerung"), ["--listen", String(port), "--to", String(to), "--delay", String(delay)]);
    p.on("error", reject);
    process.on("exit", () => p.kill());
    setTimeout(() => resolveProxy({ port, stop: () => p.kill() }), 300);
  });
}

// CPU seconds of this process's chromium children and all their descendants,
// in all and by chromium's process type (browser, renderer, gpu-process, ...).
function chromiumCpu() {
  const tick = 100; // USER_HZ
  let total = 0;
  const byType = {};
  const kids = new Map();
  for (const d of readdirSync("/proc")) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, "utf8");
      const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const comm = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      kids.set(Number(d), { ppid: Number(f[1]), comm, cpu: (Number(f[11]) + Number(f[12])) / tick });
    } catch {}
  }
  const walk = (p) => {
    const cpu = kids.get(p)?.cpu ?? 0;
    total += cpu;
    let type = "browser";
    try {
      type = /--type=([a-z-]+)/.exec(readFileSync(`/proc/${p}/cmdline`, "utf8"))?.[1] ?? "browser";
    } catch {}
    byType[type] = (byType[type] ?? 0) + cpu;
    for (const [c, v] of kids) if (v.ppid === p) walk(c);
  };
  for (const [c, v] of kids) if (v.ppid === process.pid && /chrom/.test(v.comm)) walk(c);
  return { total, byType };
}

const browser = await launch();

if (parts.includes("load")) {
  console.log("## page load to playable (ms, median of " + runs + ")");
  console.log("| delay each way | loaded | connected | playable, cold | playable after reload (cached hole, token) |");
  console.log("|---|---|---|---|---|");
}
for (const delay of parts.includes("load") ? delays : []) {
  const server = await startServer(["--max-connections", "500"]);
  const desk = lineClient(server.port);
  await desk.ask("HELLO 1.0");
  await desk.ask("JOIN Desk");
  await desk.ask("START");
  const via = delay > 0 ? await proxy(server.webPort, delay) : null;
  const url = `http://127.0.0.1:${via ? via.port : server.webPort}/`;
  const loaded = [], connected = [], cold = [], warm = [];
  for (let r = 0; r < runs; ++r) {
    const context = await browser.newContext({ locale: "de-DE", viewport: { width: 1000, height: 640 } });
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForSelector("#play:not([disabled])");
    await page.fill("#nick", `W${delay}x${r}`);
    await page.click("#play");
    await page.waitForFunction(() => window.putt.playableAt !== null, null, { timeout: 60000 });
    const t = await page.evaluate(() => ({
      loaded: performance.getEntriesByType("navigation")[0].loadEventEnd,
      connected: window.putt.connectedAt,
      playable: window.putt.playableAt,
    }));
    loaded.push(t.loaded);
    connected.push(t.connected);
    cold.push(t.playable);
    await page.reload();
    await page.waitForFunction(() => window.putt.playableAt !== null, null, { timeout: 60000 });
    warm.push(await page.evaluate(() => window.putt.playableAt));
    await context.close();
  }
  console.log(`| ${delay} ms | ${median(loaded).toFixed(0)} | ${median(connected).toFixed(0)} | ${median(cold).toFixed(0)} | ${median(warm).toFixed(0)} |`);
  via?.stop();
  desk.close();
  server.stop();
}

if (parts.includes("frames")) {
  console.log(`\n## 100 rolling balls, ${seconds} s`);
  const t = await rollingTable();
  const { server, players, replies } = t;
  const context = await browser.newContext({ locale: "de-DE", viewport: { width: 1000, height: 640 } });
  const page = await spectator(context, server.url);
  await sleep(1000);
  const f0 = await page.evaluate(() => window.putt.frames());
  const p0 = await page.evaluate(() => window.received["30"] ?? 0);
  const c0 = chromiumCpu();
  const w0 = Date.now();
  // The desktop window with 100 rolling balls, at the same time.
  let desktop = "bench_fenster not run";
  // Not execFileSync: this process keeps reading the server and its players meanwhile.
  desktop = await new Promise((done) => {
    const p = spawn("xvfb-run", ["-a", "-s", "-screen 0 1280x1024x24", join(build, "bench/draw/bench_fenster"), String(seconds)], {
      env: { ...process.env, QT_QPA_PLATFORM: "xcb" },
    });
    let out = "";
    p.stdout.on("data", (d) => (out += d));
    p.on("error", (e) => done("bench_fenster failed: " + e.message));
    p.on("exit", (code) => done(code === 0 ? out.trim() : `bench_fenster ended with ${code}`));
  });
  const wall = (Date.now() - w0) / 1000;
  const f1 = await page.evaluate(() => window.putt.frames());
  const p1 = await page.evaluate(() => window.received["30"] ?? 0);
  const c1 = chromiumCpu();
  const rolling = await page.evaluate(() => window.putt.view.balls.filter((b) => b.state === "R").length);
  console.log(`page (headless chromium, spectator of the real server, 1000x640): ${((f1 - f0) / wall).toFixed(1)} frames/s, ` +
    `${((p1 - p0) / wall).toFixed(1)} position lines/s, chromium CPU ${((100 * (c1.total - c0.total)) / wall).toFixed(1)} % of a core (${Object.keys(c1.byType)
      .map((k) => `${k} ${((100 * (c1.byType[k] - (c0.byType[k] ?? 0))) / wall).toFixed(1)}`)
      .join(", ")}), ` +
    `${rolling} of ${players.length} balls rolling at the end, ${t.shots} shots`);
  console.log(`desktop (bench_fenster, Xvfb, same run): ${desktop}`);
  console.log(`replies to the players' shots: ${JSON.stringify(Object.fromEntries(replies))}, rounds started again: ${t.restarts}`);
  await context.close();
  await t.end();
}

if (parts.includes("bytes")) {
  console.log(`\n## bytes down to a spectator page, 100 rolling balls, ${seconds} s`);
  const t = await rollingTable();
  const context = await browser.newContext({ locale: "de-DE", viewport: { width: 1000, height: 640 } });
  const pages = { positions: await spectator(context, t.server.url + "?positions"), shots: await spectator(context, t.server.url) };
  await sleep(1000);
  const read = (page) => page.evaluate(() => ({ bytes: window.receivedBytes, lines: Object.values(window.received).reduce((a, b) => a + b, 0) }));
  const before = { positions: await read(pages.positions), shots: await read(pages.shots) };
  const s0 = t.shots;
  const w0 = Date.now();
  await sleep(seconds * 1000);
  const wall = (Date.now() - w0) / 1000;
  const shotsPerSecond = (t.shots - s0) / wall;
  const figures = {};
  for (const k of ["positions", "shots"]) {
    const now = await read(pages[k]);
    figures[k] = { bytes: (now.bytes - before[k].bytes) / wall, lines: (now.lines - before[k].lines) / wall };
  }
  const rolled = await pages.shots.evaluate(() => ({ on: window.putt.rolling.on, rests: window.putt.rolling.rests(), differences: window.putt.rolling.differences() }));
  for (const k of ["positions", "shots"])
    console.log(`${k}: ${figures[k].bytes.toFixed(0)} B/s (WebSocket payload and frame heads), ${figures[k].lines.toFixed(1)} lines/s`);
  console.log(`shots/positions = ${(figures.shots.bytes / figures.positions.bytes).toFixed(3)}; ${shotsPerSecond.toFixed(1)} shots/s at the table; ` +
    `page rolling: ${rolled.on}, ${rolled.rests} rests taken, ${rolled.differences} differed`);
  await context.close();
  await t.end();
}
await browser.close();
process.exit(0);
