#pragma once

// Hands every cell the preview grid paints to one painting function: the data cells through an
// item delegate, the title row (the grid's horizontal header, which stays in place while the data
// rows scroll) through the header's section painting. Rows are numbered as the window counts them:
// row 0 is the title row, row 1 the first data row.

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <functional>

namespace quorrel {

// Paints the cell of column, row into rect (the cell without its grid lines).
using DrawCellFunction = std::function<void(QPainter& painter, int column, int row, const QRect& rect)>;

class GridCellDelegate final : public QStyledItemDelegate {
public:
    GridCellDelegate(DrawCellFunction drawCell, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    DrawCellFunction drawCell_;
};

class GridTitleRow final : public QHeaderView {
public:
    GridTitleRow(DrawCellFunction drawCell, QWidget* parent);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    DrawCellFunction drawCell_;
};

} // namespace quorrel
