#pragma once

#include <QColor>
#include <QQuickImageProvider>

// Draws the kit's icons at the size asked for and in one colour (the label's
// foreground), so an icon follows its text's colour on every scene-graph backend.
// A "symbol" is a system symbol: from the application's symbol set, then the kit's own.
// An "icon" is the application's asset of that name when there is one, otherwise the
// symbol. Image ids are "<kind>/<tint>/<name>": tint "none" keeps the file's colours,
// otherwise it is the colour as eight hex digits (alpha first).
class SymbolImageProvider : public QQuickImageProvider
{
public:
    static constexpr char providerId[] = "blocksmith";

    SymbolImageProvider();

    // The resource file of the named symbol; "" when there is none.
    static QString symbolPath(const QString &name);
    // The application's asset of that name, else the symbol; "" when neither exists.
    static QString iconPath(const QString &name);
    static QString symbolSource(const QString &name, const QColor &tint);
    static QString iconSource(const QString &name, const QColor &tint);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
