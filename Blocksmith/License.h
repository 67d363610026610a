#pragma once

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One component's licence as LicensesView shows it. The licences screen tells records
// apart by `libraryName`, so names are unique within one list.
class License
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString libraryName MEMBER libraryName)
    Q_PROPERTY(QString text MEMBER text)

public:
    QString libraryName;
    // The full licence text, with its line breaks.
    QString text;
};
Q_DECLARE_METATYPE(License)
