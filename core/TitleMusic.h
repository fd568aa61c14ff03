#pragma once

// The title screen's music, which the game manager starts; the music manager implements it.
class TitleMusic {
 public:
  virtual void PlayTitle() = 0;

 protected:
  ~TitleMusic() = default;
};
