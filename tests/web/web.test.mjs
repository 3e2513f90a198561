// The web client in Debian's chromium against the real server: a friend
// joins from a link and plays beside a desktop client, chats with a
// spectator, comes back after a reload, and a phone aims by touch.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { artefacts, chromiumPath, launch, lineClient, shoot, startServer, until } from "./support.mjs";

if (!chromiumPath()) {
  console.log("no chromium on PATH (scripts/setup-check installs it): skipped");
  process.exit(77);
}

let browser;
before(async () => (browser = await launch()));
after(async () => browser?.close());

async function newPage(options = {}) {
  const context = await browser.newContext({ locale: "de-DE", viewport: { width: 1000, height: 640 }, ...options });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.errors = errors;
  return page;
}

async function enter(page, url, nick, watch = false) {
  await page.goto(url);
  await page.fill("#nick", nick);
  await page.click(watch ? "#watch:not([disabled])" : "#play:not([disabled])");
  await page.waitForSelector("#game:not([hidden])");
  await page.waitForFunction(() => window.putt.hole !== null);
}

const names = (page) => page.$$eval("#scores tr", (rows) => rows.map((r) => r.cells[1].textContent + ":" + r.cells[2].textContent));
const ownBall = (page) =>
  page.evaluate(() => {
    const v = window.putt.view;
    return v.own >= 0 ? { ...v.balls[v.own], at: v.toClient(v.balls[v.own].pos) } : null;
  });
const chat = (page) => page.$$eval("#chat-lines li", (l) => l.map((e) => e.textContent));

test("a friend joins from a link, plays a hole beside a desktop client, chats, watches and comes back after a reload", async () => {
  const server = await startServer(["--max-strokes", "2"]);
  try {
    const desk = lineClient(server.port);
    assert.equal(await desk.ask("HELLO 1.0"), "00 OK");
    assert.match(await desk.ask("JOIN Desk"), /^01 /);

    const anna = await newPage();
    await enter(anna, server.url + "#/main", "Anna");
    await until(async () => (await names(anna)).join() === "Desk:0,Anna:0", 15000, "both players listed");
    assert.match(await anna.textContent("#status"), /Warteraum/);
    await shoot(anna, "1-waiting-room");

    // A spectator in a browser of its own, drawing pushed positions as with an older server; both chat.
    const zoe = await newPage();
    await enter(zoe, server.url + "?positions#/main", "Zoe", true);
    await until(async () => /1 Zuschauer/.test(await anna.textContent("#spectators")), 15000, "spectator count");
    await anna.fill("#chat-input", "hallo Zoë");
    await anna.press("#chat-input", "Enter");
    await until(async () => (await chat(zoe)).includes("Anna: hallo Zoë"), 15000, "chat at the spectator");
    await zoe.fill("#chat-input", "viel Glück");
    await zoe.press("#chat-input", "Enter");
    await until(async () => (await chat(anna)).includes("Zoe: viel Glück"), 15000, "spectator's chat");
    assert.equal(await zoe.isHidden("#start"), true, "a spectator cannot start");
    await shoot(zoe, "2-spectator");

    // The round: the browser shoots with the mouse, as on the desktop.
    await anna.click("#start");
    await until(() => anna.evaluate(() => window.putt.playableAt !== null), 15000, "playable");
    const ball = await ownBall(anna);
    await anna.mouse.move(ball.at.x + 60, ball.at.y - 25);
    await anna.waitForTimeout(100);
    await shoot(anna, "3-aiming");
    await anna.mouse.down();
    await anna.mouse.up();
    await until(async () => (await names(anna)).includes("Anna:1"), 15000, "the stroke counted");
    await until(() => /SHOT \d+ -\d+ from 127\.0\.0\.1:/.test(server.log()), 15000, "the shot in the log");
    await until(async () => (await ownBall(anna)).state === "S", 15000, "ball at rest");
    // The list says so on the line's arrival; the page's own steps reach the rest on its step clock.
    await until(() => anna.evaluate(() => window.putt.rolling.rests() >= 1), 15000, "the rest reached by the page's steps");
    const rested = await ownBall(anna);
    assert.ok(rested.pos.x > ball.pos.x + 5, "the ball went toward the pointer");
    // The page asked for shots and rolled the ball itself: the server's rest
    // is where its own steps had put the ball, to the bit.
    const rolled = await anna.evaluate(() => {
      const r = window.putt.rolling;
      return { asked: r.asked, on: r.on, rests: r.rests(), differences: r.differences() };
    });
    assert.deepEqual({ ...rolled, rests: rolled.rests >= 1 }, { asked: true, on: true, rests: true, differences: 0 }, JSON.stringify(rolled));
    const atServer = (await desk.ask("GETPOSITIONS")).slice(3).split(" ")[1].split(",").map(Number);
    // GETPOSITIONS has whole pixels.
    assert.deepEqual(atServer, [Math.trunc(rested.pos.x), Math.trunc(rested.pos.y)], JSON.stringify(rested.pos));
    assert.equal(await zoe.evaluate(() => window.putt.rolling.on), false);
    // The spectator saw it move too.
    const seen = await zoe.evaluate(() => window.putt.view.balls.map((b) => b.pos.x));
    assert.ok(seen.some((x) => Math.abs(x - rested.pos.x) < 0.5));

    // A reload comes back as the same player, with ball and strokes.
    await anna.reload();
    await anna.waitForSelector("#game:not([hidden])");
    await until(async () => (await names(anna)).includes("Anna:1"), 15000, "rejoined with the stroke");
    const back = await until(() => ownBall(anna), 15000, "own ball after reload");
    assert.ok(Math.abs(back.pos.x - rested.pos.x) < 0.5, "the ball where it rested");
    // The server writes its log every 100 ms.
    await until(() => /JOIN Anna \(Token\) from/.test(server.log()), 15000, "rejoined with the stored token");
    await shoot(anna, "4-after-reload");

    // Both finish (the stroke limit lifts them); the scorecard shows the hole.
    await until(async () => (await ownBall(anna))?.state === "S", 15000, "may shoot again");
    const again = await ownBall(anna);
    await anna.mouse.move(again.at.x + 40, again.at.y + 10);
    await anna.mouse.down();
    await anna.mouse.up();
    for (let i = 0; i < 2; ++i) {
      await until(async () => (await desk.ask("CANSHOOT")) === "06 YES", 15000, "desk may shoot");
      assert.equal(await desk.ask("SHOT 30 5"), "00 OK");
    }
    await anna.waitForSelector("#card[open]");
    const card = await anna.$$eval("#card-table tr", (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent).join(" ")));
    assert.equal(card.length, 4, card.join("\n"));
    // Lifted at the limit: the limit and one written.
    assert.equal(card.find((r) => r.startsWith("Anna")), "Anna 3 3");
    assert.equal(card.find((r) => r.startsWith("Desk")), "Desk 3 3");
    await shoot(anna, "5-scorecard");
    assert.deepEqual([...anna.errors, ...zoe.errors], []);
    desk.close();
  } finally {
    server.stop();
  }
});

test("a taken name is said and another one plays; a private table asks for its password", async () => {
  const secret = join(mkdtempSync(join(tmpdir(), "putt-pw-")), "passwort");
  writeFileSync(secret, "geheim\n");
  const server = await startServer(["--password-file", secret]);
  try {
    const desk = lineClient(server.port);
    await desk.ask("HELLO 1.0");
    assert.equal(await desk.ask("PASSWORD geheim"), "00 OK");
    assert.match(await desk.ask("JOIN Desk"), /^01 /);

    const page = await newPage();
    const asked = [];
    page.on("dialog", (d) => {
      asked.push(d.message());
      void d.accept("geheim");
    });
    await page.goto(server.url);
    await page.fill("#nick", "Desk");
    await page.click("#play:not([disabled])");
    await until(async () => /Passwort/.test(asked.join()) && /schon vergeben/.test(await page.textContent("#message")), 15000, "password, then the taken name");
    assert.equal(await page.isVisible("#login"), true);

    await page.fill("#nick", "Dora");
    await page.click("#play");
    await page.waitForSelector("#game:not([hidden])");
    await page.waitForFunction(() => window.putt.hole !== null);
    await until(async () => (await names(page)).join() === "Desk:0,Dora:0", 15000, "both players");
    assert.equal(await page.textContent("#spectators"), "", "the refused name left no spectator behind");
    assert.equal(asked.length, 1, "the password is asked once a connection");
    assert.deepEqual(page.errors, []);
    desk.close();
  } finally {
    server.stop();
  }
});

test("the lobby lists the server's tables and an invite link seats a friend at its table", async () => {
  // Two course sets: the new-table form offers them.
  const server = await startServer(["--course", "test.bmp", "--course", join(process.env.PUTT_COURSES, "platz")]);
  try {
    const desk = lineClient(server.port);
    await desk.ask("HELLO 1.0");
    assert.equal(await desk.ask("NEWTABLE nacht"), "00 OK");
    assert.match(await desk.ask("JOIN Desk"), /^01 /);

    const ana = await newPage();
    await ana.goto(server.url);
    await ana.waitForSelector("#lobby:not([hidden]) li");
    const listed = await ana.$$eval("#tables li", (l) => l.map((e) => e.dataset.table));
    assert.deepEqual(listed, ["main", "nacht"]);
    await ana.click('#tables li[data-table="nacht"]');
    await ana.fill("#nick", "Ana");
    await shoot(ana, "8-lobby");
    await ana.click("#play");
    await until(async () => (await names(ana)).join() === "Desk:0,Ana:0", 15000, "Ana at Desk's table");
    await shoot(ana, "9-lobby-table");

    const ben = await newPage();
    await enter(ben, server.url + "#/nacht", "Ben");
    await until(async () => (await names(ben)).join() === "Desk:0,Ana:0,Ben:0", 15000, "Ben from the link");
    assert.equal(await ben.textContent("#table-name"), "nacht");

    // Refused at one table (the name is taken there), then off to another: a
    // fresh connection takes the friend there, and the address names it.
    const dan = await newPage();
    await dan.goto(server.url + "#/nacht");
    await dan.fill("#nick", "Desk");
    await dan.click("#play:not([disabled])");
    await until(async () => /schon vergeben/.test(await dan.textContent("#message")), 15000, "name taken at nacht");
    await dan.click('#tables li[data-table="main"]');
    await dan.fill("#nick", "Dan");
    await dan.click("#play");
    await dan.waitForSelector("#game:not([hidden])");
    await until(async () => (await names(dan)).join() === "Dan:0", 15000, "Dan alone at main");
    assert.equal(new URL(dan.url()).hash, "#/main");

    // A table of one's own, made from the lobby.
    const eva = await newPage();
    await eva.goto(server.url);
    await eva.waitForSelector("#lobby:not([hidden]) li");
    await eva.fill("#new-table-name", "abend");
    await eva.press("#new-table-name", "Enter");
    await eva.waitForSelector('#tables li.chosen[data-table="abend"]');
    await eva.fill("#nick", "Eva");
    await eva.click("#play");
    await until(async () => (await names(eva)).join() === "Eva:0", 15000, "Eva alone at her table");
    assert.equal(new URL(eva.url()).hash, "#/abend");
    await eva.goto(server.url);
    await eva.waitForSelector('#tables li[data-table="abend"]');
    await eva.fill("#new-table-name", "abend");
    await eva.press("#new-table-name", "Enter");
    await until(async () => /gibt es schon/.test(await eva.textContent("#message")), 15000, "the name is taken");

    // A private table on the second set: its creator sits down unasked, others need the password.
    const asked = [];
    eva.on("dialog", (d) => {
      asked.push(d.message());
      void d.dismiss();
    });
    await eva.waitForSelector("#new-table-set:not([hidden])");
    assert.deepEqual(await eva.$$eval("#new-table-set option", (o) => o.map((e) => e.value)), ["test.bmp", "platz"]);
    await eva.fill("#new-table-name", "falsch");
    await eva.fill("#new-table-password", "\u20ac");
    await eva.press("#new-table-name", "Enter");
    await until(async () => /Latin-1/.test(await eva.textContent("#message")), 15000, "a password the wire cannot carry");
    await eva.fill("#new-table-name", "privat");
    await eva.selectOption("#new-table-set", "platz");
    await eva.fill("#new-table-password", "pw 1");
    await shoot(eva, "11-new-private-table");
    await eva.press("#new-table-name", "Enter");
    await eva.waitForSelector('#tables li.chosen[data-table="privat"]');
    assert.match(await eva.textContent('#tables li[data-table="privat"]'), /🔒/);
    assert.equal(await eva.inputValue("#new-table-password"), "", "the password is not left in the form");
    await eva.fill("#nick", "Eve");
    await eva.click("#play");
    await until(async () => (await names(eva)).join() === "Eve:0", 15000, "Eve at her private table");
    assert.deepEqual(asked, []);
    const fay = lineClient(server.port);
    await fay.ask("HELLO 1.0");
    assert.equal(await fay.ask("TABLE privat"), "00 OK");
    assert.equal(await fay.ask("JOIN Fay"), "51 PASSWORD REQUIRED");
    assert.equal(await fay.ask("PASSWORD pw 1"), "00 OK");
    assert.match(await fay.ask("JOIN Fay"), /^01 \S+ 01-gerade\.bmp$/, "the table plays the chosen set");
    fay.close();

    const cem = await newPage();
    await cem.goto(server.url + "#/nirgends");
    await cem.fill("#nick", "Cem");
    await cem.click("#play:not([disabled])");
    await until(async () => /nirgends gibt es nicht/.test(await cem.textContent("#message")), 15000, "no such table");
    assert.deepEqual([...ana.errors, ...ben.errors, ...cem.errors, ...dan.errors, ...eva.errors], []);
    desk.close();
  } finally {
    server.stop();
  }
});

test("a course set: after each hole the card, then the next hole is fetched and drawn", async () => {
  const server = await startServer(["--course", join(process.env.PUTT_COURSES, "platz"), "--max-strokes", "1"]);
  try {
    const page = await newPage();
    await enter(page, server.url, "Ina");
    const file = () => page.evaluate(() => window.putt.hole.info.file);
    const files = [];
    for (let hole = 1; hole <= 3; ++hole) {
      await page.click("#start");
      await until(async () => (await page.evaluate(() => window.putt.view.mayShoot)) && !files.includes(await file()), 15000, `hole ${hole}`);
      files.push(await file());
      // START puts the ball on the new hole's tee.
      const tee = await page.evaluate(() => {
        window.putt.motion.balls(1);
        const s = window.putt.motion.state(0);
        return { x: s[0], y: s[1] };
      });
      const ball = await until(async () => {
        const b = await ownBall(page);
        return Math.hypot(b.pos.x - tee.x, b.pos.y - tee.y) < 1 ? b : null;
      }, 15000, `the ball on the tee of hole ${hole}`);
      if (hole === 3) break;
      await page.mouse.move(ball.at.x + 30, ball.at.y);
      await page.mouse.down();
      await page.mouse.up();
      // One stroke, then lifted: the round is over and the card shows the hole.
      await page.waitForSelector("#card[open]");
      const head = await page.$$eval("#card-table tr:first-child th", (c) => c.map((e) => e.textContent));
      assert.equal(head.length, 9 + 2, head.join());
      const row = await page.$eval("#card-table tr:nth-child(3)", (r) => [...r.cells].map((c) => c.textContent));
      assert.equal(row[0], "Ina");
      assert.equal(row.slice(1, 1 + hole).every((c) => c === "2"), true, row.join());
      await page.click("#card button");
    }
    assert.equal(new Set(files).size, 3, files.join());
    // The set came streamed after the JOIN (HOLES, SENDHOLES): no chunk asked for one by one.
    await until(async () => (await page.evaluate(() => window.putt.fetched.streamed)) === 9, 15000, "the set streamed");
    assert.equal(await page.evaluate(() => window.putt.fetched.asked), 0);
    await shoot(page, "10-next-hole");
    assert.deepEqual(page.errors, []);
  } finally {
    server.stop();
  }
});

test("a phone-sized page aims by touch: drag back from the ball and let go", async () => {
  const server = await startServer();
  try {
    const phone = await newPage({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    // Pushed positions, as from an older server.
    await enter(phone, server.url + "?positions", "Fon");
    await phone.click("#start");
    await until(() => phone.evaluate(() => window.putt.playableAt !== null), 15000, "playable");
    // The status line may wrap the narrow header anew and move the course: let it settle.
    await phone.waitForTimeout(300);
    const ball = await ownBall(phone);
    // The canvas draws at the device's resolution.
    const size = await phone.evaluate(() => {
      const c = document.getElementById("course");
      return { w: c.width, css: c.getBoundingClientRect().width };
    });
    assert.equal(size.w, Math.round(size.css * 3));

    const cdp = await phone.context().newCDPSession(phone);
    const touch = (type, x, y) =>
      cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x, y, id: 1 }] });
    await touch("touchStart", ball.at.x, ball.at.y);
    // Back and a little down: the shot goes forward and up.
    for (let i = 1; i <= 5; ++i) await touch("touchMove", ball.at.x - 8 * i, ball.at.y + 3 * i);
    await phone.waitForTimeout(100);
    const aim = await phone.evaluate(() => window.putt.view.aim);
    assert.ok(aim && aim.vector.x > 0 && aim.vector.y < 0, JSON.stringify(aim));
    await shoot(phone, "6-phone-aiming");
    await touch("touchEnd");
    await until(async () => (await names(phone)).includes("Fon:1"), 15000, "the touch shot counted");
    await until(async () => (await ownBall(phone)).state === "S", 15000, "ball at rest");
    const rested = await ownBall(phone);
    assert.ok(rested.pos.x > ball.pos.x && rested.pos.y < ball.pos.y, "it went the other way from the drag");
    // The page stepped the shot from the tee in its WebAssembly motion alongside the pushed steps.
    const check = await phone.evaluate(() => ({ ...window.putt.check, on: window.putt.rolling.on }));
    assert.ok(check.steps > 5, JSON.stringify(check));
    assert.deepEqual({ differed: check.differed, on: check.on }, { differed: 0, on: false }, JSON.stringify(check));
    await shoot(phone, "7-phone-after-shot");
    assert.deepEqual(phone.errors, []);
  } finally {
    server.stop();
  }
});

test("the page's WebAssembly motion rolls the shipped holes as the native step does", async () => {
  const dir = process.env.PUTT_COURSES;
  const files = [join(dir, "test.bmp"), ...readdirSync(join(dir, "platz")).filter((f) => f.endsWith(".bmp")).map((f) => join(dir, "platz", f))];
  const native = execFileSync(process.env.PUTT_TRAJECTORIES, files, { env: { ...process.env, QT_QPA_PLATFORM: "offscreen" } })
    .toString().trim().split("\n");
  const server = await startServer();
  try {
    const page = await newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => window.putt.motion !== null);
    const holes = files.map((f) => [basename(f), readFileSync(f).toString("base64")]);
    // The same table as the native side: a 32-bit LCG, SHOT x y in -200..200, rolled to rest.
    const wasm = await page.evaluate(async (holes) => {
      const { motion, decode } = window.putt;
      const hex = (d) => {
        const v = new DataView(new ArrayBuffer(8));
        v.setFloat64(0, d);
        return v.getBigUint64(0).toString(16).padStart(16, "0");
      };
      const out = [];
      for (const [name, b64] of holes) {
        const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
        motion.setCourse(await decode(bytes.buffer));
        motion.balls(1);
        let seed = 12345;
        const next = () => {
          seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
          return (seed % 401) - 200;
        };
        for (let shot = 0; shot < 120; ++shot) {
          const x = next();
          const y = next();
          if (!motion.shot(0, x, y)) {
            out.push(`${name} ${shot} -`);
            continue;
          }
          let steps = 0;
          while (steps < 5000 && motion.step() > 0) ++steps;
          const s = motion.state(0);
          out.push(`${name} ${shot} ${steps} ${hex(s[0])} ${hex(s[1])} ${s[6]}`);
          if (s[6] === 1) motion.balls(1);
        }
      }
      return out;
    }, holes);
    assert.equal(wasm.length, native.length);
    const first = wasm.findIndex((line, i) => line !== native[i]);
    assert.equal(first, -1, first < 0 ? "" : `first difference, shot line ${first}:\n native ${native[first]}\n wasm   ${wasm[first]}`);
    assert.ok(native.filter((l) => l.endsWith(" 1")).length > 0, "some shots hole out");
  } finally {
    server.stop();
  }
});

console.log(`screenshots in ${artefacts}`);
