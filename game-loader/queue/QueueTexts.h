#pragma once
// The login queue screen's words. The queue comes before the game's files, so the screen
// fetches the language table itself; until it is there, or for a key it lacks, the
// screen's own words stand.
#include <functional>
#include <string>
#include <string_view>

namespace gameloader::queue {

inline constexpr const char* ESTIMATING_KEY = "queue.LoginQueueView.estimating";
inline constexpr const char* MINUTES_KEY = "queue.LoginQueueView.minutes";

// The table's text for the key, or the fallback when the table has none.
std::string queueText(std::string_view key, std::string_view fallback);

// Fetches the language table through the load queue unless it is set up or on its way;
// `ready` runs once the table is set up (never on a failed fetch).
void fetchLanguageTable(std::function<void()> ready);

} // namespace gameloader::queue
