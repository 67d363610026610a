#pragma once

#include "platform/TipState.h"

// The tip over the queue's header: how to reorder and remove entries.
class NPQueueTip : public TipState
{
    Q_OBJECT

public:
    static constexpr char kId[] = "NPQueueTip";

    explicit NPQueueTip(QObject *parent = nullptr)
        : TipState(kId, "NowPlaying.Tip.Queue.Title", "NowPlaying.Tip.Queue.Text",
                   "text.line.last.and.arrowtriangle.forward", parent)
    {
    }
};
