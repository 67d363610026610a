#pragma once

#include <QString>

// The tips facility: configured once by the root view before any tip shows.
class TipStore
{
public:
    enum class DisplayFrequency { Immediate };

    // Configures the facility once; a second call changes nothing. Never fails here,
    // but callers ignore the result as if it could.
    static bool configure(DisplayFrequency frequency);
    static bool isConfigured();

private:
    static bool s_configured;
};
