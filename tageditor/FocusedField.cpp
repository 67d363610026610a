#include "tageditor/FocusedField.h"

std::optional<FocusedField> focusedFieldFromRawValue(int rawValue)
{
    if (rawValue < 0 || rawValue > static_cast<int>(FocusedField::discNumber))
        return std::nullopt;
    return static_cast<FocusedField>(rawValue);
}
