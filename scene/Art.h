#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Resources.h"

// The game's pictures, drawn by our own code when the program starts.
//
// Paths the game's rules name:
//   "ItemIcons/1" .. "ItemIcons/47"   item icons, 64x64 ("ItemIcons/0" stays absent)
//   "Road/landscapeTiles_083"         the empty lot on the town map (a plot for sale)
//   "Button/metalPanel"               an empty queue line
//   "Button/blue_panel"               an empty output line
//   "Icon/coin"                       the coin
// Paths of our own, for the scene (constants below).

inline constexpr int kItemIconCount = 47;
inline constexpr int kItemIconSize = 64;

inline constexpr const char* kArtRoadTile = "Road/landscapeTiles_083";
// The empty lot's size on the street, in canvas units (its art is drawn two pixels a unit):
// every empty lot is shown at this size, whatever its building's size, so that the road in
// it meets the street's road edge to edge.
inline constexpr engine::Vec2 kLotArtSize{72, 96};
inline constexpr const char* kArtQueueLine = "Button/metalPanel";
inline constexpr const char* kArtOutputLine = "Button/blue_panel";
inline constexpr const char* kArtCoin = "Icon/coin";
inline constexpr const char* kArtCash = "Icon/cash";                    // the premium currency
inline constexpr const char* kArtWarehouse = "Icon/warehouse";          // warehouse fill counter
inline constexpr const char* kArtFactory = "Building/factory";          // built factory site
inline constexpr const char* kArtFactoryTall = "Building/factoryTall";  // built site, tall chimney
inline constexpr const char* kArtHouse = "Building/house";              // town buildings 1 to 4
inline constexpr const char* kArtHall = "Building/hall";                // town buildings 5 and 6
inline constexpr const char* kArtLaboratory = "Building/laboratory";    // the town's laboratory
inline constexpr const char* kArtChimney = "Building/chimney";          // town building parts, one
inline constexpr const char* kArtSign = "Building/sign";                // per town level
inline constexpr const char* kArtWing = "Building/wing";
inline constexpr const char* kArtFlag = "Building/flag";
inline constexpr const char* kArtPanel = "UI/panel";              // pop-up panel (9-slice)
inline constexpr const char* kArtPanelDark = "UI/panelDark";      // counters, headers (9-slice)
inline constexpr const char* kArtButton = "UI/button";            // blue button (9-slice)
inline constexpr const char* kArtButtonGreen = "UI/buttonGreen";  // confirm (9-slice)
inline constexpr const char* kArtButtonRed = "UI/buttonRed";      // cancel (9-slice)
inline constexpr const char* kArtSlot = "UI/slot";                // warehouse cell (9-slice)
inline constexpr const char* kArtBarBack = "UI/barBack";          // slider track (9-slice)
inline constexpr const char* kArtBarFill = "UI/barFill";          // slider fill (9-slice)
inline constexpr const char* kArtClose = "UI/close";
inline constexpr const char* kArtPlus = "UI/plus";
inline constexpr const char* kArtMinus = "UI/minus";
inline constexpr const char* kArtZoomIn = "UI/zoomIn";
inline constexpr const char* kArtZoomOut = "UI/zoomOut";
inline constexpr const char* kArtMusicOn = "UI/musicOn";
inline constexpr const char* kArtMusicOff = "UI/musicOff";
inline constexpr const char* kArtSoundOn = "UI/soundOn";
inline constexpr const char* kArtSoundOff = "UI/soundOff";
inline constexpr const char* kArtStar = "UI/star";
inline constexpr const char* kArtCheck = "UI/check";
inline constexpr const char* kArtSky = "UI/sky";          // the town's backdrop, stretched
inline constexpr const char* kArtGround = "UI/ground";    // the strip under the street
inline constexpr const char* kArtStreet = "Road/street";  // the road along the lots

inline constexpr const char* kArtBalloon = "Deco/balloon";  // the balloon rising over the title
inline constexpr const char* kArtBanner = "Ads/banner";     // the house banner's backdrop
inline constexpr const char* kArtVideo = "UI/video";        // the rewarded-video button

// Registers every sprite above in `res`.
void RegisterArt(engine::Resources& res);

// "ItemIcons/" and the id in decimal.
std::string ItemIconPath(int id);
// The short label an icon carries ("WD" for Wood); empty outside 1..47.
std::string_view ItemIconLabel(int id);
// The icon of item `id` (1..47).
engine::Sprite MakeItemIcon(int id);
// Every path RegisterArt adds, in the order it adds them.
std::vector<std::string> ArtPaths();
// The pictures one at a time: DrawArt(i) is the picture at ArtPaths()[i], for i below
// ArtCount(). Each draws on its own and shares nothing, so several threads may draw at once.
std::size_t ArtCount();
engine::Sprite DrawArt(std::size_t index);
