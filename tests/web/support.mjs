// What the browser tests share: the real headless server in a temp folder
// (ports 0, read back from its log), a desktop client's line connection,
// Debian's chromium driven by playwright-core, and screenshots kept.
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, copyFileSync, mkdirSync, rmSync } from "node:fs";
import { createConnection } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";

const env = process.env;
export const artefacts = env.PUTT_ARTEFACTS ?? join(tmpdir(), "putt-web-artefacts");
mkdirSync(artefacts, { recursive: true });

// Chromium from a setting or PATH; null when there is none (the test skips).
export function chromiumPath() {
  if (env.PUTT_CHROMIUM) return env.PUTT_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim() || null;
    } catch {}
  }
  return null;
}

export async function launch() {
  const { chromium } = await import(env.PUTT_PLAYWRIGHT);
  // Playwright passes --no-sandbox itself; these keep chromium off the network.
  return chromium.launch({
    executablePath: chromiumPath(),
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
}

// Servers still running when this process ends, however it ends, go with it.
const running = new Set();
process.on("exit", () => {
  for (const p of running) p.kill("SIGKILL");
});

// The headless server on loopback; resolves once it listens, with its ports.
export function startServer(extra = []) {
  const dir = mkdtempSync(join(tmpdir(), "putt-web-"));
  copyFileSync(env.PUTT_COURSE, join(dir, "test.bmp"));
  const proc = spawn(env.PUTT_SERVER, ["--port", "0", "--web-port", "0", "--listen", "127.0.0.1",
                                      "--web-root", env.PUTT_WEB_ROOT, ...extra],
                     { cwd: dir, env: { ...env, XDG_DATA_HOME: join(dir, "data") } });
  running.add(proc);
  proc.on("exit", () => running.delete(proc));
  let log = "";
  const server = {
    proc,
    log: () => log,
    stop() {
      proc.kill("SIGTERM");
      rmSync(dir, { recursive: true, force: true });
    },
  };
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("server did not start:\n" + log)), 15000);
    proc.stdout.on("data", (d) => {
      log += d;
      const m = /Hört auf 127\.0\.0\.1:(\d+), 127\.0\.0\.1:(\d+) \(Web\)/.exec(log);
      if (m && !server.port) {
        server.port = Number(m[1]);
        server.webPort = Number(m[2]);
        server.url = `http://127.0.0.1:${server.webPort}/`;
        clearTimeout(timer);
        resolve(server);
      }
    });
    proc.stderr.on("data", (d) => (log += d));
    proc.on("exit", () => reject(new Error("server ended:\n" + log)));
  });
}

// A desktop client's connection: one line out, its reply back; pushed lines kept.
export function lineClient(port) {
  const sock = createConnection({ host: "127.0.0.1", port });
  let buffer = "";
  const waiting = [];
  const pushed = [];
  sock.setEncoding("latin1");
  sock.on("data", (d) => {
    buffer += d;
    let i;
    while ((i = buffer.indexOf("\r\n")) >= 0) {
      const line = buffer.slice(0, i);
      buffer = buffer.slice(i + 2);
      const code = Number(line.slice(0, 2));
      if (code >= 30 && code <= 40) pushed.push(line);
      else waiting.shift()?.(line);
    }
  });
  return {
    pushed,
    ask(line) {
      return new Promise((resolve) => {
        waiting.push(resolve);
        sock.write(line + "\r\n", "latin1");
      });
    },
    close: () => sock.destroy(),
  };
}

export async function shoot(page, name) {
  await page.screenshot({ path: join(artefacts, `${name}.png`) });
}

// Waits until fn() is truthy, at most ms.
export async function until(fn, ms = 15000, what = "condition") {
  const end = Date.now() + ms;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
