/*
 * Holds the HUD's words by language code and joins a part's name with the action a press performs.
 */
#include "performance/hud_words.h"

#include <map>

namespace performance {

std::string HudWords::toggle(const char* name, bool open) const {
    // A folded task queue in English reads "Task queue · Show".
    return std::string(name) + " · " + (open ? hide : show);
}

const HudWords& hudWords(const std::string& code) {
    // Each row follows the field order of HudWords. The table is built on the first call and stays
    // for the program's life, so returned references remain valid.
    static const std::map<std::string, HudWords> table = {
        {"tr", {"Sohbet", "Görev kuyruğu", "Görev takibi", "Alt panel", "Tam ekran", "Arayüzü geri getir", "Aç", "Kapat"}},
        {"en", {"Chat", "Task queue", "Quest tracker", "Bottom panel", "Full screen", "Restore interface", "Show", "Hide"}},
        {"pt", {"Chat", "Fila de tarefas", "Rastreador de missões", "Painel inferior", "Tela cheia", "Restaurar interface",
                "Mostrar", "Ocultar"}},
        {"de", {"Chat", "Aufgabenwarteschlange", "Questverfolgung", "Unteres Bedienfeld", "Vollbild",
                "Oberfläche wiederherstellen", "Anzeigen", "Ausblenden"}},
        {"fr", {"Discussion", "File des tâches", "Suivi des quêtes", "Panneau inférieur", "Plein écran",
                "Rétablir l’interface", "Afficher", "Masquer"}},
        {"zh", {"聊天", "任务队列", "任务追踪", "底部面板", "全屏", "恢复界面", "显示", "隐藏"}},
        {"ja", {"チャット", "タスク一覧", "クエスト追跡", "下部パネル", "全画面", "画面表示を戻す", "表示", "非表示"}},
    };
    auto it = table.find(code);
    // The "en" row has to exist, as at() throws without it.
    return it == table.end() ? table.at("en") : it->second;
}

} // namespace performance
