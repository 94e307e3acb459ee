#pragma once
// Names of the host game and of the framework that the performance module looks up.
#include "contracts/host_game.h"

namespace performance::names {

using namespace contracts::host;
using namespace contracts::host::notify;

inline constexpr const char* LANGUAGE_MGR = "manager.LanguageMgr";
inline constexpr const char* FRAME = "com.brelwick.ui.controls.Frame";
inline constexpr const char* LAYER_MANAGER = "com.brelwick.ui.LayerManager";

inline constexpr const char* TOP_TOOLS_BAR_CLASS = "ui.toptoolbar::TopToolsBar";
inline constexpr const char* MARKET_WINDOW_CLASS = "PazarWindow";
inline constexpr const char* BOSS_PANEL_CLASS = "map.outercity.view.bossinfo::OuterCityBossInfoView";
inline constexpr const char* BOSS_TIME_STYLE = "outercity.BossInfo.bossTimeTxt";
inline constexpr const char* MOUNTS_STYLE = "mounts.MountsFrame";
inline constexpr const char* MOUNTS_CLASS_PART = "::MountsFrame";

} // namespace performance::names
