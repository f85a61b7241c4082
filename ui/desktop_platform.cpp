/*
 * Picks the Qt platform plugin and the scale rounding policy from the process environment and
 * applies both through process-wide settings, leaving alone anything the user already set.
 */
#include "ui/desktop_platform.h"

#include <QGuiApplication>

namespace mvk {

QString PreferredPlatformPlugin(const QProcessEnvironment& environment) {
  // An explicit QT_QPA_PLATFORM, even an empty one, leaves the plugin choice to Qt.
  if (environment.contains(QStringLiteral("QT_QPA_PLATFORM"))) return {};
  const bool wayland =
      environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland") ||
      !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
  // Qt tries the listed plugins in order, so xcb comes first and wayland is used only when xcb
  // cannot start.
  return wayland ? QStringLiteral("xcb;wayland") : QString();
}

void ChooseDesktopPlatform() {
  const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const QString plugin = PreferredPlatformPlugin(environment);
  if (!plugin.isEmpty()) qputenv("QT_QPA_PLATFORM", plugin.toUtf8());
  // The policy is forced only when the environment names none.
  if (!environment.contains(QStringLiteral("QT_SCALE_FACTOR_ROUNDING_POLICY"))) {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Floor);
  }
}

}  // namespace mvk
