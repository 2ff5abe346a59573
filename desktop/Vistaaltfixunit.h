#pragma once

// Repaints a window whose keyboard-accelerator underlines were switched on or off. Some themed
// widget styles do not redraw themselves when the user-interface state changes (Alt pressed), so the
// underlines stay hidden until something else repaints them. TVistaAltFix watches every top-level
// window of the application and, when the event loop next goes idle, repaints the ones that received
// the state change.
//
// It only acts where the platform has that fault (VistaWithTheme); elsewhere, on Linux among them,
// the component stays inert.

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

namespace quorrel {

// Watches one window for the user-interface state change and remembers that it needs a repaint.
class TFormObj : public QObject {
    Q_OBJECT
public:
    TFormObj(QWidget* form, bool repaintAll);

    QWidget* Form() const { return form_; }
    bool inUse = true;
    bool needsRepaint = false;
    const bool RepaintAll; // copied from the component; the whole window is repainted

    // Repaints the window with everything inside it if it has seen the state change since the last
    // time; clears the mark.
    void RepaintIfNeeded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> form_; // null once the window is gone
};

class TVistaAltFix : public QObject {
    Q_OBJECT
public:
    // watchForms: whether the platform needs the fix; tests pass true to exercise it anywhere.
    explicit TVistaAltFix(QObject* owner, bool watchForms = VistaWithTheme());
    ~TVistaAltFix() override;

    // The event by which a window learns that its user-interface state (accelerator underlines,
    // focus rectangles) has changed.
    static QEvent::Type UpdateUiStateEvent();

    // The platform repaints accelerator underlines itself everywhere but on themed Windows, which
    // this program does not run on.
    static bool VistaWithTheme() { return false; }

    // Whether a marked window is repainted as a whole; copied by every watcher made afterwards.
    bool RepaintAll = true;

    // Number of windows being watched; 0 while inert.
    std::size_t WatcherCount() const { return watchers_.size(); }
    bool Watches(const QWidget* form) const;

public slots:
    // One pass each time the event loop is about to wait: watch new windows, drop the watchers of
    // windows that are gone and repaint the windows that saw the state change.
    void ApplicationEventsIdle();

private:
    bool active_;
    std::vector<std::unique_ptr<TFormObj>> watchers_;
};

} // namespace quorrel
