#include "app/GridCellPainter.h"

#include <QApplication>
#include <QPainter>

namespace quorrel {

GridCellDelegate::GridCellDelegate(DrawCellFunction drawCell, QObject* parent)
    : QStyledItemDelegate(parent), drawCell_(std::move(drawCell)) {}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    painter->save();
    drawCell_(*painter, index.column(), index.row() + 1, option.rect);
    painter->restore();
    // The current cell keeps its focus frame on top of the cell's own colours.
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = option.rect.adjusted(1, 1, -1, -1);
        const QWidget* widget = option.widget;
        (widget ? widget->style() : QApplication::style())
            ->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}

GridTitleRow::GridTitleRow(DrawCellFunction drawCell, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), drawCell_(std::move(drawCell)) {}

void GridTitleRow::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    // The section includes the grid line on its right and bottom edges; the cell lies inside it.
    painter->save();
    drawCell_(*painter, logicalIndex, 0, rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

} // namespace quorrel
