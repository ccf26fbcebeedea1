// Placement, style flags and mouse messages: the toolkit's pure rules.
#include <gtest/gtest.h>

#include "ui/kinds.h"
#include "ui/mouse_message.h"
#include "ui/placement.h"
#include "ui/style.h"
#include "ui/text.h"

namespace {

using base::Value;
using ui::EDGE_EXTENT;
using ui::EDGE_POSITION;
using ui::Rect;

// Checks the rules that need no window, by calling the toolkit's functions directly and comparing
// what they return. Placements run from a table in which each row gives an area, four placement
// values and the rectangle that must come out; mouse messages and sample texts are looped over in
// the same way. Style flags and window looks are checked one call at a time. The tests share no
// state, so their order does not matter.
struct PlacementCase {
  const char* what;
  Rect area;
  Value x, y, width, height;
  Rect expected;
};

TEST(Placement, ResolvesEveryForm) {
  const Value center = ui::text("center");
  // Fractions scale the area and drop the remainder: 0.75 of 1365 is 1023.75, taken as 1023, and
  // centring then gives (1365 - 1023) / 2 = 171. A fraction and an offset in a pair add up in
  // either order: 318 * 0.5 - 65 = 94. EDGE_POSITION counts from the far edge, 766 - 10 = 756,
  // while EDGE_EXTENT also takes off the position, 766 - 10 - 10 = 746.
  const PlacementCase cases[] = {
      {"main window on 1024 x 768", {0, 0, 1024, 768}, center, center, 0.75, 0.75, {128, 96, 768, 576}},
      {"prompt on 1024 x 768", {0, 0, 1024, 768}, center, center, 320, 100, {352, 334, 320, 100}},
      {"main window on an odd width", {0, 0, 1365, 768}, center, center, 0.75, 0.75, {171, 96, 1023, 576}},
      {"OK in a 318 wide prompt", {0, 0, 318, 98}, Value{0.5, -65}, 70, 60, 20, {94, 70, 60, 20}},
      {"Cancel in a 318 wide prompt", {0, 0, 318, 98}, Value{0.5, 5}, 70, 60, 20, {164, 70, 60, 20}},
      {"offset first in a pair", {0, 0, 318, 98}, Value{5, 0.5}, 70, 60, 20, {164, 70, 60, 20}},
      {"title label to the far edge", {0, 0, 766, 574}, 10, 0, Value{EDGE_EXTENT, -10}, 20, {10, 0, 746, 20}},
      {"minimise button from the right edge", {0, 0, 766, 574}, Value{EDGE_POSITION, -10}, 0, 10, 10, {756, 0, 10, 10}},
      {"list to both far edges", {0, 0, 766, 574}, 10, 60, Value{EDGE_EXTENT, -10}, Value{EDGE_EXTENT, -10}, {10, 60, 746, 504}},
      {"progress bar after the buttons", {0, 0, 766, 574}, 430, 30, Value{EDGE_EXTENT, -10}, 20, {430, 30, 326, 20}},
      {"fractions of position and size", {0, 0, 200, 100}, 0.25, 0.5, 0.5, 0.25, {50, 50, 100, 25}},
      {"area origin added to positions", {100, 50, 200, 100}, 10, Value{EDGE_POSITION, -10}, Value{EDGE_EXTENT, -10}, 5, {110, 140, 180, 5}},
      {"centred in an offset area", {100, 50, 200, 100}, center, center, 50, 20, {175, 90, 50, 20}},
      {"negative pixels", {0, 0, 200, 100}, -5, -7, 30, 40, {-5, -7, 30, 40}},
  };
  for (const PlacementCase& c : cases) {
    EXPECT_EQ(ui::resolvePlacement(c.area, c.x, c.y, c.width, c.height), c.expected) << c.what;
  }
}

TEST(StyleFlags, NumberAddsListReplacesAutocloseKeeps) {
  using ui::resolveFlags;
  const std::uint32_t listDefault = ui::defaultStyle(ui::KIND_LIST_BOX);
  // A number is ORed into the kind's default, so 0 leaves the default as it is.
  EXPECT_EQ(resolveFlags(ui::KIND_LIST_BOX, 0x180).style, listDefault | 0x180);
  EXPECT_EQ(resolveFlags(ui::KIND_LIST_BOX, 0).style, listDefault);
  // A list stands for the whole style: the result holds its two flags and nothing of the window
  // default.
  EXPECT_EQ(resolveFlags(ui::KIND_WINDOW, Value{ui::WS_POPUP, ui::WS_BORDER}).style,
            ui::WS_POPUP | ui::WS_BORDER);

  // The word sets a field of its own and leaves the style bits at the default.
  ui::ResolvedFlags quit = resolveFlags(ui::KIND_PUSH_BUTTON, ui::text("autoclose"));
  EXPECT_TRUE(quit.autoclose);
  EXPECT_EQ(quit.style, ui::defaultStyle(ui::KIND_PUSH_BUTTON));
  EXPECT_FALSE(resolveFlags(ui::KIND_PUSH_BUTTON, 0).autoclose);

  EXPECT_TRUE(resolveFlags(ui::KIND_GRAPHIC_BUTTON, 0).style & ui::BS_BITMAP);
}

TEST(StyleFlags, PopupWithBorderHasNoTitleBarOrFrame) {
  ui::WindowLook popup = ui::windowLook(ui::WS_POPUP | ui::WS_BORDER);
  EXPECT_FALSE(popup.titleBar);
  EXPECT_TRUE(popup.thinBorder);
  EXPECT_FALSE(popup.sizingFrame);
  EXPECT_FALSE(popup.systemMenu);
  EXPECT_FALSE(popup.minimizeBox);

  ui::WindowLook overlapped = ui::windowLook(ui::defaultStyle(ui::KIND_WINDOW));
  EXPECT_TRUE(overlapped.titleBar);
  EXPECT_TRUE(overlapped.sizingFrame);
  EXPECT_TRUE(overlapped.systemMenu);
  EXPECT_TRUE(overlapped.minimizeBox);
}

TEST(MouseMessages, NumbersAndKeyMasks) {
  struct Case {
    QEvent::Type type;
    Qt::MouseButton button;
    int message;
  };
  // A button that has no message, such as Back, gives 0.
  const Case cases[] = {
      {QEvent::MouseMove, Qt::NoButton, 0x200},
      {QEvent::MouseButtonPress, Qt::LeftButton, 0x201},
      {QEvent::MouseButtonRelease, Qt::LeftButton, 0x202},
      {QEvent::MouseButtonDblClick, Qt::LeftButton, 0x203},
      {QEvent::MouseButtonPress, Qt::RightButton, 0x204},
      {QEvent::MouseButtonRelease, Qt::MiddleButton, 0x208},
      {QEvent::MouseButtonPress, Qt::BackButton, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::mouseMessage(c.type, c.button), c.message) << c.message;

  EXPECT_EQ(ui::mouseKeyMask(Qt::LeftButton, Qt::NoModifier), 0x1);
  EXPECT_EQ(ui::mouseKeyMask(Qt::NoButton, Qt::NoModifier), 0);
  // Buttons and modifiers share one mask: 1 + 2 + 4 + 8 = 15.
  EXPECT_EQ(ui::mouseKeyMask(Qt::LeftButton | Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier),
            0x1 | 0x2 | 0x4 | 0x8);
}

TEST(Texts, CrossQtUnchanged) {
  // The emoji and the clef take two UTF-16 units each in a QString, and the blanks and the tab
  // must not be trimmed.
  const std::string samples[] = {"", "plain", " blanks at both ends ", "Zoë Ångström", "😀 𝄞 outside the BMP",
                                 "tab\there"};
  for (const std::string& s : samples) {
    EXPECT_EQ(ui::fromQString(ui::toQString(ui::text(s))).ToUtf8(), s);
  }
}

}  // namespace
