// Refused requests in the log: one line a second for each reason at most.
//
// A refusal costs the peer a few bytes and used to cost the log two full
// lines; a cheap flood ("XYZ" in a loop) then filled the disk or made the
// journal drop the real events. Here each reason (the command and the
// reply, never the peer's text) is a Grenzen::TTally: its first refusal is
// logged at once, later ones are counted and summarised a second later with
// the address most came from.
#pragma once

#include "U_Grenzen.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TAbweisungen {
public:
    // Reasons told apart; refusals of any further reason share one line.
    static constexpr std::size_t MaxReasons = 64;

    // Whether Reply refuses its request: an error code (50 and up) or no
    // code at all (HELLO's "ERROR-<version>").
    static bool Refusal(std::string_view Reply);
    // The reason of a refusal: "CHAT → 62 CHAT TOO FAST", "unbekannter
    // Befehl → 98 UNKNOWN-COMMAND"; Command is empty for an unknown one.
    // The peer's own text never enters it: reasons stay few and hold no secret.
    static std::string Reason(std::string_view Command, bool EmptyLine, std::string_view Reply);

    // One more refusal for Reason from Address; the line to log now, if one is due.
    std::optional<std::string> Add(std::string_view Reason, std::string_view Address, std::int64_t Now);
    // Every summary due at Now, to Out.
    void Due(std::int64_t Now, const std::function<void(const std::string& Line)>& Out);

private:
    struct TReason {
        std::string What;
        Grenzen::TTally Tally;
    };
    TReason& Find(std::string_view Reason);

    std::vector<TReason> FReasons; // few: a linear search
};
