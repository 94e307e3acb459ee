#pragma once
// The game site's addresses. The shell builds its own from the base address; the
// loader builds the rest from the site configuration.
namespace contracts::site {

inline constexpr const char* LOGIN_PAGE = "/giris.jsp";
inline constexpr const char* GAME_PAGE_MARKER = "/client/game.jsp?";
inline constexpr const char* VERSION_LIST = "/client/surum.txt";
inline constexpr const char* ERROR_REPORT = "/client-error";
inline constexpr const char* CONFIG = "/client/config.xml";
inline constexpr const char* CACHE_LIST = "/client/harita-listesi.txt";
inline constexpr const char* RESOURCE = "/resource/";
inline constexpr const char* TEMPLATE_INFOS = "/xml/tempinfos.xml";
inline constexpr const char* TEST_CHANNEL = "/test";

// Request handlers, below the configuration's request path.
inline constexpr const char* SELECT_LIST = "loginselectlist";
inline constexpr const char* LOGIN = "login";
inline constexpr const char* LOGIN2 = "login2";
inline constexpr const char* UPDATE_NOVICE = "updateplayernovice";
inline constexpr const char* VISUALIZE_REGISTER = "visualizeregister";
inline constexpr const char* LOG_REQUEST = "logReuest";
inline constexpr const char* CODE_VERSIONS = "client/code_md5.dat";
inline constexpr const char* RESOURCE_VERSIONS = "client/res_md5.dat";

inline constexpr int GAME_SERVER_POLICY_PORT = 843;

} // namespace contracts::site
