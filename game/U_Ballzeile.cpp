/*
 * Turns ball lines into text and back, puts a line's content on a ball and keeps the stroke and
 * state entries in step with it. A line starts with kind, step and slot; the kind decides which
 * fields follow. AppendBallLine and ReadBallLine mirror each other field by field, so a change to
 * one needs the same change in the other. The reader refuses a second spelling of the same
 * content, such as a leading zero or a speed that could have been left out.
 */
#include "U_Ballzeile.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr int NumberChars = TBallLine::NumberChars;

// A double's 64 bits as 11 base64url characters, most significant first:
// the first carries the top 4 bits, the others 6 each. One spelling for
// every value, so a line that reads is written back the same.
constexpr char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

void AppendBits(std::string& Out, double Value) {
    std::uint64_t bits;
    std::memcpy(&bits, &Value, sizeof bits);
    char buf[NumberChars];
    // Filled from the back: ten characters take 60 bits, and the first gets the 4 that remain. 1.0
    // has the bits 0x3FF0000000000000 and becomes D_wAAAAAAAA.
    for (int i = NumberChars - 1; i >= 0; --i) {
        buf[i] = Digits[bits & 0x3F];
        bits >>= 6;
    }
    Out.push_back(' ');
    Out.append(buf, sizeof buf);
}

// The inverse of Digits, so the ranges must follow its order; -1 marks a character outside it.
int DigitValue(char C) {
    if (C >= 'A' && C <= 'Z')
        return C - 'A';
    if (C >= 'a' && C <= 'z')
        return C - 'a' + 26;
    if (C >= '0' && C <= '9')
        return C - '0' + 52;
    if (C == '-')
        return 62;
    if (C == '_')
        return 63;
    return -1;
}

// Splits off the next space-separated field.
std::string_view Field(std::string_view& Rest) {
    // A space at the very end leaves Rest as empty as no space at all, so a caller that cares has
    // to look at the text's last character.
    const std::size_t space = Rest.find(' ');
    const std::string_view field = Rest.substr(0, space);
    Rest = space == std::string_view::npos ? std::string_view() : Rest.substr(space + 1);
    return field;
}

std::optional<double> ReadBits(std::string_view Text) {
    if (Text.size() != NumberChars)
        return std::nullopt;
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const int digit = DigitValue(Text[i]);
        // The first carries 4 bits: a larger one would not fit in 64.
        if (digit < 0 || (i == 0 && digit > 0xF))
            return std::nullopt;
        bits = bits << 6 | std::uint64_t(digit);
    }
    double value;
    std::memcpy(&value, &bits, sizeof value);
    // Infinities and NaN have a spelling too, but are refused here so that they never reach a
    // ball.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// Plain decimal digits without a sign or a leading zero, so that a line
// that reads is written back the same.
template <class T> std::optional<T> ReadDecimal(std::string_view Text) {
    // The first character is checked because from_chars would take a minus sign for a signed type.
    // A number too large for T shows in ec, and trailing characters as in 12x show in end.
    if (Text.empty() || Text[0] < '0' || Text[0] > '9' || (Text[0] == '0' && Text.size() > 1))
        return std::nullopt;
    T value{};
    const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    if (Text.empty() || ec != std::errc() || end != Text.data() + Text.size())
        return std::nullopt;
    return value;
}

bool SameBits(double A, double B) {
    return std::memcmp(&A, &B, sizeof A) == 0;
}

} // namespace

// A shot line leaves out its speed when this function gives the same bits, so writer and reader
// must compute it alike.
double ShotSpeed(double VX, double VY) {
    // One rounding per operation, as the server's SHOT does it: no fused multiply-add.
    const double xx = VX * VX;
    const double yy = VY * VY;
    const double sum = xx + yy;
    return std::sqrt(sum);
}

void TBallLine::Apply(TBall& Target) const {
    switch (Kind) {
    case TKind::Shot: // from where it rests, which every reader knows
        Target.VX = Ball.VX;
        Target.VY = Ball.VY;
        Target.Speed = Ball.Speed;
        Target.CanShoot = Target.Holed = Target.Lifted = false;
        break;
    // Neither kind relies on where the local steps left the ball: the line's place replaces it.
    case TKind::Rest:
    case TKind::Holed:
        Target.Pos = Ball.Pos;
        Target.VX = Target.VY = Target.Speed = 0.0;
        Target.CanShoot = Kind == TKind::Rest;
        Target.Holed = Kind == TKind::Holed;
        if (Kind == TKind::Rest)
            Target.Lifted = false; // put back in play (START)
        break;
    // The line carries no place, so the ball stays where it is.
    case TKind::Lifted:
        Target.VX = Target.VY = Target.Speed = 0.0;
        Target.CanShoot = false;
        Target.Lifted = true;
        break;
    // Replaces the whole ball, flags and place included; a free slot goes back to the default
    // ball.
    case TKind::State:
        Target = Free ? TBall{} : Ball;
        break;
    }
}

void AppendBallLine(std::string& Out, const TBallLine& Line) {
    char head[48];
    const auto code = static_cast<int>(Line.Kind);
    const auto [end, ec] = std::to_chars(head, head + sizeof head, code);
    (void)ec;
    Out.append(head, end);
    Out.push_back(' ');
    Out.append(std::to_string(Line.Step));
    Out.push_back(' ');
    Out.append(std::to_string(Line.Slot));
    // From here on each return ends the line for the kinds that have no further fields.
    if (Line.Kind == TBallLine::TKind::Lifted)
        return;
    if (Line.Kind == TBallLine::TKind::State && Line.Free) {
        Out.append(" -");
        return;
    }
    if (Line.Kind != TBallLine::TKind::Shot) {
        AppendBits(Out, Line.Ball.Pos.X);
        AppendBits(Out, Line.Ball.Pos.Y);
    }
    if (Line.Kind == TBallLine::TKind::Rest || Line.Kind == TBallLine::TKind::Holed)
        return;
    AppendBits(Out, Line.Ball.VX);
    AppendBits(Out, Line.Ball.VY);
    // Velocity 3, 4 gives speed 5, so a shot with exactly that speed ends after its velocity. A
    // state line carries its speed in any case, which keeps its flags at a fixed place.
    if (Line.Kind != TBallLine::TKind::Shot ||
        !SameBits(Line.Ball.Speed, ShotSpeed(Line.Ball.VX, Line.Ball.VY)))
        AppendBits(Out, Line.Ball.Speed);
    if (Line.Kind != TBallLine::TKind::State)
        return;
    Out.push_back(' ');
    const std::size_t flags = Out.size();
    // The order C, H, L is fixed, and the reader takes no other. A dash stands for no flag, since
    // an empty field would be refused.
    if (Line.Ball.CanShoot)
        Out.push_back('C');
    if (Line.Ball.Holed)
        Out.push_back('H');
    if (Line.Ball.Lifted)
        Out.push_back('L');
    if (Out.size() == flags)
        Out.push_back('-');
}

std::optional<TBallLine> ReadBallLine(std::string_view Text) {
    TBallLine line;
    std::string_view rest = Text;
    // Each Field call cuts its part off rest, so these reads must stay separate statements in this
    // order.
    const auto code = ReadDecimal<int>(Field(rest));
    const auto step = ReadDecimal<std::int64_t>(Field(rest));
    const auto slot = ReadDecimal<int>(Field(rest));
    // Checked before the cast below, so that Kind holds no value outside 41 to 45.
    if (!code || *code < 41 || *code > 45 || !step || *step < 0 || !slot || *slot < TBallLine::MinSlot ||
        *slot > TBallLine::MaxSlot)
        return std::nullopt;
    line.Kind = static_cast<TBallLine::TKind>(*code);
    line.Step = *step;
    line.Slot = *slot;
    // Ends every successful read: leftover fields and a trailing space both refuse the line. The
    // space needs its own test because Field has already swallowed it.
    const auto done = [&]() -> std::optional<TBallLine> {
        if (!rest.empty() || Text.back() == ' ')
            return std::nullopt;
        return line;
    };
    if (line.Kind == TBallLine::TKind::Lifted)
        return done();
    if (line.Kind == TBallLine::TKind::State && rest == "-") {
        line.Free = true;
        rest = {};
        return done();
    }
    if (line.Kind != TBallLine::TKind::Shot) {
        const auto x = ReadBits(Field(rest));
        const auto y = ReadBits(Field(rest));
        if (!x || !y)
            return std::nullopt;
        line.Ball.Pos = {*x, *y};
    }
    if (line.Kind == TBallLine::TKind::Rest || line.Kind == TBallLine::TKind::Holed)
        return done();
    const auto vx = ReadBits(Field(rest));
    const auto vy = ReadBits(Field(rest));
    if (!vx || !vy)
        return std::nullopt;
    std::optional<double> speed;
    // No field left means the speed was omitted. After a trailing space rest is empty too, but
    // that case goes to ReadBits, which refuses the empty field.
    if (line.Kind == TBallLine::TKind::Shot && rest.empty() && Text.back() != ' ') {
        speed = ShotSpeed(*vx, *vy);
        // Finite velocities can still overflow when squared, as 1e200 does.
        if (!std::isfinite(*speed))
            return std::nullopt;
    } else {
        speed = ReadBits(Field(rest));
        // A shot's speed is written only when it is not the one its velocity gives.
        if (!speed || (line.Kind == TBallLine::TKind::Shot && SameBits(*speed, ShotSpeed(*vx, *vy))))
            return std::nullopt;
    }
    line.Ball.VX = *vx;
    line.Ball.VY = *vy;
    line.Ball.Speed = *speed;
    // A default ball may shoot, so this is cleared for a shot and for a state line whose flags are
    // a dash.
    line.Ball.CanShoot = false;
    if (line.Kind == TBallLine::TKind::State) {
        std::string_view flags = Field(rest);
        if (flags.empty())
            return std::nullopt;
        if (flags != "-") {
            // Takes C from the front of the flags if it is there. Called in the writer's order, it
            // leaves something over for HC or CC, and the line is refused.
            const auto take = [&flags](char C) {
                if (flags.empty() || flags.front() != C)
                    return false;
                flags.remove_prefix(1);
                return true;
            };
            line.Ball.CanShoot = take('C');
            line.Ball.Holed = take('H');
            line.Ball.Lifted = take('L');
            if (!flags.empty())
                return std::nullopt;
        }
    }
    return done();
}

char BallEntry(const TBall& Ball, bool Playing) {
    // Asked first, so that a finished ball is reported as such whatever its speed or right to
    // shoot.
    if (Ball.Finished()) // a lifted ball is told from a holed one by its pixel
        return BallEntryHoled;
    if (Ball.Rolling())
        return BallEntryRolls;
    return Playing && Ball.CanShoot ? BallEntryMayShoot : BallEntryWaits;
}

std::optional<char> BallEntry(const TBallLine& Line, bool Playing) {
    switch (Line.Kind) {
    case TBallLine::TKind::Shot:
        return BallEntryRolls;
    case TBallLine::TKind::Rest:
        return Playing ? BallEntryMayShoot : BallEntryWaits;
    case TBallLine::TKind::Holed:
    case TBallLine::TKind::Lifted:
        return BallEntryHoled;
    case TBallLine::TKind::State:
        break;
    }
    // A free slot has no entry of its own; the empty result makes TakeBallEntries leave the old
    // one alone.
    if (Line.Free)
        return std::nullopt;
    return BallEntry(Line.Ball, Playing);
}

// Returns true only when an entry really changed, so a repeated rest reports nothing. A shot is
// different: each call adds a stroke, so a shot line must be passed in once only. Index is checked
// against each list separately, as one may be shorter than the other.
bool TakeBallEntries(const TBallLine& Line, bool Playing, int Index, std::vector<std::string>& Strokes,
                     std::vector<std::string>& States) {
    if (Index < 0)
        return false;
    const std::size_t i = std::size_t(Index);
    bool changed = false;
    if (Line.Kind == TBallLine::TKind::Shot && i < Strokes.size()) {
        int strokes = 0;
        const std::string& e = Strokes[i];
        const auto [end, ec] = std::from_chars(e.data(), e.data() + e.size(), strokes);
        // Not a count the server would send: left for the server's 47 to mend.
        if (ec == std::errc() && end == e.data() + e.size() && strokes >= 0 && strokes < MaxStrokeEntry) {
            Strokes[i] = std::to_string(strokes + 1);
            changed = true;
        }
    }
    const auto state = BallEntry(Line, Playing);
    if (state && i < States.size() && (States[i].size() != 1 || States[i][0] != *state)) {
        States[i].assign(1, *state);
        changed = true;
    }
    return changed;
}
