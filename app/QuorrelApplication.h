#pragma once

// The application object, and the edge of the window's event handlers: Qt's event loop must never be
// left by an exception, so a handler that may throw runs under ShowingExceptions, which shows what
// escapes it in a message box (its message, or an empty text for a thrown object that is not an
// exception) and lets the program go on.

#include <QApplication>
#include <exception>
#include <utility>

namespace quorrel {

class QuorrelApplication final : public QApplication {
public:
    QuorrelApplication(int& argc, char** argv);
};

// The application's exception display.
void ShowException(const QString& message);

template <typename Handler> void ShowingExceptions(Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        ShowException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowException(QString());
    }
}

// A slot for connect() that runs a handler of object without arguments under ShowingExceptions.
template <typename Object> auto GuardedSlot(Object* object, void (Object::*handler)()) {
    return [object, handler] { ShowingExceptions([object, handler] { (object->*handler)(); }); };
}

} // namespace quorrel
