/*
 * Constant tables turn a settings title into a language code and a code into the panel's labels.
 * Keys are normalised byte by byte first; an unknown title gives an empty string, which
 * panelTexts() answers with English like any other code without a row.
 */
#include "performance/panel_texts.h"

#include <map>

namespace performance {

namespace {
// Built on the first call and unchanged afterwards, so the references panelTexts() hands out stay
// valid while the program runs.
const std::map<std::string, PanelTexts>& strings() {
    static const std::map<std::string, PanelTexts> table = {
        {"tr", {"Performans", "Sahne efektleri", "Vuruş efektleri", "Açık", "Kapalı", "Kapat", "Görüntü kalitesi",
                "Orta", "Düşük"}},
        {"en", {"Performance", "Scene effects", "Hit effects", "On", "Off", "Close", "Image quality", "Medium",
                "Low"}},
        {"pt", {"Desempenho", "Efeitos de cena", "Efeitos de impacto", "Ligado", "Desligado", "Fechar",
                "Qualidade", "Média", "Baixa"}},
        {"de", {"Leistung", "Szeneneffekte", "Treffereffekte", "Ein", "Aus", "Schließen", "Bildqualität",
                "Mittel", "Niedrig"}},
        {"fr", {"Performances", "Effets de scène", "Effets d’impact", "Activé", "Désactivé", "Fermer",
                "Qualité d’image", "Moyenne", "Basse"}},
        {"zh", {"性能", "场景特效", "命中特效", "开启", "关闭", "关闭面板", "画质", "中", "低"}},
        {"ja", {"パフォーマンス", "シーン効果", "ヒット効果", "オン", "オフ", "閉じる", "画質", "中", "低"}},
    };
    return table;
}
} // namespace

const PanelTexts& panelTexts(const std::string& code) {
    auto it = strings().find(code);
    // The "en" row has to stay in the table, because at() throws when its key is missing.
    return it == strings().end() ? strings().at("en") : it->second;
}

std::string lowerText(const std::string& text) {
    // The upper-case forms of the accented letters in the titles, in UTF-8.
    static const std::pair<const char*, const char*> accents[] = {{"Ç", "ç"}, {"Õ", "õ"}, {"È", "è"}, {"Ö", "ö"},
                                                                  {"Ü", "ü"}, {"Ş", "ş"}, {"Ğ", "ğ"}, {"İ", "i"}};
    // A new string is built because a replacement can differ in length: "İ" takes two bytes, "i"
    // one.
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (auto [upper, lower] : accents) {
            const std::string u = upper;
            if (text.compare(i, u.size(), u) == 0) {
                out += lower;
                i += u.size();
                replaced = true;
                break;
            }
        }
        if (replaced) continue;
        const char c = text[i++];
        // Bytes of multi-byte characters lie outside A to Z and are copied unchanged, so Chinese
        // and Japanese titles pass through intact.
        out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    return out;
}

std::string languageOfTitle(const std::string& title) {
    static const std::map<std::string, std::string> titles = {
        {"ayarlar", "tr"},    {"settings", "en"},   {"configurações", "pt"}, {"einstellungen", "de"},
        {"paramètres", "fr"}, {"设置", "zh"},       {"設定", "ja"},
    };
    auto it = titles.find(lowerText(title));
    return it == titles.end() ? std::string() : it->second;
}

std::string languageCode(const std::string& raw) {
    std::string code = lowerText(raw);
    // Counts bytes, not characters: "pt-BR" becomes "pt", and a shorter code is returned whole.
    return code.substr(0, 2);
}

} // namespace performance
