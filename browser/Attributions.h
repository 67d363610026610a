#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

// The components the program links and ships, each with the full licence text of its
// installed package, in the order the attributions screen lists them. Collected at
// build time (scripts/attributions.py) into the program's resources.
class Attributions : public QObject
{
    Q_OBJECT
    // {libraryName, text} records for the kit's licences screen.
    Q_PROPERTY(QVariantList licenses READ licenses CONSTANT)

public:
    struct Record
    {
        QString libraryName;
        QString text;
    };

    using QObject::QObject;

    // Read from the resources once; empty when the resource cannot be read.
    static const QList<Record> &records();
    static QVariantList licenses();

    // The records of a file as the build writes them; nothing for a malformed file.
    static QList<Record> parse(const QByteArray &json);
};
