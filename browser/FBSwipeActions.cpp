#include "browser/FBSwipeActions.h"

#include <QtMath>

void FBSwipeActions::release(int row, qreal offset, qreal rowWidth, qreal buttonWidth)
{
    const Edge edge = offset > 0 ? Leading : offset < 0 ? Trailing : NoEdge;
    const qreal distance = qAbs(offset);
    if (row < 0 || edge == NoEdge || distance < buttonWidth / 2) {
        close();
        return;
    }
    if (distance > rowWidth / 2) {
        close();
        Q_EMIT actionChosen(row, edge);
        return;
    }
    open(row, edge);
}

void FBSwipeActions::performOpenAction()
{
    const int row = m_row;
    const Edge edge = m_edge;
    if (row < 0)
        return;
    close();
    Q_EMIT actionChosen(row, edge);
}

void FBSwipeActions::close()
{
    open(-1, NoEdge);
}

void FBSwipeActions::open(int row, Edge edge)
{
    if (m_row == row && m_edge == edge)
        return;
    m_row = row;
    m_edge = edge;
    Q_EMIT openRowChanged();
}
