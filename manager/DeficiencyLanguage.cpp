/*
 * Collects lookup keys that had no text, joins each with the reference file's text and announces
 * every new record by an event. init starts the load, whose completion hands the table to
 * setReference; until then saveDeficiencyKey drops what it is given. Records keep their order of
 * arrival and hold no duplicates, and the report lists them one per line.
 */
#include "manager/DeficiencyLanguage.h"

#include "loader/LoaderManagerII.h"
#include "loader/data/LoaderPriority.h"
#include "runtime/core/error.h"

#include <algorithm>

namespace manager {

void DeficiencyLanguage::init() {
    if (started_) return;
    // Set before the load starts, so a second call during it does nothing, and a load that failed
    // is not tried again.
    started_ = true;
    records_.clear();
    // The callback holds only a weak pointer, so a pending load does not keep this object alive
    // and finds nothing to do once it is gone.
    std::weak_ptr<DeficiencyLanguage> self = instancePtr();
    auto failed = loader::LoaderManagerII::completeCall([](const loader::LoaderInfoPtr&, const rt::Value&) {
        throw rt::Error("加载主干翻译包错误,请检查路径与文件名是否为  ui/zh_cn/language_main.txt \n" +
                        rt::streamErrorText(REFERENCE_FILE));
    });
    auto arrived = loader::LoaderManagerII::completeCall([self](const loader::LoaderInfoPtr&, const rt::Value& text) {
        auto me = self.lock();
        if (!me || text.isNullish()) return;
        me->setReference(std::make_shared<loader::LanguageTable>(loader::readLanguageFile(text.toString())));
    });
    loader::LoaderManagerII::instance().load(REFERENCE_FILE, loader::LoaderInfo::UN_COMPRESS_TEXT_LOADER,
                                             loader::LoaderPriority::Priority_8, arrived, {}, failed);
}

void DeficiencyLanguage::saveDeficiencyKey(const std::string& key) {
    if (!reference_) return;
    std::string record = key + ":";
    // A key that the reference lacks as well is still recorded, as "key:" with nothing after the
    // colon.
    if (auto it = reference_->find(key); it != reference_->end()) record += it->second;
    // Whole records are compared, so the same key is added again if a new table gives it a
    // different text.
    if (std::find(records_.begin(), records_.end(), record) != records_.end()) return;
    records_.push_back(std::move(record));
    // Sent after the record is stored, so a listener that reads the count or the report already
    // sees it.
    dispatchEvent(std::make_shared<rt::Event>(CHANGE_EVENT));
}

std::string DeficiencyLanguage::deficiencyLanguageKeys() const {
    std::string out = "当前记录缺失字总数：" + std::to_string(records_.size()) + "  ，分别是：\n";
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (i) out += '\n';
        out += records_[i];
    }
    return out;
}

} // namespace manager

using manager::DeficiencyLanguage;
VORNA_DEFINE_CLASS(DeficiencyLanguage, "manager.DeficiencyLanguage") {
    cls.method("init", &DeficiencyLanguage::init)
        .method("saveDeficiencyKey", &DeficiencyLanguage::saveDeficiencyKey)
        .accessor("deficiencyLanguageKeysLen", &DeficiencyLanguage::deficiencyLanguageKeysLen)
        .accessor("deficiencyLanguageKeys", &DeficiencyLanguage::deficiencyLanguageKeys)
        .staticMember("CHANGE_EVENT", DeficiencyLanguage::CHANGE_EVENT);
}

namespace {
const bool instanceDeclared = [] {
    const_cast<rt::ClassInfo&>(DeficiencyLanguage::staticClass()).declareStatic("instance", rt::Value(), [] {
        return rt::Value(DeficiencyLanguage::instancePtr());
    });
    return true;
}();
} // namespace
