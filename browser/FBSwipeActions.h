#pragma once

#include <QObject>

// The swipe actions of a folder screen's audio rows: which row stands swiped open,
// and from which edge. A swipe let go past half the row performs its action at once;
// one let go past half the action's button leaves the button uncovered, and the row
// stays open until the button is tapped (which performs the action) or anything else
// is (which only closes it). At most one row is open.
class FBSwipeActions : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int openRow READ openRow NOTIFY openRowChanged)
    Q_PROPERTY(Edge openEdge READ openEdge NOTIFY openRowChanged)

public:
    // The edge a swipe starts from, as the sign of its offset.
    enum Edge { NoEdge = 0, Leading = 1, Trailing = -1 };
    Q_ENUM(Edge)

    using QObject::QObject;

    // -1 and NoEdge while no row is open.
    int openRow() const { return m_row; }
    Edge openEdge() const { return m_edge; }

    // A swipe of `row` let go `offset` from its resting place (> 0 from the leading
    // edge), on a row `rowWidth` wide whose button is `buttonWidth` wide.
    Q_INVOKABLE void release(int row, qreal offset, qreal rowWidth, qreal buttonWidth);
    // The uncovered button's tap: its action, then the row closes.
    Q_INVOKABLE void performOpenAction();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void openRowChanged();
    // Leading plays next, trailing plays last.
    void actionChosen(int row, FBSwipeActions::Edge edge);

private:
    void open(int row, Edge edge);

    int m_row = -1;
    Edge m_edge = NoEdge;
};
