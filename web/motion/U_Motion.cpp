// The game's motion step for the page, built by emscripten into motion.wasm:
// the same game library the server and the desktop client link, behind a few
// C functions. The page writes a course's pixels into the buffer putt_pixels
// hands out, loads it, places balls, gives them shots as the server does
// (SHOT x y: velocity (x, y) / ShotScale) and steps them; each ball's state
// lies in putt_state's array for the page to read.
//
// Against a server that pushes shots (41-45 lines) the page hands each ball
// line to putt_take; the reader's copy (TBallLauf, as the desktop client's)
// steps the rolling balls and takes the server's place at every rest.
// putt_entry tells the ball-state entry the line implies (U_Ballzeile.h).
#include "U_Ball.h"
#include "U_Balllauf.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// As the server's rule (protocol/U_Regeln.h), which the page has no copy of.
constexpr double ShotScale = 10.0;
// Doubles per ball in the state array: x, y, vx, vy, speed, may shoot, holed.
constexpr int Fields = 7;

TBitmap Pixels;
TKollisionskarte Course;
std::vector<TBall> Balls;
std::vector<double> State;
TBallLauf Lauf;
TBallLine Taken; // the last line putt_take read
// A ball line as the page writes it; longer lines are no ball lines.
char LineBuffer[512];
// One slot as putt_slot leaves it: x, y, seated, rolling, next x, next y.
double SlotState[6];

void Publish() {
    State.resize(Balls.size() * Fields);
    for (std::size_t i = 0; i < Balls.size(); ++i) {
        const TBall& b = Balls[i];
        double* s = &State[i * Fields];
        s[0] = b.Pos.X;
        s[1] = b.Pos.Y;
        s[2] = b.VX;
        s[3] = b.VY;
        s[4] = b.Speed;
        s[5] = b.CanShoot ? 1.0 : 0.0;
        s[6] = b.Holed ? 1.0 : 0.0;
    }
}

} // namespace

extern "C" {

// Room for Width x Height pixels, 0xFFRRGGBB, rows top to bottom; null for a bad size.
std::uint32_t* putt_pixels(int Width, int Height) {
    if (Width <= 0 || Height <= 0 || Width > 16384 || Height > 16384)
        return nullptr;
    Pixels = TBitmap(Width, Height, 0u);
    return Pixels.Row(0);
}

// The pixels written become the course; every ball goes to its start.
int putt_load() {
    Course = TKollisionskarte(std::move(Pixels));
    Pixels = TBitmap();
    Lauf.SetCourse(Course);
    for (TBall& b : Balls)
        b = TBall{.Pos = Course.GetStartPos()};
    Publish();
    return Course.HasHole() ? 1 : 0;
}

// Count balls, all at the start, at rest; returns the state array.
double* putt_balls(int Count) {
    Balls.assign(Count > 0 ? std::size_t(Count) : 0u, TBall{.Pos = Course.GetStartPos()});
    Publish();
    return State.data();
}

double* putt_state() {
    return State.data();
}

// Ball K at rest at (X, Y), as a pushed position leaves it.
void putt_place(int K, double X, double Y) {
    if (K < 0 || std::size_t(K) >= Balls.size())
        return;
    Balls[std::size_t(K)] = TBall{.Pos = {X, Y}};
    Publish();
}

// SHOT X Y for ball K as the server takes it; 1 when the ball rolls.
int putt_shot(int K, double X, double Y) {
    if (K < 0 || std::size_t(K) >= Balls.size())
        return 0;
    TBall& b = Balls[std::size_t(K)];
    if (!b.CanShoot || b.Finished())
        return 0;
    const double vx = X / ShotScale;
    const double vy = Y / ShotScale;
    const double speed = std::sqrt(vx * vx + vy * vy);
    if (!RollsAtSpeed(speed))
        return 0;
    b.CanShoot = false;
    b.VX = vx;
    b.VY = vy;
    b.Speed = speed;
    Publish();
    return 1;
}

// One motion step of every ball, as the server moves them; how many moved.
int putt_step() {
    int moved = 0;
    for (TBall& b : Balls)
        if (StepBall(b, Course)) {
            ++moved;
            DropIntoHole(b, Course);
        }
    Publish();
    return moved;
}

// Room for one ball line of up to 511 bytes.
char* putt_line_buffer() {
    return LineBuffer;
}

// The line of Length bytes in the buffer; its step, or -1 when it is no ball line.
double putt_take(int Length) {
    if (Length < 0 || std::size_t(Length) >= sizeof LineBuffer)
        return -1.0;
    const auto line = ReadBallLine(std::string_view(LineBuffer, std::size_t(Length)));
    if (!line)
        return -1.0;
    Lauf.Take(*line);
    Taken = *line;
    return double(line->Step);
}

// The entry of list 34 the line last taken tells for its slot (Playing: the
// round is PLAYING), as a character code; 0 when it tells none.
int putt_entry(int Playing) {
    const auto entry = BallEntry(Taken, Playing != 0);
    return entry ? int(*entry) : 0;
}

// Waiting lines up to Step taken, rolling balls stepped to it.
void putt_advance(double Step) {
    if (Step >= 0.0 && Step < 9e15)
        Lauf.AdvanceTo(std::int64_t(Step));
}

// After 39 REFRESH: every slot free until the table comes whole again.
void putt_clear() {
    Lauf.Clear();
}

double* putt_slot(int Slot) {
    const TBall& b = Lauf.Ball(Slot);
    const TBallPos next = Lauf.Next(Slot);
    SlotState[0] = b.Pos.X;
    SlotState[1] = b.Pos.Y;
    SlotState[2] = Lauf.Seated(Slot) ? 1.0 : 0.0;
    SlotState[3] = b.Rolling() ? 1.0 : 0.0;
    SlotState[4] = next.X;
    SlotState[5] = next.Y;
    return SlotState;
}

// Rest lines taken, and those whose place the own steps had not reached to the bit.
double putt_rests() {
    return double(Lauf.Rests());
}

double putt_differences() {
    return double(Lauf.Differences());
}
}
