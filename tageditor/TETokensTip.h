#pragma once

#include "platform/TipState.h"

// The tip about filename tokens, over the tag form.
class TETokensTip : public TipState
{
    Q_OBJECT

public:
    static constexpr char kId[] = "TETokensTip";

    explicit TETokensTip(QObject *parent = nullptr)
        : TipState(kId, "TagEditor.Tip.Tokens.Title", "TagEditor.Tip.Tokens.Text", "info.circle.fill", parent)
    {
    }
};
