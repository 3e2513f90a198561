// Bundles the page into one folder the server serves:
//   node build.mjs OUT [SOURCE]   (SOURCE: the folder with src/, default this one)
// app.js from src/, index.html and style.css as they are.
import { build } from "esbuild";
import { copyFileSync, mkdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = resolve(process.argv[3] ?? dirname(fileURLToPath(import.meta.url)));
const out = resolve(process.argv[2] ?? join(here, "../build/web/page"));
mkdirSync(out, { recursive: true });
await build({
  entryPoints: [join(here, "src/app.ts")],
  bundle: true,
  format: "esm",
  target: "es2022",
  minify: true,
  sourcemap: false,
  outfile: join(out, "app.js"),
  logLevel: "warning",
});
for (const f of ["index.html", "style.css"]) copyFileSync(join(here, f), join(out, f));
