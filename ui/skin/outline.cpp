#include "ui/skin/outline.h"

#include <vector>

namespace mvk {
namespace {

// Rectangles handed to the region in one go; large masks would otherwise ask
// for one huge region at once.
constexpr size_t kRectsPerRegion = 2000;

// The range's bounds taken out of the colours once: the scan asks for
// every pixel of a full-window picture.
class TransparentTest {
 public:
  explicit TransparentTest(const ColourRange& range)
      : red_{range.lowest.red(), range.highest.red()},
        green_{range.lowest.green(), range.highest.green()},
        blue_{range.lowest.blue(), range.highest.blue()} {}
  bool operator()(QRgb pixel) const {
    return InRange(qRed(pixel), red_) && InRange(qGreen(pixel), green_) &&
           InRange(qBlue(pixel), blue_);
  }

 private:
  struct Bounds {
    int lowest;
    int highest;
  };
  static bool InRange(int value, Bounds bounds) {
    return value >= bounds.lowest && value <= bounds.highest;
  }
  Bounds red_;
  Bounds green_;
  Bounds blue_;
};

void FlushRuns(std::vector<QRect>& runs, QRegion& outline) {
  if (runs.empty()) return;
  QRegion part;
  part.setRects(runs.data(), static_cast<int>(runs.size()));
  outline += part;
  runs.clear();
}

}  // namespace

QRegion OutlineFromPicture(const QImage& picture, const ColourRange& transparent) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  const TransparentTest isTransparent(transparent);
  QRegion outline;
  std::vector<QRect> runs;
  runs.reserve(kRectsPerRegion);
  const int width = image.width();
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    int x = 0;
    while (x < width) {
      while (x < width && isTransparent(row[x])) ++x;
      const int start = x;
      while (x < width && !isTransparent(row[x])) ++x;
      if (x > start) runs.emplace_back(start, y, x - start, 1);
      if (runs.size() == kRectsPerRegion) FlushRuns(runs, outline);
    }
  }
  FlushRuns(runs, outline);
  return outline;
}

}  // namespace mvk
