// The live table: subscriptions and chat.
#include "U_Puttzentrale.h"

using namespace Protokoll;

// A connection without a slot watches; its nickname is only for chat, so
// it need not be unique. Spectators count over every table.
void TPuttzentrale::Subscribe(TRequest& R) {
    TAbo& abo = R.Table.Abo();
    const bool spectator = R.Slot == NoSlot;
    // Checked before anything is changed. A spectator without an argument is welcome, but then has
    // no name and Chat refuses it.
    if (spectator && R.HasArg && !ValidNickname(R.Arg)) {
        R.Reply.assign(ReplySpectatorNickname);
        return;
    }
    // Only a new spectator is counted: one already subscribed may refresh on a full server, and a
    // seated player is not held to the limit.
    if (spectator && !abo.Has(R.Peer)) {
        int watching = FDefault->Spectators();
        for (const auto& [name, entry] : FTables)
            watching += entry.Table->Spectators();
        if (watching >= FMaxSpectators) {
            R.Reply.assign(ReplyTooManySpectators);
            return;
        }
    }
    // A seated player's argument is ignored, since Chat takes the name from the table.
    abo.Add(R.Peer, spectator && R.HasArg ? R.Arg : std::string_view(), R.Table.Players(),
            R.Table.RoundWord(), R.Table.Spectators());
    R.Reply.assign(ReplySubscribed);
    R.Reply.push_back(' ');
    R.Reply.append(std::to_string(abo.StepNumber()));
    // Only noted here, so that the lists come after the reply and not before it.
    FRefreshAfterReply = R.Peer;
}

// After SUBSCRIBE: shots and rests instead of positions; the whole table follows the reply.
void TPuttzentrale::PushShots(TRequest& R) {
    if (!R.Table.Abo().WantShots(R.Peer)) {
        R.Reply.assign(ReplyNo);
        return;
    }
    R.Reply.assign(ReplyOk);
    FRefreshAfterReply = R.Peer;
}

void TPuttzentrale::Chat(TRequest& R) {
    TAbo& abo = R.Table.Abo();
    const bool spectator = R.Slot == NoSlot;
    const std::string_view name =
        spectator ? abo.Name(R.Peer) : std::string_view(R.Table.Player(R.Slot).Name);
    if (name.empty()) {
        R.Reply.assign(ReplyChatNoName);
        return;
    }
    // A missing argument counts as empty; R.Arg would otherwise be the whole request line.
    const TChatCheck check = R.HasArg ? CheckChat(R.Arg) : TChatCheck::Empty;
    if (check != TChatCheck::Ok) {
        R.Reply.assign(check == TChatCheck::TooLong ? ReplyChatTooLong : ReplyChatInvalid);
        return;
    }
    if (Muted(R.Table, FServer.AddressKey(R.Peer))) {
        R.Reply.assign(ReplyMuted);
        return;
    }
    // Asked last because a yes restarts the clock: a line refused above for its name, its text or
    // a mute does not cost the sender the second.
    if (!abo.MayChat(R.Peer, Now())) {
        R.Reply.assign(ReplyChatTooFast);
        return;
    }
    abo.Chat(name, spectator, R.Arg);
    R.Reply.assign(ReplyOk);
    if (FLog) {
        FLine.clear();
        R.Table.AppendPrefix(FLine);
        AppendWire(FLine, name);
        FLine.append(spectator ? " (Zuschauer) sagt: " : " sagt: ");
        AppendWire(FLine, R.Arg);
        FLog->Add(FLine);
    }
}
