#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The one way the program writes a console line: the text in its quoted debug form
// (double quotes around it; quotes, backslashes and control characters escaped),
// then a line break, on standard error.
namespace Console {

void printLine(const QString &text);
// Each text as printLine writes it, together: no other line comes between them.
void printLines(const QStringList &texts);
// The same for `count` lines made one at a time by `line(i)`, in order: a task with
// thousands of lines keeps no text of them all.
void printLines(qsizetype count, const std::function<QString(qsizetype)> &line);

// The quoted debug form of a text, exactly as printLine writes it (without the line break).
QString debugForm(const QString &text);

// Tests capture the lines: while a sink is installed, lines go to it instead of
// standard error (unquoted, as passed to printLine). Returns the previous sink.
using Sink = std::function<void(const QString &)>;
Sink setSink(Sink sink);

} // namespace Console
