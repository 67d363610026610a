#pragma once

#include <QString>

// The tips facility: which tips were shown or dismissed, kept in the user defaults.
class TipStore
{
public:
    enum class DisplayFrequency { Immediate };

    // Configures the facility once; a second call changes nothing. Never fails here,
    // but callers ignore the result as if it could.
    static bool configure(DisplayFrequency frequency);
    static bool isConfigured();

    static bool isInvalidated(const QString &tipId);
    static void invalidate(const QString &tipId);

private:
    static bool s_configured;
};
