/*
 * Tells assistive technology more than the widgets' own texts. Caption labels name the unnamed
 * controls they are buddies of. An accessibility factory presents widgets marked "decoration" as
 * nameless whitespace.
 */
#include "app/AccessibleNames.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QWidget>

namespace quorrel {

namespace {

// Returning null for every other object leaves it to the other factories and Qt's default
// interfaces.
QAccessibleInterface* DecorationInterface(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->property("decoration").toBool())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Whitespace);
}

} // namespace

QString CaptionName(const QString& labelText) {
    QString name = labelText.trimmed();
    if (name.endsWith(QLatin1Char(':')) || name.endsWith(QChar(0xFF1A))) // ":" or full-width "："
        name.chop(1);
    return name.trimmed();
}

void NameControlsByTheirCaptions(QWidget& window) {
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        QWidget* control = label->buddy();
        // Only an empty name is filled, so the first label found for a control names it, and a
        // name set elsewhere stays.
        if (control && control->accessibleName().isEmpty())
            control->setAccessibleName(CaptionName(label->text()));
    }
}

void PresentDecorationAsBlankSpace() {
    static const bool installed = [] {
        QAccessible::installFactory(DecorationInterface);
        return true;
    }();
    (void)installed;
}

} // namespace quorrel
