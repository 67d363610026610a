#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The one way the program writes a console line: the text in its quoted debug form
// (double quotes around it; quotes, backslashes and control characters escaped),
// then a line break, on standard error.
namespace Console {

void printLine(const QString &text);
// Each text as printLine writes it, together: the lines of one task in one write.
void printLines(const QStringList &texts);

// The quoted debug form of a text, exactly as printLine writes it (without the line break).
QString debugForm(const QString &text);

// Tests capture the lines: while a sink is installed, lines go to it instead of
// standard error (unquoted, as passed to printLine). Returns the previous sink.
using Sink = std::function<void(const QString &)>;
Sink setSink(Sink sink);

} // namespace Console
