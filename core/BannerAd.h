#pragma once

// The banner at the bottom of the screen, which the game manager shows once at the start;
// the ads component implements it.
class BannerAd {
 public:
  virtual void ShowBannerAd() = 0;

 protected:
  ~BannerAd() = default;
};
