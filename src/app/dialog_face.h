#pragma once
// What the main window shows, and the face that shows it. The window's logic (CZPNLauncherDlg)
// decides every text, state and bar; a face (the Qt window, or the console of the headless mode)
// only draws what it is given and turns the user's clicks into the window's button calls.

#include <array>
#include <memory>
#include <string>

#include "app/action_steps.h"
#include "platform/message_loop.h"

namespace veliro {

class CZPNLauncherDlg;

struct RGBColour {
  int red = 0;
  int green = 0;
  int blue = 0;
  friend bool operator==(const RGBColour&, const RGBColour&) = default;
};

// A skinned button's look: four faces (normal, pressed, hover, disabled), the mask that shapes
// it, and its caption.
struct ButtonLook {
  std::array<int, 4> faces{};
  int mask = 0;
  int captionId = 0;
  std::string caption;
  RGBColour captionColour;
  int fontHeight = 0;
  int fontWeight = 0;
  friend bool operator==(const ButtonLook&, const ButtonLook&) = default;
};

// A control's place in the window's client area, in pixels.
struct ControlRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const ControlRect&, const ControlRect&) = default;
};

// One progress row: caption, bar (0-100) and percent text, and where each sits (the rows move
// between the download state and the install, patch and check states).
struct ProgressRow {
  bool shown = false;
  std::string caption;
  int bar = 0;
  std::string percent;
  ControlRect captionRect;
  ControlRect barRect;
  ControlRect percentRect;
  friend bool operator==(const ProgressRow&, const ProgressRow&) = default;
};

// Everything the lower band of the window shows.
struct DialogControls {
  DLG_ACTION state = DLG_NOINSTALL;
  std::string title;
  std::string versionText;

  ButtonLook mainLook;
  bool mainShown = false;
  bool mainEnabled = true;
  ButtonLook secondLook;
  bool secondShown = false;
  bool secondEnabled = true;
  ButtonLook folderLook;
  bool folderShown = false;
  ButtonLook closeLook;

  std::string pathCaption;   // control 1019
  std::string pathText;      // control 1015: install folder, or the current item
  ControlRect pathTextRect{182, 468, 270, 17};

  bool remainingShown = false;
  std::string remainingCaption;
  std::string remainingTime;   // "hh:mm:ss"

  ProgressRow upper;
  ProgressRow lower;

  bool infoShown = false;
  std::string infoText;

  bool favouriteShown = false;
  bool favouriteChecked = false;
  std::string favouriteCaption;

  friend bool operator==(const DialogControls&, const DialogControls&) = default;
};

class DialogFace {
 public:
  virtual ~DialogFace() = default;

  // The loop whose thread owns the window; jobs send their messages through it.
  virtual std::shared_ptr<host::MessageLoop> Loop() = 0;
  // The window this face shows (null when it goes away); clicks go to its button calls.
  virtual void Attach(CZPNLauncherDlg* dialog) = 0;
  // Shows the controls as they are now (the window's UpdateData).
  virtual void Refresh(const DialogControls& controls) = 0;
  // The embedded page: open an address, reload the current document. A face calls the window's
  // OnDownloadComplete once the page has loaded.
  virtual void Navigate(const std::string& url) = 0;
  virtual void ReloadPage() = 0;
  // Shapes the window after a skin bitmap; false when the bitmap is not there.
  virtual bool ApplySkin(int bitmap) = 0;
  // Runs the window modally until its loop is ended, and returns the end result.
  virtual int RunModalLoop() = 0;
  // A word for the person at the console that the window has no place for: which portal page
  // opened, how a failed run ended. Without a console face of its own, the standard error stream.
  virtual void Tell(const std::string& text);
};

}  // namespace veliro
