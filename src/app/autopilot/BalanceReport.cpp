/*
 * Renders the books of one autopilot run as two texts: a JSON object for tools and a short table
 * for people. Both formatters only read the recorder through its const getters and take the run's
 * seed and timings from RunInfo, so they can be called in either order. Text and numbers pass
 * through small local helpers that fix escaping, decimals and clock format. The longest gap
 * between purchases and the money check are worked out while formatting, from the books as they
 * stand at that moment.
 */
#include "app/autopilot/BalanceReport.h"

#include <algorithm>
#include <cstdio>

#include "app/autopilot/BalanceRecorder.h"

namespace pinfall {

namespace {

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Minutes and seconds with the fraction dropped, not rounded: 3725.9 gives 62:05. Minutes run on
// past 60, as there is no hours field.
std::string Clock(double seconds) {
    char text[32];
    const int whole = static_cast<int>(seconds);
    std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    return text;
}

}  // namespace

double BalanceReport::LongestGap(const BalanceRecorder& books) {
    double longest = 0.0;
    const auto& purchases = books.Purchases();
    // Starts at the second purchase, so the wait before the first and the time after the last
    // don't count. Purchases at 10, 40 and 130 s give gaps of 30 and 90, hence 90; fewer than two
    // give 0.
    for (std::size_t i = 1; i < purchases.size(); ++i) {
        longest = std::max(longest, purchases[i].time - purchases[i - 1].time);
    }
    return longest;
}

std::string BalanceReport::Json(const BalanceRecorder& books, const RunInfo& run) {
    std::string j = "{\n";
    j += "  \"seed\": " + std::to_string(run.seed) + ",\n";
    j += "  \"scene\": " + Quoted(run.scene) + ",\n";
    j += "  \"game_seconds\": " + Number(books.Time()) + ",\n";
    j += "  \"wall_seconds\": " + Number(run.wallSeconds) + ",\n";
    j += "  \"autopilot_us_per_frame\": " + Number(run.autopilotMicrosPerFrame) + ",\n";
    j += "  \"purchases\": [";
    const auto& purchases = books.Purchases();
    for (std::size_t i = 0; i < purchases.size(); ++i) {
        const auto& p = purchases[i];
        j += (i ? ",\n" : "\n");
        j += "    {\"time\": " + Number(p.time) + ", \"name\": " + Quoted(p.name) +
             ", \"kind\": " + Quoted(p.kind) + ", \"price\": " + Number(p.price) + "}";
    }
    // With no purchases the bracket closes at once as []; otherwise it goes on its own line below
    // the last entry.
    j += purchases.empty() ? "],\n" : "\n  ],\n";
    j += "  \"longest_gap_seconds\": " + Number(LongestGap(books)) + ",\n";
    j += "  \"earned\": {\"rack_rewards\": " + Number(books.RackRewards()) +
         ", \"pin_resets\": " + Number(books.PinResets()) +
         ", \"bowling_piles\": " + Number(books.BowlingPiles()) +
         ", \"cafe_piles\": " + Number(books.CafePiles()) +
         ", \"total\": " + Number(books.Earned()) + "},\n";
    j += "  \"spent\": {";
    const auto& spent = books.Spent();
    for (std::size_t i = 0; i < spent.size(); ++i) {
        j += (i ? ", " : "") + Quoted(spent[i].name) + ": " + Number(spent[i].spent);
    }
    // The total shares the object with the zone names, so it needs a leading comma only when at
    // least one zone came before it.
    j += std::string(spent.empty() ? "" : ", ") + "\"total\": " + Number(books.SpentTotal()) +
         "},\n";
    j += "  \"paid_by_accident\": " + Number(books.PaidByAccident()) + ",\n";
    j += "  \"items_binned\": " + std::to_string(books.ItemsBinned()) + ",\n";
    j += "  \"wallet\": " + Number(books.Wallet()) + ",\n";
    j += "  \"cash_on_floor\": " + Number(books.OnFloor()) + ",\n";
    j += "  \"cash_in_flight\": " + Number(books.InFlight()) + ",\n";
    j += "  \"customers\": {\"spawned\": " + std::to_string(books.CustomersSpawned()) +
         ", \"payments\": " + std::to_string(books.Payments()) +
         ", \"bowled\": " + std::to_string(books.Plays()) +
         ", \"seated\": " + std::to_string(books.SeatStays()) +
         ", \"mean_lane_wait_seconds\": " + Number(books.MeanLaneWait()) +
         ", \"mean_seat_seconds\": " + Number(books.MeanSeatTime()) +
         ", \"longest_in_one_mode_seconds\": " + Number(books.LongestInOneMode()) + "},\n";
    j += "  \"idle_share\": " + Number(books.IdleShare()) + ",\n";
    // Holds "ok" or the recorder's description of what is off, quoted because that description is
    // free text.
    j += "  \"money_check\": " + Quoted(books.CheckMoney().empty() ? "ok" : books.CheckMoney()) +
         "\n";
    j += "}\n";
    return j;
}

std::string BalanceReport::Table(const BalanceRecorder& books, const RunInfo& run) {
    std::string t;
    // One buffer serves the formatted rows, so each must be appended to t before the next snprintf
    // overwrites it.
    char line[256];
    std::snprintf(line, sizeof line, "balance: seed %llu, %s of game time, %.1f s of wall time\n",
                  static_cast<unsigned long long>(run.seed), Clock(books.Time()).c_str(),
                  run.wallSeconds);
    t += line;
    t += "  purchases\n";
    for (const auto& p : books.Purchases()) {
        std::snprintf(line, sizeof line, "    %7s  %-26s %-8s $%.0f\n", Clock(p.time).c_str(),
                      p.name.c_str(), p.kind.c_str(), p.price);
        t += line;
    }
    if (books.Purchases().empty()) {
        t += "    none\n";
    }
    std::snprintf(line, sizeof line, "  longest gap between purchases  %s\n",
                  Clock(LongestGap(books)).c_str());
    t += line;
    std::snprintf(
        line, sizeof line,
        "  earned  %.0f  (racks %.0f, resets %.0f, bowling piles %.0f, cafe piles %.0f)\n",
        books.Earned(), books.RackRewards(), books.PinResets(), books.BowlingPiles(),
        books.CafePiles());
    t += line;
    std::snprintf(line, sizeof line, "  spent   %.0f   wallet %.0f   on the floor %.0f\n",
                  books.SpentTotal(), books.Wallet(), books.OnFloor());
    t += line;
    std::snprintf(line, sizeof line,
                  "  paid into zones not headed for %.0f   items the bin took %llu\n",
                  books.PaidByAccident(), static_cast<unsigned long long>(books.ItemsBinned()));
    t += line;
    std::snprintf(line, sizeof line,
                  "  customers  %llu spawned, %llu payments; mean wait at a lane %.1f s, at a seat "
                  "%.1f s; longest in one mode %.0f s\n",
                  static_cast<unsigned long long>(books.CustomersSpawned()),
                  static_cast<unsigned long long>(books.Payments()), books.MeanLaneWait(),
                  books.MeanSeatTime(), books.LongestInOneMode());
    t += line;
    // The share is a fraction from 0 to 1, so 0.25 prints as 25 %.
    std::snprintf(line, sizeof line, "  autopilot idle %.0f %% of the time, %.2f us a frame\n",
                  books.IdleShare() * 100.0, run.autopilotMicrosPerFrame);
    t += line;
    const std::string money = books.CheckMoney();
    // Appended directly rather than through the row buffer, so a long description of an imbalance
    // isn't cut to its size.
    t += "  money check  " + (money.empty() ? std::string("ok") : money) + "\n";
    return t;
}

}  // namespace pinfall
