#pragma once

namespace mensalo {

// Where the application stands towards the desktop: in front, behind another window, minimised.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

}  // namespace mensalo
