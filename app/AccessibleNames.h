#pragma once

// What the window tells assistive technology (a screen reader, through the accessibility bus) beyond
// what Qt takes from the controls' own texts. The window definition says it all: a control without
// a text of its own is named by its caption label (the label's buddy) or by its accessibleName, and a
// widget that only decorates carries the property "decoration".

#include <QString>

class QWidget;

namespace quorrel {

// A caption label's text as a name: without the blanks around it (ideographic ones too) and without
// a trailing colon, so " 企業名" gives "企業名" and "リストファイルの選択 :" gives "リストファイルの選択".
QString CaptionName(const QString& labelText);

// Names every control under window after its caption label, unless it has a name of its own.
void NameControlsByTheirCaptions(QWidget& window);

// Widgets with the property "decoration" set are offered to assistive technology as blank space
// without a name, rather than as text of their own. Call before the window's widgets are made.
void PresentDecorationAsBlankSpace();

} // namespace quorrel
