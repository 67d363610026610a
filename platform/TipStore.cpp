#include "platform/TipStore.h"

bool TipStore::s_configured = false;

bool TipStore::configure(DisplayFrequency)
{
    s_configured = true;
    return true;
}

bool TipStore::isConfigured()
{
    return s_configured;
}
