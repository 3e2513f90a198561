// Results and health: the best rounds, a name's best, the server's status;
// and the tables kept in the store between runs.
#include "U_Puttzentrale.h"

#include "U_Zahlen.h"

#include <chrono>

using namespace Protokoll;

// An argument names the course set to show. Without one, the set played at the asker's own table
// is used.
void TPuttzentrale::ShowBoard(TRequest& R) {
    R.Reply.assign(ReplyBoard);
    const std::string_view set = R.HasArg ? R.Arg : std::string_view(R.Table.SetName());
    R.Reply.append(TBestenliste::Format(FBoard.Board(set)));
}

// A missing argument gets the same refusal as an invalid name, so the board is searched only for
// names that could belong to a player.
void TPuttzentrale::ShowBest(TRequest& R) {
    if (!R.HasArg || !ValidNickname(R.Arg)) {
        R.Reply.assign(ReplyInvalidNickname);
        return;
    }
    R.Reply.assign(ReplyBoard);
    R.Reply.append(TBestenliste::Format(FBoard.Best(R.Arg)));
}

void TPuttzentrale::ShowStatus(TRequest& R) {
    int tables = 0, players = 0, spectators = 0;
    for (const TSpieltisch* t : Tables()) {
        ++tables;
        players += t->Seated();
        spectators += t->Spectators();
    }
    // Without a step counter both figures are reported as 0, so the line keeps the same keys
    // whatever is set up.
    const auto [steps, late] = FStepCounter ? FStepCounter() : std::pair<std::uint64_t, std::uint64_t>{0, 0};
    // Appends " key=value" to the reply. The reply word has to be assigned before the first call,
    // since assigning it later would wipe the pairs.
    const auto pair = [&](std::string_view Key, std::int64_t Value) {
        R.Reply.push_back(' ');
        R.Reply.append(Key);
        R.Reply.push_back('=');
        AppendInteger(R.Reply, Value);
    };
    R.Reply.assign(ReplyStatus);
    pair("tables", tables);
    pair("players", players);
    pair("spectators", spectators);
    pair("steps", std::int64_t(steps));
    pair("late", std::int64_t(late));
    R.Reply.append(" database=");
    R.Reply.append(TAblage::StateWord(FStore ? FStore->State() : TAblage::TZustand::None));
    pair("queued", FStore ? std::int64_t(FStore->Queued()) : 0);
    // Milliseconds become whole seconds, rounded down: 59999 ms shows as 59.
    pair("uptime", (Now() - FStarted) / 1000);
    pair("grace", FSettings.GraceMs / 1000);
}

// With Always the table is written at once, otherwise only when its snapshot is due. Without a
// store that keeps anything nothing happens, and the table is not marked as saved.
void TPuttzentrale::SaveTable(TSpieltisch& Table, bool Always) {
    if (!FStore || !FStore->Keeps() || !(Always || Table.SnapshotDue()))
        return;
    // The stamp is wall-clock time in milliseconds since the epoch, so it still means something
    // after a restart.
    FStore->Save({Table.Name(),
                  std::int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count()),
                  Table.Snapshot().Encode()});
    Table.Saved();
}

// The default table is not part of FTables, so it has to be saved on its own.
void TPuttzentrale::SaveTables() {
    SaveTable(*FDefault, true);
    for (auto& [name, entry] : FTables)
        SaveTable(*entry.Table, true);
}

// Rounds and the fleet's list are taken over on each call, but the announcement goes out only once
// in 1000 / StepMs calls. With a step of 20 ms that would be every 50th call.
void TPuttzentrale::TakeRounds() {
    if (!FStore)
        return;
    if (auto rounds = FStore->TakeRounds())
        for (const TRunde& r : *rounds)
            FBoard.Add(r);
    if (auto fleet = FStore->TakeFleet())
        FFleet = std::move(*fleet);
    if (--FAnnounceIn > 0)
        return;
    FAnnounceIn = int(1000 / Protokoll::StepMs);
    std::string tables;
    AppendTables(tables);
    // AppendTables puts a space before each entry, so the first character is dropped. The empty
    // text is passed as it is, because substr(1) on it would throw.
    FStore->Announce(tables.empty() ? tables : tables.substr(1));
}

void TPuttzentrale::RestoreTables() {
    if (!FStore || !FStore->Keeps())
        return;
    int restored = 0;
    for (const TTischAbzug& saved : FStore->LoadTables()) {
        std::string why;
        const auto state = TTischstand::Decode(saved.State, why);
        // The default table already exists and needs no adding. The pointer is also set when
        // decoding failed, so the state must be tested along with it below.
        TSpieltisch* table = FDefault.get();
        if (state && saved.Table != Protokoll::DefaultTable) {
            const TCourseSet* set = FindSet(state->Set);
            // The 1 stands for the default table: with FMaxTables at 4 and three others present, 3
            // + 1 >= 4 turns the next one away.
            if (!IsTableName(saved.Table) || FindTable(saved.Table) || !set ||
                int(FTables.size()) + 1 >= FMaxTables) {
                why = LogText(QT_TRANSLATE_NOOP("Log", "Tisch oder Kurssatz gibt es hier nicht mehr"));
                table = nullptr;
            } else {
                // Private tables kept no password: they come back closed to no one but their players.
                table = &AddTable(saved.Table, *set, {});
            }
        }
        // If decoding failed, Restore is not called and the reason from Decode stays in why.
        // Otherwise Restore may fill it in.
        if (state && table && table->Restore(*state, why)) {
            ++restored;
            continue;
        }
        if (FLog)
            FLog->Report(LogText(QT_TRANSLATE_NOOP("Log", "Tisch „%1“ nicht wiederhergestellt: %2"),
                                 {saved.Table, why}),
                         TLog::TPriority::Warning);
        // Only a row that could not be used gets here, as a restored one has left through the
        // continue above.
        FStore->Forget(saved.Table);
    }
    if (restored > 0 && FLog)
        FLog->Add(restored == 1
                      ? LogText(QT_TRANSLATE_NOOP("Log", "Wiederhergestellt: 1 Tisch aus der Datenbank"))
                      : LogText(QT_TRANSLATE_NOOP("Log", "Wiederhergestellt: %1 Tische aus der Datenbank"),
                                {std::to_string(restored)}));
}
