#pragma once

// What the window does on the desktop when a run has gone to its end: it makes the completion sound,
// asks for the user's attention until the window is activated, and opens the output file with the
// application the desktop associates with it. Behind one seam, so that tests neither ring nor
// launch programs.

#include <QString>

class QWidget;

namespace quorrel {

class RunCompletion {
public:
    virtual ~RunCompletion() = default;

    // The sound and the attention request (the taskbar entry is marked urgent until the window is
    // activated).
    virtual void Signal(QWidget* window) = 0;
    // Opens file with the desktop's associated application; false when it could not be started.
    virtual bool OpenWithAssociatedApplication(const QString& file) = 0;

    static RunCompletion& Current();
    // Puts another implementation in place (nullptr restores the desktop's); the caller keeps it.
    static void Replace(RunCompletion* completion);
};

} // namespace quorrel
