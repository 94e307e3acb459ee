/*
 * Gathers string constants in three groups: dotted class names, notification names in notify, and
 * the scene types in scene that travel with SWITCH_SCENE. The compiler checks none of the text, so
 * a mistyped class name still builds and then looks like a host that is never ready. The values
 * are plain char pointers, so comparing two with == compares addresses; compare them as strings.
 */
#pragma once
// The host game client is reached only through these names, looked up at each use;
// a missing name means "not ready yet".
namespace contracts::host {

inline constexpr const char* ZELTU = "zeltu.lunch.Zeltu";
inline constexpr const char* STARTUP_RESOURCES_LOADER = "zeltu.lunch.StartupResourcesLoader";
// The text is the lookup key, so its spelling has to stay as it is even where it differs from the
// constant's name.
inline constexpr const char* CONFIG_PARSER = "zeltu.lunch.ConfigParaser";
inline constexpr const char* WS_SOCKET = "zeltu.comm.WsSocket";
inline constexpr const char* NOTIFICATION_MANAGER = "zeltu.manager.NotificationManager";
inline constexpr const char* SHARED_MANAGER = "zeltu.manager.SharedManager";
inline constexpr const char* VERSION_SWITCH = "zeltu.datas.VersionSwitch";
inline constexpr const char* SCENE_MANAGER = "zeltu.scene.SceneManager";
// Package roots vary from here on (ui, mainBar, map, battle, com), so code can't assume a common
// prefix.
inline constexpr const char* MAIN_TOOL_BAR = "ui.maintoolbar.MainToolBar";
inline constexpr const char* TASK_TRACE_BAR = "ui.tasktracebar.TaskTraceBar";
inline constexpr const char* SMALL_MAP_BAR = "mainBar.SmallMapBar";
inline constexpr const char* CHAT_BAR = "mainBar.ChatBar";
inline constexpr const char* QUEUE_BAR = "ui.queuebar.QueueBar";
inline constexpr const char* OUTER_CITY_MANAGER = "map.outercity.manager.OuterCityManager";
inline constexpr const char* CAMPAIGN_MANAGER = "map.campaign.CampaignManager";
inline constexpr const char* BATTLE_MANAGER = "battle.BattleManager";
inline constexpr const char* BATTLE_EVENT = "battle.events.BattleEvent";
inline constexpr const char* DIRECTOR = "com.kordiax.game.Director";
inline constexpr const char* SOCKET_MANAGER = "zeltu.service.managers.SocketManager";

// Notifications carried by the notification manager's dispatcher.
namespace notify {
// Letter case follows no single pattern, so a value can't be derived from its constant:
// BATTLE_CANCEL is "battleCancel", while SWITCH_SCENE is spelled the same.
inline constexpr const char* CORE_SETUP_LOAD_COMPLETE = "coreSetupLoadComplete";
inline constexpr const char* CORE_UI_LOAD_COMPLETE = "coreUILoadComplete";
inline constexpr const char* BATTLE_READ_GO = "BATTLE_READ_GO";
inline constexpr const char* SWITCH_SCENE = "SWITCH_SCENE";
inline constexpr const char* BATTLE_CANCEL = "battleCancel";
inline constexpr const char* ENTER_BATTLE_SCENE = "enterbattlescene";
inline constexpr const char* BATTLE_UI_LOADED = "battleUILoaded";
inline constexpr const char* OUTER_CITY_UPDATE_BOSS_TIME = "OUTER_CITY_UPDATE_BOSS_TIME";
inline constexpr const char* OUTER_CITY_GET_BOSSINFO = "OUTER_CITY_GET_BOSSINFO";
inline constexpr const char* SCENE_EFFECT_CLOSE = "sceneEffectClose";
} // namespace notify

// Scene types carried by "SWITCH_SCENE".
namespace scene {
// Each value is the constant's name with _SCENE added, so OUTER_CITY travels as
// "OUTER_CITY_SCENE".
inline constexpr const char* CASTLE = "CASTLE_SCENE";
inline constexpr const char* SPACE = "SPACE_SCENE";
inline constexpr const char* OUTER_CITY = "OUTER_CITY_SCENE";
inline constexpr const char* CAMPAIGN_MAP = "CAMPAIGN_MAP_SCENE";
inline constexpr const char* SINGLE_CAMPAIGN_MAP = "SINGLE_CAMPAIGN_MAP_SCENE";
inline constexpr const char* BATTLE = "BATTLE_SCENE";
} // namespace scene

} // namespace contracts::host
