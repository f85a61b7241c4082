// Choices about the desktop that must be made before the application object
// exists: the platform plugin and the rounding of the screen's scale.
#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace mvk {

// The skinned window relies on window masks, on placing dialogs beside keys
// and on bringing itself forward, which a Wayland session does not grant
// its clients: there the X11 plugin (XWayland) is preferred, Wayland itself
// only when no X server answers. Empty when the choice is left to Qt: the
// user chose a plugin with QT_QPA_PLATFORM, or the session is not Wayland.
QString PreferredPlatformPlugin(const QProcessEnvironment& environment);

// Applies both choices to this process; call before the application object
// is created. The skin is drawn at whole multiples of its size (a scale of
// 1.25 or 1.5 draws it at 1), so that the window fits the screens those
// scales are used on, unless the user chose a rounding policy.
void ChooseDesktopPlatform();

}  // namespace mvk
