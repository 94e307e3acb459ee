// The stage reference's fit operations: the names stay here, the work and its state are
// the fits object's.
#include "toplevel/SceneFits.h"
#include "toplevel/StageReferance.h"

namespace toplevel {

// One fits object serves all the forwarders below, so what one call records there is seen by the
// next. It stays empty until the first call that goes through fits().
std::unique_ptr<SceneFits> StageReferance::_fits;

// Makes the object on first use and returns the same one afterwards. The reference is into _fits,
// so it is good only as long as that pointer keeps its object.
SceneFits& StageReferance::fits() {
    if (!_fits) _fits = std::make_unique<SceneFits>();
    return *_fits;
}

void StageReferance::preferOutskirts2D() {
    fits().preferOutskirts2D();
}
void StageReferance::sceneSwitched(rt::Event& e) {
    fits().sceneSwitched(e);
}
void StageReferance::prepareBattleViewport() {
    fits().prepareBattleViewport();
}
void StageReferance::battleCancelled() {
    fits().battleCancelled();
}
void StageReferance::setBattleViewport(bool on) {
    fits().setBattleViewport(on);
}
void StageReferance::scheduleBattleDock() {
    fits().scheduleBattleDock();
}
void StageReferance::fitBattleDock() {
    fits().fitBattleDock();
}
bool StageReferance::fitBattleBoss(rt::DisplayObjectContainer& container, int depth) {
    return fits().fitBattleBoss(container, depth);
}
rt::RectF StageReferance::paintedDockRegion(rt::DisplayObject& object) {
    return fits().paintedDockRegion(object);
}
void StageReferance::scheduleRightHud() {
    fits().scheduleRightHud();
}
void StageReferance::fitRightHud() {
    fits().fitRightHud();
}
void StageReferance::insetSettingsButton(rt::DisplayObjectContainer& smallMap) {
    fits().insetSettingsButton(smallMap);
}
// Calls the class's static function directly, as moveHudY does, so neither of them brings the fits
// object into being.
rt::DisplayObjectPtr StageReferance::rightControl(const rt::DisplayObjectContainer* container,
                                                  const std::string& style, int depth) {
    return SceneFits::rightControl(container, style, depth);
}
void StageReferance::moveHudY(rt::DisplayObject& object, double shift) {
    SceneFits::moveHudY(object, shift);
}
void StageReferance::ensureOutskirtsTerrain() {
    fits().ensureOutskirtsTerrain();
}
void StageReferance::releaseTerrain() {
    fits().releaseTerrain();
}
void StageReferance::scheduleCampaignCover() {
    fits().scheduleCampaignCover();
}
void StageReferance::fitCampaignCover() {
    fits().fitCampaignCover();
}
void StageReferance::taskTrackerToggled(rt::Event& e) {
    fits().taskTrackerToggled(e);
}
// Even this query goes through fits() and so creates the object when nothing has used it yet. The
// pointer is not the caller's to delete. The same holds for the other two timers.
rt::Timer* StageReferance::dockTimer() {
    return fits().dockTimer();
}
rt::Timer* StageReferance::rightHudTimer() {
    return fits().rightHudTimer();
}
rt::Timer* StageReferance::campaignCoverTimer() {
    return fits().campaignCoverTimer();
}
// Null while no terrain picture is held: before one is asked for, when the land does not qualify,
// and again after the outskirts are left.
rt::DisplayObject* StageReferance::terrainLoader() {
    return fits().terrainLoader();
}

} // namespace toplevel
