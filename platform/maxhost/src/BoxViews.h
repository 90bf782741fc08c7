// maxhost's patcher views of the object's box: views (locked or not), the box's rectangle, the box
// painted through its "paint" method into a PNG file, and mouse events for its box methods.
#pragma once

#include <maxsdk_host.h>

#include <string>
#include <vector>

namespace maxhost {

class BoxViews {
public:
  ~BoxViews();
  // ":view locked|unlocked [W H]", ":closeview N", ":rect X Y W H", ":paint FILE [N]",
  // ":mouse KIND X Y [MODIFIERS [DX DY]]"; false with the reason for a bad line.
  bool execute(t_object* object, const std::string& command, const std::string& rest, std::string& error);
  void clear();

private:
  t_object* view(long index, std::string& error) const;
  std::vector<t_object*> views_;
};

// Writes premultiplied 0xAARRGGBB pixels as an 8-bit RGBA PNG file (libpng); false with the reason.
bool writePng(const std::string& path, const std::vector<std::uint32_t>& pixels, int width, int height,
              std::string& error);

}  // namespace maxhost
