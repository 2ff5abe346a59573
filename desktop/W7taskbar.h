#pragma once

// Progress of a run on the program's taskbar entry. On Linux desktops this goes through the launcher
// API that docks and KDE Plasma honour: the signal Update of com.canonical.Unity.LauncherEntry on the
// session bus, naming the program by its desktop file. Without a session bus every call is a
// harmless no-op that returns false.

#include <cstdint>

namespace quorrel {

enum TTaskBarProgressState { tbpsNone, tbpsIndeterminate, tbpsNormal, tbpsError, tbpsPaused };

// The desktop file whose entry shows the progress (resources/quorrel.desktop).
inline constexpr const char* kTaskbarAppUri = "application://quorrel.desktop";

// True once the session bus has been reached; later calls return true at once.
bool InitializeTaskbarAPI();

// tbpsNone (and any value outside the enumeration) hides the progress; the launcher API knows no
// separate look for the other states, so they all show it. False when not initialised or when the
// signal could not be sent.
bool SetTaskbarProgressState(TTaskBarProgressState state);

// Shows completed / total as the progress. False when not initialised or when the signal could not
// be sent.
bool SetTaskbarProgressValue(std::int64_t completed, std::int64_t total);

} // namespace quorrel
