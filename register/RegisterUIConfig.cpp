/*
 * Keeps a whole style document inside the program as one constant string and hands it out in two
 * forms, raw text or a parsed tree. Within the markup, controls refer to filters and text formats
 * by style name, so the sets section works as a lookup table for the components section. Both
 * accessors read the same constant, so the two forms can't drift apart. The creation tests feed
 * the parsed tree to the component factory before they open the screen.
 */
#include "register/RegisterUIConfig.h"


#include <string>

namespace creation {
namespace {

// References are plain strings: a renamed stylename must also change in each filterString or
// textFormatStyle that uses it. The colour matrices are four rows of five numbers, the fifth being
// an offset, so DarkFilter turns a channel of 255 into 255 * 0.8 + 6.1 = 210.1, and
// DarkGrayFilter, with weights summing to 0.8, turns white into 204. DescribeTxt lists its error
// format first and its hint format second, which makes them frames 1 and 2. The name field's
// restrict "^ " admits everything but a blank. The text must not contain a closing parenthesis
// followed by a quote, which would end the literal.
constexpr std::string_view SET = R"(<style name="mainloadingii" source="ui/zh_cn/swf/mainloadingii.vmod">
  <sets>
    <set stylename="core.normal_f" type="vorna.filters.GlowFilter" args="0x000000,1,5,5,3"/>
    <set stylename="core.DefaultFilter" type="vorna.filters.ColorMatrixFilter" args="1,0,0,0,0,0,1,0,0,0,0,0,1,0,0,0,0,0,1,0"/>
    <set stylename="core.LightFilter" type="vorna.filters.ColorMatrixFilter" args="1,0,0,0,25,0,1,0,0,25,0,0,1,0,25,0,0,0,1,0"/>
    <set stylename="core.GrayFilter" type="vorna.filters.ColorMatrixFilter" args="0.3,0.59,0.11,0,0,0.3,0.59,0.11,0,0,0.3,0.59,0.11,0,0,0,0,0,1,0"/>
    <set stylename="core.DarkGrayFilter" type="vorna.filters.ColorMatrixFilter" args="0.1,0.59,0.11,0,0,0.1,0.59,0.11,0,0,0.1,0.59,0.11,0,0,0,0,0,1,0"/>
    <set stylename="core.DarkFilter" type="vorna.filters.ColorMatrixFilter" args="0.8,0,0,0,6.1,0,0.8,0,0,6.1,0,0,0.8,0,6.1,0,0,0,1,0"/>
    <set stylename="mainloadingii.register.ReNameTxt_t" type="vorna.text.TextFormat" args="Arial,20,0xFFfA04,,,,,,center"/>
    <set stylename="mainloadingii.register.renameFrameDescribeTxt_t" type="vorna.text.TextFormat" args="Arial,12,0x13b541,,,,,,center"/>
    <set stylename="mainloadingii.register.renameFrameDescribeErrorTxt_t" type="vorna.text.TextFormat" args="Arial,12,0xFF8A78,,,,,,center"/>
    <set stylename="mainloadingii.register.commonTipTF" type="vorna.text.TextFormat" args="Arial,14,0xffffff" letterSpacing="1" leading="3"/>
    <set stylename="mainloadingii.register.GlowFilter" type="vorna.filters.GlowFilter" args="0x00a8ec,1,5,5,5"/>
  </sets>
  <bitmaps>
    <bitmapData resourceLink="asset.mainloadingii.register.RoleIcon_1" x="508" y="-16"/>
    <bitmapData resourceLink="asset.mainloadingii.register.RoleIcon_2" x="501" y="43"/>
    <bitmapData resourceLink="asset.mainloadingii.register.RoleIcon_3" x="507" y="2"/>
    <bitmapData resourceLink="asset.mainloadingii.register.RoleIcon_4" x="522" y="-64"/>
    <bitmapData resourceLink="asset.mainloadingii.register.RoleIcon_5" x="554" y="12"/>
    <bitmapData resourceLink="asset.mainloadingii.register.RoleIcon_6" x="465" y="-67"/>
    <bitmapData resourceLink="asset.mainloadingii.register.head1" x="17" y="16"/>
    <bitmapData resourceLink="asset.mainloadingii.register.head2" x="17" y="26"/>
    <bitmapData resourceLink="asset.mainloadingii.register.head3" x="19" y="27"/>
    <bitmapData resourceLink="asset.mainloadingii.register.head4" x="27" y="21"/>
    <bitmapData resourceLink="asset.mainloadingii.register.head5" x="19" y="29"/>
    <bitmapData resourceLink="asset.mainloadingii.register.head6" x="17" y="16"/>
    <bitmapData resourceLink="asset.mainloadingii.register.Back" x="0" y="0"/>
  </bitmaps>
  <customDisplay>
    <custom stylename="mainloadingii.register.ChooseView.HeadComp1" classname="register.HeadComp" x="189" y="463"/>
    <custom stylename="mainloadingii.register.ChooseView.HeadComp2" classname="register.HeadComp" x="313" y="449"/>
    <custom stylename="mainloadingii.register.ChooseView.HeadComp3" classname="register.HeadComp" x="439" y="434"/>
    <custom stylename="mainloadingii.register.ChooseView.HeadComp4" classname="register.HeadComp" x="566" y="420"/>
    <custom stylename="mainloadingii.register.ChooseView.HeadComp5" classname="register.HeadComp" x="691" y="406"/>
    <custom stylename="mainloadingii.register.ChooseView.HeadComp6" classname="register.HeadComp" x="816" y="392"/>
    <custom stylename="asset.mainloadingii.register.MainFigureBg" classname="asset.mainloadingii.register.MainFigureBg" x="75" y="95"/>
    <custom stylename="asset.mainloadingii.register.figureNameBg" classname="asset.mainloadingii.register.figureNameBg" x="870" y="593"/>
  </customDisplay>
  <components>
    <component stylename="mainloadingii.register.ChooseView.ConfirmBtn" classname="com.brelwick.ui.controls.IconButton"
               backStyle="asset.mainloadingii.register.btnOkBg" iconStyle="asset.mainloadingii.register.btnOkTxt"
               iconInnerRectString="40,102,15,29,13" displacement="true"
               filterString="core.DefaultFilter,core.LightFilter,core.DefaultFilter,core.GrayFilter" alpha="1"
               autoSizeAble="true" buttonMode="true" enable="true" enableHtml="false" iconFrameChange="true"
               isFollowMouse="true" mouseChildren="false" mouseEnabled="true" pressEnable="false" scaleX="1"
               scaleY="1" tipGapH="0" tipGapV="0" x="899" y="642"/>
    <component stylename="mainloadingii.register.ChooseView.commonTipBg" classname="com.brelwick.ui.image.ScaleBitmapImage"
               resourceLink="asset.mainloadingii.register.TipsBg" scaleGridString="10,10,250,70" alpha="0.8" x="460" y="-25"/>
    <component stylename="mainloadingii.register.ChooseView.commonTipText" classname="com.brelwick.ui.text.FilterFrameText"
               textFormatStyle="mainloadingii.register.commonTipTF"/>
    <component stylename="mainloadingii.register.ChooseView.ShaiziBtn" classname="com.brelwick.ui.controls.BaseButton"
               backStyle="asset.mainloadingii.register.ShaiziBtn"
               filterString="core.DefaultFilter,mainloadingii.register.GlowFilter,core.DefaultFilter,core.GrayFilter" x="1140" y="590"/>
    <component stylename="mainloadingii.register.ChooseView.ReNameTxt" classname="com.brelwick.ui.text.FilterFrameText"
               textFormatStyle="mainloadingii.register.ReNameTxt_t" autoSize="none" restrict="^ " type="input"
               height="25" width="158" x="970" y="595"/>
    <component stylename="mainloadingii.register.ChooseView.DescribeTxt" classname="com.brelwick.ui.text.FilterFrameText"
               textFormatStyle="mainloadingii.register.renameFrameDescribeErrorTxt_t,mainloadingii.register.renameFrameDescribeTxt_t"
               autoSize="none" height="20" width="200" x="913" y="627"/>
  </components>
</style>
)";

} // namespace

// The view points into a string literal, which lives as long as the program, so callers may keep
// it without copying and have nothing to release. Being a view of constant data, it can't be used
// to alter the set.
std::string_view RegisterUIConfig::text() { return SET; }

// Calls the parser anew each time instead of keeping a tree here, so a caller that needs the set
// repeatedly should hold on to the result. The markup has to stay well formed, since a slip in the
// literal is not caught when the program is compiled and shows up first at this call.
rt::XmlPtr RegisterUIConfig::componentSet() { return rt::XmlValue::parse(SET); }

} // namespace creation
