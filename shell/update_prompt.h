#pragma once
// The full-screen prompt that offers a newer client: "İndir" opens the download
// address in the system browser, "Şimdi değil" removes the prompt and goes on.
#include "runtime/display/sprite.h"

#include <functional>
#include <memory>
#include <string>

namespace rt {
class TextField;
}

namespace shell {

class UpdatePrompt : public rt::Sprite {
public:
    struct Texts {
        std::string newVersion, ownVersion, downloadAddress;
    };
    // w and h: the full-screen size on phones, the stage size elsewhere.
    UpdatePrompt(double w, double h, Texts texts, std::function<void(const std::string&)> openAddress,
                 std::function<void()> dismissed);
    // Builds the children; separate from the constructor because they need shared_from_this.
    void build();

    std::shared_ptr<rt::TextField> headline() const { return headline_; }
    std::shared_ptr<rt::TextField> note() const { return note_; }
    std::shared_ptr<rt::Sprite> downloadButton() const { return download_; }
    std::shared_ptr<rt::Sprite> laterButton() const { return later_; }
    double scale() const { return s_; }

    static constexpr const char* DOWNLOAD_LABEL = "İndir";
    static constexpr const char* LATER_LABEL = "Şimdi değil";
    static constexpr const char* DOWNLOAD_NOTE =
        "İndirme tarayıcıda başladı. Yeni sürümü kurup oyunu yeniden açın.";

private:
    std::shared_ptr<rt::Sprite> makeButton(const std::string& label, uint32_t colour, double x, double y);

    double w_, h_, s_;
    Texts texts_;
    std::function<void(const std::string&)> open_;
    std::function<void()> dismissed_;
    std::shared_ptr<rt::TextField> headline_, note_;
    std::shared_ptr<rt::Sprite> download_, later_;
    bool gone_ = false;
};

} // namespace shell
