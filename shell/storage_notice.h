#pragma once
// A thin line at the top of the stage saying that nothing is stored this run, because the
// storage directory takes no file. It stays above whatever the game adds to the stage.
#include "runtime/display/stage.h"
#include "runtime/display/sprite.h"

#include <memory>

namespace shell {

class StorageNotice {
public:
    static constexpr const char* TEXT =
        "Kayıt klasörüne yazılamıyor: bu oturumda ayarlar ve indirilen dosyalar saklanmayacak.";
    explicit StorageNotice(rt::Stage& stage);
    ~StorageNotice();
    const std::shared_ptr<rt::Sprite>& view() const { return view_; }

private:
    void layout();
    rt::Stage& stage_;
    std::shared_ptr<rt::Sprite> view_;
    rt::ListenerGroup listeners_;
};

} // namespace shell
