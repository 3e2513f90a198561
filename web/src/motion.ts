// The game's own motion step, compiled from the game library to
// WebAssembly (motion.wasm, web/motion/U_Motion.cpp): the same bits as the
// server's steps. The page hands it a hole's pixels as the browser decoded
// them, places balls, gives shots and steps.

export const Fields = 7; // x, y, vx, vy, speed, may shoot, holed

interface Exports {
  memory: WebAssembly.Memory;
  _initialize: () => void;
  putt_pixels: (w: number, h: number) => number;
  putt_load: () => number;
  putt_balls: (n: number) => number;
  putt_state: () => number;
  putt_place: (k: number, x: number, y: number) => void;
  putt_shot: (k: number, x: number, y: number) => number;
  putt_step: () => number;
  putt_line_buffer: () => number;
  putt_take: (length: number) => number;
  putt_entry: (playing: number) => number;
  putt_advance: (step: number) => void;
  putt_clear: () => void;
  putt_slot: (slot: number) => number;
  putt_rests: () => number;
  putt_differences: () => number;
}

// One slot of the reader's copy kept from pushed ball lines.
export interface SlotBall {
  x: number;
  y: number;
  seated: boolean;
  rolling: boolean;
}

export class Motion {
  private x: Exports;
  private count = 0;

  private constructor(x: Exports) {
    this.x = x;
    this.x._initialize();
  }

  static async load(url = "motion.wasm"): Promise<Motion> {
    const imports = {
      env: { emscripten_notify_memory_growth: () => {} },
      wasi_snapshot_preview1: { proc_exit: (code: number) => { throw new Error(`motion: exit ${code}`); } },
    };
    const response = await fetch(url);
    const { instance } = await WebAssembly.instantiate(await response.arrayBuffer(), imports);
    return new Motion(instance.exports as unknown as Exports);
  }

  // The course from RGBA pixels (ImageData's layout); true when it has a hole.
  setCourse(pixels: ImageData): boolean {
    const at = this.x.putt_pixels(pixels.width, pixels.height);
    if (at === 0) throw new Error("motion: course size");
    const out = new Uint32Array(this.x.memory.buffer, at, pixels.width * pixels.height);
    const d = pixels.data;
    for (let i = 0, p = 0; p < out.length; i += 4, ++p) out[p] = (0xff000000 | (d[i] << 16) | (d[i + 1] << 8) | d[i + 2]) >>> 0;
    const hole = this.x.putt_load() === 1;
    this.balls(this.count);
    return hole;
  }

  balls(n: number): void {
    this.count = n;
    this.x.putt_balls(n);
  }

  place(k: number, x: number, y: number): void {
    this.x.putt_place(k, x, y);
  }

  shot(k: number, x: number, y: number): boolean {
    return this.x.putt_shot(k, x, y) === 1;
  }

  // One step of every ball; how many moved.
  step(): number {
    return this.x.putt_step();
  }

  // Ball K's state: a view into the module's memory, valid until the next call.
  state(k: number): Float64Array {
    return new Float64Array(this.x.memory.buffer, this.x.putt_state() + k * Fields * 8, Fields);
  }

  // A pushed ball line (41-45, code included); its step, or -1 when unreadable.
  take(line: string): number {
    if (line.length >= 512) return -1;
    const at = this.x.putt_line_buffer();
    const bytes = new Uint8Array(this.x.memory.buffer, at, 512);
    // Ball lines are ASCII.
    for (let i = 0; i < line.length; ++i) bytes[i] = line.charCodeAt(i) & 0x7f;
    return this.x.putt_take(line.length);
  }

  // The ball-state entry (34) the line last taken tells for its slot; "" for none.
  entry(playing: boolean): string {
    const c = this.x.putt_entry(playing ? 1 : 0);
    return c === 0 ? "" : String.fromCharCode(c);
  }

  advance(step: number): void {
    this.x.putt_advance(step);
  }

  clear(): void {
    this.x.putt_clear();
  }

  slot(slot: number): SlotBall {
    const s = new Float64Array(this.x.memory.buffer, this.x.putt_slot(slot), 6);
    return { x: s[0], y: s[1], seated: s[2] === 1, rolling: s[3] === 1 };
  }

  rests(): number {
    return this.x.putt_rests();
  }

  differences(): number {
    return this.x.putt_differences();
  }
}

// The server's step on the page's clock (as the desktop client's): the
// earliest arrival for its step sets the base, later ones move it slowly.
export class StepClock {
  static readonly StepMs = 50;
  static readonly Drift = 0.02;
  private set = false;
  private base = 0;
  private baseAt = 0;

  arrived(step: number, at: number): void {
    const candidate = at - step * StepClock.StepMs;
    if (!this.set || candidate < this.base) this.base = candidate;
    else this.base = Math.min(candidate, this.base + (at - this.baseAt) * StepClock.Drift);
    this.set = true;
    this.baseAt = at;
  }

  // The newest step the server can have made by Now; -1 before any line.
  stepAt(now: number): number {
    if (!this.set) return -1;
    const steps = Math.floor((now - this.base) / StepClock.StepMs);
    return steps > -1 ? steps : -1;
  }
}
