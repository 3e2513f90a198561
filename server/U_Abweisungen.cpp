/*
 * Logs refusals by reason instead of one by one. Reason builds the text that is both key and log
 * wording; Add files a refusal under it, and Due collects the summaries that the tallies owe
 * later.
 */
#include "U_Abweisungen.h"

#include "U_Log.h"
#include "U_Zahlen.h"

bool TAbweisungen::Refusal(std::string_view Reply) {
    const auto code = Protokoll::ReplyCode(Reply);
    return !code || *code >= 50;
}

std::string TAbweisungen::Reason(std::string_view Command, bool EmptyLine, std::string_view Reply) {
    std::string out = LogText(QT_TRANSLATE_NOOP("Log", "Abgewiesen: "));
    // An empty line is told first, so its equally empty Command is not taken for an unknown one.
    out.append(EmptyLine         ? LogText(QT_TRANSLATE_NOOP("Log", "leere Zeile"))
               : Command.empty() ? LogText(QT_TRANSLATE_NOOP("Log", "unbekannter Befehl"))
                                 : std::string(Command));
    out.append(" → ");
    // Replies are ours; cut anyway, a reason is a key.
    AppendWire(out, Reply.substr(0, 64));
    return out;
}

TAbweisungen::TReason& TAbweisungen::Find(std::string_view Reason) {
    for (TReason& r : FReasons)
        if (r.What == Reason)
            return r;
    if (FReasons.size() < MaxReasons) {
        FReasons.push_back(TReason{std::string(Reason), {}});
        return FReasons.back();
    }
    // The last slot takes every reason beyond: still one line a second.
    if (FReasons.size() == MaxReasons) {
        // Made once, at index 64, after the 64 reasons of their own. Later new reasons match
        // nothing in the loop and end at back(), this slot.
        FReasons.push_back(TReason{LogText(QT_TRANSLATE_NOOP("Log", "Abgewiesen: weitere Gründe")), {}});
    }
    return FReasons.back();
}

std::optional<std::string> TAbweisungen::Add(std::string_view Reason, std::string_view Address,
                                             std::int64_t Now) {
    // Used at once: a later Find may grow the vector and move its entries.
    TReason& r = Find(Reason);
    return r.Tally.Add(Address, Now, r.What);
}

void TAbweisungen::Due(std::int64_t Now, const std::function<void(const std::string& Line)>& Out) {
    for (TReason& r : FReasons)
        if (const auto line = r.Tally.Due(Now, r.What))
            Out(*line);
}
