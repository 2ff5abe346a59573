#include "app/RunCompletion.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

namespace quorrel {

namespace {

class DesktopCompletion final : public RunCompletion {
public:
    void Signal(QWidget* window) override {
        QApplication::beep();
        // A duration of 0 keeps the request until the window is activated.
        QApplication::alert(window, 0);
    }

    bool OpenWithAssociatedApplication(const QString& file) override {
        // Goes through xdg-open on Linux desktops.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    }
};

RunCompletion* replacement = nullptr;

} // namespace

RunCompletion& RunCompletion::Current() {
    static DesktopCompletion desktop;
    return replacement ? *replacement : desktop;
}

void RunCompletion::Replace(RunCompletion* completion) {
    replacement = completion;
}

} // namespace quorrel
