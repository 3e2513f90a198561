// The course on a canvas at the device's resolution: the course scaled to fit
// with its aspect kept, balls and the aim line drawn at full resolution over
// it, the power meter beside the own ball. Aiming follows the desktop: the
// shot points from the ball to the pointer, its strength is the distance over
// ShotScale between MinStrength and MaxStrength; on a touch screen the
// player drags back from the ball and lets go.

import type { Position } from "./wire";

export const ShotScale = 10;
export const MinStrength = 1;
export const MaxStrength = 20;
const BallRadius = 5;
const OwnRing = 8;
const TouchReach = 48; // CSS pixels around the own ball where a drag starts
// The server's motion step: a pushed step is reached one step after it came,
// so a ball is drawn between its last two steps, as on the desktop.
const StepMs = 50;

export const Colours: Record<string, string> = {
  clRed: "#ff0000", clBlue: "#0000ff", clYellow: "#ffff00", clLime: "#00ff00", clPurple: "#800080",
  clSilver: "#c0c0c0", clBlack: "#000000", clMaroon: "#800000", clOlive: "#808000", clTeal: "#008080",
};

export interface Ball {
  pos: Position; // the last pushed step
  colour: string;
  state: string; // S R H -
  from?: Position; // where it was drawn when that step came
  at?: number; // when it came (performance.now)
}

// Where a ball is drawn at Now: on its way from `from` to `pos`.
export function drawnAt(b: Ball, now: number): Position {
  if (!b.from || b.at === undefined) return b.pos;
  const t = Math.min(1, Math.max(0, (now - b.at) / StepMs));
  return { x: b.from.x + (b.pos.x - b.from.x) * t, y: b.from.y + (b.pos.y - b.from.y) * t };
}

export interface Aim {
  vector: Position;
  strength: number;
}

// The aim toward (x, y) from Ball, or null on the ball itself.
export function aimAt(ball: Position, x: number, y: number): Aim | null {
  const dx = x - ball.x;
  const dy = y - ball.y;
  const d = Math.hypot(dx, dy);
  if (!(d > 0) || !Number.isFinite(d)) return null;
  const strength = Math.min(MaxStrength, Math.max(MinStrength, d / ShotScale));
  const length = strength * ShotScale;
  return { strength, vector: { x: (dx / d) * length, y: (dy / d) * length } };
}

export class CourseView {
  readonly canvas: HTMLCanvasElement;
  private g: CanvasRenderingContext2D;
  private image: ImageBitmap | null = null;
  private wall = "#808080";
  private scale = 1;
  private offset = { x: 0, y: 0 };
  private size = { w: 1, h: 1 };
  balls: Ball[] = [];
  own = -1;
  mayShoot = false;
  aim: Aim | null = null;
  frames = 0;
  private dirty = true;
  private dragging = false;
  onShot: (aim: Aim) => void = () => {};

  constructor(canvas: HTMLCanvasElement) {
    this.canvas = canvas;
    this.g = canvas.getContext("2d")!;
    new ResizeObserver(() => this.resize()).observe(canvas);
    canvas.addEventListener("pointermove", (e) => this.pointerMove(e));
    canvas.addEventListener("pointerdown", (e) => this.pointerDown(e));
    canvas.addEventListener("pointerup", (e) => this.pointerUp(e));
    canvas.addEventListener("pointercancel", () => {
      this.dragging = false;
      this.aim = null;
      this.changed();
    });
    const frame = () => {
      if (this.dirty) this.draw();
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  }

  setCourse(image: ImageBitmap, wall: string): void {
    this.image = image;
    this.wall = wall;
    this.size = { w: image.width, h: image.height };
    this.resize();
  }

  changed(): void {
    this.dirty = true;
  }

  // Ball I's next pushed step.
  place(i: number, p: Position): void {
    const b = this.balls[i];
    if (!b) return;
    const now = performance.now();
    b.from = drawnAt(b, now);
    b.pos = p;
    b.at = now;
    this.changed();
  }

  // CSS pixels to course pixels.
  toCourse(clientX: number, clientY: number): Position {
    const r = this.canvas.getBoundingClientRect();
    const dpr = this.canvas.width / Math.max(1, r.width);
    return {
      x: ((clientX - r.left) * dpr - this.offset.x) / this.scale,
      y: ((clientY - r.top) * dpr - this.offset.y) / this.scale,
    };
  }

  // Course pixels to CSS pixels relative to the page, for tests and touch.
  toClient(p: Position): Position {
    const r = this.canvas.getBoundingClientRect();
    const dpr = this.canvas.width / Math.max(1, r.width);
    return { x: r.left + (p.x * this.scale + this.offset.x) / dpr, y: r.top + (p.y * this.scale + this.offset.y) / dpr };
  }

  private ownBall(): Position | null {
    return this.own >= 0 && this.own < this.balls.length ? this.balls[this.own].pos : null;
  }

  private pointerMove(e: PointerEvent): void {
    const ball = this.ownBall();
    if (!ball || !this.mayShoot) return;
    const p = this.toCourse(e.clientX, e.clientY);
    if (e.pointerType === "mouse") {
      this.aim = aimAt(ball, p.x, p.y);
    } else if (this.dragging) {
      // Dragged back: the shot goes the other way.
      this.aim = aimAt(ball, 2 * ball.x - p.x, 2 * ball.y - p.y);
    }
    this.changed();
  }

  private pointerDown(e: PointerEvent): void {
    const ball = this.ownBall();
    if (!ball || !this.mayShoot) return;
    if (e.pointerType === "mouse") {
      if (e.button !== 0) return;
      const p = this.toCourse(e.clientX, e.clientY);
      const aim = aimAt(ball, p.x, p.y);
      if (aim) this.onShot(aim);
      return;
    }
    const at = this.toClient(ball);
    if (Math.hypot(e.clientX - at.x, e.clientY - at.y) > TouchReach) return;
    this.dragging = true;
    this.canvas.setPointerCapture(e.pointerId);
    this.aim = null;
    e.preventDefault();
  }

  private pointerUp(e: PointerEvent): void {
    if (!this.dragging || e.pointerType === "mouse") return;
    this.dragging = false;
    const aim = this.aim;
    this.aim = null;
    this.changed();
    // A drag that never left the ball is no shot.
    if (aim && this.mayShoot && aim.strength > MinStrength) this.onShot(aim);
  }

  private resize(): void {
    const dpr = window.devicePixelRatio || 1;
    const r = this.canvas.getBoundingClientRect();
    this.canvas.width = Math.max(1, Math.round(r.width * dpr));
    this.canvas.height = Math.max(1, Math.round(r.height * dpr));
    this.scale = Math.min(this.canvas.width / this.size.w, this.canvas.height / this.size.h);
    this.offset = {
      x: (this.canvas.width - this.size.w * this.scale) / 2,
      y: (this.canvas.height - this.size.h * this.scale) / 2,
    };
    this.changed();
  }

  private draw(): void {
    this.dirty = false;
    ++this.frames;
    const g = this.g;
    const s = this.scale;
    g.fillStyle = this.wall;
    g.fillRect(0, 0, this.canvas.width, this.canvas.height);
    if (!this.image) return;
    g.imageSmoothingEnabled = false;
    g.drawImage(this.image, this.offset.x, this.offset.y, this.size.w * s, this.size.h * s);
    const now = performance.now();
    // Balls still on their way want the next frame too.
    if (this.balls.some((b) => b.at !== undefined && now - b.at < StepMs)) this.dirty = true;
    const at = (p: Position) => ({ x: this.offset.x + p.x * s, y: this.offset.y + p.y * s });
    const dpr = window.devicePixelRatio || 1;
    const ball = this.ownBall();
    if (ball && this.aim && this.mayShoot) {
      const from = at(ball);
      g.strokeStyle = "rgba(255,255,255,0.85)";
      g.lineWidth = 2 * dpr;
      g.beginPath();
      g.moveTo(from.x, from.y);
      g.lineTo(from.x + this.aim.vector.x * s, from.y + this.aim.vector.y * s);
      g.stroke();
      // The power meter: filled from the bottom by strength over the maximum.
      const w = 8 * dpr;
      const h = 44 * dpr;
      const x = Math.min(from.x + 14 * dpr, this.canvas.width - w - 2);
      const y = Math.max(2, from.y - h / 2);
      const fill = (this.aim.strength / MaxStrength) * h;
      g.fillStyle = "rgba(0,0,0,0.5)";
      g.fillRect(x, y, w, h);
      g.fillStyle = this.aim.strength > 15 ? "#e33" : this.aim.strength > 8 ? "#fc3" : "#4d4";
      g.fillRect(x, y + h - fill, w, fill);
      g.strokeStyle = "#fff";
      g.lineWidth = dpr;
      g.strokeRect(x, y, w, h);
    }
    const radius = Math.max(BallRadius * s, 3 * dpr);
    const paint = (b: Ball, own: boolean) => {
      const p = at(drawnAt(b, now));
      const r = b.state === "H" ? radius * 0.6 : radius;
      g.fillStyle = b.colour;
      g.strokeStyle = "#000";
      g.lineWidth = dpr;
      g.beginPath();
      g.arc(p.x, p.y, r, 0, 2 * Math.PI);
      g.fill();
      g.stroke();
      if (own) {
        g.strokeStyle = "#fff";
        g.beginPath();
        g.arc(p.x, p.y, Math.max(OwnRing * s, r + 3 * dpr), 0, 2 * Math.PI);
        g.stroke();
      }
    };
    this.balls.forEach((b, i) => {
      if (i !== this.own) paint(b, false);
    });
    if (ball) paint(this.balls[this.own], true);
  }
}
