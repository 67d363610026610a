#pragma once

#include <QString>

// Text rules shared by the model and the managers: texts are equal when they are
// canonically equivalent, hash alike by the same rule, and are ordered by Unicode
// scalar values after canonical composition (no locale, no case folding).
// Paths are not such texts: they name files byte for byte and compare exactly
// (QString ==, qHash); only their order in a listing follows compare().
namespace Text {

QString canonical(const QString &text); // NFC
bool equal(const QString &a, const QString &b);
size_t hash(const QString &text, size_t seed = 0);
// <0, 0, >0 by Unicode scalar values of the NFC forms.
int compare(const QString &a, const QString &b);
inline bool less(const QString &a, const QString &b) { return compare(a, b) < 0; }
// compare() for texts already in canonical form (canonical() of each): for sorting
// many texts, each made canonical once.
int compareCanonical(const QString &a, const QString &b);

} // namespace Text
